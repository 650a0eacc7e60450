// Concept graphs: the automatic layout step of plain graphs, the wheel zoom,
// the drag rule shared by every node kind, and the re-centring of labelled
// links after a drag. All positions are in graph units.
//
// Every step is bounded: a move along an axis is clamped to [-3, 3], and a
// ratio whose divisor is zero takes the clamp of its sign (0 for 0 / 0), so
// nodes that sit on one another are pushed apart and nothing becomes NaN.
//
// Index of this file:
// [SECTION] Bounded steps
// [SECTION] Layout step
// [SECTION] Zoom, drag and labelled links
#include "memory_ui/concept_graph.h"

#include "memory/model/relation.h"

#include <algorithm>
#include <cmath>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Bounded steps
//-------------------------------------------------------------------------

namespace {

constexpr float kStepLimit = 3.0f;

float Clamp(float v)
{
    return std::clamp(v, -kStepLimit, kStepLimit);
}

float BoundedRatio(float numerator, float denominator)
{
    if (denominator == 0.0f)
        return numerator > 0.0f ? kStepLimit : numerator < 0.0f ? -kStepLimit : 0.0f;
    return Clamp(numerator / denominator);
}

float LengthSquared(ImVec2 v)
{
    return v.x * v.x + v.y * v.y;
}

ImVec2 Minus(ImVec2 a, ImVec2 b)
{
    return ImVec2(a.x - b.x, a.y - b.y);
}

// The step that pushes two nodes apart: strength / d per axis, clamped.
ImVec2 RepulsionStep(float strength, ImVec2 d)
{
    return ImVec2(BoundedRatio(strength, d.x), BoundedRatio(strength, d.y));
}

// A step of a hundredth of the way, clamped.
ImVec2 PullStep(ImVec2 d)
{
    return ImVec2(Clamp(d.x / 100.0f), Clamp(d.y / 100.0f));
}

void Add(ImVec2* p, ImVec2 step)
{
    p->x += step.x;
    p->y += step.y;
}

void Subtract(ImVec2* p, ImVec2 step)
{
    p->x -= step.x;
    p->y -= step.y;
}

// The nodes of an element's ends until the first empty one; the link end of
// a labelled element is left out when asked.
int32_t EndNodes(CONCEPT_GRAPH::ELEM* element, CONCEPT_GRAPH::C* out[4], bool skipLabelledLink)
{
    int32_t n = 0;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::ELEM::GetEndData(element, i);
        if (!node)
            break;
        if (skipLabelledLink && i == 1 && element->labelled)
            continue;
        out[n++] = node;
    }
    return n;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Layout step
//-------------------------------------------------------------------------

void CONCEPT_GRAPH::RelaxRepulsion(CONCEPT_GRAPH* graph)
{
    // The end nodes of every element, looked up once for the step: the pair
    // loop below would otherwise search the clusters for each of them
    // anew for every other element.
    struct ELEMENT_ENDS {
        C* nodes[4];
        int32_t count;
    };
    std::vector<ELEMENT_ENDS> ends;
    ends.reserve(static_cast<size_t>(graph->elems.count));
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        ELEMENT_ENDS entry;
        entry.count = EndNodes(element, entry.nodes, true);
        ends.push_back(entry);
    }
    for (size_t i = 0; i < ends.size(); ++i) {
        for (size_t j = i + 1; j < ends.size(); ++j) {
            for (int32_t a = 0; a < ends[i].count; ++a) {
                for (int32_t b = 0; b < ends[j].count; ++b) {
                    C* p = ends[i].nodes[a];
                    C* q = ends[j].nodes[b];
                    if (p == q)
                        continue;
                    const ImVec2 d = Minus(p->position, q->position);
                    if (LengthSquared(d) >= 40000.0f)
                        continue;
                    const ImVec2 step = RepulsionStep(100.0f, d);
                    Add(&p->position, step);
                    Subtract(&q->position, step);
                }
            }
        }
    }
}

void CONCEPT_GRAPH::RelaxLinks(CONCEPT_GRAPH* graph)
{
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        C* link = ELEM::GetEndData(element, 1);
        if (!link)
            continue;
        C* nodes[4];
        const int32_t count = EndNodes(element, nodes, false);
        for (int32_t i = 0; i < count; ++i) {
            C* end = nodes[i];
            if (end == link)
                continue;
            const ImVec2 toLink = Minus(link->position, end->position);
            if (LengthSquared(toLink) > 6400.0f) {
                const ImVec2 step = PullStep(toLink);
                Add(&end->position, step);
                Subtract(&link->position, step);
            }
            const ImVec2 fromLink = Minus(end->position, link->position);
            if (LengthSquared(fromLink) < 4900.0f) {
                const ImVec2 step = RepulsionStep(100.0f, fromLink);
                Add(&end->position, step);
                Subtract(&link->position, step);
            }
        }
    }
}

