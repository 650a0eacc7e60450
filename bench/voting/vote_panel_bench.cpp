// Benchmarks of the vote panel: one UI frame of the whole panel (no GL: the
// frame is built, not rendered) in each view, after a batch of 125
// simulations on the 5000-voter synthetic electorate. A frame runs for every
// input while the window is in use, so it must stay far below a display
// refresh.
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "voting/random_law.h"
#include "voting/vote_rand.h"
#include "voting/vote_simulation.h"
#include "voting/vote_viewer.h"

#include "imgui.h"

#include "bench_sizes.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <string>

namespace {

std::string PanelDatasetPath()
{
    return std::string(BREVANTA_SOURCE_DIR) + "/data/voting/ED-synthetic.soc";
}

void BM_VotePanelFrame(benchmark::State& state)
{
    g_RandomLawState = kLawRandomSeed;
    VoteSrand(kVoteRandSeed);
    ResetReferenceLaw();
    MEMORY memory;
    CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
    inherit->conceptFlags |= kConceptInheritanceLink;
    memory.CreateConcept(nullptr, "Actor", 0, 1.0f);
    memory.CreateConcept(nullptr, "performAction", 0, 1.0f);
    std::unique_ptr<VOTE_VIEWER> viewer(
        new VOTE_VIEWER(&memory, PanelDatasetPath().c_str(), "/nonexistent-brevanta-bench/VotingCache.hjon"));
    if (viewer->voterCount != 5000) {
        state.SkipWithError("the synthetic 5000-voter data set was not loaded");
        return;
    }
    viewer->RedoVotes();
    viewer->dataView = static_cast<int32_t>(state.range(0));

    ImGuiContext* ui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    for (auto _ : state) {
        ImGui::NewFrame();
        viewer->DrawUI();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    static const char* const names[3] = {"Distribution", "Paralleles graphes", "Accumulation graph"};
    state.SetLabel(names[state.range(0)]);
    ImGui::DestroyContext(ui);
    viewer.reset();
}

BENCHMARK(BM_VotePanelFrame)->DenseRange(0, 2)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

} // namespace
