// Concept graphs: the window part. CONCEPT_GRAPH::Draw draws one graph in
// the current window of the memory viewer once per frame and handles the
// mouse and keys over it: the canvas, panning and wheel zoom, selection,
// Delete, the automatic layout step, the header controls of memory graphs,
// the options menu, the height grip and the history bar.
//
// The header controls and the content passes of memory graphs and inference
// views (their gathering, layout and drawing) are reached through the graph
// mode; the passes themselves live with the memory graph layout.
//
// Index of this file:
// [SECTION] Header of memory graphs
// [SECTION] Canvas and content
// [SECTION] Input
// [SECTION] Draw
#include "memory_ui/concept_graph.h"

#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/element_display.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/inference_records.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "voting/plots/plot_widget.h"

#include "imgui_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kFillMarginX = 10.0f;
constexpr float kFillMarginY = 26.0f;
constexpr float kMinGraphHeight = 10.0f;
constexpr uint32_t kFeedbackRed = 0xFF0000FFu;

//-------------------------------------------------------------------------
// [SECTION] Header of memory graphs
//-------------------------------------------------------------------------

void DrawMemoryGraphHeader(CONCEPT_GRAPH* graph, MEMORYGUI* viewer)
{
    CONCEPT_GRAPH::DEMO_DATA* contents = graph->contents;
    if (contents->secondPadding.x == 0.0f)
        CONCEPT_GRAPH::DEMO_DATA::MeasurePaddings(contents, viewer);
    if (!contents->placed) {
        const ImVec2 size = graph->extent;
        const bool onOwner = graph->mode == kGraphMemory && contents->currentFocus &&
                             contents->currentFocus->concept_ == viewer->memory->GetOwnerConcept();
        contents->currentFocus->position = ImVec2(onOwner ? size.x / 8.0f : size.x / 2.0f, size.y / 2.0f);
        contents->placed = 1;
    }
    int32_t stamp[2];
    RelationTableStamp(viewer, stamp);
    if (stamp[0] != contents->tableStamp[0] || stamp[1] != contents->tableStamp[1]) {
        CONCEPT_GRAPH::DEMO_DATA::Rebuild(contents);
        contents->tableStamp[0] = stamp[0];
        contents->tableStamp[1] = stamp[1];
    }
    ImGui::NewLine();
    if (graph->mode == kGraphMemory) {
        bool transparency = contents->transparency != 0;
        if (ImGui::Checkbox("Transparency if not on main concept", &transparency)) {
            contents->transparency = transparency ? 1 : 0;
            CONCEPT_GRAPH::DEMO_DATA::RecolourAll(contents);
        }
    }
    if (graph->mode == kGraphInference &&
        ImGui::SliderInt("Show next inferences", &contents->depth, 0, 5, "%.0f"))
        CONCEPT_GRAPH::DEMO_DATA::PlaceChainsForDepth(contents);
    if (graph->mode == kGraphMemory) {
        ImGui::SameLine();
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        ImGui::SetCursorPosX(window->Size.x - ImGui::CalcTextSize("Language : ").x - 120.0f);
        ImGui::PushItemWidth(100.0f);
        ImGui::TextUnformatted("Language : ");
        ImGui::SameLine();
        const char* languages[] = {"French", "English", "None"};
        const bool changed = ImGui::Combo("##Languages", &contents->language, languages, 3, -1);
        if (changed || contents->rebuildRequested) {
            contents->rebuildRequested = 0;
            CONCEPT_GRAPH::DEMO_DATA::ResetLabels(contents);
            CONCEPT_GRAPH::DEMO_DATA::RecolourAll(contents);
        }
        ImGui::PopItemWidth();
    }
}

//-------------------------------------------------------------------------
// [SECTION] Canvas and content
//-------------------------------------------------------------------------

bool IsAttachedConcept(const CONCEPT_GRAPH* graph, const CONCEPT_GRAPH::C* node)
{
    if (IsDestroyedElement(node) || !CONCEPT_GRAPH::IsLiveRecord(graph, node))
        return false;
    return node->cluster != nullptr;
}

