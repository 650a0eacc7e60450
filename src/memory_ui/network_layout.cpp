// Network elements of memory graphs: where an element puts its ends the first
// time it is shown, and its drawing each frame.
//
// The elements of a focus spread over half circles around it: ring k holds
// 5 + k elements at radius (k + 1) 200/3 + 100, on the right of the focus for
// the relations it is the subject of and on the left for the others. An end
// at exactly (0, 0) in graph units is not placed yet; a placed end is never
// moved by the first placement. A nested element (an action standing for an
// end of its parent) hangs its ends on either side of its link label, which
// takes the place of that end.
//
// Index of this file:
// [SECTION] Points
// [SECTION] First placement
// [SECTION] Drawing
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory_ui/box_link.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/labelled_link.h"

#include <cmath>

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using NETWORK_ELEM = DEMO_DATA::NETWORK_ELEM;

namespace {

constexpr float kNetworkPi = 3.1415926f;
// The links take this as a float but DrawNode gets it cast to an integer, so a fractional width
// would be cut for the nodes only.
constexpr float kNetworkWidth = 30.0f;
constexpr float kFourthAboveReflexive = 80.0f;
constexpr float kFourthBelow = 40.0f;
constexpr float kBesideAnchor = 50.0f;

// A null pointer gives false too, so a caller must test for null before it reads or writes the
// point. The comparison is exact: an end moved to precisely the origin counts as unplaced again.
bool IsUnplaced(const ImVec2* p)
{
    return p && p->x == 0.0f && p->y == 0.0f;
}

ImVec2 Mid(ImVec2 a, ImVec2 b)
{
    return ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Points
//-------------------------------------------------------------------------

ImVec2 DEMO_DATA::LoopPoint(const DEMO_DATA* contents, ImVec2 subject, int32_t curveIndex, float angle)
{
    // y grows downwards, so the negative offset lifts the label. It stands 1.5 rowStep from the
    // subject for curveIndex 0 and 2.25 for 1, which keeps parallel loops apart.
    const float up = -0.75f * static_cast<float>(curveIndex + 2) * contents->rowStep;
    // (0, up) turned by -angle.
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    return ImVec2(subject.x - s * up, subject.y + c * up);
}

// a and b are screen points, while the result is in graph units.
ImVec2 DEMO_DATA::CurvePoint(const DEMO_DATA* contents, ImVec2 a, ImVec2 b, int32_t curveIndex)
{
    ImVec2 c1, c2;
    CurveControlPoints(a, b, curveIndex, &c1, &c2);
    const ImVec2 m = Mid(a, b);
    const ImVec2 n = Mid(c1, c2);
    // Half way along, a cubic curve lies at a quarter of its ends' middle plus three quarters of
    // its control points' middle, hence 0.75. With m at height 0 and n at height 40, the label
    // sits at 30, on the curve itself.
    const ImVec2 label(m.x + 0.75f * (n.x - m.x), m.y + 0.75f * (n.y - m.y));
    return CONCEPT_GRAPH::ScreenToGraph(contents->graph, label);
}

// Three quarters of the way to the target, then lowered: subject (0, 0) and target (100, 0) give
// (75, 40).
ImVec2 DEMO_DATA::FourthEndPoint(const DEMO_DATA* contents, ImVec2 subject, ImVec2 target)
{
    (void)contents;
    return ImVec2((subject.x + 3.0f * target.x) / 4.0f, (subject.y + 3.0f * target.y) / 4.0f + kFourthBelow);
}

// a and b are box sizes: half of each width plus the gap separates the two centres, so the boxes
// do not overlap. Widths 60 and 40 with a gap of 10 put the new centre 60 to the left.
ImVec2 DEMO_DATA::LeftOfLabel(const DEMO_DATA* contents, ImVec2 point, ImVec2 a, ImVec2 b)
{
    return ImVec2(point.x - (a.x + b.x) * 0.5f - contents->labelGap.x, point.y - contents->labelGap.y);
}

ImVec2 DEMO_DATA::RightOfLabel(const DEMO_DATA* contents, ImVec2 point, ImVec2 a, ImVec2 b)
{
    return ImVec2(point.x + (a.x + b.x) * 0.5f + contents->labelGap.x, point.y + contents->labelGap.y);
}

// An index outside 0 to 3, an empty slot and a record that is not live in the graph all give null.
// Go through here rather than the array, which does not tell whether its record is live.
NETWORK_ELEM* NETWORK_ELEM::Child(NETWORK_ELEM* element, int32_t i)
{
    NETWORK_ELEM* child = i >= 0 && i < 4 ? element->children[i] : nullptr;
    return child && CONCEPT_GRAPH::IsLiveRecord(element->graph, child) ? child : nullptr;
}

// Finds the screen points where the link meets the two boxes. It reads the label sizes and turns
// of ends 0 and 2, so Draw refreshes those first. A missing relation or end node gives (0, 0)
// twice, with no other sign of failure.
void NETWORK_ELEM::BorderPoints(NETWORK_ELEM* element, ImVec2* a, ImVec2* b)
{
    RELATION* relation = RELATION::Cast(element);
    C* subject = GetEndData(element, 0);
    C* target = GetEndData(element, 2);
    if (!relation || !subject || !target) {
        *a = *b = ImVec2(0.0f, 0.0f);
        return;
    }
    const ImVec2 s = C::GetScreenPos(subject);
    const ImVec2 t = C::GetScreenPos(target);
    // With one concept at both ends there is no direction to follow, so the link uses the left and
    // right edges of a single box: a label 80 wide centred at x 200 gives 160 and 240.
    if (relation->data.End(0) == relation->data.End(2)) {
        const float half = element->labelSizes[0].x * 0.5f;
        *a = ImVec2(s.x - half, s.y);
        *b = ImVec2(s.x + half, s.y);
        return;
    }
    const float theta = SegmentAngle(s, t);
    *a = BoxBorderPoint(s, element->labelSizes[0], theta, element->boxTurns[0], t);
    *b = BoxBorderPoint(t, element->labelSizes[2], theta, element->boxTurns[2], s);
}

// Takes a and b in screen units and returns graph units, storing the screen point only on request.
// A loop ignores a and b and starts from the subject's stored position.
ImVec2 NETWORK_ELEM::LinkNodePoint(NETWORK_ELEM* element, ImVec2 a, ImVec2 b, int loop, int32_t curveIndex,
                                   float loopAngle, ImVec2* screen)
{
    CONCEPT_GRAPH* graph = element->graph;
    ImVec2 point;
    if (loop) {
        const ImVec2* subject = GetEndPosition(element, 0);
        point = DEMO_DATA::LoopPoint(element->contents, subject ? *subject : ImVec2(0.0f, 0.0f), curveIndex,
                                     loopAngle);
    } else if (curveIndex > 0) {
        point = DEMO_DATA::CurvePoint(element->contents, a, b, curveIndex);
    } else {
        point = CONCEPT_GRAPH::ScreenToGraph(graph, Mid(a, b));
    }
    if (screen)
        *screen = CONCEPT_GRAPH::GraphToScreen(graph, point);
    return point;
}

//-------------------------------------------------------------------------
// [SECTION] First placement
//-------------------------------------------------------------------------

void NETWORK_ELEM::Layout(NETWORK_ELEM* element)
{
    // Children already laid out hand their link position up to the end they stand for. This has to
    // precede PlaceEnds, so that it finds those ends placed.
    for (int32_t i = 0; i < 4; ++i) {
        NETWORK_ELEM* child = Child(element, i);
        if (!child || !child->laidOut)
            continue;
        ImVec2* end = GetEndPosition(element, i);
        const ImVec2* link = GetEndPosition(child, 1);
        if (end && link)
            *end = *link;
    }
    PlaceEnds(element);
}

// A nested element is placed around its own link label, any other around the focus. A relation
// that is not nested, has different subject and target, and has the focus at none of its ends 0, 2
// and 3 is left untouched.
void NETWORK_ELEM::PlaceEnds(NETWORK_ELEM* element)
{
    RELATION* relation = RELATION::Cast(element);
    if (!relation || !element->focusPosition)
        return;
    const RELATION_DATA_t& data = relation->data;
    ImVec2* subject = GetEndPosition(element, 0);
    ImVec2* target = GetEndPosition(element, 2);
    ImVec2* fourth = GetEndPosition(element, 3);
    if (!subject || !target)
        return;
    // A copy, so the writes through the end pointers below cannot change it midway.
    const ImVec2 q = *element->focusPosition;
    INTERFACEABLE* focus = element->focusConcept;

    // Ring slot of the element's order.
    const int32_t n = element->order;
    // last is the highest order that ring k holds: 5, 11, 18 and so on. Order 8 exceeds 5, so last
    // becomes 11 and k becomes 1; j is then 8 - (11 - 6) = 3.
    int32_t k = 0;
    int32_t last = 5;
    while (last < n) {
        last += 6 + k;
        k += 1;
    }
    const int32_t j = n - (last - (5 + k));
    // Dividing by one more than the ring's count keeps places 1 to 5 + k off the vertical line
    // through the focus: ring 0 runs from 30 to 150 degrees, top to bottom.
    const float angle = static_cast<float>(j) * kNetworkPi / static_cast<float>(6 + k);
    const float radius = static_cast<float>(k + 1) * 100.0f / 3.0f * 2.0f + 100.0f;
    const float side = data.End(0) == focus ? 1.0f : -1.0f;
    const ImVec2 anchor(q.x + side * radius * std::sin(angle), q.y - radius * std::cos(angle));

    if (NETWORK_ELEM* parent = element->parent; parent && CONCEPT_GRAPH::IsLiveRecord(element->graph, parent)) {
        RELATION* parentRelation = RELATION::Cast(parent);
        INTERFACEABLE* link = data.End(1);
        // Looks for the parent's end that is this element's link concept. The search stops at the
        // first match, so a concept standing at two ends of the parent has only the first one set
        // here.
        for (int32_t i = 0; parentRelation && i < 4; ++i) {
            if (i == 1 || !link || parentRelation->data.End(i) != link)
                continue;
            ImVec2* end = GetEndPosition(parent, i);
            const ImVec2* own = GetEndPosition(element, 1);
            if (!end)
                break;
            // The middle is taken between the box borders, not the centres, so boxes of unequal
            // width still leave the label centred on the visible link.
            if (!IsUnplaced(subject) && !IsUnplaced(target)) {
                ImVec2 a, b;
                BorderPoints(element, &a, &b);
                *end = CONCEPT_GRAPH::ScreenToGraph(element->graph, Mid(a, b));
            } else if (own) {
                *end = *own;
            }
            break;
        }
        const ImVec2* own = GetEndPosition(element, 1);
        const ImVec2 m = own ? *own : ImVec2(0.0f, 0.0f);
        // A lone unplaced end is the other one reflected through the label: label (100, 50) and
        // target (160, 50) give subject (40, 50). The subject must be settled first, because the
        // target is then reflected from it.
        if (IsUnplaced(subject))
            *subject = IsUnplaced(target) ? DEMO_DATA::LeftOfLabel(element->contents, m, element->labelSizes[1],
                                                                    element->labelSizes[0])
                                          : ImVec2(2.0f * m.x - target->x, 2.0f * m.y - target->y);
        if (IsUnplaced(target))
            *target = ImVec2(2.0f * m.x - subject->x, 2.0f * m.y - subject->y);
        if (fourth && IsUnplaced(fourth))
            *fourth = DEMO_DATA::FourthEndPoint(element->contents, *subject, *target);
        return;
    }

    INTERFACEABLE* s = data.End(0);
    INTERFACEABLE* t = data.End(2);
    INTERFACEABLE* p = data.End(3);
    // Tested before the one-sided cases, since a reflexive relation of the focus would also
    // satisfy s == focus.
    if (s == t && s == focus) {
        *target = q;
        *subject = *target;
        if (fourth)
            *fourth = ImVec2(subject->x, subject->y - kFourthAboveReflexive);
    } else if (s == t) {
        if (IsUnplaced(subject)) {
            *target = anchor;
            *subject = *target;
        }
        if (fourth)
            *fourth = q;
    } else if (s == focus || t == focus) {
        // The end on the focus is set to q every time; only the other end keeps an earlier
        // position.
        ImVec2* focusEnd = s == focus ? subject : target;
        ImVec2* otherEnd = s == focus ? target : subject;
        *focusEnd = q;
        if (IsUnplaced(otherEnd))
            *otherEnd = anchor;
        if (fourth) {
            if (p == focus)
                *fourth = q;
            else if (IsUnplaced(fourth))
                *fourth = DEMO_DATA::FourthEndPoint(element->contents, *subject, *target);
        }
    } else if (p == focus) {
        // The focus is not the subject, so the anchor is on the left. For order 3 it lies 166.7
        // from the focus, with the subject at 216.7 and the target at 116.7.
        if (IsUnplaced(subject))
            *subject = ImVec2(anchor.x - kBesideAnchor, anchor.y);
        if (IsUnplaced(target))
            *target = ImVec2(anchor.x + kBesideAnchor, anchor.y);
        if (fourth)
            *fourth = q;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

void NETWORK_ELEM::Draw(NETWORK_ELEM* element, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, int32_t index)
{
    CONCEPT_GRAPH* graph = element->graph;
    RELATION* relation = RELATION::Cast(element);
    if (!relation || !CONCEPT_GRAPH::PassesKindFilters(graph, relation))
        return;
    const RELATION_DATA_t& data = relation->data;
    const int32_t ends = data.EndCount();
    C* linkNode = GetEndData(element, 1);
    C* subjectNode = GetEndData(element, 0);
    C* targetNode = GetEndData(element, 2);
    if (!linkNode || !subjectNode || !targetNode)
        return;
    // Read before linkNode->position is rewritten below; the label and the fourth end's link both
    // use this earlier value.
    const ImVec2 m = C::GetScreenPos(linkNode);
    C* fourthNode = ends == 4 ? GetEndData(element, 3) : nullptr;
    const ImVec2 f = fourthNode ? C::GetScreenPos(fourthNode) : graph->origin;
    element->labelled = 1;
    const bool reflexive = data.End(0) == data.End(2);

    // A child's link label takes the place of its end, turned along it.
    for (int32_t i : {0, 2}) {
        // Cleared on each draw, so an end that has lost its child is upright again. Sizes and
        // turns must be final before BorderPoints reads them.
        element->boxTurns[i] = 0.0f;
        NETWORK_ELEM* child = element->hasChildren ? Child(element, i) : nullptr;
        C* childSubject = child ? GetEndData(child, 0) : nullptr;
        C* childTarget = child ? GetEndData(child, 2) : nullptr;
        if (!childSubject || !childTarget)
            continue;
        element->labelSizes[i] = child->labelSizes[1];
        element->boxTurns[i] = SegmentAngle(C::GetScreenPos(childSubject), C::GetScreenPos(childTarget));
    }
    ImVec2 a, b;
    BorderPoints(element, &a, &b);
    // Only an element without a parent has its link node recomputed here; a nested one keeps its
    // stored position.
    if (!element->parent)
        linkNode->position =
            LinkNodePoint(element, a, b, reflexive ? 1 : 0, element->parallels, element->boxTurns[0], nullptr);

    LABELLED_LINK_ARGS link;
    link.colour = &element->colour;
    link.width = kNetworkWidth;
    link.graph = graph;
    link.label = AsConcept(data.End(1));
    link.labelSize = element->labelSizes[1];
    link.labelCentre = &m;
    link.highlight = element->linkIsRelation;
    DEMO_DATA* contents = element->contents;
    link.focus = contents && contents->currentFocus && data.End(1) == contents->currentFocus->concept_ ? 1 : 0;
    link.overline = data.fTruth < 0.0f ? 1 : 0;
    link.loop = reflexive ? 1 : 0;
    link.loopAngle = element->boxTurns[0];
    link.curveIndex = element->parallels;
    CONCEPT_GRAPH::DrawLabelledLink(context, a, b, link);

    NETWORK_ELEM* parent = element->parent && CONCEPT_GRAPH::IsLiveRecord(graph, element->parent) ? element->parent
                                                                                                   : nullptr;
    for (int32_t end = 0; end < ends; ++end) {
        // An end with a live child is not drawn as a node, because the child's link label stands
        // there.
        if (end == 1 || Child(element, end))
            continue;
        C* node = GetEndData(element, end);
        CONCEPT* concept_ = AsConcept(data.End(end));
        if (!node)
            continue;
        // The factor 10 keeps the numbers of different elements apart: end 2 of element 7 gets 72.
        C::DrawNode(node, context, walk, concept_, element->labelSizes[end], 10 * index + end,
                    static_cast<int32_t>(kNetworkWidth));
        // The parent's end that stands for this element follows the drag.
        if (parent && concept_ && graph->draggedElement == concept_) {
            RELATION* parentRelation = RELATION::Cast(parent);
            for (int32_t i = 0; parentRelation && i < 4; ++i) {
                if (i == 1 || parentRelation->data.End(i) != data.End(1))
                    continue;
                if (ImVec2* standing = GetEndPosition(parent, i)) {
                    // Computed afresh because a and b date from before the nodes were drawn and
                    // may not include the drag.
                    ImVec2 na, nb;
                    BorderPoints(element, &na, &nb);
                    *standing =
                        LinkNodePoint(element, na, nb, reflexive ? 1 : 0, element->parallels, element->boxTurns[0],
                                      nullptr);
                }
                break;
            }
        }
    }

    if (fourthNode) {
        // End 3 can wait until here: BorderPoints reads only ends 0 and 2, and the loop above
        // skips an end that has a child.
        float turn = 0.0f;
        if (NETWORK_ELEM* child = Child(element, 3)) {
            element->labelSizes[3] = child->labelSizes[1];
            C* childSubject = GetEndData(child, 0);
            C* childTarget = GetEndData(child, 2);
            if (childSubject && childTarget)
                turn = SegmentAngle(C::GetScreenPos(childSubject), C::GetScreenPos(childTarget));
        }
        element->boxTurns[3] = turn;
        const ImVec2 reference[2] = {a, b};
        // When the fourth end repeats the subject or target, a straight line to it could run along
        // the main link, so the curved form is asked for.
        const bool curved = data.End(3) == data.End(0) || data.End(3) == data.End(2);
        CONCEPT_GRAPH::DrawBoxLink(ImGui::GetWindowDrawList(), reference, m, f, element->labelSizes[1],
                                   element->labelSizes[3], curved, element->crossings, element->colour, kNetworkWidth,
                                   0.0f, turn);
    }
}
