// RITER_SNAPSHOT: where a relation iterator stands, kept for the memory's
// speed tests: the current relation as the iterator sees it, the relation
// entries of its path (current first) and its saved walk states.
#pragma once

#include "core/frame_array.h"
#include "memory/model/riter.h"

// A stack object of the iterator's thread (its arrays live on the thread's
// frame allocator); made after the iterator, released before it.
struct RITER_SNAPSHOT {
    RELATION_DATA_t record = {};
    FRAME_ARRAY<COMPLETE_RELATION*> entries;
    FRAME_ARRAY<ITER_FILTER_t> history;

    explicit RITER_SNAPSHOT(RITER* iterator);
    RITER_SNAPSHOT(const RITER_SNAPSHOT&) = delete;
    RITER_SNAPSHOT& operator=(const RITER_SNAPSHOT&) = delete;
};
