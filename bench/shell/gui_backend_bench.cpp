// The UI backend's costs per frame without GL: a whole UI frame of a panel
// (new frame, widgets, render step, draw hash) and the draw hash alone, which
// runs on every UI frame of every tick.
#include "shell/ui/gui_backend.h"
#include "shell/ui/gui_draw_hash.h"

#include "imgui.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void Panel(int rows)
{
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(600, 700), ImGuiCond_Always);
    ImGui::Begin("Bench", nullptr, ImGuiWindowFlags_NoSavedSettings);
    for (int i = 0; i < rows; ++i) {
        ImGui::Text("row %d: elected %d times", i, i * 7);
        ImGui::SameLine();
        ImGui::Button("Re-do votes");
    }
    ImGui::End();
}

struct BENCH_GUI {
    GUI gui;
    INPUT_STATE_t input;
    BENCH_GUI()
    {
        input.Clear();
        gui.CreateContext();
        gui.Setup(nullptr, nullptr);
    }
    uint32_t Frame(int rows)
    {
        if (!gui.NewFrame(input, 1280, 720))
            return 0;
        Panel(rows);
        return gui.EndFrame();
    }
};

void BM_UiFrame(benchmark::State& state)
{
    BENCH_GUI b;
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Frame(rows));
}
BENCHMARK(BM_UiFrame)->Arg(10)->Arg(50);

void BM_DrawHash(benchmark::State& state)
{
    BENCH_GUI b;
    b.Frame(static_cast<int>(state.range(0)));
    b.Frame(static_cast<int>(state.range(0)));
    const ImDrawData* data = b.gui.drawData;
    int64_t bytes = 0;
    for (int n = 0; data && n < data->CmdListsCount; ++n)
        bytes += data->CmdLists[n]->VtxBuffer.Size * static_cast<int64_t>(sizeof(ImDrawVert)) +
                 data->CmdLists[n]->IdxBuffer.Size * static_cast<int64_t>(sizeof(ImDrawIdx));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeDrawHash(data));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DrawHash)->Arg(10)->Arg(50);

} // namespace
