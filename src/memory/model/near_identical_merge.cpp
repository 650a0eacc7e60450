// The near-identical merge of the update step: a concept takes into its
// cluster the first relative whose similarity to it is above 0.9999, at most
// one per pass.
//
// The walk only finds the relative; the merge runs once the walk is over,
// because absorbing destroys the relative while the walk would still restore
// the visit mark it wrote on it. Callers hold the memory lock.
#include "memory/model/concept_merge.h"

#include "memory/model/memory.h"
#include "memory/model/similarity.h"

namespace {

constexpr uint32_t kNearIdenticalMode = kSimilarityDeep | kSimilaritySymmetric;

bool IsNearIdentical(CONCEPT* node, CONCEPT* other, uint32_t mode)
{
    return node && other && node != other &&
           INTERFACEABLE::ComputeSimilarity(node, other, mode) > kNearIdenticalThreshold;
}

struct NEAR_IDENTICAL_SEARCH {
    CONCEPT* found;
};

intptr_t FindNearIdentical(CONCEPT* node, CONCEPT* relative, void* data)
{
    if (!IsNearIdentical(node, relative, kNearIdenticalMode))
        return 0;
    static_cast<NEAR_IDENTICAL_SEARCH*>(data)->found = relative;
    return 1; // ends the walk
}

// Holds the memory's similarity threshold at a value for one scope.
class THRESHOLD_SCOPE {
public:
    THRESHOLD_SCOPE(MEMORY* memory, float value) : memory_(memory), saved_(memory ? memory->similarityThreshold : 0.0f)
    {
        if (memory_)
            memory_->similarityThreshold = value;
    }
    ~THRESHOLD_SCOPE()
    {
        if (memory_)
            memory_->similarityThreshold = saved_;
    }
    THRESHOLD_SCOPE(const THRESHOLD_SCOPE&) = delete;
    THRESHOLD_SCOPE& operator=(const THRESHOLD_SCOPE&) = delete;

private:
    MEMORY* memory_;
    float saved_;
};

} // namespace

CONCEPT* CONCEPT::MergeIfNearIdentical(CONCEPT* node, CONCEPT* other, uint32_t mode)
{
    if (!IsNearIdentical(node, other, mode))
        return nullptr;
    INTERFACEABLE::Attach(node, other, 1);
    MergeQueuedRelationEnds();
    return node;
}

int32_t MergeNearIdenticalPass(CONCEPT* node, int32_t timeLeftMs)
{
    (void)timeLeftMs; // the walk keeps the memory's update deadline
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory)
        return 0;
    NEAR_IDENTICAL_SEARCH search = {nullptr};
    {
        THRESHOLD_SCOPE threshold(memory, kNearIdenticalThreshold);
        CONCEPT::VisitRelatives(node, FindNearIdentical, &search);
    }
    if (!search.found)
        return 0;
    INTERFACEABLE::Attach(node, search.found, 1);
    MergeQueuedRelationEnds();
    return 1;
}
