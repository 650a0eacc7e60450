// Plot widget benchmarks: one frame of the parallel-coordinates plot (many
// polylines over nine axes, with point ranges) and the layout alone, in a
// bare UI context.
#include "voting/plots/plot_widget.h"

#include "imgui.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Polylines over nine axes with values in [0, 2], like the vote simulations.
struct POLYLINE_SERIES : PLOT_SERIES {
    int32_t count;
    std::vector<float> values;
    PLOT_RANGE_t ranges[9];

    explicit POLYLINE_SERIES(int32_t n) : count(n), values(static_cast<size_t>(n) * 9)
    {
        uint32_t seed = 12345u;
        // The shift leaves 24 bits, which a float holds exactly, so the quotient lies in [0, 1)
        // and the value in [0, 2.2). About one value in eleven therefore exceeds its axis range's
        // upper end of 2.
        for (float& v : values) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.2f;
        }
        for (PLOT_RANGE_t& r : ranges)
            r = {0.0f, 2.0f};
    }
    // Values lie series by series: point 3 of series 2 is element 2 * 9 + 3 = 21. Indices are not
    // checked.
    float GetValue(int32_t s, int32_t p) override { return values[static_cast<size_t>(s) * 9 + p]; }
    int32_t GetSeriesCount() override { return count; }
    int32_t GetPointCount(int32_t) override { return 9; }
    // The product wraps at 32 bits, and the mask forces full alpha and at least 128 in each colour
    // channel: series 0 gives 0xFF808080, series 1 gives 0xFFB7F9B1.
    uint32_t GetColour(int32_t s) override { return 0xFF808080u | static_cast<uint32_t>(s * 2654435761u); }
    PLOT_RANGE_t* GetPointRange(int32_t p) override { return p >= 0 && p < 9 ? &ranges[p] : nullptr; }
};

struct BARE_UI {
    ImGuiContext* context;
    BARE_UI()
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 1024.0f);
        io.DeltaTime = 1.0f / 60.0f;
        // A null name keeps ImGui from loading or saving settings on disk.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Fetching the pixels builds the font atlas, which NewFrame needs and no renderer backend
        // does here; the pixels themselves go unused.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~BARE_UI() { ImGui::DestroyContext(context); }

    template <typename F>
    void Frame(F body)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1200.0f, 900.0f));
        ImGui::Begin("Plot bench", nullptr, ImGuiWindowFlags_NoSavedSettings);
        body();
        ImGui::End();
        ImGui::Render();
    }
};

void BM_DrawPlotPolylines(benchmark::State& bench)
{
    BARE_UI ui;
    POLYLINE_SERIES series(static_cast<int32_t>(bench.range(0)));
    PLOT_STATE state(0x41, &series);
    state.flags &= ~PLOT_FIT_SPAN_X;
    state.spanX = 9.0f;
    state.height = 600.0f;
    for (auto _ : bench)
        ui.Frame([&] { DrawPlot(ui.context, series, state); });
    // Items are points, so 100 series count as 900 per frame.
    bench.SetItemsProcessed(bench.iterations() * bench.range(0) * 9);
}
BENCHMARK(BM_DrawPlotPolylines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlotLayout(benchmark::State& bench)
{
    BARE_UI ui;
    POLYLINE_SERIES series(1000);
    PLOT_STATE state(0x41, &series);
    // The timing loop runs inside a single frame: the layout has a current window, while NewFrame
    // and Render stay outside the measured time.
    ui.Frame([&] {
        for (auto _ : bench) {
            PLOT_LAYOUT layout;
            layout.Compute(ui.context, state, series);
            benchmark::DoNotOptimize(layout.scale[0]);
        }
    });
}
BENCHMARK(BM_PlotLayout);

} // namespace
