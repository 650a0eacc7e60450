// Inference records: the placement of their capsules and their drawing.
//
// Direct records (one-step chains) take places on rings around the focus:
// ring j holds 5 + j places on a fan from 30 to 150 degrees, at radius
// 200 + (2/3) 200 (j + 1), opening to the right of the focus for relations
// it starts and to the left for the others. A longer chain hangs below the
// direct record it starts from (its root), indented 30 units per step, one
// row of 36 units per record placed above it. Capsule positions are graph
// units; label sizes are pixels, w0 to w3 the widths of ends 0 to 3.
//
// Index of this file:
// [SECTION] Capsules and focus
// [SECTION] Rings and chains
// [SECTION] Capsules around the link
// [SECTION] Drawing
#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/relation.h"
#include "memory_ui/box_link.h"
#include "memory_ui/inference_records.h"
#include "memory_ui/labelled_link.h"
#include "memory_ui/memory_gui.h"

#include <algorithm>
#include <cmath>
#include <string>

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using INFERENCE_ELEM = DEMO_DATA::INFERENCE_ELEM;
using CAPSULE = INFERENCE_ELEM::CAPSULE;

namespace {

constexpr float kRingRadius = 200.0f;
constexpr float kChainIndent = 30.0f;
constexpr float kRowHeight = 36.0f; // 30 x 1.2
constexpr float kLabelGap = 40.0f;
constexpr float kHalfDistance = 100.0f;
constexpr float kFourthOnRing = 20.0f;
constexpr float kFourthElsewhere = 40.0f;
constexpr float kDegree = 3.14159265358979323846f / 180.0f;

CAPSULE* Capsule(INFERENCE_ELEM* record, int32_t i)
{
    return i >= 0 && i < record->capsules.count ? record->capsules[i] : nullptr;
}

float Width(const INFERENCE_ELEM* record, int32_t i)
{
    return record->labelSizes[i].x;
}

DEMO_DATA::FOCUS_ENTRY* EntryOf(INFERENCE_ELEM* record)
{
    // The entry of the record's own focus is preferred, and the current focus stands in for it.
    // Callers read the position at once, so there must be a focus before records are placed.
    DEMO_DATA* contents = record->contents;
    DEMO_DATA::FOCUS_ENTRY* entry = DEMO_DATA::FindFocus(contents, record->focusConcept);
    return entry ? entry : contents->currentFocus;
}

void Put(INFERENCE_ELEM* record, int32_t i, ImVec2 at)
{
    // A missing capsule is passed over, which lets the layouts put ends that a record may not
    // have.
    if (ImVec2* p = INFERENCE_ELEM::GetCapsulePosition(record, i))
        *p = at;
}

// Satellite points around an anchor a: the subject left of the link label,
// the target right of it.
ImVec2 SubjectPoint(ImVec2 a, float wl, float ws)
{
    // Half of both widths plus the gap keeps 40 clear between the label edges: with wl 60 and ws
    // 100 the subject's centre lies 120 left of a, its right edge at -70 and the link label's left
    // edge at -30.
    return ImVec2(a.x - ((wl + ws) * 0.5f + kLabelGap), a.y);
}
ImVec2 TargetPoint(ImVec2 a, float wl, float wt)
{
    return ImVec2(a.x + ((wl + wt) * 0.5f + kLabelGap), a.y);
}
ImVec2 FourthPoint(ImVec2 subject, ImVec2 target, float below)
{
    // Three quarters of the way from subject to target, then down: (0, 0) and (400, 0) with below
    // 40 give (300, 40).
    return ImVec2((3.0f * target.x + subject.x) / 4.0f, (3.0f * target.y + subject.y) / 4.0f + below);
}

int32_t IndexIn(const DYN_ARRAY<INFERENCE_ELEM*>& list, const INFERENCE_ELEM* record)
{
    for (int32_t i = 0; i < list.count; ++i)
        if (list[i] == record)
            return i;
    return -1;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Capsules and focus
//-------------------------------------------------------------------------

ImVec2* INFERENCE_ELEM::GetCapsulePosition(INFERENCE_ELEM* record, int32_t i)
{
    CAPSULE* capsule = Capsule(record, i);
    return capsule ? &capsule->position : nullptr;
}

int32_t INFERENCE_ELEM::IsFocusCapsule(const INFERENCE_ELEM* record, int32_t i)
{
    const CAPSULE* capsule = i >= 0 && i < record->capsules.count ? record->capsules[i] : nullptr;
    return capsule && record->contents->focusCapsules.IndexOf(const_cast<CAPSULE*>(capsule)) >= 0 ? 1 : 0;
}

int32_t INFERENCE_ELEM::IsFocusFourthEnd(const INFERENCE_ELEM* record)
{
    // A focus that is also subject or target is treated by that place, so the link becomes the
    // anchor only when the fourth end alone holds the focus.
    return IsFocusCapsule(record, 3) && !IsFocusCapsule(record, 0) && !IsFocusCapsule(record, 2) ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Rings and chains
//-------------------------------------------------------------------------

void INFERENCE_ELEM::Layout(INFERENCE_ELEM* record)
{
    if (record->predecessors.count <= 1)
        PlaceOnRing(record);
    else
        PlaceInChain(record);
}

void INFERENCE_ELEM::PlaceOnRing(INFERENCE_ELEM* record)
{
    DEMO_DATA* contents = record->contents;
    const ImVec2 f = EntryOf(record)->position;
    // Each call uses up the next place, so calling twice for one record moves it; the laidOut mark
    // in PrepareRecord prevents that.
    contents->ringCounter += 1;
    const int32_t c = contents->ringCounter;
    int32_t j = 0;
    int32_t last = 5;
    // Finds the ring: last is the number of the last place on ring j. For c = 13 it goes 5, 11,
    // 18, so j is 2, a ring of 7 places, and k = 13 - (18 - 7) = 2.
    while (c > last) {
        j += 1;
        last += 5 + j;
    }
    const int32_t k = c - (last - (5 + j));
    // k runs from 1 to 5 + j while the fan is cut into 6 + j parts, so both borders stay free.
    // With j = 2 and k = 2 the angle is 2 x 15 + 30 = 60 degrees and the radius 600.
    const float e = (static_cast<float>(k) * (120.0f / static_cast<float>(6 + j)) + 30.0f) * kDegree;
    const float rho = kRingRadius + (2.0f / 3.0f) * kRingRadius * static_cast<float>(j + 1);
    CAPSULE* subject = Capsule(record, 0);
    const bool focusStarts = subject && subject->concept_ && subject->concept_ == record->focusConcept;
    const float side = focusStarts ? 1.0f : -1.0f;
    // The angle counts from straight up: 90 degrees lies level with the focus, less lies above it.
    // For 60 degrees and radius 600 the place is 519.6 to the side and 300 up.
    const ImVec2 x(f.x + side * rho * std::sin(e), f.y - rho * std::cos(e));
    // With the focus at the fourth end the link takes the ring place. The ends 100 to each side
    // are provisional: PlaceCapsules sets them again from the label widths.
    if (IsFocusFourthEnd(record)) {
        Put(record, 1, x);
        Put(record, 0, ImVec2(x.x - kHalfDistance, x.y));
        Put(record, 2, ImVec2(x.x + kHalfDistance, x.y));
        Put(record, 3, f);
        return;
    }
    if (focusStarts) {
        Put(record, 0, f);
        Put(record, 2, x);
    } else {
        Put(record, 0, x);
        Put(record, 2, f);
    }
    if (record->relationData.EndCount() == 4) {
        const ImVec2* s = GetCapsulePosition(record, 0);
        const ImVec2* t = GetCapsulePosition(record, 2);
        if (s && t)
            Put(record, 3, FourthPoint(*s, *t, kFourthOnRing));
    }
}

void INFERENCE_ELEM::PlaceInChain(INFERENCE_ELEM* record)
{
    DEMO_DATA* contents = record->contents;
    const DYN_ARRAY<INFERENCE_ELEM*>& own = record->predecessors;
    const int32_t n = own.count;
    // Shorter chains have no root to hang from, and own[1] and own[n - 2] below need two entries.
    if (n < 2)
        return;
    INFERENCE_ELEM* root = own[0];
    const ImVec2 f = EntryOf(record)->position;

    // The root's end beside its focus end is the anchor.
    const ImVec2* anchor = nullptr;
    float aw = 0.0f;
    // The first focus end found decides. If none of the three holds the focus, anchor stays null:
    // the record's focus end is still placed, and its other end keeps its position.
    if (IsFocusCapsule(root, 0)) {
        anchor = GetCapsulePosition(root, 2);
        aw = Width(root, 2);
    } else if (IsFocusCapsule(root, 2)) {
        anchor = GetCapsulePosition(root, 0);
        aw = Width(root, 0);
    } else if (IsFocusCapsule(root, 3)) {
        anchor = GetCapsulePosition(root, 1);
        aw = Width(root, 1);
    }

    // Rows of the records placed above this one.
    int32_t m = 0;
    DYN_ARRAY<INFERENCE_ELEM*> counted;
    // For a chain of two steps w is the root, for one of three steps it equals second. Rows are
    // counted in two stages: the two-step records under the same root, then the successors of
    // those that counted.
    INFERENCE_ELEM* w = own[n - 2];
    INFERENCE_ELEM* second = own[1];
    for (INFERENCE_ELEM* t : contents->inferences) {
        if (t == record || t->predecessors.count != 2 || t->predecessors[0] != root)
            continue;
        const int32_t tAt = IndexIn(w->successors, t);
        const int32_t rAt = IndexIn(w->successors, record);
        bool counts;
        // If t is listed under w, it counts only when the record is listed there after it.
        // Otherwise t counts unless second, the head of the record's branch, comes before it;
        // second itself therefore counts as a row.
        if (tAt >= 0)
            counts = rAt >= 0 && tAt < rAt;
        else {
            const int32_t secondAt = IndexIn(root->successors, second);
            const int32_t tInRoot = IndexIn(root->successors, t);
            counts = !(secondAt >= 0 && tInRoot >= 0 && secondAt < tInRoot);
        }
        if (counts) {
            m += 1;
            *counted.Push() = t;
        }
    }
    for (INFERENCE_ELEM* t : counted) {
        for (INFERENCE_ELEM* s : t->successors) {
            if (s->predecessors.count > contents->depth + 1)
                continue;
            // When the record is not in the branch of t, that whole branch lies above it, so each
            // successor within the depth takes a row.
            if (IndexIn(t->successors, record) < 0) {
                m += 1;
                continue;
            }
            const int32_t common = std::min(s->predecessors.count, n);
            // Within a shared branch the two chains are followed to the step where they part.
            // Index 0 is not compared, as both begin at the root.
            int32_t p = 1;
            while (p < common && s->predecessors[p] == own[p])
                p += 1;
            if (p < common) {
                const DYN_ARRAY<INFERENCE_ELEM*>& siblings = own[p - 1]->successors;
                const int32_t sAt = IndexIn(siblings, s->predecessors[p]);
                // At the parting step the order of the siblings under the last shared step
                // decides: s takes a row if its branch is listed before the record's.
                const int32_t rAt = IndexIn(siblings, own[p]);
                if (sAt >= 0 && rAt >= 0 && sAt < rAt)
                    m += 1;
            } else if (common > 0 && IndexIn(own[common - 1]->successors, record) >= 0) {
                // No parting means that one chain contains the other. A shorter one that leads to
                // the record lies above it and counts; one that continues from the record does
                // not.
                m += 1;
            }
        }
    }
    counted.Free();

    const bool fourthCase = record->relationData.EndCount() == 4 && IsFocusCapsule(record, 3);
    const bool subjectCase = !fourthCase && !IsFocusCapsule(record, 0);
    const float ownWidth = fourthCase ? Width(record, 1) : subjectCase ? Width(record, 0) : Width(record, 2);
    // Aligns left edges. With the anchor at x 400 and 80 wide, n = 2 and an own width of 60, x is
    // 60 and the centre lands at 400 + 60 - 40 = 420: the left edge is at 390, 30 right of the
    // anchor's 360. With m = 1, y is 72.
    const float x = kChainIndent * static_cast<float>(n - 1) + ownWidth * 0.5f;
    const float y = kRowHeight * static_cast<float>(m + 1);
    const ImVec2 placed = anchor ? ImVec2(anchor->x + x - aw * 0.5f, anchor->y + y) : ImVec2(0.0f, 0.0f);
    if (fourthCase) {
        if (anchor)
            Put(record, 1, placed);
        Put(record, 3, f);
    } else if (subjectCase) {
        if (anchor)
            Put(record, 0, placed);
        Put(record, 2, f);
    } else {
        Put(record, 0, f);
        if (anchor)
            Put(record, 2, placed);
    }
}

void INFERENCE_ELEM::LayoutSuccessors(INFERENCE_ELEM* record)
{
    for (INFERENCE_ELEM* successor : record->successors) {
        // Successors beyond the shown depth keep their old positions. PlaceCapsules must follow
        // PlaceInChain, as it puts the link between the ends placed there.
        if (successor->predecessors.count > record->contents->depth + 1)
            continue;
        PlaceInChain(successor);
        PlaceCapsules(successor);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Capsules around the link
//-------------------------------------------------------------------------

void INFERENCE_ELEM::SegmentEnds(INFERENCE_ELEM* record, ImVec2* subjectEnd, ImVec2* targetEnd)
{
    CONCEPT_GRAPH* graph = record->contents->graph;
    const ImVec2* s = GetCapsulePosition(record, 0);
    const ImVec2* t = GetCapsulePosition(record, 2);
    const ImVec2 sp = CONCEPT_GRAPH::GraphToScreen(graph, s ? *s : ImVec2(0.0f, 0.0f));
    const ImVec2 tp = CONCEPT_GRAPH::GraphToScreen(graph, t ? *t : ImVec2(0.0f, 0.0f));
    const float theta = SegmentAngle(sp, tp);
    const float towards = sp.x < tp.x ? -1.0f : sp.x > tp.x ? 1.0f : 0.0f; // from the target to the subject
    // The end away from the focus is met at the middle of its near side, the other where the line
    // crosses its box. With the subject as focus, sp.x 100, tp.x 500 and a target width of 80, the
    // target end is at 460. At equal x the shift is zero and the centre is used.
    if (IsFocusCapsule(record, 0)) {
        *targetEnd = ImVec2(tp.x + towards * Width(record, 2) * 0.5f, tp.y);
        *subjectEnd = BoxBorderPoint(sp, record->labelSizes[0], theta, 0.0f, tp);
    } else {
        *targetEnd = BoxBorderPoint(tp, record->labelSizes[2], theta, 0.0f, sp);
        *subjectEnd = ImVec2(sp.x - towards * Width(record, 0) * 0.5f, sp.y);
    }
}

void INFERENCE_ELEM::PlaceCapsules(INFERENCE_ELEM* record)
{
    CONCEPT_GRAPH* graph = record->contents->graph;
    if (IsFocusFourthEnd(record)) {
        const ImVec2* link = GetCapsulePosition(record, 1);
        if (!link)
            return;
        // Here the link is the fixed point and both ends are set from it; in the other case below
        // the ends are fixed and the link is derived.
        const ImVec2 a = *link;
        Put(record, 0, SubjectPoint(a, Width(record, 1), Width(record, 0)));
        Put(record, 2, TargetPoint(a, Width(record, 1), Width(record, 2)));
        return;
    }
    ImVec2 subjectEnd, targetEnd;
    SegmentEnds(record, &subjectEnd, &targetEnd);
    // This is the middle of the free segment, not of the capsule centres, so a wide label at one
    // end does not crowd the link.
    Put(record, 1,
        CONCEPT_GRAPH::ScreenToGraph(graph, ImVec2((subjectEnd.x + targetEnd.x) * 0.5f,
                                                   (subjectEnd.y + targetEnd.y) * 0.5f)));
    CAPSULE* fourth = Capsule(record, 3);
    const ImVec2* s = GetCapsulePosition(record, 0);
    const ImVec2* t = GetCapsulePosition(record, 2);
    if (fourth && fourth->concept_ && s && t)
        fourth->position = FourthPoint(*s, *t, kFourthElsewhere);
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

void CAPSULE::Draw(CAPSULE* capsule, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk, ImVec2 labelSize, int highlight,
                   int framed, float thickness)
{
    INFERENCE_ELEM* record = capsule->record;
    DEMO_DATA* contents = record->contents;
    CONCEPT_GRAPH* graph = contents->graph;
    const int focus = contents->focusCapsules.IndexOf(capsule) >= 0 ? 1 : 0;
    if (capsule->concept_)
        CONCEPT::MarkVisited(walk, capsule->concept_, graph->walkMark);
    ImVec2 p = CONCEPT_GRAPH::GraphToScreen(graph, capsule->position);
    const ImGuiIO& io = ImGui::GetIO();
    if (CONCEPT_GRAPH::FollowsPointer(graph, contents->draggedCapsule)) {
        const float dx = io.MousePos.x - p.x;
        const float dy = io.MousePos.y - p.y;
        const bool inBox = (labelSize.x * 0.5f) * (labelSize.x * 0.5f) > dx * dx &&
                           (labelSize.y * 0.5f) * (labelSize.y * 0.5f) > dy * dy;
        // A drag starts inside the box when no capsule is being dragged. Once begun it stays with
        // this capsule even if the pointer leaves the box, and no other capsule can take it over.
        const bool grabbed = (!contents->draggedCapsule && inBox) ||
                             (contents->draggedCapsule == capsule && contents->selectedCapsule == capsule);
        if (grabbed) {
            const ImVec2 delta(io.MousePos.x - graph->lastMouse.x, io.MousePos.y - graph->lastMouse.y);
            if (delta.x != 0.0f || delta.y != 0.0f) {
                // Pixels become graph units: 12 pixels at zoom 2 are 6 units.
                const ImVec2 step(delta.x / graph->zoom, delta.y / graph->zoom);
                // The focus can have a capsule in several records, so all of them move by the same
                // step. The position of the current focus entry is updated too, as later layouts
                // start from it.
                if (focus) {
                    for (void* other : contents->focusCapsules) {
                        auto* moved = static_cast<CAPSULE*>(other);
                        moved->position = ImVec2(moved->position.x + step.x, moved->position.y + step.y);
                    }
                    if (contents->currentFocus)
                        contents->currentFocus->position = capsule->position;
                } else {
                    capsule->position = ImVec2(capsule->position.x + step.x, capsule->position.y + step.y);
                }
                // Set only once the pointer has moved; until then the capsule is merely selected,
                // which the grab test needs in the next frame.
                contents->draggedCapsule = capsule;
                graph->flags &= ~kGraphAutoLayout;
                p = CONCEPT_GRAPH::GraphToScreen(graph, capsule->position);
            }
            contents->selectedCapsule = capsule;
        } else if (contents->selectedCapsule == capsule) {
            contents->selectedCapsule = nullptr;
        }
    }
    const uint32_t colour = capsule->concept_ ? INTERFACEABLE::GetColor(capsule->concept_) : 0xFFFFFFFFu;
    CONCEPT_GRAPH::DrawMemoryGraphNode(contents, context, capsule->concept_, labelSize, p, focus, colour, highlight,
                                       framed, thickness, 0);
}

void INFERENCE_ELEM::DrawNestedAction(INFERENCE_ELEM* record, RELATION* action, MEMORYGUI_CONTEXT* context,
                                      ImVec2 anchor, float thickness, float arrowHalfWidth, float arrowGap,
                                      float extraGap, int viewerFontForLink)
{
    DEMO_DATA* contents = record->contents;
    MEMORYGUI* viewer = context ? context->GetMemoryGui() : nullptr;
    const RELATION_DATA_t& data = action->data;
    ImVec2 sizes[4] = {};
    for (int32_t p = 0; p < 4; ++p) {
        CONCEPT* end = AsConcept(data.End(p));
        if (!end)
            continue;
        const std::string text = DEMO_DATA::LabelText(contents, end);
        sizes[p] = CONCEPT_GRAPH::MeasureLabel(viewer, text.c_str(), p == 1 && viewerFontForLink ? 1 : 0, contents);
    }
    const ImVec2 points[4] = {SubjectPoint(anchor, sizes[1].x, sizes[0].x), anchor,
                              TargetPoint(anchor, sizes[1].x, sizes[2].x),
                              FourthPoint(SubjectPoint(anchor, sizes[1].x, sizes[0].x),
                                          TargetPoint(anchor, sizes[1].x, sizes[2].x), kFourthElsewhere)};
    // End 1 is left out because DrawLabelledLink draws it as the label of the line.
    for (int32_t p : {0, 2, 3}) {
        CONCEPT* end = AsConcept(data.End(p));
        if (end)
            CONCEPT_GRAPH::DrawMemoryGraphNode(contents, context, end, sizes[p], points[p], 0,
                                               INTERFACEABLE::GetColor(end), 0, 0, 0.0f, 0);
    }
    const float theta = SegmentAngle(points[0], points[2]);
    const ImVec2 a = BoxBorderPoint(points[0], sizes[0], theta, 0.0f, points[2]);
    const ImVec2 b = BoxBorderPoint(points[2], sizes[2], theta, 0.0f, points[0]);
    CONCEPT* link = AsConcept(data.End(1));
    uint32_t colour = link ? INTERFACEABLE::GetColor(link) : 0xFFFFFFFFu;
    LABELLED_LINK_ARGS args;
    args.colour = &colour;
    args.width = thickness;
    args.graph = contents->graph;
    args.label = link;
    args.labelSize = sizes[1];
    args.labelCentre = &anchor;
    args.arrowHalfWidth = arrowHalfWidth;
    args.arrowGap = arrowGap;
    args.extraGap = extraGap;
    args.highlight = 1;
    args.focus = contents->currentFocus && link && contents->currentFocus->concept_ == link ? 1 : 0;
    // A truth below zero asks for the overline; zero does not.
    args.overline = data.fTruth < 0.0f ? 1 : 0;
    args.labelBox = 0;
    CONCEPT_GRAPH::DrawLabelledLink(context, a, b, args);
    if (data.EndCount() == 4) {
        const ImVec2 reference[2] = {a, b};
        CONCEPT_GRAPH::DrawBoxLink(ImGui::GetWindowDrawList(), reference, anchor, points[3], sizes[1], sizes[3], false,
                                   0, colour, thickness, arrowGap, 0.0f);
    }
}

void INFERENCE_ELEM::Draw(INFERENCE_ELEM* record, MEMORYGUI_CONTEXT* context, CONCEPT_WALK* walk)
{
    DEMO_DATA* contents = record->contents;
    CONCEPT_GRAPH* graph = contents->graph;
    if (record->capsules.count < 3)
        return;
    CAPSULE* linkCapsule = record->capsules[1];
    const ImVec2 m = CONCEPT_GRAPH::GraphToScreen(graph, linkCapsule->position);
    CONCEPT* link = AsConcept(record->relationData.End(1));
    uint32_t colour = link ? INTERFACEABLE::GetColor(link) : 0xFFFFFFFFu;
    // Longer chains get thinner links: 30 for one step, 15 for two, 10 for three. The lower limit
    // of 1 guards against a division by zero when there are no predecessors.
    const float thickness = 30.0f / static_cast<float>(std::max(record->predecessors.count, 1));
    ImVec2 a, b;
    SegmentEnds(record, &a, &b);

    LABELLED_LINK_ARGS args;
    args.colour = &colour;
    args.width = thickness;
    args.graph = graph;
    args.label = link;
    args.labelSize = record->labelSizes[1];
    args.labelCentre = &m;
    args.highlight = record->directSelfLink;
    args.overline = record->relationData.fTruth < 0.0f ? 1 : 0;
    CONCEPT_GRAPH::DrawLabelledLink(context, a, b, args);

    for (int32_t i = 0; i < record->capsules.count; ++i) {
        CAPSULE* capsule = record->capsules[i];
        if (i == 1 || !CAPSULE::IsLive(graph, capsule))
            continue;
        int nested = 0;
        // For an end that is itself an action the nested relation is drawn around the capsule's
        // place first. The capsule still goes through CAPSULE::Draw, which handles the visit mark
        // and dragging, now with highlight and framed set.
        if (RELATION* action = CONCEPT::GetActionRelation(capsule->concept_)) {
            DrawNestedAction(record, action, context, CONCEPT_GRAPH::GraphToScreen(graph, capsule->position), thickness,
                             7.0f, 0.0f, 10.0f, IsFocusCapsule(record, i));
            nested = 1;
        }
        CAPSULE::Draw(capsule, context, walk, record->labelSizes[i], nested, nested, thickness);
    }
    if (record->relationData.EndCount() == 4 && record->capsules.count == 4 &&
        CAPSULE::IsLive(graph, record->capsules[3])) {
        const ImVec2 reference[2] = {a, b};
        // Read after the capsules were drawn, so a drag in this frame is included, while a, b and
        // m date from before it.
        const ImVec2 fourth = CONCEPT_GRAPH::GraphToScreen(graph, record->capsules[3]->position);
        CONCEPT_GRAPH::DrawBoxLink(ImGui::GetWindowDrawList(), reference, m, fourth, record->labelSizes[1],
                                   record->labelSizes[3], false, 0, colour, thickness, 0.0f, 0.0f);
    }
}
