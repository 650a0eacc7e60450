// The merge plan: two concepts compared relation by relation, each comparison
// entered in the list of each side, the scores the decision reads, and the
// relinking of one side's matched relations onto the other's.
//
// Index of this file:
// [SECTION] Lists and comparisons
// [SECTION] Semantic distance and the plan
// [SECTION] Relinking
//
// Callers hold the memory lock.
#include "memory/model/concept_merge.h"

#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory/model/similarity.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// E(X): the concept's own energies.
float OwnEnergy(const CONCEPT* x)
{
    return x->relationalEnergy + x->inheritanceEnergy;
}

// W(X): E(X) and the derived energy recomputed from the ancestors.
float RecomputedWeight(CONCEPT* x)
{
    float derived = CONCEPT::ComputeEnergy(x, 1);
    return OwnEnergy(x) + derived;
}

// A quotient of weights: an empty denominator gives 0, never a NaN that
// every later comparison would read as false.
float Quotient(float numerator, float denominator)
{
    return denominator > 0.0f ? numerator / denominator : 0.0f;
}

void SwapComparisonSides(RELATION_COMPARE_t* c)
{
    std::swap(c->a, c->b);
    std::swap(c->powerA, c->powerB);
}

// DYN_ARRAY has no move assignment: its three words trade places.
template <typename T>
void SwapArrayContents(DYN_ARRAY<T>& a, DYN_ARRAY<T>& b)
{
    std::swap(a.count, b.count);
    std::swap(a.capacity, b.capacity);
    std::swap(a.data, b.data);
}

void ResetList(MERGE_LIST* list)
{
    list->entries.count = 0;
    list->mergeableCount = 0;
    list->matchedWeight = list->ownCoverage = list->sharedCoverage = 0.0f;
}

bool IsLiveRelation(const RELATION* relation)
{
    return !IsDestroyedElement(relation);
}

} // namespace

bool IsUsableRelation(const RELATION* relation)
{
    if (!IsLiveRelation(relation))
        return false;
    const RELATION_DATA_t& d = relation->data;
    return d.S && d.L && d.T && (d.flags & kRelationHeld);
}

//-------------------------------------------------------------------------
// [SECTION] Lists and comparisons
//-------------------------------------------------------------------------

int32_t MERGE_LIST::Add(MERGE_LIST* list, RELATION* relation, int32_t slot, const RELATION_COMPARE_t& comparison)
{
    if (!list)
        return 0;
    const int32_t mergeable = comparison.partialValue >= kRelationMergeThreshold ? 1 : 0;
    bool duplicate = false;
    for (const MERGE_ENTRY& e : list->entries) {
        if (e.relation == relation && e.slot == slot) {
            duplicate = true;
            break;
        }
    }
    *list->entries.Push() = {comparison, relation, slot, mergeable};
    if (duplicate)
        return 0;
    if (mergeable)
        list->mergeableCount += 1;
    if (relation && (relation->data.flags & kRelationHeld))
        list->matchedWeight += relation->fPower * comparison.partialValue;
    return mergeable;
}

int32_t MERGE_PLAN::AddComparison(MERGE_PLAN* plan, const RELATION_COMPARE_t& comparison)
{
    if (!plan)
        return 0;
    *plan->comparisons.Push() = comparison;
    RELATION* first = comparison.a ? comparison.a->Holder() : nullptr;
    RELATION* second = comparison.b ? comparison.b->Holder() : nullptr;
    return MERGE_LIST::Add(&plan->listA, first, comparison.excludedEnd, comparison) +
           MERGE_LIST::Add(&plan->listB, second, comparison.excludedEnd, comparison);
}

int32_t MERGE_PLAN::Dominates(const MERGE_LIST* list, const MERGE_LIST* other)
{
    if (!list || !other)
        return 0;
    return list->sharedCoverage > kConceptMergeThreshold && list->sharedCoverage > other->sharedCoverage ? 1 : 0;
}

void MERGE_PLAN::SwapSides()
{
    SwapArrayContents(listA.entries, listB.entries);
    std::swap(listA.mergeableCount, listB.mergeableCount);
    std::swap(listA.matchedWeight, listB.matchedWeight);
    std::swap(listA.ownCoverage, listB.ownCoverage);
    std::swap(listA.sharedCoverage, listB.sharedCoverage);
    std::swap(ownerA, ownerB);
    for (RELATION_COMPARE_t& c : comparisons)
        SwapComparisonSides(&c);
    for (MERGE_ENTRY& e : listA.entries)
        SwapComparisonSides(&e.comparison);
    for (MERGE_ENTRY& e : listB.entries)
        SwapComparisonSides(&e.comparison);
}

