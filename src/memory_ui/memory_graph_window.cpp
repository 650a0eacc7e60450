// The memory graph of a concept and the sub-windows of concept graphs.
//
// Index of this file:
// [SECTION] Graph sub-windows
// [SECTION] Memory graph of a concept
#include "memory_ui/memory_graph_window.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "memory/model/riter.h"

//-------------------------------------------------------------------------
// [SECTION] Graph sub-windows
//-------------------------------------------------------------------------

namespace {

void DrawGraphSubWindow(uintptr_t user)
{
    CONCEPT_GRAPH::Draw(reinterpret_cast<CONCEPT_GRAPH*>(user), 1.0f);
}

// A graph that fills its window takes its size from the window: a window
// that appears starts at a size of its own rather than fitting its content
// (which would shrink it to nothing).
void SizeGraphWindow(MEMORY_SUB_WINDOW* window)
{
    (void)window;
    ImGui::SetNextWindowSize(ImVec2(600.0f, 400.0f), ImGuiCond_Appearing);
}

void ReleaseGraphOnClose(uintptr_t user)
{
    auto* graph = reinterpret_cast<CONCEPT_GRAPH*>(user);
    ReleaseGraph(static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(graph->memory)), graph);
}

void RemoveFrom(DYN_ARRAY<CONCEPT_GRAPH*>& list, CONCEPT_GRAPH* graph)
{
    const int32_t i = list.IndexOf(graph);
    if (i >= 0)
        list.RemoveRangeOrdered(i, 1);
}

// The memory graph window is reached through the panel hooks by the
// memory-UI object and the element menu.
struct MEMORY_GRAPH_HOOK_STARTER {
    MEMORY_GRAPH_HOOK_STARTER() { MemoryUiPanelHooks().drawMemoryGraphWindow = DrawMemoryGraphWindow; }
};
MEMORY_GRAPH_HOOK_STARTER g_memoryGraphHookStarter;

} // namespace

void OpenGraphWindow(MEMORYGUI* viewer, CONCEPT_GRAPH* graph, int releaseOnClose, const char* title)
{
    graph->flags |= kGraphFillWindow;
    MEMORY_SUB_WINDOW* window = viewer->OpenSubWindow(DrawGraphSubWindow, reinterpret_cast<uintptr_t>(graph));
    window->title.Assign(title, -1);
    window->preDraw = SizeGraphWindow;
    if (releaseOnClose)
        window->onClose = ReleaseGraphOnClose;
}

void RebuildViewerGraphs(MEMORYGUI* viewer)
{
    if (!viewer)
        return;
    for (CONCEPT_GRAPH* graph : viewer->createdGraphs) {
        if (!graph || !graph->contents)
            continue; // a plain graph reads the names as it draws
        CONCEPT_GRAPH::DEMO_DATA::ResetLabels(graph->contents);
        graph->contents->rebuildRequested = 1;
    }
}

void ReleaseGraph(MEMORYGUI* viewer, CONCEPT_GRAPH* graph)
{
    if (!graph)
        return;
    if (viewer) {
        // The memory-UI object reports whether the viewer's memory graph is
        // open: closing one of the viewer's own says it no longer is.
        if (viewer->memoryGraphs.IndexOf(graph) >= 0 && graph->memory == viewer)
            viewer->stateWord = 0;
        RemoveFrom(viewer->createdGraphs, graph);
        RemoveFrom(viewer->memoryGraphs, graph);
        if (viewer->currentMemoryGraph == graph)
            viewer->currentMemoryGraph = nullptr;
    }
    CONCEPT_GRAPH::Destroy(graph);
}

void RelationTableStamp(MEMORYGUI* viewer, int32_t stamp[2])
{
    TYPE_TABLE* table = viewer->memory ? viewer->memory->GetTableFor(StaticType(ST_RELATION)) : nullptr;
    stamp[0] = table ? table->elements.count : 0;
    stamp[1] = table && table->idIndex ? table->idIndex->nextFree : 0;
}

CONCEPT_GRAPH* CreateFocusedGraph(MEMORYGUI* viewer, int32_t mode, int32_t language, CONCEPT* node)
{
    CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(viewer, nullptr);
    if (!graph)
        return nullptr;
    *viewer->createdGraphs.Push() = graph;
    graph->mode = mode;
    int32_t stamp[2];
    RelationTableStamp(viewer, stamp);
    graph->contents = new CONCEPT_GRAPH::DEMO_DATA(graph, language, node, 0, 0, stamp);
    return graph;
}

CONCEPT_GRAPH* ShowConceptGraph(MEMORYGUI* viewer, CONCEPT* node)
{
    if (!viewer || !node)
        return nullptr;
    STRING title;
    title.Format("Relations of %s", INTERFACEABLE::GetName(node) ? INTERFACEABLE::GetName(node) : "");
    CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(viewer, title.c_str());
    if (!graph)
        return nullptr;
    *viewer->createdGraphs.Push() = graph;
    {
        RITER iterator(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            // The walk ends on the shared end entry, which holds no relation.
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &iterator);
            if (!entry || !entry->relation)
                break;
            CONCEPT_GRAPH::GetOrAddElem(graph, entry->relation, 1);
            if (iterator.IsInherited() && iterator.state.entry && iterator.state.entry->relation)
                CONCEPT_GRAPH::GetOrAddElem(graph, iterator.state.entry->relation, 1);
        }
    }
    // The window opens on the concept (its node is in the last row, far
    // from the middle of a graph of many relations) and keeps it in view.
    graph->anchor = static_cast<CONCEPT_GRAPH::C*>(GetFacet(node, graph->conceptDataType));
    OpenGraphWindow(viewer, graph, 1, title.c_str());
    return graph;
}

//-------------------------------------------------------------------------
// [SECTION] Memory graph of a concept
//-------------------------------------------------------------------------

void DrawMemoryGraphWindow(MEMORYGUI* viewer, CONCEPT* node)
{
    if (!viewer || !node || !viewer->memory)
        return;
    CONCEPT_GRAPH* graph = nullptr;
    for (CONCEPT_GRAPH* candidate : viewer->memoryGraphs)
        if (candidate == viewer->currentMemoryGraph && candidate->mode == kGraphMemory && candidate->contents)
            graph = candidate;
    const bool extended = graph != nullptr;
    if (extended) {
        CONCEPT_GRAPH::DEMO_DATA* contents = graph->contents;
        CONCEPT_GRAPH::DEMO_DATA::FOCUS_ENTRY* entry = CONCEPT_GRAPH::DEMO_DATA::AddFocus(contents, node);
        contents->currentFocus = entry;
        contents->rebuildRequested = 1;
        CONCEPT_GRAPH::DEMO_DATA::ResetNodePasses(contents);
    } else {
        graph = CreateFocusedGraph(viewer, kGraphMemory, 1, node);
        if (!graph)
            return;
        *viewer->memoryGraphs.Push() = graph;
        if (node == viewer->memory->GetOwnerConcept())
            viewer->stateWord = 1;
    }
    CONCEPT_GRAPH::DEMO_DATA::AddRelationsOf(graph->contents, node);
    if (!extended) {
        STRING title;
        title.Format("%s's Memory Graph ##%d", viewer->memory->name.c_str(), viewer->memoryGraphs.count);
        OpenGraphWindow(viewer, graph, 1, title.c_str());
    }
}