void DrawPlainContent(CONCEPT_GRAPH* graph, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk)
{
    vMEMORY* memory = graph->memory;
    for (int32_t e = graph->elems.count - 1; e >= 0; --e) {
        CONCEPT_GRAPH::ELEM* element = graph->elems[e];
        if (CONCEPT_GRAPH::IsLiveRecord(graph, element) && RELATION::GetInterface(element)) {
            CONCEPT_GRAPH::ELEM::Draw(element, context, walk);
            continue;
        }
        // The relation is gone: so is its element (out of the list first,
        // which its destructor would otherwise reorder).
        graph->elems.RemoveRangeOrdered(e, 1);
        if (CONCEPT_GRAPH::IsLiveRecord(graph, element))
            vMEMORY::DeleteElement(memory, element, graph->elemType);
    }
    for (int32_t i = graph->standaloneNodes.count - 1; i >= 0; --i) {
        CONCEPT_GRAPH::C* node = graph->standaloneNodes[i];
        const bool live = CONCEPT_GRAPH::IsLiveRecord(graph, node);
        if (!live || !CONCEPT_GRAPH::C::DrawEndNode(node, context, walk, -1, nullptr))
            graph->standaloneNodes.RemoveAtSwap(i);
    }
}

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using CAPSULE = DEMO_DATA::INFERENCE_ELEM::CAPSULE;

bool IsLiveCapsule(const CONCEPT_GRAPH* graph, const CAPSULE* capsule)
{
    return CAPSULE::IsLive(graph, capsule);
}

// Each record shown is measured and laid out once, then all are drawn.
void DrawInferenceContent(DEMO_DATA* contents, CONCEPT_WALK* walk)
{
    for (int32_t i = 0; i < contents->inferences.count; ++i)
        DEMO_DATA::PrepareRecord(contents, contents->inferences[i]);
    DEMO_DATA::DrawInferences(contents, walk);
}

void DrawNetworkContent(DEMO_DATA* contents, MEMORYGUI* viewer, CONCEPT_WALK* walk)
{
    CONCEPT_GRAPH* graph = contents->graph;
    for (int32_t i = 0; i < graph->elems.count;) {
        auto* element = static_cast<DEMO_DATA::NETWORK_ELEM*>(graph->elems[i]);
        const bool live = CONCEPT_GRAPH::IsLiveRecord(graph, element);
        const bool kept = live && DEMO_DATA::PrepareNetworkElem(contents, element) != nullptr;
        // A released element left the list: its place holds the next one.
        if (kept || !live || i >= graph->elems.count || graph->elems[i] == element)
            i += 1;
    }
    DEMO_DATA::DrawNetwork(contents, viewer, walk);
}

bool CarriesStamp(const CONCEPT_GRAPH* graph, const CONCEPT* concept_)
{
    return concept_ && std::memcmp(concept_->visitMark, graph->walkMark, sizeof(graph->walkMark)) == 0;
}

//-------------------------------------------------------------------------
// [SECTION] Input
//-------------------------------------------------------------------------

// Delete: the node leaves the view, with every element whose relation holds
// its concept as an end or inside an end; the memory keeps its relations.
void DeleteSelectedNode(CONCEPT_GRAPH* graph)
{
    CONCEPT_GRAPH::C* node = graph->selectedNode;
    const int32_t i = graph->standaloneNodes.IndexOf(node);
    if (i >= 0)
        graph->standaloneNodes.RemoveAtSwap(i);
    CONCEPT* concept_ = CONCEPT::Cast(node);
    graph->selectedNode = nullptr;
    graph->draggedElement = nullptr;
    if (!concept_)
        return;
    TYPE_DESC* type = graph->contents ? graph->networkElemType : graph->elemType;
    for (int32_t e = graph->elems.count - 1; e >= 0; --e) {
        CONCEPT_GRAPH::ELEM* element = graph->elems[e];
        if (!CONCEPT_GRAPH::IsLiveRecord(graph, element))
            continue;
        RELATION* relation = RELATION::GetInterface(element);
        if (!relation || !relation->data.ContainsElement(concept_, nullptr, 1))
            continue;
        graph->elems.RemoveRangeOrdered(e, 1);
        vMEMORY::DeleteElement(graph->memory, element, type);
    }
}

