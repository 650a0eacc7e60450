// The demo panels' frame costs on the base memory (goal: one frame of a
// panel within 2 ms of UI building; no GL, the frame is built and rendered
// into draw lists): the NLG window with a relation listed and its question's
// details unfolded, the three small panels and the pipeline queue line, the
// NLU tester with its readings, the model-matching panel and the inference
// demo with their samples built, the planning demo once every step of its
// plan is realised; and
// one memory-window frame, its element list shown, while four junk fillers
// add to the memory.
#include "../../tests/demos/demo_memory_user.h"
#include "../../tests/language/understanding/base_memory.h"
#include "../memory_ui/headless_ui.h"
#include "bench_sizes.h"
#include "core/log.h"
#include "demos/demo_panels.h"
#include "demos/demo_panels_state.h"
#include "demos/inference_demo_panel.h"
#include "demos/junk_filler.h"
#include "demos/learning_demo.h"
#include "demos/learning_demo_state.h"
#include "demos/match_model_panel.h"
#include "demos/nlg_demo.h"
#include "demos/nlu_tester_panel.h"
#include "demos/planning_demo_panel.h"
#include "language/generation/generated_sentence.h"
#include "language/understanding/sentence_models.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

void QuietBench(const char*) {}

// The base memory with a user, its viewer bound to a headless UI context.
struct PANEL_BENCH_SETUP {
    GUI gui;
    std::unique_ptr<MEMORY> memory;
    std::unique_ptr<MEMORYGUI> viewer;
    bool ready = false;

    PANEL_BENCH_SETUP()
    {
        SetLogSink(QuietBench);
        memory = MakeBaseMemory("PanelBench");
        if (!MakeHeadlessUi(&gui))
            return;
        viewer.reset(new MEMORYGUI(memory.get(), nullptr));
        viewer->context.ui = gui.context;
        MEMORY_LOCK lock(memory.get());
        GiveBaseMemoryAUser(memory.get(), "benchUser");
        ready = true;
    }
    ~PANEL_BENCH_SETUP()
    {
        viewer.reset();
        memory.reset();
        ImGui::SetCurrentContext(nullptr);
        SetLogSink(nullptr);
    }

    // One frame of body in a window of the UI context, under the memory lock.
    template <typename BODY>
    void PanelFrame(BODY body)
    {
        ImGui::NewFrame();
        {
            MEMORY_LOCK lock(memory.get());
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(900.0f, 700.0f));
            ImGui::Begin("PanelBench");
            body();
            ImGui::End();
        }
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
};

void BM_NlgWindowFrame(benchmark::State& state)
{
    PANEL_BENCH_SETUP setup;
    if (!setup.ready) {
        state.SkipWithError("no UI context");
        return;
    }
    MEMORY* memory = setup.memory.get();
    setup.PanelFrame([&] { NLG::NLGDemo(memory); });
    NLG_DEMO_STATE* nlg = setup.viewer->nlgDemo;
    ImGuiWindow* window = ImGui::FindWindowByName("NLG");
    if (!nlg || !window) {
        state.SkipWithError("the NLG window was not made");
        return;
    }
    window->StateStorage.SetInt(window->GetID("Generate Sentence"), 1);
    window->StateStorage.SetInt(window->GetID("Tests"), 1);
    {
        MEMORY_LOCK lock(memory);
        CONCEPT* apple = memory->CreateConcept(memory->FindConceptByName("apple"), nullptr, 0, 1.0f);
        nlg->AddRelation(CONCEPT::CreateRelation(memory->FindConceptByName("personPierre"),
                                                 memory->FindConceptByName("eatAction"), apple, nullptr, 0.0f, 0));
    }
    nlg->relations[0]->selected = 1;
    nlg->drive = memory->GetGrammarConcept(GX_askAction);
    nlg->generate = 1;
    setup.PanelFrame([&] { NLG::NLGDemo(memory); });
    nlg->details = 1;
    for (auto _ : state)
        setup.PanelFrame([&] { NLG::NLGDemo(memory); });
    state.counters["sentence"] = nlg->sentence && nlg->sentence->szText[0] ? 1.0 : 0.0;
}
BENCHMARK(BM_NlgWindowFrame)->Unit(benchmark::kMicrosecond);

// 0 the placeholder paragraph, 1 the Actor's node, 2 the queue line.
void BM_SmallPanelFrame(benchmark::State& state)
{
    PANEL_BENCH_SETUP setup;
    if (!setup.ready) {
        state.SkipWithError("no UI context");
        return;
    }
    void (*const panels[])(MEMORY*) = {TestDemonstrateur, Draw_ACTOR_Node, DrawTypeCounts};
    void (*panel)(MEMORY*) = panels[state.range(0)];
    MEMORY* memory = setup.memory.get();
    for (auto _ : state)
        setup.PanelFrame([&] { panel(memory); });
}
BENCHMARK(BM_SmallPanelFrame)->DenseRange(0, 2)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

