// Walks over the order and situation links of actions.
#include "memory/engine/structure/action_chain.h"

#include "memory/model/element_memory.h"
#include "memory/model/riter.h"

#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t kRecordSkippedByWalks = 0x20;

// The record the iterator stands on, seen from its start element.
const RELATION_DATA_t* CurrentRecord(RITER* iterator, COMPLETE_RELATION* entry)
{
    const RELATION_DATA_t* view = iterator->GetCurrentView();
    return view ? view : &entry->relation->data;
}

// The search of <action, situation, element> from the element through the
// iterator: the element stands at the target, so none of the relations made
// with it as their link (its link records) can answer, and the walk passes
// over them.
RELATION_PAIR* SearchActionInSituation(CONCEPT* element, RELATION_PAIR* out, CONCEPT* action, CONCEPT* situation,
                                       RITER* iterator)
{
    RELATION_DATA_t pattern(action, situation, element, nullptr, 1.0f, 0);
    iterator->flags |= kRiterSkipOwnLinkEnds;
    CONCEPT::SearchRelations(element, out, &pattern, iterator, 0);
    if (!out->entry->relation)
        return out;
    out->element = CONCEPT::Cast(CurrentRecord(iterator, out->entry)->S);
    return out;
}

} // namespace

RELATION_PAIR* NextEndDescendingFrom(CONCEPT* start, RELATION_PAIR* out, CONCEPT* goal, RITER* iterator)
{
    if (!NullPair(out))
        return nullptr;
    if (!start || !goal || !iterator || (goal->conceptFlags & kConceptUniversalParent))
        return out;
    const uint32_t goalLevel = INTERFACEABLE::GetInstanceLevel(goal);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(start, iterator);
        if (!entry || !entry->relation)
            return out;
        const RELATION_DATA_t* record = CurrentRecord(iterator, entry);
        if ((record->flags & kRecordSkippedByWalks) || record->level < goalLevel)
            continue;
        for (int32_t i = 0; i < 4; ++i) {
            if (i == 1)
                continue;
            INTERFACEABLE* end = record->End(i);
            if (end && CONCEPT::ElementIsA(end, goal)) {
                *out = {entry, CONCEPT::Cast(end)};
                return out;
            }
        }
    }
}

RELATION_PAIR* NextActionInSituation(CONCEPT* element, RELATION_PAIR* out, RITER* iterator)
{
    if (!NullPair(out))
        return nullptr;
    CONCEPT* situation = Handle(element, AX_situationAction);
    CONCEPT* action = Handle(element, AX_Action);
    if (!element || !situation || !action)
        return out;
    if (!iterator) {
        RITER local(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        return SearchActionInSituation(element, out, action, situation, &local);
    }
    return SearchActionInSituation(element, out, action, situation, iterator);
}

bool FindInActionChain(CONCEPT* x, CONCEPT* y)
{
    CONCEPT* follow = Handle(x, AX_followAction);
    CONCEPT* situation = Handle(x, AX_situationAction);
    if (!x || !y || !follow)
        return false;
    // Breadth first from x through the actions x follows and those of its
    // situation; at each, whether y comes right after it.
    std::unordered_set<CONCEPT*> visited{x};
    std::vector<CONCEPT*> pending{x};
    for (size_t next = 0; next < pending.size(); ++next) {
        CONCEPT* at = pending[next];
        RITER it(at, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(at, &it);
            if (!entry || !entry->relation)
                break;
            const RELATION_DATA_t& record = entry->relation->data;
            CONCEPT* link = CONCEPT::Cast(record.L);
            if (!link || record.fTruth <= 0.0f)
                continue;
            CONCEPT* s = CONCEPT::Cast(record.S);
            CONCEPT* t = CONCEPT::Cast(record.T);
            CONCEPT* reached = nullptr;
            if (CONCEPT::IsA(link, follow)) {
                // <s, followAction, t>: s comes after t.
                if (t == at && s == y)
                    return true;
                if (s == at)
                    reached = t;
            } else if (situation && CONCEPT::IsA(link, situation) && s == at) {
                reached = t;
            }
            if (reached && visited.insert(reached).second)
                pending.push_back(reached);
        }
    }
    return false;
}
