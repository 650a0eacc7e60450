// Behaviours and behaviour graphs: the BEHAVIOUR records of the memory
// viewer, the list the behaviour editor shows, and the fixed layout of one
// behaviour's graph.
//
// Where things live: a BEHAVIOUR sits in the viewer's table and is attached
// to the cluster of its action concept Q; Q stands for the response
// relation R (RELATION::GetInterface(Q)). A trigger is the target X of a
// relation F = <Q, followAction, X>; X may stand for a relation E of its
// own. The layout works on slot positions of relation elements (0 S, 1 L,
// 2 T, 3 P) and only ever fills coordinates that are still exactly 0, so a
// rebuild places new nodes and leaves the others where they are.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Listing behaviours
// [SECTION] Behaviour graphs
// [SECTION] Layout steps
#include "behaviour/behaviour_graph.h"

#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/action_chain.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

// Tests the flag on the concept itself and does not climb to its classes, unlike ElementIsKindOf
// below. A null element, or one with no concept, is not an action.
bool IsActionConcept(INTERFACEABLE* element)
{
    CONCEPT* node = element ? CONCEPT::Cast(element) : nullptr;
    return node && (node->conceptFlags & kConceptAction) != 0;
}

bool ElementIsKindOf(INTERFACEABLE* element, CONCEPT* cls)
{
    CONCEPT* node = element ? CONCEPT::Cast(element) : nullptr;
    // A null class matches nothing, so callers may pass an access concept the memory does not have
    // without testing it first.
    return node && cls && CONCEPT::IsA(node, cls) != 0;
}

// The ends of a relation by index below its count of non-null ends.
int32_t EndSpan(const RELATION* relation)
{
    // With S, L and T set and P null the span is 3, so the loops over it visit indexes 0 to 2.
    return relation ? relation->data.EndCount() : 0;
}

bool Contains(const std::vector<RELATION*>& list, const RELATION* relation)
{
    return std::find(list.begin(), list.end(), relation) != list.end();
}