bool MERGE_PLAN::OrientTo(const CONCEPT* first, const CONCEPT* second)
{
    if (ownerA == first && ownerB == second)
        return true;
    if (ownerA == second && ownerB == first) {
        SwapSides();
        return true;
    }
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Semantic distance and the plan
//-------------------------------------------------------------------------

int32_t CONCEPT::SemanticDistance(MERGE_STATS* stats, CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan)
{
    MERGE_STATS local;
    MERGE_STATS* out = stats ? stats : &local;
    *out = MERGE_STATS{};
    if (!first || !second)
        return 0;
    const float wf = SIMILARITY_t::Weight(first);
    const float ws = SIMILARITY_t::Weight(second);
    const float sum = wf + ws;
    if (first == second || IsA(second, first)) {
        // Two weightless concepts weigh alike: half each.
        out->ratio = sum > 0.0f ? 1.0f - ws / sum : 0.5f;
        return 1;
    }
    if (IsA(first, second)) {
        out->ratio = sum > 0.0f ? 1.0f - wf / sum : 0.5f;
        return 1;
    }
    MERGE_PLAN scratch;
    MERGE_PLAN* filled = plan ? plan : &scratch;
    // The concept with fewer relation ends is matched against the other.
    const bool secondFirst = second->RelationEndCount() < first->RelationEndCount();
    CONCEPT* x = secondFirst ? second : first;
    CONCEPT* y = secondFirst ? first : second;
    ComputeMergePlan(x, y, filled, out);
    // List A is the first concept's side whatever the order of the matching:
    // the actions relink each side's relations, never the other's.
    filled->OrientTo(first, second);
    return 0;
}

void CONCEPT::ComputeMergePlan(CONCEPT* x, CONCEPT* y, MERGE_PLAN* plan, MERGE_STATS* stats)
{
    if (!plan)
        return;
    // A plan reused for another pair starts afresh: entry i of both lists
    // must come from comparison i.
    plan->comparisons.count = 0;
    ResetList(&plan->listA);
    ResetList(&plan->listB);
    plan->jointScore = plan->directScore = plan->scoreRatio = 0.0f;
    plan->ownerA = x;
    plan->ownerB = y;
    MERGE_STATS local;
    MERGE_STATS* out = stats ? stats : &local;
    if (!x || !y)
        return;
    CONCEPT::MatchRelations(x, y, nullptr, nullptr, kSimilaritySymmetric | kSimilarityStore, nullptr);
    // Copied first: the similarities computed below may run matchings of
    // their own, which rewrite the memory's merge context.
    DYN_ARRAY<RELATION_COMPARE_t> found;
    if (MERGE_CONTEXT* context = GetMergeContext(INTERFACEABLE::GetMemory(x))) {
        found.Reserve(context->comparisons.count > 0 ? context->comparisons.count : 1);
        for (const RELATION_COMPARE_t& c : context->comparisons)
            *found.Push() = c;
    }
    for (const RELATION_COMPARE_t& c : found) {
        out->mergeable += MERGE_PLAN::AddComparison(plan, c);
        out->comparisons += 1;
    }
    const float matched = plan->listA.matchedWeight + plan->listB.matchedWeight;
    const float ex = OwnEnergy(x);
    const float ey = OwnEnergy(y);
    out->ratio = Quotient(matched, ex + ey);
    plan->directScore = out->ratio;
    const float shared = CONCEPT::GetAncestorEnergies(x, y).shared;
    const float wx = RecomputedWeight(x);
    const float wy = RecomputedWeight(y);
    plan->jointScore = Quotient(2.0f * shared + matched, wx + wy);
    plan->scoreRatio = Quotient(plan->directScore, plan->jointScore);
    plan->listA.ownCoverage = Quotient(plan->listA.matchedWeight, ex);
    plan->listB.ownCoverage = Quotient(plan->listB.matchedWeight, ey);
    plan->listA.sharedCoverage = Quotient(shared * plan->listA.ownCoverage, wx);
    const float sharedFromY = CONCEPT::GetAncestorEnergies(y, x).shared;
    plan->listB.sharedCoverage = Quotient(plan->listB.ownCoverage * sharedFromY, wy);
}

//-------------------------------------------------------------------------
// [SECTION] Relinking
//-------------------------------------------------------------------------

void MERGE_PLAN::RelinkEnds(MERGE_LIST* listB, MERGE_LIST* listA, CONCEPT* oldConcept, CONCEPT* newConcept,
                            int exactOnly)
{
    if (!listB || !listA || !oldConcept || !newConcept)
        return;
    // Indexed on the lists themselves, whatever their size: no fixed copy.
    for (int32_t i = listB->entries.count - 1; i >= 0; --i) {
        const MERGE_ENTRY& entry = listB->entries[i];
        if (!entry.mergeable || (exactOnly && entry.comparison.partialValue != 1.0f))
            continue;
        RELATION* moved = entry.relation;
        // An earlier step of this merge may have folded the relation away:
        // its identifier then carries the destroyed mark.
        if (!IsUsableRelation(moved))
            continue;
        int32_t gone = 0;
        moved->ReplaceEnd(oldConcept, newConcept, &gone);
        if (gone || !IsUsableRelation(moved))
            continue;
        RELATION* kept = i < listA->entries.count ? listA->entries[i].relation : nullptr;
        if (IsLiveRelation(kept) && kept != moved)
            INTERFACEABLE::Attach(kept, moved, 1);
    }
}
