// Merge evaluation: the decision the merge engine would take for two
// concepts, with any decision table (the merge tools pass one that only
// records), and the concepts the engine considers for one concept.
//
// The evaluation is the planned merge of concept_merge.cpp up to the
// decision: the semantic distance fills the plan, then DecideMerge calls the
// table's action. Only the actions change the memory.
#include "memory/model/concept.h"
#include "memory/model/concept_merge.h"

int32_t EvaluateMerge(CONCEPT* first, CONCEPT* second, const MERGE_STRATEGY* strategy, MERGE_PLAN* plan,
                      MERGE_EVALUATION* out)
{
    MERGE_EVALUATION local;
    MERGE_EVALUATION* evaluation = out ? out : &local;
    *evaluation = MERGE_EVALUATION{};
    if (!first || !second || first == second || !strategy)
        return 0;
    MERGE_PLAN scratch;
    MERGE_PLAN* used = plan ? plan : &scratch;
    MERGE_STATS stats;
    evaluation->result = CONCEPT::SemanticDistance(&stats, first, second, used);
    evaluation->mergeable = stats.mergeable;
    evaluation->similarity = stats.ratio;
    CONCEPT::DecideMerge(first, second, strategy, used, &stats);
    return evaluation->result;
}

namespace {

intptr_t CollectRelative(CONCEPT* node, CONCEPT* relative, void* data)
{
    auto* found = static_cast<DYN_ARRAY<CONCEPT*>*>(data);
    // The walk marks what it visits: each relative comes once.
    if (relative && relative != node)
        *found->Push() = relative;
    return 0; // every relative
}

} // namespace

int32_t EnumerateMergeCandidates(CONCEPT* node, MERGE_CANDIDATE_FN callback, const MERGE_STRATEGY* strategy)
{
    if (!node || !callback)
        return 0;
    // Collected first: the evaluations run walks of their own, which must not
    // meet the walk of the relatives half-way.
    DYN_ARRAY<CONCEPT*> candidates;
    CONCEPT::VisitRelatives(node, CollectRelative, &candidates);
    for (CONCEPT* candidate : candidates)
        callback(node, candidate, strategy);
    return candidates.count;
}