void HandleInput(CONCEPT_GRAPH* graph, MEMORYGUI* viewer)
{
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 delta(io.MousePos.x - graph->lastMouse.x, io.MousePos.y - graph->lastMouse.y);
    if (io.MouseWheel != 0.0f)
        graph->zoom = CONCEPT_GRAPH::ZoomAfterWheel(graph->zoom, io.MouseWheel);
    else if (!(graph->mode == kGraphInference && graph->contents ? graph->contents->draggedCapsule
                                                                  : graph->draggedElement) &&
             io.MouseDown[0]) {
        graph->panOffset.x += delta.x;
        graph->panOffset.y += delta.y;
    }
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), true))
        graph->flags |= kGraphRecentre;
    if (ImGui::IsKeyPressed('F', true) && !ImGui::IsAnyItemActive())
        graph->flags ^= kGraphAutoLayout;
    // A memory copied by the process debugger is read-only: its graphs draw
    // and pan, and nothing is removed from them.
    if (ImGui::IsKeyReleased(ImGui::GetKeyIndex(ImGuiKey_Delete)) && graph->selectedNode &&
        !IsReadOnlyMemory(viewer->memory))
        DeleteSelectedNode(graph);
    if (!viewer->graphMode && (delta.x != 0.0f || delta.y != 0.0f) && graph->draggedElement)
        CONCEPT_GRAPH::CentreLinkNodes(graph, graph->draggedElement);
}