// 0 the NLU tester (readings of a sentence shown), 1 the model matching,
// 2 the inference demo; the samples are built by a first frame.
void BM_SamplePanelFrame(benchmark::State& state)
{
    PANEL_BENCH_SETUP setup;
    if (!setup.ready) {
        state.SkipWithError("no UI context");
        return;
    }
    void (*const panels[])(MEMORY*) = {DrawSimpleNLU_Demo, DemoMatchModel, DrawNewInferenceSystemDemo};
    void (*panel)(MEMORY*) = panels[state.range(0)];
    MEMORY* memory = setup.memory.get();
    {
        MEMORY_LOCK lock(memory);
        TAL::CreateDefaultModels(memory);
    }
    setup.PanelFrame([&] { panel(memory); });
    DEMO_PANELS_STATE* panelsState = setup.viewer->demoPanels;
    if (!panelsState) {
        state.SkipWithError("the panel kept no state");
        return;
    }
    if (state.range(0) == 0) {
        TAL::SLOT_TABLE6* tester = &panelsState->nluTester;
        std::snprintf(tester->text, sizeof tester->text, "%s", "Pierre mange une pomme.");
        MEMORY_LOCK lock(memory);
        TAL::RecognizeReadings(tester);
        state.counters["readings"] = tester->table.count;
    }
    for (auto _ : state)
        setup.PanelFrame([&] { panel(memory); });
}
BENCHMARK(BM_SamplePanelFrame)->DenseRange(0, 2)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

// The planning demo after "Run all steps": the plan graph and its
// realisation graph drawn, the planner asked nothing more.
void BM_PlanningPanelFrameAfterRunAll(benchmark::State& state)
{
    PANEL_BENCH_SETUP setup;
    if (!setup.ready) {
        state.SkipWithError("no UI context");
        return;
    }
    MEMORY* memory = setup.memory.get();
    setup.PanelFrame([&] { MY_LITTLE_PLANIF_Demo(memory); });
    DEMO_PANELS_STATE* panelsState = setup.viewer->demoPanels;
    if (!panelsState || !panelsState->realisationGraph) {
        state.SkipWithError("the plan was not built");
        return;
    }
    // What the button sets; the next frame realises every step.
    panelsState->planRunAll = true;
    setup.PanelFrame([&] { MY_LITTLE_PLANIF_Demo(memory); });
    if (panelsState->planRunning) {
        state.SkipWithError("the plan did not end");
        return;
    }
    state.counters["realisation_relations"] = panelsState->realisationGraph->elems.count;
    for (auto _ : state)
        setup.PanelFrame([&] { MY_LITTLE_PLANIF_Demo(memory); });
}
BENCHMARK(BM_PlanningPanelFrameAfterRunAll)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

// The learning demo on its word review of "Pierre mange une pomme." (the
// sentence read by a first frame).
void BM_LearningPanelFrame(benchmark::State& state)
{
    PANEL_BENCH_SETUP setup;
    if (!setup.ready) {
        state.SkipWithError("no UI context");
        return;
    }
    MEMORY* memory = setup.memory.get();
    LEARNING_DEMO_STATE* learning = nullptr;
    {
        MEMORY_LOCK lock(memory);
        learning = GetLearningDemoState(memory);
    }
    if (!learning) {
        state.SkipWithError("no learning state");
        return;
    }
    std::snprintf(learning->text, sizeof learning->text, "%s", "Pierre mange une pomme.");
    learning->running = 1;
    learning->cursor = learning->text;
    learning->step = kLearningReadSentence;
    setup.PanelFrame([&] { GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo(memory); });
    if (learning->step != kLearningReviewWords) {
        state.SkipWithError("the sentence was not read");
        return;
    }
    state.counters["words"] = static_cast<double>(learning->words.size());
    for (auto _ : state)
        setup.PanelFrame([&] { GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo(memory); });
}
BENCHMARK(BM_LearningPanelFrame)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

void BM_MemoryWindowFrameWithFourFillers(benchmark::State& state)
{
    PANEL_BENCH_SETUP setup;
    if (!setup.ready) {
        state.SkipWithError("no UI context");
        return;
    }
    MEMORY* memory = setup.memory.get();
    setup.viewer->filterWindow->settings |= kFilterShown;
    for (int32_t i = 0; i < 4; ++i)
        StartFillMemoryWithJunk(memory);
    for (auto _ : state) {
        ImGui::NewFrame();
        setup.viewer->DrawMemoryWindow();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    // The fillers end with the memory, at the end of the setup.
}
BENCHMARK(BM_MemoryWindowFrameWithFourFillers)->Apply(BenchSmokeOnce)->Unit(benchmark::kMicrosecond);

} // namespace
