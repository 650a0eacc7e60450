// The reactivation records kept beside the relation records (see the header).
#include "memory/model/relation_reactivations.h"

REACTIVATION_t RELATION_REACTIVATIONS::Of(const RELATION* relation) const
{
    const auto found = records_.find(relation);
    return found == records_.end() ? REACTIVATION_t{} : found->second;
}

void RELATION_REACTIVATIONS::Note(const RELATION* relation, int32_t stamp)
{
    REACTIVATION_t& record = records_[relation];
    // Wraps at 2^32 rather than overflow a signed word.
    record.count = static_cast<int32_t>(static_cast<uint32_t>(record.count) + 1u);
    record.stamp = stamp;
}

void RELATION_REACTIVATIONS::Forget(const RELATION* relation)
{
    if (!records_.empty())
        records_.erase(relation);
}
