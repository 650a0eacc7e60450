// CPU time of the agent tool left alone: its main tool window with the
// memory window (the element list) shown, on a memory that changes nothing,
// whose update cycle asks the window for frames every 100 ms as the memory's
// update thread does. Measures the process's user and system time over 10 s
// of a settled window, once with the window layer alone and once with the
// tool, and reports both as a share of one core, with the UI frames the
// tool built meanwhile (the CI's short pass measures half a second of
// each). Needs a display (run under xvfb-run).
#include "../../tests/memory_ui/viewed_memory.h"

#include "core/temp_file.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/main_tool_window.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_ui_object.h"
#include "platform/gl_window.h"

#include "bench_sizes.h"
#include "core_share.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr auto kUpdatePeriod = std::chrono::milliseconds(100);

MEMORY_DEBUGGER* ToolOf(MEMORY* memory)
{
    MEMORY_LOCK lock(memory);
    return MEMORY_DEBUGGER::FindMainTool(memory);
}

// Opens the memory's main tool, waits for it to start and shows its memory
// window (the element list); null, with the row's error set, when it could not.
MEMORY_DEBUGGER* OpenToolWithMemoryWindow(MEMORY* memory, benchmark::State& state)
{
    if (!MemoryUiObject()->OpenMainTool(memory, 1)) {
        state.SkipWithError("the main tool did not open");
        return nullptr;
    }
    MEMORY_DEBUGGER* tool = ToolOf(memory);
    if (!tool || !WaitUntil([&] { return tool->initialisedEvent.IsSet(); }, 20)) {
        state.SkipWithError("the main tool did not start");
        return nullptr;
    }
    MEMORY_LOCK lock(memory);
    if (tool->viewerObject && tool->viewerObject->filterWindow)
        tool->viewerObject->filterWindow->settings |= kFilterShown;
    return tool;
}

// What both rows need around them: a display, and a viewer settings file of
// their own (removed after the row), so that no window starts where another
// run left it.
class ROW_SURROUNDINGS {
public:
    explicit ROW_SURROUNDINGS(benchmark::State& state)
    {
        if (!platform::InitVideo()) {
            state.SkipWithError("no display (run under xvfb-run)");
            return;
        }
        hasDisplay_ = true;
        if (MakeTempFileName("/tmp", "brevanta_bench_agent", configPath_) == 1)
            SetMemConfigPath(configPath_);
    }
    ~ROW_SURROUNDINGS()
    {
        if (!hasDisplay_)
            return;
        SetMemConfigPath(nullptr);
        if (configPath_[0])
            std::remove(configPath_);
    }
    ROW_SURROUNDINGS(const ROW_SURROUNDINGS&) = delete;
    ROW_SURROUNDINGS& operator=(const ROW_SURROUNDINGS&) = delete;

    bool HasDisplay() const { return hasDisplay_; }

private:
    bool hasDisplay_ = false;
    char configPath_[kTempNameCapacity] = {};
};

