// Benchmarks of the memory window over the vote data set's memory (the
// synthetic preference data set: 5000 voters, 10 options, 55,020 elements):
// one rebuild of the element filter's list, which runs whenever the memory's
// relations change (target: 20 ms), and one memory-window frame with the
// list laid out (target: 1 ms of UI building; no GL, the frame is built and
// rendered into draw lists, not drawn).
#include "../../tests/memory_ui/viewed_memory.h"
#include "headless_ui.h"

#include "core/temp_file.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "voting/grading_model.h"
#include "voting/soc_dataset.h"

#include "imgui.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The vote workbench's memory with the data set loaded, and a settings file
// of the benchmark's own.
struct VOTE_MEMORY {
    MEMORY memory;
    char configPath[kTempNameCapacity] = {};
    int32_t loaded = 0;

    VOTE_MEMORY()
    {
        if (MakeTempFileName("/tmp", "brevanta_bench_memconfig", configPath) == 1)
            SetMemConfigPath(configPath);
        CreateInheritanceLink(&memory);
        CONCEPT* participant = memory.CreateConcept(nullptr, "Participant", kVoteOptionFlags, 1.0f);
        CONCEPT* optionType = memory.CreateConcept(nullptr, "VoteOption", kVoteOptionFlags, 1.0f);
        CONCEPT* gradeLink = memory.CreateConcept(nullptr, "Finds best", kVoteOptionFlags, 1.0f);
        const std::string path = std::string(BREVANTA_SOURCE_DIR) + "/data/voting/ED-synthetic.soc";
        loaded = LoadSocDatasetFrom(path.c_str(), &memory, participant, optionType, gradeLink);
    }
    ~VOTE_MEMORY()
    {
        SetMemConfigPath(nullptr);
        std::remove(configPath);
    }
    // Concepts and relations of the memory (the data set's 55,020 and the
    // base vocabulary's).
    int64_t Elements()
    {
        return memory.tables[MT_CONCEPT]->elements.count + memory.tables[MT_RELATION]->elements.count;
    }
};

void BM_FilterRebuild(benchmark::State& state)
{
    VOTE_MEMORY vote;
    if (!vote.loaded) {
        state.SkipWithError("the synthetic data set was not loaded");
        return;
    }
    MEMORY_FILTER_WINDOW window(&vote.memory, 1);
    for (auto _ : state) {
        window.Rebuild();
        benchmark::DoNotOptimize(window.results.count);
    }
    state.counters["elements"] = static_cast<double>(vote.Elements());
    state.counters["listed"] = static_cast<double>(window.results.count);
}
BENCHMARK(BM_FilterRebuild)->Unit(benchmark::kMillisecond);

void BM_MemoryWindowFrame(benchmark::State& state)
{
    VOTE_MEMORY vote;
    if (!vote.loaded) {
        state.SkipWithError("the synthetic data set was not loaded");
        return;
    }
    GUI gui;
    if (!MakeHeadlessUi(&gui)) {
        state.SkipWithError("no UI context");
        return;
    }
    std::unique_ptr<MEMORYGUI> viewer(MakeMemoryViewer(&vote.memory, gui.context));
    viewer->filterWindow->settings |= kFilterShown;
    for (auto _ : state) {
        ImGui::NewFrame();
        viewer->DrawMemoryWindow();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["listed"] = static_cast<double>(viewer->filterWindow->results.count);
    viewer.reset();
    ImGui::SetCurrentContext(nullptr);
}
BENCHMARK(BM_MemoryWindowFrame)->Unit(benchmark::kMicrosecond);

} // namespace
