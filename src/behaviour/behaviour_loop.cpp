// The behaviour loop's steps.
#include "behaviour/behaviour_loop.h"

#include "memory/engine/relation_instantiation.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <algorithm>

namespace {

// Creation flag: post-processed at once.
constexpr int32_t kCreateProcessAtOnce = 0x10;
// The search flags of the trigger binding: stored relations; with the
// missing-information search, of any truth as well.
constexpr uint32_t kBindStored = 0x2;
constexpr uint32_t kBindStoredAnyTruth = 0x6;
constexpr int32_t kBindNewInstances = 2;
// The behaviour's record: new instances unknown to the owner for its class roles.
constexpr int32_t kBindUnknownInstances = 14;

MEMORY* LoopMemory(BEHAVIOUR_LOOP* loop)
{
    return loop && loop->pipeline ? loop->pipeline->memory : nullptr;
}

CONCEPT* OwnerOf(BEHAVIOUR_LOOP* loop)
{
    return loop ? static_cast<CONCEPT*>(loop->privateData) : nullptr;
}

bool IsLive(INTERFACEABLE* element, MEMORY* memory)
{
    return element && !IsDestroyedElement(element) && MemoryOf(element) == memory;
}

// The first relation of the list whose record matches y's.
RELATION* FindMatchingInList(const std::vector<RELATION*>& list, RELATION* y)
{
    for (RELATION* r : list)
        if (r && y && r->data.MatchScore(&y->data, 0) != 0.0f)
            return r;
    return nullptr;
}

CONCEPT* RelationConceptOf(RELATION* r)
{
    return r ? GetOrCreateRelationConcept(r, nullptr) : nullptr;
}

// The target T of the end's first <end, followAction, an Action>; null when none.
CONCEPT* FollowedAction(CONCEPT* end, MEMORY* memory)
{
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* action = memory->GetAccessConcept(AX_Action);
    if (!follow || !action)
        return nullptr;
    const RELATION_DATA_t pattern(end, follow, action, nullptr, 1.0f, 0);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::SearchRelations(end, &found, &pattern, nullptr, 0);
    return found.entry && found.entry->relation ? CONCEPT::Cast(found.entry->relation->data.T) : nullptr;
}

// Among the end's relations, an element that is a kind of y (other than y).
INTERFACEABLE* FindKindAmongRelations(CONCEPT* end, CONCEPT* y)
{
    for (COMPLETE_RELATION* entry : end->relationEnds) {
        if (!entry || !entry->relation)
            break;
        const RELATION_DATA_t& d = entry->relation->data;
        for (int32_t i = 0; i < 4; ++i) {
            INTERFACEABLE* element = d.End(i);
            if (element && element != end && element != y && CONCEPT::ElementIsA(element, y))
                return element;
        }
    }
    return nullptr;
}

// H has <H, situationAction, an Action>: a macro-action with sub-actions.
bool HasSubActions(CONCEPT* h, MEMORY* memory)
{
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    CONCEPT* action = memory->GetAccessConcept(AX_Action);
    if (!situation || !action)
        return false;
    const RELATION_DATA_t pattern(h, situation, action, nullptr, 1.0f, 0);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::SearchRelations(h, &found, &pattern, nullptr, 0);
    return found.entry && found.entry->relation;
}

// The owner's <owner, wantAction, h> of any truth.
bool IsWanted(CONCEPT* owner, CONCEPT* h, MEMORY* memory)
{
    CONCEPT* want = memory->GetAccessConcept(AX_wantAction);
    if (!want)
        return false;
    for (COMPLETE_RELATION* entry : h->relationEnds) {
        if (!entry || !entry->relation)
            break;
        const RELATION_DATA_t& d = entry->relation->data;
        if (d.S == owner && d.T == h && CONCEPT::ElementIsA(d.L, want))
            return true;
    }
    return false;
}

} // namespace

int32_t BehaviourBegin(BEHAVIOUR_LOOP* loop)
{
    MEMORY* memory = LoopMemory(loop);
    if (!memory)
        return 1;
    loop->privateData = memory->GetOwnerConcept();
    std::vector<CONCEPT*> met;
    // Enqueue may grow the list: the count is read at every turn.
    for (int32_t k = 0; k < loop->workList.count; ++k) {
        INTERFACEABLE* element = loop->workList[k];
        if (!IsLive(element, memory))
            continue;
        RELATION* r = RELATION::Cast(element);
        if (!r || r->data.IsTruthNull())
            continue;
        for (int32_t i = 0; i < 4; ++i) {
            CONCEPT* end = i == 1 ? nullptr : CONCEPT::Cast(r->data.End(i));
            if (!end || !(end->conceptFlags & kConceptAction))
                continue;
            if (std::find(met.begin(), met.end(), end) != met.end())
                continue;
            met.push_back(end);
            CONCEPT* y = FollowedAction(end, memory);
            INTERFACEABLE* kind = y ? FindKindAmongRelations(end, y) : nullptr;
            RELATION* face = kind ? RELATION::GetInterface(kind) : nullptr;
            if (!face)
                continue;
            bool queued = false;
            for (int32_t j = 0; j < loop->workList.count && !queued; ++j)
                queued = loop->workList[j] == face;
            if (!queued)
                loop->Enqueue(face, 0);
        }
    }
    return 1;
}

