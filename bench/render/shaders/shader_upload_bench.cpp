// The cost of one draw with a library program: the uniforms applied from the
// render state (base part and class part), the uniform blocks streamed
// through the device's upload ring, and the draw call, for
// GlobalColorVertex_Unlighted (four shared blocks, no loose uniform) drawing
// one small triangle. It needs a display (the test run has one under Xvfb);
// without one the benchmark reports the reason and skips.
#include "platform/gl_window.h"
#include "render/shaders/shader_library.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

struct GL_SETUP {
    platform::NATIVE_WINDOW* window = nullptr;
    GX_DEVICE device;
    bool ok = false;

    GL_SETUP()
    {
        if (!platform::InitVideo())
            return;
        platform::WINDOW_DESC desc;
        desc.title = "shader_upload_bench";
        desc.width = 64;
        desc.height = 64;
        desc.pixelFormat = PixelFormatFromFlags(GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32 | GX_PF_STENCIL);
        window = platform::CreateNativeWindow(desc);
        if (window)
            ok = device.CreateContextOnWindow(window, GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32 | GX_PF_STENCIL, false, false) ||
                 device.context != nullptr;
    }
    ~GL_SETUP()
    {
        if (device.context)
            device.DeleteContext(device.context);
        if (window)
            platform::DestroyNativeWindow(window);
    }
};

// What each iteration does: 0 the apply alone, 1 apply and block upload,
// 2 apply, upload and the draw (the figure of the library), 3 the draw call
// alone with the blocks of the last upload.
void BM_GlobalColorVertexDraw(benchmark::State& state)
{
    const int64_t steps = state.range(0);
    static const char* const kLabels[4] = {"apply", "apply + upload", "apply + upload + draw", "draw alone"};
    state.SetLabel(kLabels[steps]);
    GL_SETUP gl;
    if (!gl.ok) {
        state.SkipWithError("no display or no OpenGL context");
        return;
    }
    GX_DEVICE& device = gl.device;
    SHADER_LIBRARY* library = GetShaderLibrary();
    SHADERS::GlobalColorVertex_Unlighted& program = library->GlobalColorVertex_Unlighted;
    const int32_t viewport[4] = {0, 0, 64, 64};
    device.SetViewport(viewport);
    device.projection.Identity();
    device.view.Identity();
    device.model.Identity();
    device.previousView.Identity();
    program.Use(&device, nullptr);
    if (program.GetProgramId() == -1) {
        state.SkipWithError("GlobalColorVertex_Unlighted did not build");
        return;
    }
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    UploadVec4Uniform(&device, &program.u_GlobalColor, color);
    const float triangle[9] = {-0.1f, -0.1f, 0.0f, 0.1f, -0.1f, 0.0f, 0.0f, 0.1f, 0.0f};
    GLuint buffer = 0;
    device.gl.glGenBuffers(1, &buffer);
    device.gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    device.gl.glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    device.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    {
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat3(program.attributes[SHADER_ATTRIBUTES::ATTR_POS], buffer, 0, 0);
        int64_t frames = 0;
        for (auto _ : state) {
            // The model matrix changes from draw to draw, as for a scene's objects.
            device.model.m[12] = double(frames & 7) * 0.01;
            if (steps == 3) {
                device.gl11.glDrawArrays(GL_TRIANGLES, 0, 3);
            } else if (steps == 2) {
                device.DrawArrays(GL_TRIANGLES, 0, 3, true);
            } else {
                program.ApplyUniforms(&device);
                if (steps == 1)
                    program.UploadUniformBlocks(&device);
            }
            // Keep the driver's queue short, as a frame's end does.
            if ((++frames & 255) == 0)
                glFinish();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    device.gl.glDeleteBuffers(1, &buffer);
    library->ReleaseAll(&device);
}
BENCHMARK(BM_GlobalColorVertexDraw)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
