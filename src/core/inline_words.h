// INLINE_WORDS: a count and a fixed room of 32-bit words kept inside another
// record (the graph view's add popup keeps its word list this way).
#pragma once

#include <cstdint>
#include <cstring>

template <int32_t ROOM>
struct INLINE_WORDS {
    static_assert(ROOM > 0);

    int32_t count = 0;
    uint32_t words[ROOM] = {};

    // Removes word i: the words after it move down one place and the freed
    // last word is zeroed. 0 when i is not below count, else 1.
    int RemoveAt(int32_t i)
    {
        if (i < 0 || i >= count)
            return 0;
        --count;
        std::memmove(words + i, words + i + 1, static_cast<size_t>(count - i) * sizeof(uint32_t));
        words[count] = 0;
        return 1;
    }

    // Opens n places at i: the words from i move up n places and count grows
    // by n; the caller writes the n new words. Returns i. An insertion past
    // the count or beyond the fixed room changes nothing and returns -1:
    // the room is part of the record that holds the list, so writing past it
    // would overwrite that record.
    int32_t InsertAt(int32_t i, int32_t n)
    {
        if (i < 0 || i > count || n < 0 || n > ROOM - count)
            return -1;
        std::memmove(words + i + n, words + i, static_cast<size_t>(count - i) * sizeof(uint32_t));
        count += n;
        return i;
    }
};
