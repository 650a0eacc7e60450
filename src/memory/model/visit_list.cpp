// The relation-end concept pair and the visit lists' serial counter.
#include "memory/model/visit_list.h"

#include <atomic>

namespace {
// Memories search on their own threads under their own locks: the counter
// they share is atomic so that no serial is handed out twice. It wraps
// around after 2^32 searches, as the marks compared with it do.
std::atomic<uint32_t> g_visitListSerial{0};
}

int32_t NextVisitListSerial()
{
    return static_cast<int32_t>(g_visitListSerial.fetch_add(1, std::memory_order_relaxed));
}

RELATION_SLOT_CONCEPT* GetRelationSlotConcept(RELATION_SLOT_CONCEPT* out, COMPLETE_RELATION* entry, int32_t slot)
{
    out->entry = entry;
    out->concept_ = (entry && entry->relation) ? CONCEPT::Cast(entry->relation->data.End(slot)) : nullptr;
    return out;
}
