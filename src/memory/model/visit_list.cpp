// The relation-end concept pair and the visit lists' serial counter.
#include "memory/model/visit_list.h"

namespace {
int32_t g_visitListSerial = 0;
}

int32_t NextVisitListSerial()
{
    return g_visitListSerial++;
}

RELATION_SLOT_CONCEPT* GetRelationSlotConcept(RELATION_SLOT_CONCEPT* out, COMPLETE_RELATION* entry, int32_t slot)
{
    out->entry = entry;
    out->concept_ = (entry && entry->relation) ? CONCEPT::Cast(entry->relation->data.End(slot)) : nullptr;
    return out;
}
