// Memory graph nodes: the boxed node of a concept with its translated label,
// the selection frame around a label, the measure of labels, and whether a
// concept has a text to show.
//
// The viewer's own font is its large font (the memory window's second font);
// labels come from the contents record's label cache, which holds each
// concept's name until translations are installed.
//
// Index of this file:
// [SECTION] Labels
// [SECTION] Nodes
#include "memory_ui/concept_graph.h"

#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_gui.h"

#include <string>

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

namespace {

// Pushes the viewer's own font for a scope when asked and it has one.
class VIEWER_FONT {
public:
    VIEWER_FONT(MEMORYGUI* viewer, bool wanted) : pushed_(wanted && viewer && viewer->largeFont)
    {
        if (pushed_)
            ImGui::PushFont(viewer->largeFont);
    }
    ~VIEWER_FONT()
    {
        if (pushed_)
            ImGui::PopFont();
    }
    VIEWER_FONT(const VIEWER_FONT&) = delete;
    VIEWER_FONT& operator=(const VIEWER_FONT&) = delete;

private:
    bool pushed_;
};

ImVec2 Padding(const CONCEPT_GRAPH::DEMO_DATA* contents, int focus)
{
    return focus ? contents->firstPadding : contents->secondPadding;
}

} // namespace

void CONCEPT_GRAPH::DEMO_DATA::MeasurePaddings(DEMO_DATA* contents, MEMORYGUI* viewer)
{
    {
        VIEWER_FONT font(viewer, true);
        const float half = ImGui::CalcTextSize("x").x * 0.5f;
        contents->firstPadding = ImVec2(half, half);
    }
    const float half = ImGui::CalcTextSize("x").x * 0.5f;
    contents->secondPadding = ImVec2(half, half);
    contents->measuredWindowSize = ImGui::GetWindowSize();
}

ImVec2 CONCEPT_GRAPH::MeasureLabel(MEMORYGUI* viewer, const char* text, int viewerFont, DEMO_DATA* contents)
{
    VIEWER_FONT font(viewer, viewerFont != 0);
    const ImVec2 pad = Padding(contents, viewerFont);
    const ImVec2 size = ImGui::CalcTextSize(text ? text : "");
    return ImVec2(size.x + 2.0f * pad.x, size.y + 2.0f * pad.y);
}

int32_t CONCEPT_GRAPH::HasDisplayText(MEMORY* memory, CONCEPT* concept_, DEMO_DATA* contents, int isLinkEnd)
{
    (void)isLinkEnd;
    if (!concept_)
        return 0;
    if (CONCEPT* word = memory ? memory->GetAccessConcept(AX_word) : nullptr; word && CONCEPT::IsA(concept_, word))
        return 1;
    return DEMO_DATA::LabelText(contents, concept_).empty() ? 0 : 1;
}

void CONCEPT_GRAPH::DrawLabelFrame(DEMO_DATA* contents, MEMORYGUI* viewer, CONCEPT* concept_, ImVec2 centre,
                                   int focus, uint32_t colour)
{
    VIEWER_FONT font(viewer, focus != 0);
    const ImVec2 pad = Padding(contents, focus);
    const std::string text = DEMO_DATA::LabelText(contents, concept_);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const ImVec2 half(size.x * 0.5f + pad.x + 4.0f, size.y * 0.5f + pad.y + 4.0f);
    ImGui::GetWindowDrawList()->AddRect(ImVec2(centre.x - half.x, centre.y - half.y),
                                        ImVec2(centre.x + half.x, centre.y + half.y), colour, pad.x + 4.0f,
                                        ImDrawFlags_RoundCornersAll, 3.0f);
}

//-------------------------------------------------------------------------
// [SECTION] Nodes
//-------------------------------------------------------------------------

int32_t CONCEPT_GRAPH::DrawMemoryGraphNode(DEMO_DATA* contents, MEMORYGUI_CONTEXT* context, CONCEPT* concept_,
                                           ImVec2 boxSize, ImVec2 centre, int focus, uint32_t colour, int highlight,
                                           int framed, float frameWidth, int32_t extra)
{
    (void)extra;
    MEMORYGUI* viewer = context->GetMemoryGui();
    VIEWER_FONT font(viewer, focus != 0);
    const ImVec2 pad = Padding(contents, focus);
    const ImVec2 min(centre.x - boxSize.x * 0.5f, centre.y - boxSize.y * 0.5f);
    const ImVec2 max(centre.x + boxSize.x * 0.5f, centre.y + boxSize.y * 0.5f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(min, max, highlight ? 0xFF1A1A1Au : colour, pad.x, ImDrawFlags_RoundCornersAll);
    if (highlight && framed)
        list->AddRect(min, max, colour, pad.x, ImDrawFlags_RoundCornersAll, 0.1f * frameWidth);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(min.x + pad.x, min.y + pad.y));
    const std::string text = DEMO_DATA::LabelText(contents, concept_);
    ImGui::TextUnformatted(text.c_str());
    // The canvas under the label is the active item while a button is held
    // over it: the label still reports the mouse, or no click on it (a
    // double-click walks the graph) would ever reach the viewer.
    if (viewer && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        ELEMENT_HOVER_EVENT event;
        event.element = concept_;
        event.hovered = 1;
        event.graphNode = 1;
        event.position[0] = centre.x;
        event.position[1] = centre.y;
        event.graph = contents->graph;
        viewer->HandleElementHover(event);
    }
    ImGui::SetCursorScreenPos(cursor);
    return 0;
}

int32_t CONCEPT_GRAPH::C::DrawNode(C* node, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, CONCEPT* concept_,
                                   ImVec2 boxSize, int32_t passId, int32_t extra)
{
    CONCEPT_GRAPH* graph = node->graph;
    if (node->pass == -1 || node->pass == passId) {
        node->pass = passId;
        node->drawn = 1;
    } else {
        node->drawn = 0;
    }
    if (concept_)
        CONCEPT::MarkVisited(walk, concept_, graph->walkMark);
    const ImVec2 p = GetScreenPos(node);
    if (!node->drawn)
        return 1;
    const ImGuiIO& io = ImGui::GetIO();
    DEMO_DATA* contents = graph->contents;
    if (FollowsPointer(graph, graph->draggedElement)) {
        const float dx = io.MousePos.x - p.x;
        const float dy = io.MousePos.y - p.y;
        const bool inBox = (boxSize.x * 0.5f) * (boxSize.x * 0.5f) > dx * dx &&
                           (boxSize.y * 0.5f) * (boxSize.y * 0.5f) > dy * dy;
        if (ApplyDragRule(graph, node, concept_, inBox, io.MousePos) && contents && contents->currentFocus &&
            contents->currentFocus->concept_ == concept_)
            contents->currentFocus->position = node->position;
    }
    if (!contents)
        return 1;
    const int focus = contents->currentFocus && contents->currentFocus->concept_ == concept_;
    DrawMemoryGraphNode(contents, context, concept_, boxSize, GetScreenPos(node), focus, node->colour, 0, 0, 0.0f,
                        extra);
    return 1;
}