ImVec2 Midpoint(ImVec2 a, ImVec2 b)
{
    return ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

ImVec2 SlotPosition(CONCEPT_GRAPH::ELEM* element, int32_t slot)
{
    const ImVec2* position = CONCEPT_GRAPH::ELEM::GetEndPosition(element, slot);
    // The fallback (0, 0) is also what an unplaced slot reads as, so callers cannot tell a missing
    // position from one not filled yet.
    return position ? *position : ImVec2(0.0f, 0.0f);
}

ImVec2 NodePosition(CONCEPT_GRAPH* graph, INTERFACEABLE* element)
{
    const CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::GetConceptData(graph, element);
    return node ? node->position : ImVec2(0.0f, 0.0f);
}

CONCEPT* AccessHandle(MEMORY* memory, ACCESS_INDEX index)
{
    return memory ? memory->GetAccessConcept(index) : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Listing behaviours
//-------------------------------------------------------------------------

BEHAVIOUR* CreateBehaviour(MEMORYGUI* viewer)
{
    return viewer ? BEHAVIOUR::Create(viewer) : nullptr;
}

// The behaviour belongs to the subject of the relation, so several follow relations with the same
// subject share one. Both S and T must be actions; otherwise the result is null, even if the
// subject already has a behaviour.
BEHAVIOUR* GetOrCreateBehaviourOf(MEMORYGUI* viewer, RELATION* relation)
{
    if (!viewer || !relation || IsDestroyedElement(relation))
        return nullptr;
    INTERFACEABLE* s = relation->data.S;
    INTERFACEABLE* t = relation->data.T;
    if (!IsActionConcept(s) || !IsActionConcept(t))
        return nullptr;
    BEHAVIOUR* existing = BEHAVIOUR::GetInterface(s);
    CONCEPT* follow = AccessHandle(viewer->memory, AX_followAction);
    // An existing behaviour is returned whatever the link is. A new one is made just for a kind of
    // followAction whose subject has none; for another link without a behaviour this returns null.
    if (!ElementIsKindOf(relation->data.L, follow) || existing)
        return existing;
    BEHAVIOUR* behaviour = CreateBehaviour(viewer);
    if (behaviour)
        INTERFACEABLE::Attach(s, behaviour, 1);
    return behaviour;
}

// Works in two passes: the memory's relations first get their missing behaviours, then the
// viewer's behaviour table is copied to the list without the sub-actions. The second pass relies
// on the first having filled the table. Returns the number listed.
int32_t RebuildBehaviourList(MEMORYGUI* viewer, DYN_ARRAY<BEHAVIOUR*>* list)
{
    if (!list)
        return 0;
    // Emptied before the viewer is tested, so a call without a viewer or memory leaves an empty
    // list and no stale entries.
    list->count = 0;
    if (!viewer || !viewer->memory)
        return 0;
    TYPE_TABLE* relations = viewer->memory->GetTableFor(StaticType(ST_RELATION));
    if (relations) {
        // Creation never removes a relation, so the table holds still.
        for (int32_t i = 0; i < relations->elements.count; ++i)
            GetOrCreateBehaviourOf(viewer, static_cast<RELATION*>(relations->elements[i]));
    }
    TYPE_TABLE* behaviours = viewer->tables[MEMORYGUI::kTableBehaviour];
    if (!behaviours)
        return 0;
    for (int32_t i = 0; i < behaviours->elements.count; ++i) {
        auto* behaviour = static_cast<BEHAVIOUR*>(behaviours->elements[i]);
        CONCEPT* q = BehaviourConcept(behaviour);
        if (q) {
            // A sub-action of another behaviour is shown inside that one.
            RITER it(q, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            RELATION_PAIR found;
            // One step of the iterator decides: if the action found has a behaviour, this one is
            // left out of the list. If it has none, this one stays, as nothing else in the list
            // would show it.
            NextActionInSituation(q, &found, &it);
            if (found.element && BEHAVIOUR::GetInterface(found.element))
                continue;
        }
        *list->Push() = behaviour;
    }
    return list->count;
}

// The cast works through the cluster the behaviour was attached to in GetOrCreateBehaviourOf or
// SelectNewBehaviour. Callers must expect null, which is also the answer for a destroyed
// behaviour.
CONCEPT* BehaviourConcept(BEHAVIOUR* behaviour)
{
    if (!behaviour || IsDestroyedElement(behaviour))
        return nullptr;
    return CONCEPT::Cast(behaviour);
}

RELATION* BehaviourResponse(BEHAVIOUR* behaviour)
{
    if (!behaviour || IsDestroyedElement(behaviour))
        return nullptr;
    return RELATION::GetInterface(behaviour);
}

//-------------------------------------------------------------------------
// [SECTION] Behaviour graphs
//-------------------------------------------------------------------------

void SyncBehaviourGraphElems(CONCEPT_GRAPH* graph)
{
    if (!graph)
        return;
    TYPE_DESC* elementType = graph->elemType;
    // Runs from the end because removing the entry at e shifts those after it; the lower indexes
    // still to be visited stay valid.
    for (int32_t e = graph->elems.count - 1; e >= 0; --e) {
        CONCEPT_GRAPH::ELEM* element = graph->elems[e];
        // The record must be known to be live before its relation is asked for. The tests that
        // follow are short-circuited on gone, so nothing is read through a dead record or a
        // destroyed relation.
        bool gone = !CONCEPT_GRAPH::IsLiveRecord(graph, element);
        RELATION* relation = gone ? nullptr : RELATION::GetInterface(element);
        gone = gone || !relation || IsDestroyedElement(relation);
        for (int32_t i = 0; !gone && i < 4; ++i) {
            // A null end is allowed, as a relation need not fill its four ends. An end that is set
            // but destroyed makes the element go.
            INTERFACEABLE* end = relation->data.End(i);
            gone = end && IsDestroyedElement(end);
        }
        if (!gone)
            continue;
        if (CONCEPT_GRAPH::IsLiveRecord(graph, element)) {
            // Its destructor leaves the list.
            vMEMORY::DeleteElement(graph->memory, element, elementType);
        } else {
            // No destructor will take a dead record out of the list, so the gap is closed by hand.
            // Shifting, rather than swapping in the last entry, keeps the order of the elements.
            for (int32_t k = e; k + 1 < graph->elems.count; ++k)
                graph->elems[k] = graph->elems[k + 1];
            graph->elems.count -= 1;
        }
    }
    // The deletions above may have ended the selected node, and the graph must not keep a pointer
    // to it.
    if (graph->selectedNode && !CONCEPT_GRAPH::IsLiveRecord(graph, graph->selectedNode))
        graph->selectedNode = nullptr;
}

// Rebuilds the graph in place and returns the same pointer, also when it refuses to work. The
// order matters: the selection is saved as a concept, dead elements leave, the behaviour's lists
// are emptied, and then the three layout steps fill graph and lists again.
CONCEPT_GRAPH* BEHAVIOUR::UpdateGraph(MEMORYGUI* viewer, CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour, float regionW,
                                      float regionH)
{
    if (!viewer || !graph || !behaviour || IsDestroyedElement(behaviour))
        return graph;
    MEMORY* memory = viewer->memory;
    // The selected concept is selected again once the graph is rebuilt.
    CONCEPT* selected = nullptr;
    if (graph->selectedNode && CONCEPT_GRAPH::IsLiveRecord(graph, graph->selectedNode)) {
        // Kept as a concept, not as a node, because the node record may not outlive the rebuild. A
        // concept that was destroyed or belongs to another memory is not selected again.
        CONCEPT* node = CONCEPT::Cast(graph->selectedNode);
        if (node && !IsDestroyedElement(node) && MemoryOf(node) == memory)
            selected = node;
    }
    graph->selectedNode = nullptr;

    char name[512];
    std::snprintf(name, sizeof(name), "%s.BehaviourGraph", INTERFACEABLE::GetName(behaviour));
    CONCEPT_GRAPH::SetName(graph, name);
    SyncBehaviourGraphElems(graph);

    // The triggers are collected in both modes, since the graph labels read them. The other three
    // lists are refilled in graph mode alone, so outside it they keep what the last graph mode
    // build left.
    behaviour->triggers.count = 0;
    if (viewer->graphMode) {
        behaviour->triggerRelations.count = 0;
        behaviour->responses.count = 0;
        behaviour->shownLinks.count = 0;
    }
    BEHAVIOUR_GRAPH_PASS pass;
    pass.graph = graph;
    pass.behaviour = behaviour;
    pass.memory = memory;
    pass.graphMode = viewer->graphMode;
    pass.regionW = regionW;
    pass.regionH = regionH;
    // The response comes first because PlaceTriggers puts its link nodes halfway to the behaviour
    // concept, whose position is set there. The links come last because they are searched between
    // the elements the first two steps have shown.
    PlaceResponse(&pass);
    PlaceTriggers(&pass);
    AddLinksBetweenShown(&pass);

    const float inset = kBehaviourEditorMargin + 10.0f + 50.0f;
    graph->extent = ImVec2(regionW - inset, regionH - inset);
    CONCEPT_GRAPH::LoadPositions(graph);
    if (selected)
        graph->selectedNode = static_cast<CONCEPT_GRAPH::C*>(GetFacet(selected, graph->conceptDataType));
    return graph;
}

//-------------------------------------------------------------------------
// [SECTION] Layout steps
//-------------------------------------------------------------------------

void PlaceIfUnset(ImVec2* position, ImVec2 p)
{
    // The axes are filled separately: a position of (0, 120) offered (50, 80) becomes (50, 120).
    // The first step to give a coordinate a value other than 0 wins, so the order of the layout
    // steps decides. A coordinate placed at exactly 0 still counts as unset and can be filled
    // later.
    if (!position)
        return;
    if (position->x == 0.0f)
        position->x = p.x;
    if (position->y == 0.0f)
        position->y = p.y;
}

void PlaceSlot(CONCEPT_GRAPH::ELEM* element, int32_t slot, ImVec2 p)
{
    PlaceIfUnset(CONCEPT_GRAPH::ELEM::GetEndPosition(element, slot), p);
}

void PlaceResponse(BEHAVIOUR_GRAPH_PASS* pass)
{
    RELATION* r = BehaviourResponse(pass->behaviour);
    if (!r)
        return;
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(pass->graph, r, 0);
    if (!element)
        return;
    if (pass->graphMode)
        *pass->behaviour->responses.Push() = r;
    // The response stands a quarter of the region right of the origin. For a region of 800 by 600,
    // S goes to (200, -150) and T to (200, 150).
    const float a = pass->regionW * 0.25f;
    const float quarterH = pass->regionH * 0.25f;
    PlaceSlot(element, 0, ImVec2(a, -quarterH));
    PlaceSlot(element, 2, ImVec2(a, quarterH));
    if (r->data.P) {
        // Dividing by about the square root of 2 puts P on the diagonal at nearly the same
        // distance from (a, 0) as S and T: 150 / 1.41 is about 106, so P goes to about (306, 106).
        const float d = quarterH / 1.41f;
        PlaceSlot(element, 3, ImVec2(a + d, d));
    }
    if (CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::GetConceptData(pass->graph, BehaviourConcept(pass->behaviour)))
        node->position = ImVec2(a, 0.0f);
    // Comes after the placing because the arcs of sentences and sub-actions are centred on the
    // positions of the end nodes.
    ExpandEnds(pass, r);
}

// Collects the triggers first and places them afterwards, because the height of a column depends
// on how many triggers there are in total.
void PlaceTriggers(BEHAVIOUR_GRAPH_PASS* pass)
{
    CONCEPT* q = BehaviourConcept(pass->behaviour);
    CONCEPT* action = AccessHandle(pass->memory, AX_Action);
    if (!q || !action)
        return;
    const float x0 = pass->regionW * -0.25f;
    struct KEPT {
        RELATION* follow;
        CONCEPT_GRAPH::ELEM* element;
        CONCEPT* trigger;
    };
    std::vector<KEPT> kept;
    {
        RITER it(q, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        it.flags &= ~0x800u;
        for (;;) {
            COMPLETE_RELATION* entry = FindFollowRelation(q, action, kFollowPredecessor, nullptr, &it, nullptr);
            if (!entry || !entry->relation)
                break;
            RELATION* f = entry->relation;
            CONCEPT* x = CONCEPT::Cast(f->data.T);
            // A trigger must be a concept and q itself the subject of the relation; other results
            // are passed over and the search goes on.
            if (!x || f->data.S != q)
                continue;
            CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(pass->graph, f, 0);
            // A trigger without an element enters neither kept nor the behaviour's triggers, so
            // the two stay in step.
            if (!element)
                continue;
            kept.push_back({f, element, x});
            *pass->behaviour->triggers.Push() = x;
        }
    }
    RELATION* response = BehaviourResponse(pass->behaviour);
    const int32_t total = static_cast<int32_t>(kept.size());
    for (int32_t k = 0; k < total; ++k) {
        // Columns of 21 triggers, each further one to the left.
        const int32_t column = k / kBehaviourTriggerColumn;
        const int32_t j = k % kBehaviourTriggerColumn;
        // The number of rows in this column, which centres it on y = 0. With 25 triggers the first
        // column has 21 rows, from y = -1000 to 1000, and the second has 4, from -200 to 100: n /
        // 2 is a whole number, so an even column sits 50 above the centre.
        const int32_t n = std::min(kBehaviourTriggerColumn, total - column * kBehaviourTriggerColumn);
        const float x = x0 - kBehaviourColumnSpacing * static_cast<float>(column);
        const float y = static_cast<float>((j - n / 2) * 100);
        const KEPT& t = kept[static_cast<size_t>(k)];
        PlaceSlot(t.element, 2, ImVec2(x, y));

        RELATION* e = RELATION::GetInterface(t.trigger);
        // A trigger that stands for no relation is shown as a plain node, and just its follow
        // relation is laid out.
        if (e) {
            CONCEPT_GRAPH::ELEM* eElement = CONCEPT_GRAPH::GetOrAddElem(pass->graph, e, 0);
            if (pass->graphMode)
                *pass->behaviour->triggerRelations.Push() = e;
            if (eElement) {
                // The ends of the trigger's own relation are set close around it: for a trigger at
                // (-200, 100), S goes to (-200, 60), T to (-200, 140) and P to (-225, 125).
                PlaceSlot(eElement, 0, ImVec2(x, y - 40.0f));
                PlaceSlot(eElement, 2, ImVec2(x, y + 40.0f));
                if (e->data.P)
                    PlaceSlot(eElement, 3, ImVec2(x - 25.0f, y + 25.0f));
            }
            ExpandEnds(pass, e);
        }
        // The link node sits between the trigger and the behaviour concept;
        // it steps down once, when it is placed, where the response or the
        // trigger's relation holds the other end (their links would cross).
        ImVec2 mid = Midpoint(ImVec2(x, y), NodePosition(pass->graph, q));
        // For a trigger at (-200, 100) and the concept at (200, 0) the midpoint is (0, 50); when
        // crossed, the link node is offered (0, 70).
        const bool crossed = (response && response->data.ContainsElement(t.trigger, nullptr, 1)) ||
                             (e && e->data.ContainsElement(q, nullptr, 1));
        if (crossed)
            mid.y += 20.0f;
        PlaceSlot(t.element, 1, mid);
    }
    // Reached once the triggers have been gone through, even if there were none. The early return
    // for a missing concept or action class leaves the flag as it was.
    pass->graph->flags &= ~kGraphAutoLayout;
}

// Opens up the ends of a relation that have an inner structure. It recurses through
// ExpandSubActions, which calls it again for the relations of the sub-actions; the recursion ends
// because a concept is entered in pass->expanded before its own contents are followed.
void ExpandEnds(BEHAVIOUR_GRAPH_PASS* pass, RELATION* relation)
{
    if (!relation)
        return;
    CONCEPT* sentence = AccessHandle(pass->memory, AX_sentence);
    const int32_t n = EndSpan(relation);
    for (int32_t i = 0; i < n; ++i) {
        CONCEPT* end = CONCEPT::Cast(relation->data.End(i));
        if (!end)
            continue;
        // The sentence test goes first, so a sentence that also carries the action flag is
        // expanded into its words and not into sub-actions.
        if (ElementIsKindOf(end, sentence))
            ExpandSentence(pass, end);
        else if (IsActionConcept(end))
            ExpandSubActions(pass, end);
    }
}

// Walks the words of the sentence in order, gathering the relations that make them members and the
// follow relations between them. The memberships are then fanned out around the sentence and the
// follow links set between the words.
void ExpandSentence(BEHAVIOUR_GRAPH_PASS* pass, CONCEPT* sentence)
{
    if (!sentence || std::find(pass->expanded.begin(), pass->expanded.end(), sentence) != pass->expanded.end())
        return;
    pass->expanded.push_back(sentence);
    CONCEPT* groupAction = AccessHandle(pass->memory, AX_groupAction);
    CONCEPT* word = AccessHandle(pass->memory, AX_word);
    // The first word: any member, moved back along the group's chain.
    RELATION_PAIR first;
    FindGroupElement(sentence, &first, nullptr, 0, 0);
    if (!first.element || !groupAction)
        return;
    std::vector<RELATION*> groups;
    std::vector<RELATION*> follows;
    RELATION_PAIR membership;
    // Looks for the relation that ties the first word to the sentence by groupAction. If there is
    // none, the relation through which FindGroupElement found the word serves instead.
    SearchRelationPattern(sentence, &membership, groupAction, first.element, nullptr, nullptr, 0);
    if (membership.entry && membership.entry->relation)
        groups.push_back(membership.entry->relation);
    else if (first.entry && first.entry->relation)
        groups.push_back(first.entry->relation);
    std::vector<CONCEPT*> seen{first.element};
    CONCEPT* current = first.element;
    for (;;) {
        COMPLETE_RELATION* next = FindFollowRelation(current, word, kFollowSuccessor, sentence, nullptr, nullptr);
        // The next word is the subject of the follow relation, whose target is the current one.
        // The entry is dereferenced further down, and this is reached with a non-null x alone.
        CONCEPT* x = EntryEnd(next, 0);
        // A chain that comes back on itself ends there.
        if (!x || std::find(seen.begin(), seen.end(), x) != seen.end())
            break;
        seen.push_back(x);
        SearchRelationPattern(sentence, &membership, groupAction, x, nullptr, nullptr, 0);
        if (membership.entry && membership.entry->relation) {
            if (!Contains(groups, membership.entry->relation))
                groups.push_back(membership.entry->relation);
            if (!Contains(follows, next->relation))
                follows.push_back(next->relation);
        }
        // Moves on even when x had no membership relation: such a word and its follow link are not
        // shown, but the words after it can still be reached.
        current = x;
    }
    const ImVec2 centre = NodePosition(pass->graph, sentence);
    // The memberships must be placed before the follow links, whose nodes are put at the midpoint
    // of ends that get their positions here.
    PlaceOnArc(pass, centre, groups, 250.0f, 135.0f, 0.0f);
    PlaceLinkNodes(pass, centre, follows, 1);
}

void ExpandSubActions(BEHAVIOUR_GRAPH_PASS* pass, CONCEPT* action)
{
    if (!action || std::find(pass->expanded.begin(), pass->expanded.end(), action) != pass->expanded.end())
        return;
    // Only an action already shown in this graph.
    auto* node = static_cast<CONCEPT_GRAPH::C*>(GetFacet(action, pass->graph->conceptDataType));
    // Left before the action is entered in expanded, so an action not shown yet can still be
    // expanded by a later call, once it has a node.
    if (!node)
        return;
    pass->expanded.push_back(action);
    CONCEPT* follow = AccessHandle(pass->memory, AX_followAction);
    std::vector<RELATION*> subRelations;
    std::vector<CONCEPT*> subActions;
    {
        RITER it(action, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            RELATION_PAIR step;
            NextSituationAction(action, &step, &it, 0);
            if (!step.entry || !step.entry->relation)
                break;
            // A step without an element, or by a relation already taken, is skipped before either
            // push, so subRelations and subActions keep matching indexes.
            if (!step.element || Contains(subRelations, step.entry->relation))
                continue;
            subRelations.push_back(step.entry->relation);
            subActions.push_back(step.element);
        }
    }
    std::vector<RELATION*> followLinks;
    for (size_t i = 0; i < subActions.size(); ++i) {
        // Looks at each pair once, (0,1), (0,2) and (1,2) for three sub-actions. The direction of
        // a follow link does not matter, as the relations of yi are searched for one that holds yj
        // as S, T or P.
        for (size_t j = i + 1; j < subActions.size(); ++j) {
            CONCEPT* yi = subActions[i];
            CONCEPT* yj = subActions[j];
            for (COMPLETE_RELATION* entry : yi->relationEnds) {
                if (!entry || !entry->relation)
                    break;
                const RELATION_DATA_t& d = entry->relation->data;
                const bool holds = d.S == yj || d.T == yj || d.P == yj;
                if (holds && ElementIsKindOf(d.L, follow)) {
                    if (!Contains(followLinks, entry->relation))
                        followLinks.push_back(entry->relation);
                    // One follow link is enough for a pair; the search stops at the first match,
                    // even if that link was already collected.
                    break;
                }
            }
        }
    }
    const ImVec2 centre = node->position;
    PlaceOnArc(pass, centre, subRelations, 250.0f, 135.0f, 0.0f);
    for (CONCEPT* y : subActions) {
        RELATION* e = RELATION::GetInterface(y);
        if (!e)
            continue;
        // Read after PlaceOnArc, which gives the sub-actions their places. The ends of the
        // sub-action's relation then spread around it, S 100 to the left and T 100 to the right.
        const ImVec2 p = NodePosition(pass->graph, y);
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(pass->graph, e, 0);
        if (element) {
            PlaceSlot(element, 0, ImVec2(p.x - 100.0f, p.y));
            PlaceSlot(element, 2, ImVec2(p.x + 100.0f, p.y));
            if (e->data.P)
                PlaceSlot(element, 3, ImVec2(p.x + 75.0f, p.y + 75.0f));
        }
        ExpandEnds(pass, e);
    }
    // Last, because the midpoints need the positions of the sub-actions at both ends of a link.
    PlaceLinkNodes(pass, centre, followLinks, 1);
}

void PlaceOnArc(BEHAVIOUR_GRAPH_PASS* pass, ImVec2 centre, const std::vector<RELATION*>& relations, float radius,
                float spreadDegrees, float startAngle)
{
    const float pi = 3.14159265f;
    const size_t n = relations.size();
    for (size_t i = 0; i < n; ++i) {
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(pass->graph, relations[i], 0);
        if (!element)
            continue;
        // The step is the spread divided by n, so the last relation stops short of the full
        // spread: three relations over 135 degrees stand at 0, 45 and 90. With a radius of 250
        // their targets are offset by about (250, 0), (177, 177) and (0, 250). startAngle is added
        // after the conversion and is therefore in radians.
        const float angle =
            static_cast<float>(i) * (spreadDegrees / static_cast<float>(n)) * pi / 180.0f + startAngle;
        const ImVec2 far(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
        PlaceSlot(element, 1, Midpoint(centre, far));
        PlaceSlot(element, 2, far);
    }
}

// Puts the link node of a relation between its S and T. With push set it is moved away from
// centre, further for longer links, so that it stands clear of the nodes around the centre.
void PlaceLinkNodes(BEHAVIOUR_GRAPH_PASS* pass, ImVec2 centre, const std::vector<RELATION*>& relations, int push)
{
    for (RELATION* relation : relations) {
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(pass->graph, relation, 0);
        if (!element)
            continue;
        const ImVec2 s = SlotPosition(element, 0);
        const ImVec2 t = SlotPosition(element, 2);
        ImVec2 m = Midpoint(s, t);
        if (push) {
            const float length = std::sqrt((t.x - s.x) * (t.x - s.x) + (t.y - s.y) * (t.y - s.y));
            // For a centre at (0, 0), S at (250, 0) and T at (0, 250), the length is about 354 and
            // k about 0.28, which moves the midpoint from (125, 125) to about (160, 160).
            const float k = 0.2f * length / 250.0f;
            m = ImVec2(m.x + (m.x - centre.x) * k, m.y + (m.y - centre.y) * k);
        }
        PlaceSlot(element, 1, m);
    }
}

// Compares the elements of the graph in pairs and adds the relations of the memory that join an
// end of one to an end of the other. The walk ends although it adds elements, because a relation
// is collected once at most.
void AddLinksBetweenShown(BEHAVIOUR_GRAPH_PASS* pass)
{
    CONCEPT_GRAPH* graph = pass->graph;
    std::vector<RELATION*> collected;
    // The ends of an element that may hold links: S, T and P by index, the
    // link end only as the relation's own concept.
    auto endsOf = [](RELATION* relation, CONCEPT** out) {
        int32_t count = 0;
        const int32_t n = EndSpan(relation);
        for (int32_t i = 0; i < n; ++i) {
            // Index 1 gives the concept standing for the relation itself, not its link class,
            // which other relations may share. This is how links between whole relations are
            // found, such as follow links between actions.
            CONCEPT* end = i == 1 ? AsConcept(relation) : CONCEPT::Cast(relation->data.End(i));
            if (end)
                out[count++] = end;
        }
        return count;
    };
    // The list grows while it is walked: a new element is paired in turn.
    for (int32_t i = 0; i < graph->elems.count; ++i) {
        for (int32_t j = i + 1; j < graph->elems.count; ++j) {
            // Read from the list again for each pair, since GetOrAddElem below can add to it.
            CONCEPT_GRAPH::ELEM* first = graph->elems[i];
            CONCEPT_GRAPH::ELEM* second = graph->elems[j];
            if (!CONCEPT_GRAPH::IsLiveRecord(graph, first) || !CONCEPT_GRAPH::IsLiveRecord(graph, second))
                continue;
            RELATION* r1 = RELATION::GetInterface(first);
            RELATION* r2 = RELATION::GetInterface(second);
            if (!r1 || !r2)
                continue;
            CONCEPT* ends1[4];
            CONCEPT* ends2[4];
            const int32_t n1 = endsOf(r1, ends1);
            const int32_t n2 = endsOf(r2, ends2);
            for (int32_t x = 0; x < n1; ++x) {
                for (int32_t y = 0; y < n2; ++y) {
                    CONCEPT* a = ends1[x];
                    CONCEPT* b = ends2[y];
                    // Two elements may share a concept, and a concept is not linked to itself
                    // here.
                    if (a == b)
                        continue;
                    for (COMPLETE_RELATION* entry : a->relationEnds) {
                        if (!entry || !entry->relation)
                            break;
                        RELATION* found = entry->relation;
                        const RELATION_DATA_t& d = found->data;
                        // A relation that uses a as its link does not join a to another node.
                        if (d.L == a)
                            continue;
                        // Where a is the subject the other end is the target; where a is the
                        // target or P, it is the subject.
                        INTERFACEABLE* other = d.S == a ? d.T : d.S;
                        if (other != b || Contains(collected, found))
                            continue;
                        // The relation may already be an element, such as the follow relation of a
                        // trigger. It is collected all the same, so that shownLinks holds it for
                        // the text view, which finds sub-actions and their order there.
                        collected.push_back(found);
                        CONCEPT_GRAPH::GetOrAddElem(graph, found, 0);
                        if (pass->graphMode)
                            *pass->behaviour->shownLinks.Push() = found;
                    }
                }
            }
        }
    }
    // Without push the centre is not used, and the nodes go to the plain midpoints. Link nodes
    // placed by the earlier steps keep their coordinates, as PlaceSlot fills just those that are
    // still 0.
    PlaceLinkNodes(pass, ImVec2(0.0f, 0.0f), collected, 0);
}
