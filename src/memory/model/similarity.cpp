// Similarity of two concepts and the matching of their relations: the score
// record with its base from the common ancestry, the memory's cache of
// scores, the collection and best match of relations, the time filter and the
// equality of two relation records.
//
// Index of this file:
// [SECTION] Memory state
// [SECTION] SIMILARITY_t
// [SECTION] Relation matching
// [SECTION] Record equality and time filter
//
// Callers hold the memory lock.
#include "memory/model/similarity.h"

#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cmath>

namespace {

// Shared weight at or above this share of a concept's weight covers it.
constexpr float kCoverRatio = 0.9999f;

SIMILARITY_STATE* StateOf(const INTERFACEABLE* element)
{
    MEMORY* memory = element ? INTERFACEABLE::GetMemory(element) : nullptr;
    return memory ? &memory->similarityState : nullptr;
}

// The energy-contribution rule: an inheritance counts only for its subject,
// a link end only for the concept's own relation face.
bool CountsForConcept(const RELATION* relation, int32_t slot, const RELATION* face)
{
    bool inheritance = (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink) != 0;
    return !((inheritance && slot != 0) || (slot == 1 && relation != face));
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Memory state
//-------------------------------------------------------------------------

PAIR_CACHE* GetSimilarityCache(MEMORY* memory)
{
    return memory ? &memory->similarityState.cache : nullptr;
}

float GetSimilarityThreshold(MEMORY* memory)
{
    return memory ? memory->similarityThreshold : 0.0f;
}

MERGE_CONTEXT* GetMergeContext(MEMORY* memory)
{
    return memory ? &memory->similarityState.mergeContext : nullptr;
}

uint32_t GetMatchingCount(MEMORY* memory)
{
    return memory ? memory->similarityState.matchings : 0;
}

int32_t DistanceCacheBytes(MEMORY* memory)
{
    return memory ? memory->similarityState.distanceCache.ring.count * 32 : 0;
}

void ClearDistanceCache(MEMORY* memory)
{
    if (memory)
        memory->similarityState.distanceCache.Clear();
}

//-------------------------------------------------------------------------
// [SECTION] SIMILARITY_t
//-------------------------------------------------------------------------

float SIMILARITY_t::Weight(const CONCEPT* x)
{
    return x ? x->relationalEnergy + x->inheritanceEnergy + x->derivedEnergy : 0.0f;
}

int32_t SIMILARITY_t::Covers(CONCEPT* x, float sharedWeight)
{
    float w = Weight(x);
    if (w == 0.0f)
        return 0;
    return sharedWeight / w >= kCoverRatio ? 1 : 0;
}

SIMILARITY_t::OWN_WEIGHTS SIMILARITY_t::OwnWeights(CONCEPT* x) const
{
    OWN_WEIGHTS weights = {0.0f, 0.0f};
    if (!x)
        return weights;
    if (!(mode & kSimilarityDeep)) {
        weights.own = x->relationalEnergy + x->inheritanceEnergy;
        return weights;
    }
    RELATION* face = RELATION::GetInterface(x);
    for (COMPLETE_RELATION* entry : x->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation)
            continue;
        // Destroyed is the identifier mark, as for the relation iterator:
        // element flag 0x2 only hides an element for one guarded call.
        if (IsDestroyedElement(relation))
            weights.destroyed += relation->fPower;
        else if (CountsForConcept(relation, entry->EndIndex(), face))
            weights.own += relation->fPower;
    }
    return weights;
}

int32_t SIMILARITY_t::ComputeBase()
{
    ANCESTOR_ENERGIES sums = CONCEPT::AncestorEnergies(A, B, nullptr);
    float s = sums.shared;
    coveredLow = static_cast<uint16_t>(Covers(B, s));
    coveredHigh = static_cast<uint16_t>(Covers(A, s));
    shared = 2.0f * s;
    const bool symmetric = (mode & kSimilaritySymmetric) != 0;
    total = Weight(B) + (symmetric ? Weight(A) : Weight(B));
    OWN_WEIGHTS a = OwnWeights(A);
    OWN_WEIGHTS b = OwnWeights(B);
    total -= a.destroyed + b.destroyed;
    own = coveredLow ? 0.0f : b.own;
    if (!coveredHigh)
        own += symmetric ? a.own : own;
    if (mode & kSimilarityDeep) {
        float ratio = total > 0.0f ? (shared + own) / total : 0.0f;
        if (GetSimilarityThreshold(INTERFACEABLE::GetMemory(A)) > ratio) {
            result = 0.0f;
            return 1;
        }
    }
    return 0;
}

SIMILARITY_t::SIMILARITY_t(CONCEPT* a, CONCEPT* b, uint32_t similarityMode) : A(a), B(b), mode(similarityMode)
{
    if (!a || !b)
        return;
    SIMILARITY_STATE* state = StateOf(a);
    cache = state ? &state->cache : nullptr;
    if (a == b) {
        result = 1.0f;
        return;
    }
    if (cache) {
        PAIR_ENTRY* e = cache->LookupOrAdd(a, b);
        if (e && e->first == a && e->second == b && e->firstStamp == a->mergeValue &&
            e->secondStamp == b->mergeValue) {
            result = e->result;
            return;
        }
    }
    bool matched = false;
    if (!ComputeBase()) {
        const bool symmetric = (mode & kSimilaritySymmetric) != 0;
        bool covered = symmetric ? (coveredLow || coveredHigh) : coveredLow != 0;
        if ((mode & kSimilarityDeep) && !covered) {
            float ratio = total > 0.0f ? (shared + own) / total : 0.0f;
            MATCH_BUDGET budget = {ratio - GetSimilarityThreshold(INTERFACEABLE::GetMemory(a)),
                                   total > 0.0f ? 1.0f / total : 0.0f};
            float m1 = 0.0f;
            float m2 = 0.0f;
            CONCEPT::MatchRelations(a, b, &m1, &m2, kSimilarityOwnWeight | (mode & kSimilaritySymmetric), &budget);
            // The matching computed many nested scores: none is kept.
            if (cache)
                cache->Clear();
            shared += symmetric ? m1 + m2 : m2;
            matched = true;
        } else if (mode & kSimilarityOwnWeight) {
            shared += own;
        }
        result = (total <= 0.0f || shared <= 0.0f) ? 0.0f : shared / total;
        // Kept within [0, 1]: the destroyed weight taken from the total must
        // not turn into a score above 1, which the merge tests (> 0.9999)
        // would take for a near-identical pair.
        if (result > 1.0f)
            result = 1.0f;
    }
    if ((mode & kSimilarityStore) && !matched && cache) {
        // Looked up again: the entry of step 3 may have been reused meanwhile.
        if (PAIR_ENTRY* e = cache->LookupOrAdd(a, b)) {
            e->firstStamp = a->mergeValue;
            e->secondStamp = b->mergeValue;
            e->result = result;
            e->first = a;
            e->second = b;
        }
    }
}

float CONCEPT::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    CONCEPT* b = other ? CONCEPT::Cast(other) : nullptr;
    if (!b)
        return 0.0f;
    SIMILARITY_t record(this, b, mode);
    return record.result;
}

