// The word sequence of a sentence: its elements (word concepts, later also
// word-group concepts) and their 64-bit grammatical masks, two arrays of
// equal length on the calling thread's frame allocator. The tokeniser
// appends; the word grouping replaces runs by one entry, removes and moves
// entries, always in both arrays at once.
#pragma once

#include "core/frame_array.h"
#include "memory/engine/word_meanings.h"

#include <cstdint>

struct CONCEPT;

namespace TAL {

struct WORD_SEQUENCE {
    FRAME_ARRAY<CONCEPT*> words;
    FRAME_ARRAY<WORD_FLAGS_t> masks;

    int32_t Count() const { return words.Count(); }
    // Appends the pair.
    void Push(CONCEPT* word, WORD_FLAGS_t mask);
    // Removes n entries from position on (clamped to the sequence).
    void Remove(int32_t position, int32_t n);
    // Inserts the pair at position (0 to Count()).
    void Insert(int32_t position, CONCEPT* word, WORD_FLAGS_t mask);
};

} // namespace TAL
