// Concept graphs: the drawing of a plain graph's relation elements (a
// labelled arrow, or lines, an arrow head and wedges through the link node)
// and of their end nodes, once per frame each, with the drag rule.
//
// All sizes derive from one base of 20 pixels: arrow tip 10, arrow head
// half-width 5, wedge half-width and fourth-end offset 6, link dot 5.
//
// Index of this file:
// [SECTION] Kind filters
// [SECTION] Relation elements
// [SECTION] End nodes
#include "memory_ui/concept_graph.h"

#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/relation.h"
#include "memory_ui/graph_draw_helpers.h"
#include "memory_ui/memory_gui.h"

#include "imgui_internal.h"

#include <cmath>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Kind filters
//-------------------------------------------------------------------------

bool CONCEPT_GRAPH::PassesKindFilters(const CONCEPT_GRAPH* graph, const RELATION* relation)
{
    const RELATION_DATA_t& data = relation->data;
    // Exclusion is tested first and looks at all four ends, the link included, so one match hides
    // the relation even if a required kind would also match.
    for (int32_t k = 0; k < graph->excludedKinds.count; ++k) {
        CONCEPT* kind = graph->excludedKinds.Data()[k];
        for (int32_t i = 0; i < 4; ++i)
            if (CONCEPT* end = AsConcept(data.End(i)); end && CONCEPT::IsA(end, kind))
                return false;
    }
    if (graph->requiredKinds.count == 0)
        return true;
    // The link end, 1, does not count here. Two of the other three ends must be of the same
    // required kind: a subject of one kind and a target of another give 1 match each and do not
    // pass.
    const int32_t ends[3] = {0, 2, 3};
    for (int32_t k = 0; k < graph->requiredKinds.count; ++k) {
        CONCEPT* kind = graph->requiredKinds.Data()[k];
        int32_t matching = 0;
        for (int32_t i : ends)
            if (CONCEPT* end = AsConcept(data.End(i)); end && CONCEPT::IsA(end, kind))
                matching += 1;
        if (matching >= 2)
            return true;
    }
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Relation elements
//-------------------------------------------------------------------------

namespace {

constexpr float kBase = 20.0f;
// Opaque blue: ImGui's default packing keeps alpha in the top byte and blue in the next.
constexpr uint32_t kFourthEndBlue = 0xFFFF0000u;

// The arrow from s to t: a line from the tip distance after s to the head's
// base, and the head.
void Arrow(ImDrawList* list, ImVec2 s, ImVec2 t, uint32_t colour)
{
    // When s and t coincide, d is zero, so the line and the head shrink to a point instead of
    // dividing by zero.
    const ImVec2 d = GraphUnit(s, t);
    const ImVec2 n(-d.y, d.x);
    // With s at (0, 0) and t at (100, 0), the line runs from x 10 to 80, the head's corners are
    // (80, 5) and (80, -5), and its tip is at x 90, short of the node at t.
    const ImVec2 base = GraphAlong(t, d, -kBase);
    {
        // The inner scope ends before the head is drawn, so only the line goes to the link
        // channel.
        LINK_CHANNEL channel(list);
        list->AddLine(GraphAlong(s, d, 0.5f * kBase), base, colour, 1.0f);
    }
    list->AddTriangleFilled(GraphAlong(t, d, -0.5f * kBase), GraphAlong(base, n, 0.25f * kBase),
                            GraphAlong(base, n, -0.25f * kBase), colour);
}

ImVec2 QuarterTurn(ImVec2 v)
{
    return ImVec2(-v.y, v.x);
}

} // namespace

void CONCEPT_GRAPH::ELEM::Draw(ELEM* element, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk)
{
    CONCEPT_GRAPH* graph = element->graph;
    RELATION* relation = RELATION::Cast(element);
    if (!relation || !PassesKindFilters(graph, relation))
        return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int32_t k = relation->data.EndCount();
    C* ends[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        ends[i] = GetEndData(element, i);
    // The fourth end may be missing, but without the first three there is no arrow to place.
    if (!ends[0] || !ends[1] || !ends[2])
        return;
    const ImVec2 s = C::GetScreenPos(ends[0]);
    const ImVec2 m = C::GetScreenPos(ends[1]);
    const ImVec2 t = C::GetScreenPos(ends[2]);
    INTERFACEABLE* link = relation->data.End(1);
    const uint32_t colour = link ? INTERFACEABLE::GetColor(link) : 0xFFFFFFFFu;
    // Set anew on each draw that gets this far. The layout reads it too: repulsion leaves out the
    // link node of a labelled element, and CentreLinkNodes puts that node halfway between subject
    // and target.
    element->labelled = ((graph->flags & kGraphLabelledArrows) && !AsConcept(relation) && k < 4) ? 1 : 0;

    if (element->labelled) {
        Arrow(list, s, t, colour);
        const char* text = link ? INTERFACEABLE::GetName(link) : nullptr;
        if (!text)
            text = INTERFACEABLE::GetName(relation);
        if (text) {
            const ImVec2 size = ImGui::CalcTextSize(text);
            // Centres the text on the midpoint: with ends at x 100 and 200 and a width of 40, it
            // starts at x 130. The button below starts one text height higher, which lifts it off
            // the line.
            const ImVec2 p(((s.x + t.x) - size.x) * 0.5f, ((s.y + t.y) - size.y) * 0.5f);
            ImGui::SetCursorScreenPos(ImVec2(p.x, p.y - size.y));
            context->ConceptButton(relation, text, link, 255);
            context->GetMemoryGui()->WalkOnDoubleClick(relation);
            // Negative truth is shown by a thicker line as wide as the text.
            if (relation->GetTruth() < 0.0f)
                list->AddLine(ImVec2(p.x + 4.0f, p.y - size.y), ImVec2(p.x + 4.0f + size.x, p.y - size.y), colour,
                              2.0f);
        }
    } else {
        if (k == 4 && ends[3]) {
            const ImVec2 f = C::GetScreenPos(ends[3]);
            list->AddCircleFilled(m, 0.25f * kBase, kFourthEndBlue, 24);
            const ImVec2 d = GraphUnit(m, f);
            // From here to the end of the block, drawing goes under the nodes; the dot on m was
            // added before the switch. For ends 100 pixels apart, the line covers 7 to 93.
            LINK_CHANNEL channel(list);
            list->AddLine(GraphAlong(m, d, 7.0f), GraphAlong(f, d, -7.0f), kFourthEndBlue, 1.0f);
            list->AddCircleFilled(GraphAlong(f, d, -1.0f), 0.3f * kBase, kFourthEndBlue, 12);
        }
        {
            LINK_CHANNEL channel(list);
            list->AddLine(s, m, colour, 1.0f);
        }
        Arrow(list, m, t, colour);
        // Each wedge has its base across the link node and its point halfway to the end. With s at
        // (0, 0) and m at (100, 0), the corners are (50, 0), (100, 6) and (100, -6).
        const ImVec2 p = QuarterTurn(GraphUnit(s, m));
        const ImVec2 q = QuarterTurn(GraphUnit(t, m));
        const float w = 0.3f * kBase;
        list->AddTriangleFilled(ImVec2((s.x + m.x) * 0.5f, (s.y + m.y) * 0.5f), GraphAlong(m, p, w), GraphAlong(m, p, -w),
                                colour);
        list->AddTriangleFilled(ImVec2((m.x + t.x) * 0.5f, (m.y + t.y) * 0.5f), GraphAlong(m, q, w), GraphAlong(m, q, -w),
                                colour);
    }
    for (int32_t i = 0; i < k; ++i) {
        // The label on the arrow already stands for the link.
        if (i == 1 && element->labelled)
            continue;
        if (ends[i])
            C::DrawEndNode(ends[i], context, walk, i, relation);
    }
}

//-------------------------------------------------------------------------
// [SECTION] End nodes
//-------------------------------------------------------------------------

int32_t CONCEPT_GRAPH::C::DrawEndNode(C* node, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, int32_t index,
                                      RELATION* relation)
{
    CONCEPT_GRAPH* graph = node->graph;
    INTERFACEABLE* element = relation ? relation->data.End(index) : nullptr;
    // Without a relation, the node itself must be a concept. With one, the end may be something
    // else; it then has no visit mark and is drawn for each relation that reaches it.
    CONCEPT* concept_ = relation ? AsConcept(element) : CONCEPT::Cast(node);
    if (!element)
        element = concept_;
    if (concept_) {
        // A link concept shared by several relations is drawn on each of
        // those it does not stand for.
        const bool carries = std::memcmp(concept_->visitMark, graph->walkMark, sizeof(graph->walkMark)) == 0;
        const bool sharedLink = index == 1 && relation && RELATION::GetInterface(concept_) != relation;
        // Leaving here also skips the drag rule, which would otherwise add the same mouse movement
        // to the node again.
        if (carries && !sharedLink)
            return 0;
        CONCEPT::MarkVisited(walk, concept_, graph->walkMark);
    }
    // Taken before the drag rule runs, so a node moved now is still drawn at its old place and
    // catches up on the next draw.
    const ImVec2 p = GetScreenPos(node);
    const ImGuiIO& io = ImGui::GetIO();
    if (FollowsPointer(graph, graph->draggedElement)) {
        const float dx = io.MousePos.x - p.x;
        const float dy = io.MousePos.y - p.y;
        // The grab zone is a circle of 10 pixels, compared squared: an offset of (6, 7) gives 85
        // and is inside, (8, 7) gives 113 and is not.
        ApplyDragRule(graph, node, element, dx * dx + dy * dy < 100.0f, io.MousePos);
    }
    if (element) {
        context->ConceptButtonWithIcon(element, p, 10.0f, 12);
        context->GetMemoryGui()->WalkOnDoubleClick(element);
    }
    return 1;
}