void BM_AgentToolIdleCpu(benchmark::State& state)
{
    const ROW_SURROUNDINGS surroundings(state);
    if (!surroundings.HasDisplay())
        return;
    const double seconds = BenchSmokeRun() ? 0.5 : 10.0;
    for (auto _ : state) {
        const double layer = MeasureCoreShare(seconds);

        MEMORY memory;
        memory.name.Assign("Agent", -1);
        CreateInheritanceLink(&memory);
        for (const char* name : {"Chat", "Chien", "Maison", "Arbre"})
            memory.CreateConcept(nullptr, name, 0, 1.0f);
        MEMORY_DEBUGGER* tool = OpenToolWithMemoryWindow(&memory, state);
        if (!tool)
            break;
        // The memory's update cycle, as its thread runs it.
        std::atomic<bool> stop{false};
        std::thread updates([&] {
            while (!stop.load()) {
                {
                    MEMORY_LOCK lock(&memory);
                    tool->UpdateStep();
                }
                std::this_thread::sleep_for(kUpdatePeriod);
            }
        });
        tool->MarkUiDirty();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2.0)); // the UI settles
        const int32_t framesBefore = tool->framesDrawn.load();
        const double withTool = MeasureCoreShare(seconds);
        const int32_t frames = tool->framesDrawn.load() - framesBefore;
        stop.store(true);
        updates.join();
        tool->Close(0, 0);
        WaitUntil([&] { return ToolOf(&memory) == nullptr; }, 20);
        delete FindMemoryGui(&memory);

        state.counters["process_core_percent"] = withTool * 100.0;
        state.counters["window_layer_core_percent"] = layer * 100.0;
        state.counters["tool_core_percent"] = (withTool - layer) * 100.0;
        state.counters["ui_frames_per_second"] = frames / seconds;
    }
}
BENCHMARK(BM_AgentToolIdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The whole process of the agent tool left alone: the main tool and its
// memory window shown, and the memory's own "Memory Update" thread running
// its cycle (the timed concept passes, the pipeline and the tool's update)
// every 100 ms over a memory of a few thousand related concepts. The share
// of a core is the process's user and system time over the measure. Argument
// 1: the passes rest on an unchanged memory; 0: they walk their whole budget
// every cycle, as they did before they could rest.
void BM_AgentToolIdleWholeProcessCpu(benchmark::State& state)
{
    const ROW_SURROUNDINGS surroundings(state);
    if (!surroundings.HasDisplay())
        return;
    const double seconds = BenchSmokeRun() ? 0.5 : 30.0;
    for (auto _ : state) {
        MEMORY memory;
        memory.name.Assign("Agent", -1);
        memory.options |= kMemoryOptionConceptPasses;
        memory.conceptPassRest = state.range(0) != 0;
        {
            MEMORY_LOCK lock(&memory);
            CONCEPT* inherit = CreateInheritanceLink(&memory);
            CONCEPT* like = memory.CreateConcept(nullptr, "likeAction", 0, 1.0f);
            CONCEPT* kind = memory.CreateConcept(nullptr, "animal", 0, 1.0f);
            CONCEPT* previous = nullptr;
            char name[32];
            for (int i = 0; i < 3000; ++i) {
                std::snprintf(name, sizeof name, "c%d", i);
                CONCEPT* c = memory.CreateConcept(nullptr, name, 0, 1.0f);
                if (!c)
                    continue;
                if (i % 10 == 0 && inherit && kind)
                    CONCEPT::CreateRelation(c, inherit, kind, nullptr, 1.0f, 0);
                if (previous && like)
                    CONCEPT::CreateRelation(c, like, previous, nullptr, 1.0f, 0);
                previous = c;
            }
        }
        MEMORY_DEBUGGER* tool = OpenToolWithMemoryWindow(&memory, state);
        if (!tool)
            break;
        THREAD_RECORD_t updateThread{};
        if (!StartMemoryUpdateThread(&memory, "Agent", &updateThread)) {
            state.SkipWithError("the update thread did not start");
            break;
        }
        tool->MarkUiDirty();
        // The UI and the passes' first laps settle.
        std::this_thread::sleep_for(std::chrono::duration<double>(BenchSmokeRun() ? 0.25 : 5.0));
        const int32_t framesBefore = tool->framesDrawn.load();
        const double share = MeasureCoreShare(seconds);
        const int32_t frames = tool->framesDrawn.load() - framesBefore;
        StopMemoryUpdateThread(&memory, &updateThread, 10000);
        tool->Close(0, 0);
        WaitUntil([&] { return ToolOf(&memory) == nullptr; }, 20);
        delete FindMemoryGui(&memory);

        state.counters["process_core_percent"] = share * 100.0;
        state.counters["ui_frames_per_second"] = frames / seconds;
    }
}
BENCHMARK(BM_AgentToolIdleWholeProcessCpu)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
