// 1,000 boxes of 36 vertices each, drawn two ways: through one per-object
// buffer (Untextured_NoNL_1Light_Instanced, each draw choosing its record by
// its base instance, no uniform changing between draws), and with uniform
// uploads (Untextured_NoNL_1Light, the model matrix and colour uploaded
// before every draw). One iteration is the 1,000 draws and a glFinish. It
// needs a display (the test run has one under Xvfb); without one the
// benchmark reports the reason and skips.
#include "platform/gl_window.h"
#include "render/shaders/shader_library.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBoxes = 1000;

struct GL_BOXES {
    platform::NATIVE_WINDOW* window = nullptr;
    GX_DEVICE device;
    GLuint vertices = 0, records = 0;
    bool ok = false;

    GL_BOXES()
    {
        if (!platform::InitVideo())
            return;
        platform::WINDOW_DESC desc;
        desc.title = "per_object_buffer_bench";
        desc.width = 128;
        desc.height = 128;
        desc.pixelFormat = PixelFormatFromFlags(GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32 | GX_PF_STENCIL);
        window = platform::CreateNativeWindow(desc);
        if (!window)
            return;
        ok = device.CreateContextOnWindow(window, GX_PF_DOUBLE_BUFFER | GX_PF_DEPTH32 | GX_PF_STENCIL, false, false) ||
             device.context != nullptr;
        if (!ok)
            return;
        const int32_t viewport[4] = {0, 0, 128, 128};
        device.SetViewport(viewport);
        device.projection.Identity();
        device.view.Identity();
        device.model.Identity();
        device.previousView.Identity();
        // A box of half-size 0.01: 12 triangles.
        const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 3, 7, 4}, {1, 2, 6, 5}};
        std::vector<float> box;
        for (const auto& f : faces)
            for (int k : {0, 1, 2, 0, 2, 3})
                for (int a = 0; a < 3; ++a)
                    box.push_back(c[f[k]][a] * 0.01f);
        device.gl.glGenBuffers(1, &vertices);
        device.gl.glBindBuffer(GL_ARRAY_BUFFER, vertices);
        device.gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(box.size() * sizeof(float)), box.data(), GL_STATIC_DRAW);
        device.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        // One 320-byte record per box: its matrices (placed on a grid) and
        // its colour.
        std::vector<float> buffer(size_t(kBoxes) * 80, 0.0f);
        for (int i = 0; i < kBoxes; ++i) {
            float* r = &buffer[size_t(i) * 80];
            for (int m = 0; m < 4; ++m)
                for (int d = 0; d < 4; ++d)
                    r[m * 16 + d * 5] = 1.0f;
            for (int m = 0; m < 3; ++m) {
                r[m * 16 + 12] = Place(i, 0);
                r[m * 16 + 13] = Place(i, 1);
            }
            r[68] = float(i % 10) / 10;
            r[69] = 0.5f;
            r[71] = 1.0f;
        }
        device.gl.glGenBuffers(1, &records);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, records);
        device.gl.glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(buffer.size() * sizeof(float)), buffer.data(),
                               GL_STATIC_DRAW);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        device.gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 5, records);
    }

    // Box i on a 40 x 25 grid inside the clip square.
    static float Place(int i, int axis) { return axis == 0 ? -0.95f + 0.048f * float(i % 40) : -0.95f + 0.076f * float(i / 40); }

    ~GL_BOXES()
    {
        if (device.context) {
            GetShaderLibrary()->ReleaseAll(&device);
            device.gl.glDeleteBuffers(1, &vertices);
            device.gl.glDeleteBuffers(1, &records);
            device.DeleteContext(device.context);
        }
        if (window)
            platform::DestroyNativeWindow(window);
    }
};

// Arg 0: per-object buffer; arg 1: uniform uploads.
void BM_ThousandBoxes(benchmark::State& state)
{
    const bool uploads = state.range(0) == 1;
    state.SetLabel(uploads ? "1,000 draws with uniform uploads" : "1,000 draws through one per-object buffer");
    GL_BOXES gl;
    if (!gl.ok) {
        state.SkipWithError("no display or no OpenGL context");
        return;
    }
    GX_DEVICE& device = gl.device;
    SHADER_LIBRARY* library = GetShaderLibrary();
    SHADER_PROGRAM* program = uploads ? static_cast<SHADER_PROGRAM*>(&library->Untextured_NoNL_1Light)
                                      : static_cast<SHADER_PROGRAM*>(&library->Untextured_NoNL_1Light_Instanced);
    program->Use(&device, nullptr);
    if (program->GetProgramId() == -1) {
        state.SkipWithError("the program did not build");
        return;
    }
    {
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], gl.vertices, 0, 0);
        for (auto _ : state) {
            for (int i = 0; i < kBoxes; ++i) {
                if (uploads) {
                    device.model.Translation(GL_BOXES::Place(i, 0), GL_BOXES::Place(i, 1), 0.0);
                    device.renderState.frontDiffuse[0] = float(i % 10) / 10;
                    device.renderState.frontDiffuse[1] = 0.5f;
                    device.renderState.frontDiffuse[3] = 1.0f;
                    device.DrawArrays(GL_TRIANGLES, 0, 36, true);
                } else {
                    device.DrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 36, 1, GLuint(i), i == 0);
                }
            }
            glFinish();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_ThousandBoxes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