int32_t CONCEPT::IsEquivalent(CONCEPT* a, CONCEPT* b, uint32_t options)
{
    SIMILARITY_t record(a, b, options);
    if (record.result == 0.0f)
        return 0;
    return std::fabs(record.result - 1.0f) < 0.00001f ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Relation matching
//-------------------------------------------------------------------------

void CONCEPT::CollectRelations(CONCEPT* node, DYN_ARRAY<COLLECTED_RELATION>* list, const RELATION_DATA_t* excluded,
                               uint32_t walkMask)
{
    if (!node || !list)
        return;
    const uint32_t mask = walkMask;
    RITER it(node, &mask, &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(node, &it)) {
        if (entry->relation->fPower == 0.0f)
            continue;
        const RELATION_DATA_t* seen = it.GetCurrentView();
        if (!seen)
            continue;
        if (excluded && (seen == excluded || seen->Equals(*excluded)))
            continue;
        COLLECTED_RELATION* slot = list->Push();
        slot->data = *seen;
        slot->entry = entry;
        slot->slot = it.GetCurrentSlot();
    }
}

RELATION_COMPARE_t CONCEPT::BestRelationMatch(CONCEPT* a, const RELATION_DATA_t* q, int32_t slot,
                                              DYN_ARRAY<COLLECTED_RELATION>* list, uint32_t mode)
{
    RELATION_COMPARE_t none(nullptr, q, slot);
    none.value = none.partialValue = 0.0f;
    none.powerB = 0.0f;
    for (float& s : none.endSimilarity)
        s = 0.0f;
    if (!a || !q || !list)
        return none;
    const uint32_t categories = ConceptFlagsOf(q->L) & kConceptCategories;
    RELATION_COMPARE_t best = none;
    int32_t bestIndex = -1;
    float bestValue = 0.0f;
    for (int32_t i = 0; i < list->count; ++i) {
        COLLECTED_RELATION& candidate = (*list)[i];
        if (candidate.slot != slot || (ConceptFlagsOf(candidate.data.L) & kConceptCategories) != categories)
            continue;
        RELATION_COMPARE_t c(&candidate.data, q, slot);
        c.Compute(mode);
        if (c.partialValue > bestValue) {
            bestValue = c.partialValue;
            best = c;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
        return none;
    // The comparison outlives the list: it names the relation's own record,
    // with that relation's power (a view copy belongs to no relation).
    RELATION* holder = (*list)[bestIndex].entry ? (*list)[bestIndex].entry->relation.Get() : nullptr;
    best.a = holder ? &holder->data : nullptr;
    best.powerA = holder ? holder->fPower : 0.0f;
    list->RemoveAtSwap(bestIndex);
    return best;
}

RELATION_COMPARE_t* CONCEPT::MatchRelation(CONCEPT* a, RELATION_COMPARE_t* out, const RELATION_DATA_t* q,
                                           int32_t slot, uint32_t mode, const RELATION_DATA_t* excluded,
                                           uint32_t walkMask)
{
    if (!out)
        return nullptr;
    DYN_ARRAY<COLLECTED_RELATION> list;
    CollectRelations(a, &list, excluded, walkMask);
    *out = BestRelationMatch(a, q, slot, &list, mode);
    return out;
}

int32_t CONCEPT::MatchRelations(CONCEPT* a, CONCEPT* b, float* sharedOfA, float* sharedOfB, uint32_t mode,
                                MATCH_BUDGET* budget)
{
    float sumA = 0.0f;
    float sumB = 0.0f;
    SIMILARITY_STATE* state = StateOf(a);
    if (state) {
        state->matchings += 1;
        state->mergeContext.Reset(a, b);
    }
    if (a && b) {
        RELATION* faceOfB = RELATION::GetInterface(b);
        DYN_ARRAY<COLLECTED_RELATION> ofA;
        DYN_ARRAY<COLLECTED_RELATION> ofB;
        CollectRelations(a, &ofA, nullptr, RITER_FILTERS[1]);
        CollectRelations(b, &ofB, nullptr, RITER_FILTERS[1]);
        for (COLLECTED_RELATION& e : ofB) {
            RELATION* relation = e.entry->relation;
            if (e.data.IsInheritance(nullptr, nullptr) && e.slot != 0)
                continue; // B is a parent there
            if (e.slot == 1 && relation != faceOfB)
                continue;
            // A plain walk presents B's own records: the comparison may keep
            // a pointer to the relation's record.
            RELATION_COMPARE_t c = BestRelationMatch(a, &relation->data, e.slot, &ofA, mode);
            if (budget) {
                budget->remaining -= (c.powerA + c.powerB) * (1.0f - c.partialValue) * budget->factor;
                if (budget->remaining <= 0.0f)
                    break;
            }
            if (c.partialValue != 0.0f) {
                if (state)
                    *state->mergeContext.comparisons.Push() = c;
                sumA += c.partialValue * c.powerA;
                sumB += c.partialValue * c.powerB;
            }
        }
    }
    if (sharedOfA)
        *sharedOfA = sumA;
    if (sharedOfB)
        *sharedOfB = sumB;
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Record equality and time filter
//-------------------------------------------------------------------------

int32_t RELATION::MatchesTime(CONCEPT* time, RELATION* relation)
{
    if (!time || !relation)
        return 1;
    CONCEPT* own = relation->GetTimeConcept();
    return (!own || own == time) ? 1 : 0;
}
