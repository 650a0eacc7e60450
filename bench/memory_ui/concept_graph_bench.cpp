// Benchmarks of plain concept graphs of 200 relations: one frame of the graph
// window (target: 4 ms of UI building; built and rendered into draw lists,
// not drawn) and one automatic layout step (target: 2 ms).
#include "../../tests/memory_ui/viewed_memory.h"
#include "headless_ui.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"

#include "imgui.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <string>

namespace {

constexpr int32_t kRelations = 200;

// A memory of 200 relations among 60 concepts and 5 links, its viewer and a
// graph that shows them all, laid in rows.
struct GRAPH_FIXTURE : VIEWED_MEMORY {
    CONCEPT_GRAPH* graph = nullptr;

    GRAPH_FIXTURE()
    {
        CONCEPT* concepts[60];
        for (int32_t i = 0; i < 60; ++i)
            concepts[i] = memory.CreateConcept(nullptr, ("concept " + std::to_string(i)).c_str(), 0, 1.0f);
        CONCEPT* links[5];
        for (int32_t i = 0; i < 5; ++i)
            links[i] = memory.CreateConcept(nullptr, ("link " + std::to_string(i)).c_str(), 0, 1.0f);
        graph = CONCEPT_GRAPH::Create(viewer.get(), "bench");
        GraphSrand(1);
        for (int32_t r = 0; r < kRelations; ++r) {
            RELATION_DATA_t record(concepts[r % 60], links[r % 5], concepts[(r * 7 + 1) % 60], nullptr, 1.0f, 0);
            if (RELATION* relation = memory.NewRelation(record, 0))
                CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
        }
    }
    ~GRAPH_FIXTURE()
    {
        CONCEPT_GRAPH::Destroy(graph);
        viewer.reset();
    }
};

void BM_ConceptGraphLayoutStep(benchmark::State& state)
{
    GRAPH_FIXTURE fixture;
    for (auto _ : state) {
        CONCEPT_GRAPH::RelaxLayout(fixture.graph);
        benchmark::DoNotOptimize(fixture.graph->elems[0]);
    }
    state.counters["elements"] = static_cast<double>(fixture.graph->elems.count);
}
BENCHMARK(BM_ConceptGraphLayoutStep)->Unit(benchmark::kMicrosecond);

void BM_ConceptGraphFrame(benchmark::State& state)
{
    GRAPH_FIXTURE fixture;
    GUI gui;
    if (!MakeHeadlessUi(&gui)) {
        state.SkipWithError("no UI context");
        return;
    }
    fixture.viewer->context.ui = gui.context;
    fixture.graph->flags &= ~kGraphAutoLayout; // the frame alone
    for (auto _ : state) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1280.0f, 720.0f));
        ImGui::Begin("Graph", nullptr, ImGuiWindowFlags_NoSavedSettings);
        CONCEPT_GRAPH::Draw(fixture.graph, 1.0f);
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["elements"] = static_cast<double>(fixture.graph->elems.count);
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
    ImGui::SetCurrentContext(nullptr);
}
BENCHMARK(BM_ConceptGraphFrame)->Unit(benchmark::kMicrosecond);

} // namespace