void CONCEPT_GRAPH::PushAside(ImVec2* end, ImVec2 link, ImVec2 otherEnd)
{
    const ImVec2 v = Minus(*end, link);
    const ImVec2 o = Minus(otherEnd, link);
    const float turn = (o.y * end->x - o.x * end->y > 0.0f) ? 1.57f : -1.57f;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const ImVec2 turned(c * v.x - s * v.y, s * v.x + c * v.y);
    const ImVec2 away(end->x + turned.x, end->y + turned.y);
    const ImVec2 d = Minus(*end, away);
    if (LengthSquared(d) < 10000.0f)
        Add(end, RepulsionStep(300.0f, d));
}

namespace {

// Pulls an end towards the mirror of the other end through the link node,
// and pushes it aside when the two ends are close.
void StraightenEnd(ImVec2* end, ImVec2 link, ImVec2 otherEnd, bool close)
{
    const ImVec2 mirror(2.0f * link.x - otherEnd.x, 2.0f * link.y - otherEnd.y);
    const ImVec2 toPlace = Minus(mirror, *end);
    if (LengthSquared(toPlace) <= 900.0f)
        return;
    Add(end, PullStep(toPlace));
    if (close)
        CONCEPT_GRAPH::PushAside(end, link, otherEnd);
}

} // namespace

void CONCEPT_GRAPH::RelaxStraightening(CONCEPT_GRAPH* graph)
{
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        C* subject = ELEM::GetEndData(element, 0);
        C* link = ELEM::GetEndData(element, 1);
        C* target = ELEM::GetEndData(element, 2);
        if (!subject || !link || !target)
            continue;
        // The link node halfway: the subject first, then the target against
        // the moved subject.
        const bool close = LengthSquared(Minus(subject->position, target->position)) < 4900.0f;
        StraightenEnd(&subject->position, link->position, target->position, close);
        StraightenEnd(&target->position, link->position, subject->position, close);
    }
}

void CONCEPT_GRAPH::RelaxLayout(CONCEPT_GRAPH* graph)
{
    const C* anchor = AnchorNode(graph);
    const ImVec2 place = anchor ? anchor->position : ImVec2(0.0f, 0.0f);
    RelaxRepulsion(graph);
    RelaxLinks(graph);
    RelaxStraightening(graph);
    KeepAnchorAt(graph, place);
}

//-------------------------------------------------------------------------
// [SECTION] Zoom, drag and labelled links
//-------------------------------------------------------------------------

float CONCEPT_GRAPH::ZoomAfterWheel(float zoom, float wheel)
{
    // A wheel value of 9 or more in one frame would make the divisor zero or
    // negative: it zooms by ten at most.
    const float divisor = std::max(0.1f, 1.0f - 0.1f * wheel);
    return zoom / divisor;
}

int32_t CONCEPT_GRAPH::ApplyDragRule(CONCEPT_GRAPH* graph, C* node, INTERFACEABLE* concept_, bool inGrabZone,
                                     ImVec2 mouse)
{
    const bool grabbed = (!graph->draggedElement && inGrabZone) ||
                         (graph->draggedElement == concept_ && graph->selectedNode == node);
    if (!grabbed) {
        if (graph->selectedNode == node)
            graph->selectedNode = nullptr;
        return 0;
    }
    int32_t moved = 0;
    const ImVec2 delta = Minus(mouse, graph->lastMouse);
    if (delta.x != 0.0f || delta.y != 0.0f) {
        const float inverse = 1.0f / graph->zoom;
        node->position.x += delta.x * inverse;
        node->position.y += delta.y * inverse;
        graph->flags &= ~kGraphAutoLayout;
        moved = 1;
    }
    // Held from the press on: a first movement that leaves the grab zone in
    // one frame keeps the node, and no other node takes it over meanwhile.
    graph->draggedElement = concept_;
    graph->selectedNode = node;
    return moved;
}

bool CONCEPT_GRAPH::FollowsPointer(const CONCEPT_GRAPH* graph, const void* dragged)
{
    const ImGuiIO& io = ImGui::GetIO();
    return (graph->flags & kGraphCanvasHovered) && (io.MouseDown[0] || (io.MouseReleased[0] && dragged));
}

void CONCEPT_GRAPH::CentreLinkNodes(CONCEPT_GRAPH* graph, INTERFACEABLE* concept_)
{
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element) || !element->labelled)
            continue;
        RELATION* relation = RELATION::Cast(element);
        if (!relation || (relation->data.End(0) != concept_ && relation->data.End(2) != concept_))
            continue;
        C* subject = ELEM::GetEndData(element, 0);
        C* link = ELEM::GetEndData(element, 1);
        C* target = ELEM::GetEndData(element, 2);
        if (subject && link && target)
            link->position = ImVec2((subject->position.x + target->position.x) * 0.5f,
                                    (subject->position.y + target->position.y) * 0.5f);
    }
}
