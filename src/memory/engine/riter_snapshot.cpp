// RITER_SNAPSHOT (see riter_snapshot.h).
#include "memory/engine/riter_snapshot.h"

// Fills the snapshot from the iterator in one pass; a null iterator adds nothing and leaves the
// record zeroed.
RITER_SNAPSHOT::RITER_SNAPSHOT(RITER* iterator)
    : entries(FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(8)), history(FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(8))
{
    if (!iterator)
        return;
    // With no current relation the record stays zeroed, yet entries and history are still
    // collected.
    if (const RELATION_DATA_t* current = iterator->GetCurrentView())
        record = *current;
    iterator->CollectEntries(entries);
    iterator->CopyHistory(history);
}
