// Drawing the reference grid from its two static buffers.
#include "render/scene/grid_xz.h"

#include "core/crc32.h"
#include "render/shaders/shader_library.h"
#include "shell/gl/gx_device.h"

namespace {

// Builds the reference grid's two static buffers on first use, draws them as lines and deletes
// them. RenderMayaGridXZ calls CreateGridXZBuffers itself once the current program has passed its
// check, so drawing needs no separate set-up call. A nonzero vertexBuffer stands for both buffers
// existing, and ReleaseGridXZBuffers zeroes the names so that a later draw builds them again.
// Depth writes and conservative rasterisation are changed only around the draw.
constexpr GLenum kConservativeRasterisation = 0x9346; // GL_CONSERVATIVE_RASTERIZATION_NV

// Whether the target drawn into has one sample per pixel.
bool SingleSampled(GX_DEVICE* device)
{
    // A target without multisampling reports 0 samples, so 0 and 1 both count as single-sampled.
    GLint samples = 0;
    device->gl11.glGetIntegerv(GL_SAMPLES, &samples);
    return samples <= 1;
}

} // namespace

void CreateGridXZBuffers(GX_DEVICE* device, GRID_XZ_t* grid)
{
    if (grid->vertexBuffer != 0)
        return;
    grid->vertexBuffer = uint32_t(device->NewBufferName());
    grid->colourBuffer = uint32_t(device->NewBufferName());
    float positions[kGridXZVertexCount][3] = {};
    float colours[kGridXZVertexCount][4] = {};
    int32_t count = 0;
    BuildGridXZVertices(positions, colours, &count);
    device->BindBuffer(GL_ARRAY_BUFFER, grid->vertexBuffer);
    // A position is three packed floats, 12 bytes, so the 404 vertices take 4848 bytes.
    device->BufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * 12, nullptr, GL_STATIC_DRAW);
    device->BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count) * 12, positions);
    device->BindBuffer(GL_ARRAY_BUFFER, 0);
    device->UploadVec4Buffer(grid->colourBuffer, &colours[0][0], count);
}

bool RenderMayaGridXZ(GX_DEVICE* device, GRID_XZ_t* grid, float scale)
{
    auto* program = dynamic_cast<SHADERS::ColorVertex_GL4*>(device->currentProgram);
    if (!program)
        return false;
    CreateGridXZBuffers(device, grid);
    grid->scale = scale;
    device->BindBuffer(GL_ARRAY_BUFFER, 0);
    SHADER_ATTRIBUTE_BINDER attributes(device);
    const int depthWritesWereOn = device->DisableDepthWrite();
    GX_SCOPED_PROGRAM bound(device, program, "RenderMayaGridXZ");
    attributes.EnableFloat3(program->a_Pos, grid->vertexBuffer, 0, 0);
    attributes.EnableFloat4(program->a_Color4, grid->colourBuffer, 0, 0);
    // Thin lines stay unbroken where the driver can rasterise conservatively
    // (single-sampled targets only).
    const bool conservative = device->HasExtension(Crc32("GL_NV_conservative_raster")) && SingleSampled(device) &&
                              device->Enable(kConservativeRasterisation);
    {
        GX_SCOPED_MODEL_MATRIX keep(device);
        device->model.Scale(scale, scale, scale);
        // Applied after the scaling, so that the uniforms carry the scaled model matrix.
        program->ApplyUniforms(device);
        // The 400 minor and major vertices go first, then the four axis vertices at double width;
        // with depth writes off, the earlier lines leave no depth that could hide the axes.
        device->DrawLines(4, kGridXZVertexCount - 4, 1.0f, false);
        device->DrawLines(0, 4, 2.0f, false);
    }
    if (conservative)
        device->Disable(kConservativeRasterisation);
    if (depthWritesWereOn)
        device->EnableDepthWrite();
    return true;
}

void ReleaseGridXZBuffers(GX_DEVICE* device, GRID_XZ_t* grid)
{
    int32_t names[2] = {int32_t(grid->vertexBuffer), int32_t(grid->colourBuffer)};
    device->DeleteBuffer(&names[0]);
    device->DeleteBuffer(&names[1]);
    grid->vertexBuffer = grid->colourBuffer = 0;
}