bool CheckBehaviourTriggers(RELATION* a, const RELATION_DATA_t* p, std::vector<RELATION*>* found,
                            std::vector<RELATION*>* missing, int search)
{
    CONCEPT* ac = a ? CONCEPT::GetInterface(a) : nullptr;
    MEMORY* memory = a ? MemoryOf(a) : nullptr;
    CONCEPT* action = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    if (!ac || !p || !found || !missing || !action)
        return false;
    RELATION* holder = p->Holder();
    {
        RITER it(ac, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        it.flags &= ~0x800u;
        for (;;) {
            COMPLETE_RELATION* entry = FindFollowRelation(ac, action, kFollowPredecessor, nullptr, &it, nullptr);
            if (!entry || !entry->relation)
                break;
            RELATION* y = RELATION::GetInterface(entry->relation->data.T);
            if (!y || y == a)
                continue;
            RELATION* model = CONCEPT::GetDefiningRelation(CONCEPT::Cast(entry->relation->data.T));
            const bool matches = model && p->MatchScore(&model->data, 0) != 0.0f;
            if (!matches || FindMatchingInList(*found, y)) {
                if (!FindMatchingInList(*missing, y))
                    missing->push_back(y);
            } else {
                found->push_back(holder ? holder : y);
            }
        }
    }
    const bool added = holder && std::find(found->begin(), found->end(), holder) == found->end();
    if (added)
        found->push_back(holder);
    for (size_t k = missing->size(); k > 0;) {
        --k;
        RELATION* y = (*missing)[k];
        DYN_ARRAY<INTERFACEABLE*> candidates;
        for (RELATION* r : *found)
            *candidates.Push() = r;
        INTERFACEABLE* roles[4] = {y->data.S, y->data.L, y->data.T, y->data.P};
        RELATION_DATA_t bound;
        RELATION* candidate = RELATION_DATA_t::FindMatchingAmong(&bound, &candidates, roles,
                                                                 search ? kBindStoredAnyTruth : kBindStored,
                                                                 kBindNewInstances, kRoleThreshold);
        if (bound.EndCount() != y->data.EndCount())
            continue;
        if (search)
            bound.fTruth = kTruthUnset;
        if (!candidate) {
            if (CONCEPT* s = CONCEPT::Cast(bound.S)) {
                CONCEPT::SEARCH_RESULT result;
                CONCEPT::SearchRelations(s, &result, &bound, nullptr, 0);
                candidate = result.entry ? result.entry->relation.Get() : nullptr;
            }
        }
        if (candidate && (p->L == ac || candidate != y)) {
            found->push_back(candidate);
            missing->erase(missing->begin() + static_cast<std::ptrdiff_t>(k));
            k = missing->size();
        }
    }
    if (added)
        found->erase(std::find(found->begin(), found->end(), holder));
    return missing->empty();
}

RELATION* BehaviourProcess(BEHAVIOUR_LOOP* loop, INTERFACEABLE* queued)
{
    RELATION* r = RELATION::Cast(queued);
    MEMORY* memory = LoopMemory(loop);
    CONCEPT* owner = OwnerOf(loop);
    CONCEPT* link = r ? CONCEPT::Cast(r->data.L) : nullptr;
    if (!r || !memory || !link || r->data.fTruth < 0.0f || !r->IsPlain())
        return nullptr;
    RELATION* kept = nullptr;
    RITER it(link, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION* a = RELATION::FindPrecedingAction(r, &it);
        if (!a)
            break;
        std::vector<RELATION*> found;
        std::vector<RELATION*> missing;
        if (!CheckBehaviourTriggers(a, &r->data, &found, &missing, 0)) {
            it.Resync();
            continue;
        }
        RELATION_DATA_t b;
        b.Clear();
        INTERFACEABLE* roles[4] = {a->data.S, a->data.L, a->data.T, a->data.P};
        RELATION_DATA_t::FindMatching(&b, &r->data, roles, 0, nullptr, kBindUnknownInstances, kRoleThreshold);
        if (!owner || b.S != owner) {
            it.Resync();
            continue;
        }
        CONCEPT* t = r->GetTimeConcept();
        // Without a time every time fits, the behaviour's own definition too:
        // only a time tells the action already placed from a new one.
        RELATION* f = b.FindAtTime(t, t ? CONCEPT::GetInterface(a) : nullptr);
        if (f && (f->data.flags & 0x40)) {
            it.Resync();
            continue;
        }
        RELATION* g = f ? f : b.CreateRelation(kCreateProcessAtOnce, b.fTruth);
        CONCEPT* h = RelationConceptOf(g);
        if (!h) {
            it.Resync();
            continue;
        }
        if (t && !f)
            CONCEPT::AddTimePos(h, t, 1.0f, 0);
        else
            CONCEPT::GetOrCreateTime(h, t, 0);
        for (RELATION* trigger : found)
            if (CONCEPT* tc = RelationConceptOf(trigger))
                AddFollower(h, tc, 1.0f, 0);
        // Planning: when the action belongs to a plan, its next step is what
        // the agent takes on; a macro-action without one is only placed.
        PLANNED_ACTION_t step;
        FillActionRecord(&step, g, t);
        if (FindPlannedStep(g->GetActionModel(), &step)) {
            PLANNED_RELATIONS made;
            if (RELATION* planned = CreatePlannedAction(&step, &made))
                if (CONCEPT* ph = RelationConceptOf(planned))
                    h = ph;
        } else if (HasSubActions(h, memory)) {
            return kept;
        }
        if (!IsWanted(owner, h, memory)) {
            kept = memory->AddOwnerRelation(h, 1.0f);
            return kept;
        }
        it.Resync();
    }
    return kept;
}
