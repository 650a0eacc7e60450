// Post-processing pass records: size updates that run only on a change, the
// shared depth framebuffer of volumetric lighting, the depth-of-field targets
// and the depth-statistics buffers.
#include "render/scene/postprocess_records.h"

#include "shell/gl/gx_device.h"

#include <initializer_list>

namespace TAV::POSTPROCESS {

namespace {

void DeleteFramebuffer(GX_DEVICE* device, int32_t* framebuffer)
{
    if (*framebuffer > 0) {
        const GLuint name = GLuint(*framebuffer);
        device->gl.glDeleteFramebuffers(1, &name);
    }
    *framebuffer = -1;
}

} // namespace

namespace VOLUMETRIC_LIGHTING {

bool DATA::Resize(uint32_t mainFramebuffer)
{
    if (!Device)
        return false;
    GX_DEVICE* device = Device;
    const int32_t w = device->viewport[2], h = device->viewport[3];
    if (w == Width && h == Height)
        return false;
    Width = w;
    Height = h;
    LightTarget.downscaleShift = 0;
    LightTarget.colorFormat = GL_RGBA8;
    LightTarget.Create(device, 0, 0);
    // The scene's depth is 32-bit float with stencil: a depth blit needs the
    // same format on both sides.
    DepthTarget.downscaleShift = 0;
    DepthTarget.colorFormat = GL_DEPTH32F_STENCIL8;
    DepthTarget.Create(device, 0, 0);
    // The framebuffer of the previous size is deleted, not leaked.
    DeleteFramebuffer(device, &DepthFramebuffer);
    DepthFramebuffer = int32_t(device->NewFramebufferName());
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(DepthFramebuffer));
    device->textureUnits.AttachTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GLuint(DepthTarget.colorTexture), 0);
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, mainFramebuffer);
    return true;
}

void DATA::Release()
{
    if (!Device)
        return;
    DeleteFramebuffer(Device, &DepthFramebuffer);
    LightTarget.Release(Device);
    DepthTarget.Release(Device);
    Width = Height = -1;
}

} // namespace VOLUMETRIC_LIGHTING

namespace DEPTH_OF_FIELD {

bool DATA::Resize(GX_DEVICE* device)
{
    const int32_t w = device->viewport[2], h = device->viewport[3];
    if (w == Width && h == Height)
        return false;
    Width = w;
    Height = h;
    for (GX_RENDER_TARGET* t : {&BlurA, &BlurB}) {
        t->downscaleShift = 0;
        t->colorFormat = GL_RGB8;
        t->Create(device, 0, 0);
    }
    return true;
}

void DATA::Release(GX_DEVICE* device)
{
    BlurA.Release(device);
    BlurB.Release(device);
    Width = Height = -1;
}

} // namespace DEPTH_OF_FIELD

namespace DEPTH_STATS {

void DATA::SetUp(GX_DEVICE* device)
{
    Width = device->viewport[2];
    Height = device->viewport[3];
    if (StatsBuffer != -1)
        return;
    StatsBuffer = device->NewBufferName();
    ReadbackBuffer = device->NewBufferName();
    const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(ReadbackBuffer));
    device->gl.glBufferStorage(GL_COPY_WRITE_BUFFER, 8, nullptr, flags);
    MappedResult = static_cast<const uint32_t*>(device->gl.glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, 8, flags));
    device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// The buffers are unmapped and deleted with the record rather than left to
// the context's end.
void DATA::Release(GX_DEVICE* device)
{
    if (Fence) {
        device->gl.glDeleteSync(static_cast<GLsync>(Fence));
        Fence = nullptr;
    }
    if (MappedResult && ReadbackBuffer > 0) {
        device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(ReadbackBuffer));
        device->gl.glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        device->gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    MappedResult = nullptr;
    for (int32_t* b : {&StatsBuffer, &ReadbackBuffer}) {
        device->DeleteBuffer(b);
        *b = -1;
    }
    Width = Height = -1;
}

} // namespace DEPTH_STATS

} // namespace TAV::POSTPROCESS
