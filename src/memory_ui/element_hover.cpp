// The common mouse handling of every element widget of the memory viewer
// (concept buttons, dots, tree nodes, graph labels): a click opens the
// element's description window, or supplies the second target of a pending
// menu command; a right press targets the element context menu; a middle
// click stores or clears the element's colour. A node of a concept graph
// makes its graph the current memory graph; a double-click on it brings the
// concept it shows into that graph, which is how a memory graph is walked.
#include "memory_ui/memory_gui.h"

#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/interfaceable_menu.h"
#include "memory_ui/memory_graph_window.h"

#include "imgui.h"

namespace {

// Each byte of the packed colour times 1.3, at most 255.
uint32_t Brighten(uint32_t colour)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((colour >> shift) & 0xFF) * 13 / 10;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// The concept a graph node shows: the link concept of a relation's node,
// else the element's concept face.
CONCEPT* ShownConcept(INTERFACEABLE* element)
{
    if (RELATION* relation = RELATION::Cast(element))
        return CONCEPT::GetInterface(relation->data.L);
    return CONCEPT::GetInterface(element);
}

} // namespace

void MEMORYGUI::HandleGraphNodeHover(const ELEMENT_HOVER_EVENT& event)
{
    CONCEPT_GRAPH* graph = event.graph;
    currentMemoryGraph = graph;
    const bool rightDown = ImGui::IsMouseDown(ImGuiMouseButton_Right);
    const bool doubleClick = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    // An editable graph keeps where its node was pressed, in graph units.
    if ((rightDown || doubleClick) && graph && graph->editingPopup) {
        const float zoom = graph->zoom != 0.0f ? graph->zoom : 1.0f;
        graph->editingPopup->pressPosition = ImVec2((event.position[0] - graph->origin.x) / zoom,
                                                    (event.position[1] - graph->origin.y) / zoom);
    }
    if (rightDown) {
        menu->SetTarget(event.element);
        menu->showRelations = event.keepActions;
    }
    if (doubleClick)
        WalkGraphNode(event.element, event.keepActions);
}

void MEMORYGUI::WalkGraphNode(INTERFACEABLE* element, int keepActions)
{
    // An action concept is walked only from a widget that keeps actions
    // (the memory graph's own nodes do not).
    CONCEPT* shown = ShownConcept(element);
    if (shown && (keepActions || !CONCEPT::GetActionRelation(shown)))
        DrawMemoryGraphWindow(this, shown);
}

void MEMORYGUI::WalkOnDoubleClick(INTERFACEABLE* element)
{
    // The label opens the element's description on a click as every concept
    // button does; the second click of a double-click walks it.
    if (!element || ImGui::GetIO().KeyCtrl || !ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) ||
        !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        return;
    WalkGraphNode(element, 0);
}

void MEMORYGUI::HandleElementHover(const ELEMENT_HOVER_EVENT& event)
{
    if (!event.element || !event.hovered || !ImGui::GetCurrentContext())
        return;
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        return;
    const ImGuiIO& io = ImGui::GetIO();
    // Ctrl leaves the mouse to the widget (graph selection, multiple picks).
    if (io.KeyCtrl)
        return;
    flags |= kViewerConceptHover;

    if (event.graphNode) {
        HandleGraphNodeHover(event);
        return;
    }

    if (event.colour)
        *event.colour = Brighten(*event.colour);
    const bool shortClick =
        ImGui::IsMouseReleased(ImGuiMouseButton_Left) && io.MouseDownDurationPrev[0] < kElementClickSeconds;
    if (event.opensOnClick && (event.pressed || shortClick)) {
        // A pending command takes the next element clicked as its second
        // target; the menu's own target opens as usual.
        if (menu->TakesSecondTarget(event.element)) {
            menu->SetSecondTarget(event.element);
            return;
        }
        if (IM_DESC_WINDOW* window = OpenDescWindow(event.element, 0, -1.0f, -1.0f))
            window->windowFlags |= kDescCentre | kDescShown | kDescFocusOnce;
        for (const MEMORYGUI_HOOK& hook : context.pickHooks)
            hook.function(event.element, hook.user);
        return;
    }
    if (ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
        menu->SetTarget(event.element);
        return;
    }
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Middle)) {
        INTERFACEABLE::CLUSTER* cluster = event.element->cluster;
        if (!cluster || cluster->colour == 0xFFFFFFFFu)
            INTERFACEABLE::SetColor(event.element,
                                    INTERFACEABLE::ComputeColor(event.element, 0.0f, kElementColourSaturation));
        else
            cluster->colour = 0xFFFFFFFFu;
    }
}
