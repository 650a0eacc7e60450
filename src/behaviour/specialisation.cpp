// The search of a more specific model for a new relation.
#include "behaviour/specialisation.h"

#include "core/frame_allocator.h"
#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/update_deadline.h"

#include <vector>

namespace {

constexpr uint32_t kConceptWhWord = 0x1;
constexpr int32_t kWalkOn = 1;
constexpr int32_t kPrune = 2;

struct SPECIALISATION_QUERY {
    RELATION_DATA_t record;
    std::vector<RELATION*> candidates;
    CONCEPT* link = nullptr;
};

int32_t SpecialisationVisitor(CONCEPT* v, RELATION* through, CONCEPT_WALK* walk)
{
    (void)through;
    auto* query = static_cast<SPECIALISATION_QUERY*>(walk->user);
    const uint32_t categories = query->link->conceptFlags & kConceptCategories;
    if ((v->conceptFlags & categories) != categories)
        return kPrune;
    if (v->conceptFlags & kConceptWhWord)
        return kPrune;
    RELATION* face = RELATION::GetInterface(v);
    if (!face)
        return kWalkOn;
    if (CONCEPT::IsA(query->link, v))
        return kWalkOn;
    if (INTERFACEABLE::IsLevelZero(v) && !CONCEPT::HasChild(v))
        return kWalkOn;
    if (!CONCEPT::IsA(v, query->link) && !CONCEPT::IsEquivalent(v, query->link, 0))
        return kPrune;
    if (query->record.MatchPair(&face->data, 1) != 0.0f)
        query->candidates.push_back(face);
    return kWalkOn;
}

// Drops every candidate that shares its subject or its target with a later
// one, and that later one with it.
void DropAmbiguous(std::vector<RELATION*>* candidates)
{
    std::vector<RELATION*>& list = *candidates;
    size_t i = 0;
    while (i < list.size()) {
        const RELATION_DATA_t& a = list[i]->data;
        bool removed = false;
        for (size_t j = i + 1; j < list.size();) {
            const RELATION_DATA_t& b = list[j]->data;
            if ((a.S && a.S == b.S) || (a.T && a.T == b.T)) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                removed = true;
            } else {
                ++j;
            }
        }
        if (removed)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

} // namespace

bool SpecialiseRelation(RELATION* r, int setEnd)
{
    CONCEPT* link = r ? CONCEPT::Cast(r->data.L) : nullptr;
    MEMORY* memory = link ? MemoryOf(r) : nullptr;
    if (!link || !memory)
        return false;
    FRAME_SCOPE frame;
    SPECIALISATION_QUERY query;
    // A relation with a concept has that concept as its link: its action is
    // the concept's effective parent, as for the relation's model.
    query.link = link;
    if (CONCEPT::GetInterface(r))
        if (CONCEPT* action = CONCEPT::GetEffectiveParent(link))
            query.link = action;
    query.record = r->data;
    for (int32_t i = 0; i < 4; ++i) {
        if (i == 1)
            continue;
        CONCEPT* end = CONCEPT::Cast(query.record.End(i));
        if (end && (end->conceptFlags & kConceptWhWord))
            query.record.SetEndNoLink(i, CONCEPT::GetMainParent(end).parent);
    }
    {
        NO_DEADLINE untimed(memory);
        // The parents first, gathered before the walks mark anything: the
        // link's subject ends, in the order of its array, read through its
        // index (a link holds a record of every relation made with it). The
        // iterator holds the memory's deferred changes back meanwhile, as a
        // walk of the array does.
        std::vector<CONCEPT*> parents;
        const RITER held(link, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        int32_t next = 0;
        while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(link, &next)) {
            const RELATION* relation = entry->relation;
            if (IsDestroyedElement(relation) || !entry->IsInheritanceEnd() || relation->data.S == relation->data.T ||
                !(relation->data.fTruth > 0.0f) || (relation->data.flags & kRelationNoExpand))
                continue;
            if (CONCEPT* parent = CONCEPT::Cast(relation->data.T))
                parents.push_back(parent);
        }
        CONCEPT_WALK walk(0, link, SpecialisationVisitor, &query, kWalkOn, kPrune);
        for (CONCEPT* parent : parents) {
                    walk.StepDown(parent, nullptr);
        }
    }
    DropAmbiguous(&query.candidates);
    const int32_t n = static_cast<int32_t>(query.candidates.size());
    for (RELATION* c : query.candidates)
        ApplySpecialisation(r, c, n, r->data.fTruth, setEnd);
    return n > 0;
}

void ApplySpecialisation(RELATION* r, RELATION* c, int32_t n, float truth, int setEnd)
{
    if (!r || !c)
        return;
    CONCEPT* x = CONCEPT::Cast(c->data.L);
    CONCEPT* link = CONCEPT::Cast(r->data.L);
    if (!x || !link)
        return;
    if (CONCEPT::GetInterface(r))
        if (CONCEPT* action = CONCEPT::GetEffectiveParent(link))
            link = action;
    const bool narrower = CONCEPT::IsA(x, link) != 0;
    if (n == 1 && !CONCEPT::GetInterface(r) && narrower) {
        r->data.SetEnd(1, x, setEnd);
        return;
    }
    CONCEPT* face = GetOrCreateRelationConcept(r, nullptr);
    if (!face)
        return;
    CONCEPT::AddParent(face, x, truth, 0);
    if (n == 1 && narrower)
        face->SetName("%s", INTERFACEABLE::GetName(x));
}
