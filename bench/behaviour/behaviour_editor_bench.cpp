// One frame of the behaviour editor window showing a behaviour graph of
// about 50 nodes (target: 2 ms of UI building; frames built and rendered
// into draw lists, not drawn). The graph is built at the first frame; the
// frames timed only draw it.
#include "../../tests/memory_ui/viewed_memory.h"
#include "../memory_ui/headless_ui.h"

#include "behaviour/behaviour_editor.h"
#include "behaviour/graph_editing.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/viewer_types.h"

#include "imgui.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

namespace {

constexpr int32_t kEditorTriggers = 24;

// A behaviour that follows 24 actions: the behaviour's node, 24 trigger
// nodes and the 24 nodes of the follow links between them.
struct EDITOR_BENCH_MEMORY : VIEWED_MEMORY {
    EDITOR_BENCH_MEMORY()
    {
        // Low element ids carry built-in categories: these concepts take ids above them.
        ID_INDEX* index = memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex();
        if (index->nextFree < 5000)
            index->nextFree = 5000;
        CONCEPT* entity = memory.CreateConcept(nullptr, "Entity", 0, 1.0f);
        CONCEPT* action = memory.CreateConcept(entity, "Action", 0, 1.0f);
        action->conceptFlags |= kConceptAction;
        CONCEPT* follow = memory.CreateConcept(action, "followAction", 0, 1.0f);
        follow->conceptFlags |= kConceptAction;
        // followAction joins two entities.
        RELATION* definition = memory.NewRelation(RELATION_DATA_t(entity, follow, entity, nullptr, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(follow, definition, 1);
        CONCEPT* respond = memory.CreateConcept(action, "respond", 0, 1.0f);
        respond->conceptFlags |= kConceptAction;
        for (int32_t i = 0; i < kEditorTriggers; ++i) {
            CONCEPT* cue = memory.CreateConcept(action, ("cue " + std::to_string(i)).c_str(), 0, 1.0f);
            cue->conceptFlags |= kConceptAction;
            memory.NewRelation(RELATION_DATA_t(respond, follow, cue, nullptr, 1.0f, 0), 0);
        }
    }
};

void EditorFrame(MEMORYGUI* viewer, ImGuiContext* ui)
{
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(1280.0f, 720.0f));
    DrawBehaviourEditor(viewer, ui);
    ImGui::Render();
}

void BM_BehaviourEditorFrame(benchmark::State& state)
{
    EDITOR_BENCH_MEMORY fixture;
    GUI gui;
    if (!MakeHeadlessUi(&gui)) {
        state.SkipWithError("no UI context");
        return;
    }
    InstallGraphEditingHooks();
    MEMORYGUI* viewer = fixture.viewer.get();
    viewer->context.ui = gui.context;
    EditorFrame(viewer, gui.context); // lists the behaviour and builds its graph
    for (auto _ : state) {
        EditorFrame(viewer, gui.context);
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    CONCEPT_GRAPH* graph = BehaviourEditorGraph(viewer);
    std::set<CONCEPT_GRAPH::C*> nodes; // an end shared by several relations is one node
    CONCEPT_GRAPH::ForEachNodeData(
        graph, [](CONCEPT_GRAPH::C* node, CONCEPT_WALK*, void* seen) {
            static_cast<std::set<CONCEPT_GRAPH::C*>*>(seen)->insert(node);
        }, &nodes);
    state.counters["nodes"] = static_cast<double>(nodes.size());
    state.counters["listed"] = static_cast<double>(viewer->behaviourEditor->behaviours.count);
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
    ImGui::SetCurrentContext(nullptr);
}
BENCHMARK(BM_BehaviourEditorFrame)->Unit(benchmark::kMicrosecond);

} // namespace