// " << " replays the previous step only; " >> " replays the next one and
// goes on through every following step recorded with the merged flag.
void DrawHistoryBar(CONCEPT_GRAPH* graph)
{
    ImGui::SameLine();
    const float x = (graph->extent.x - ImGui::CalcTextSize("iCurrentAction : XXX/XXX").x) * 0.5f;
    ImGui::SetCursorPosX(x);
    if (graph->historyCursor > 0) {
        if (ImGui::Button(" << "))
            CONCEPT_GRAPH::OpenEntry(graph, graph->historyCursor - 1);
        ImGui::SameLine();
    }
    ImGui::Text("iCurrentAction : %3d/%3d", graph->historyCursor + 1, graph->history.count);
    if (graph->historyCursor < graph->history.count - 1) {
        ImGui::SameLine();
        if (ImGui::Button(" >> ")) {
            CONCEPT_GRAPH::OpenEntry(graph, graph->historyCursor + 1);
            while (graph->historyCursor + 1 < graph->history.count &&
                   graph->history[graph->historyCursor + 1].flag != 0)
                CONCEPT_GRAPH::OpenEntry(graph, graph->historyCursor + 1);
        }
    }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Draw
//-------------------------------------------------------------------------

void CONCEPT_GRAPH::Draw(CONCEPT_GRAPH* graph, float widthFraction)
{
    auto* viewer = static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(graph->memory));
    if (!viewer)
        return;
    MEMORYGUI_CONTEXT* context = &viewer->context;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 start = ImGui::GetCursorPos();
    const bool graphMode = viewer->graphMode != 0 && graph->contents;
    if (graphMode)
        DrawMemoryGraphHeader(graph, viewer);

    // A selection whose record or concept is gone is dropped.
    DEMO_DATA* contents = graph->contents;
    const bool inference = graph->mode == kGraphInference && contents;
    if (inference) {
        if (!IsLiveCapsule(graph, static_cast<CAPSULE*>(contents->selectedCapsule)))
            contents->selectedCapsule = nullptr;
    } else if (graph->selectedNode && !IsAttachedConcept(graph, graph->selectedNode)) {
        graph->selectedNode = nullptr;
    }

    if (graph->lastMouse.x <= 0.0f || graph->lastMouse.y <= 0.0f || graph->lastMouse.x >= io.DisplaySize.x ||
        graph->lastMouse.y >= io.DisplaySize.y)
        graph->lastMouse = io.MousePos;
    graph->widthFraction = widthFraction;
    if (!viewer->graphMode && (graph->flags & kGraphAutoLayout))
        RelaxLayout(graph);

    if (graph->flags & kGraphFillWindow) {
        graph->extent.x = (window->Size.x - (start.x + kFillMarginX)) * widthFraction;
        graph->extent.y = window->Size.y - (start.y + kFillMarginY);
    } else {
        graph->extent.x = widthFraction * window->Size.x;
    }
    if (graphMode && graph->contents &&
        (window->Size.x != graph->contents->measuredWindowSize.x ||
         window->Size.y != graph->contents->measuredWindowSize.y)) {
        graph->contents->measuredWindowSize = window->Size;
        if (graph->mode == kGraphInference)
            graph->flags |= kGraphRecentre;
    }
    if (graph->flags & kGraphRecentre)
        Recentre(graph);
    graph->windowPos = window->Pos;

    ImDrawList* list = ImGui::GetWindowDrawList();
    // The graph draws inside its window's content region: a scrolled or
    // panned canvas never covers the title bar, the scrollbars or the border.
    ImGui::PushClipRect(window->InnerClipRect.Min, window->InnerClipRect.Max, false);
    const float scrollX = viewer->graphMode ? 0.0f : window->Scroll.x;
    const float scrollY = viewer->graphMode ? 0.0f : window->Scroll.y;
    graph->canvasMin = ImVec2(window->Pos.x + start.x, window->Pos.y + start.y - scrollY);
    graph->origin = ImVec2(window->Pos.x + start.x + graph->panOffset.x - scrollX,
                           window->Pos.y + start.y + graph->panOffset.y - scrollY);
    graph->canvasMax = ImVec2(graph->canvasMin.x + graph->extent.x, graph->canvasMin.y + graph->extent.y);
    ImGui::PushClipRect(graph->canvasMin, graph->canvasMax, true);
    const bool hoveringCanvas = ImGui::IsMouseHoveringRect(graph->canvasMin, graph->canvasMax);
    const ImGuiID canvasId = window->GetID("##invisibleButtonId");
    ImGuiContext& g = *GImGui;
    const bool windowActive = g.HoveredWindow == window && (g.ActiveId == window->MoveId || g.ActiveId == canvasId);
    if (hoveringCanvas && (ImGui::IsWindowHovered() || windowActive))
        graph->flags |= kGraphCanvasHovered;
    else
        graph->flags &= ~kGraphCanvasHovered;

    StampFrame(graph);
    if (!io.MouseDown[0]) {
        graph->draggedElement = nullptr;
        if (contents)
            contents->draggedCapsule = nullptr;
    }
    {
        CONCEPT_WALK walk(0, nullptr, nullptr, nullptr, 0, 0);
        list->ChannelsSplit(2);
        list->ChannelsSetCurrent(1);
        if (graph->mode == kGraphPlain)
            DrawPlainContent(graph, context, &walk);
        else if (inference)
            DrawInferenceContent(contents, &walk);
        else if (contents)
            DrawNetworkContent(contents, viewer, &walk);
        list->ChannelsMerge();
        CAPSULE* selectedCapsule = inference ? static_cast<CAPSULE*>(contents->selectedCapsule) : nullptr;
        const bool capsuleMarked = selectedCapsule && CarriesStamp(graph, selectedCapsule->concept_);
        if (!inference && graph->selectedNode && !CarriesStamp(graph, CONCEPT::Cast(graph->selectedNode)))
            graph->selectedNode = nullptr;

        ImGui::SetCursorPos(start);
        ImGui::InvisibleButton("##invisibleButtonId",
                               ImVec2(graph->extent.x > 1.0f ? graph->extent.x : 1.0f,
                                      graph->extent.y > 1.0f ? graph->extent.y : 1.0f));
        // The wheel over the canvas zooms the graph: the graph takes it, so
        // that no window under the pointer (its own, a parent of a child
        // window) scrolls with it on the next frame.
        if ((graph->flags & kGraphCanvasHovered) && g.HoveredWindow == window) {
            if (g.HoveredId != 0)
                g.HoveredIdUsingMouseWheel = true;
            if (g.ActiveId == canvasId)
                g.ActiveIdUsingMouseWheel = true;
        }
        // The selection mark: a frame around the label in memory graphs and
        // inference views, a circle in plain graphs.
        if (capsuleMarked) {
            const ImVec2 at = GraphToScreen(graph, selectedCapsule->position);
            const bool highlighted = contents->focusCapsules.IndexOf(selectedCapsule) >= 0;
            DrawLabelFrame(contents, viewer, selectedCapsule->concept_, at, highlighted ? 1 : 0,
                           INTERFACEABLE::GetColor(selectedCapsule->concept_));
        } else if (C* node = graph->selectedNode; node && !inference) {
            CONCEPT* concept_ = CONCEPT::Cast(node);
            if (graph->mode == kGraphMemory && contents && concept_) {
                const bool onFocus = contents->currentFocus && contents->currentFocus->concept_ == concept_;
                DrawLabelFrame(contents, viewer, concept_, C::GetScreenPos(node), onFocus ? 1 : 0, node->colour);
            } else if (graph->mode == kGraphPlain) {
                list->AddCircle(C::GetScreenPos(node), 12.0f,
                                concept_ ? INTERFACEABLE::GetColor(concept_) : kFeedbackRed, 20, 1.0f);
            }
        }
        // Link feedback: the link being made in link mode, from its first end
        // to the selected node; else, with Ctrl, from the selection to the mouse.
        GRAPH_ADD_POPUP* popup = graph->editingPopup;
        CONCEPT* selected = CONCEPT::Cast(graph->selectedNode);
        if (popup && popup->mode == kAddPopupLinkType && popup->linkStart && selected &&
            selected != popup->linkStart)
            list->AddLine(C::GetScreenPos(GetConceptData(graph, popup->linkStart)),
                          C::GetScreenPos(graph->selectedNode), kFeedbackRed, 1.0f);
        else if (io.KeyCtrl && popup && graph->selectedNode)
            list->AddLine(C::GetScreenPos(graph->selectedNode), io.MousePos, kFeedbackRed, 1.0f);
        if (window->ContentSize.y > graph->canvasMax.y - window->Pos.y)
            window->ContentSize.y = graph->canvasMax.y - window->Pos.y;
        ImGui::PopClipRect();

        if ((graph->flags & kGraphCanvasHovered) && g.HoveredWindow == window &&
            !(viewer->flags & kViewerConceptHover))
            HandleInput(graph, viewer);

        GRAPH_OPTIONS_MENU& menu = graph->optionsMenu;
        if (ImGui::IsMouseReleased(menu.mouseButton)) {
            const int32_t wasVisible = menu.menuVisible;
            menu.menuVisible = (graph->flags & kGraphCanvasHovered) ? 1 : 0;
            // One pop-up at a time: the menu that opens closes the add popup.
            if (menu.menuVisible && !wasVisible && popup && popup->mode != kAddPopupClosed)
                GRAPH_ADD_POPUP::Open(popup, kAddPopupClosed);
        }
        if (menu.menuVisible)
            menu.DrawMenu(ImGui::GetCurrentContext(), "Graph options");

        graph->lastMouse = io.MousePos;
        ImGui::SetCursorScreenPos(graph->canvasMax);
        ImGui::PopClipRect();

        // Height grip, under the middle of this graph and its side graphs;
        // a linked graph keeps the height of the graph it follows.
        if (graph->linkedGraph) {
            graph->extent.y = graph->linkedGraph->extent.y;
        } else if (!(graph->flags & kGraphFillWindow)) {
            float fraction = widthFraction;
            for (CONCEPT_GRAPH* side : graph->sideGraphs)
                if (side)
                    fraction += side->widthFraction;
            const ImVec2 centre(window->Pos.x + fraction * window->Size.x * 0.5f, graph->canvasMax.y);
            const float moved = DrawGripButton(graph, graph->gripState, graph->gripMouse, centre);
            // The canvas keeps a few pixels, so that the grip can pull it back.
            graph->extent.y = std::max(graph->extent.y + moved, kMinGraphHeight);
        }

        ImGui::SetCursorPosX(start.x);
        ImGui::TextUnformatted(graph->name.c_str());
        if (!viewer->graphMode && graph->history.count > 1)
            DrawHistoryBar(graph);
        if (graph->editingPopup && g_DrawGraphActionToolbar)
            g_DrawGraphActionToolbar(graph, ImGui::GetCurrentContext());
    }
}
