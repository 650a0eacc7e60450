// The chain's two passes on the frame's depth: the depth statistics, which
// run in every frame, and the depth of field, the chain's last pass.
//
// Index of this file:
// [SECTION] Depth statistics
// [SECTION] Depth of field
#include "render/scene/postprocess_chain.h"

#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

#include <cstring>

namespace TAV::POSTPROCESS {

//-------------------------------------------------------------------------
// [SECTION] Depth statistics
//-------------------------------------------------------------------------

namespace DEPTH_STATS {

namespace {

// A client wait with zero time-out: true when the fence has been reached.
bool IsFenceSignalled(GX_DEVICE& device, void* fence)
{
    if (!fence)
        return false;
    const GLenum status = device.gl.glClientWaitSync(static_cast<GLsync>(fence), 0, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

} // namespace

void Apply(GX_DEVICE* device, DATA& record)
{
    if (!record.chain)
        return;
    GX_DEVICE& d = *device;
    record.SetUp(device);
    GX_SCOPED_DEBUG_GROUP group(device, "DEPTH_STATS");
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);

    // Every frame starts from a minimum above any depth and a maximum of 0.
    float startMinimum = 1000.0f;
    uint32_t reset[2] = {0, 0};
    std::memcpy(&reset[0], &startMinimum, 4);
    d.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, GLuint(record.StatsBuffer));
    d.gl.glBufferData(GL_SHADER_STORAGE_BUFFER, 8, nullptr, GL_STATIC_DRAW);
    d.gl.glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, 8, reset);
    d.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);

    if (record.Fence && !IsFenceSignalled(d, record.Fence))
        return; // the last measurement is still on its way: this frame skips
    if (record.Fence) {
        d.gl.glDeleteSync(static_cast<GLsync>(record.Fence));
        record.Fence = nullptr;
    }
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!library)
        return;
    const GX_RENDER_TARGET& depth = record.chain->DepthCopy;
    {
        GX_SCOPED_PROGRAM program(device, &library->DepthStatsCompute, "TAV::POSTPROCESS::DEPTH_STATS::Apply");
        GX_SCOPED_TEXTURE texture(device, GL_TEXTURE0, depth.colorTexture, GL_TEXTURE_2D);
        d.gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, GLuint(record.StatsBuffer));
        // A group covers 64 x 64 texels (the program reduces 4 x 4 per invocation).
        d.DispatchCompute(GLuint((depth.width + 63) / 64), GLuint((depth.height + 63) / 64), 1, true);
        d.gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    }
    // The storage writes must land before the buffer copy reads them.
    d.gl.glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    d.gl.glBindBuffer(GL_COPY_READ_BUFFER, GLuint(record.StatsBuffer));
    d.gl.glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(record.ReadbackBuffer));
    d.gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, 8);
    d.gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
    d.gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    record.Fence = d.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

} // namespace DEPTH_STATS

//-------------------------------------------------------------------------
// [SECTION] Depth of field
//-------------------------------------------------------------------------

namespace DEPTH_OF_FIELD {

namespace {

// One pass: the source on unit 0, the chain's depth on unit 1, the focus
// point and the depth factor, one full-screen triangle into the target.
template <typename PROGRAM>
void DrawPass(GX_DEVICE& device, DATA& record, PROGRAM* program, const char* group, int32_t source,
              int32_t targetFramebuffer)
{
    GX_SCOPED_DEBUG_GROUP pass(&device, group);
    GX_SCOPED_FRAMEBUFFER keepBindings(&device, -1);
    GX_SCOPED_VIEWPORT keepViewport(&device);
    const int32_t rect[4] = {0, 0, record.Width, record.Height};
    device.SetViewport(rect);
    device.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(targetFramebuffer));
    GX_SCOPED_PROGRAM current(&device, program, "TAV::POSTPROCESS::DEPTH_OF_FIELD::Apply");
    GX_SCOPED_TEXTURE texture(&device, GL_TEXTURE0, source, GL_TEXTURE_2D);
    GX_SCOPED_TEXTURE depth(&device, GL_TEXTURE1, record.chain->DepthCopy.colorTexture, GL_TEXTURE_2D);
    UploadInt(&device, &program->u_Depth, 1);
    UploadInt(&device, &program->u_Texture, 0);
    UploadVec2Uniform(&device, &program->u_Target, record.FocusPoint);
    UploadFloat(&device, &program->u_DeltaDepthScale, record.DeltaDepthScale);
    device.DrawFullScreenTriangle(true);
}

} // namespace

void Apply(GX_DEVICE* device, DATA& record)
{
    SHADER_LIBRARY* library = GetShaderLibrary();
    if (!record.chain || !library)
        return;
    record.Resize(device);
    GX_SCOPED_DEBUG_GROUP group(device, "DEPTH_OF_FIELD");
    GX_SCOPED_FRAMEBUFFER keepBindings(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);
    // Pass 3 overwrites every pixel of `Composite`: no blending.
    GX_SCOPED_DISABLE blend(device, GL_BLEND);
    GX_RENDER_TARGET& composite = record.chain->Composite;
    DrawPass(*device, record, &library->DepthOfFieldCircularPass1, "DEPTH_OF_FIELD PASS 1", composite.colorTexture,
             record.BlurA.framebuffer);
    DrawPass(*device, record, &library->DepthOfFieldCircularPass2, "DEPTH_OF_FIELD PASS 2", record.BlurA.colorTexture,
             record.BlurB.framebuffer);
    DrawPass(*device, record, &library->DepthOfFieldCircularPass3, "DEPTH_OF_FIELD PASS 3", record.BlurB.colorTexture,
             composite.framebuffer);
}

} // namespace DEPTH_OF_FIELD

} // namespace TAV::POSTPROCESS
