// The word sequence's edits, each applied to both arrays.
#include "language/understanding/word_sequence.h"

#include <cstring>

namespace TAL {

void WORD_SEQUENCE::Push(CONCEPT* word, WORD_FLAGS_t mask)
{
    *words.Push() = word;
    *masks.Push() = mask;
}

void WORD_SEQUENCE::Remove(int32_t position, int32_t n)
{
    const int32_t count = Count();
    if (position < 0 || position >= count || n <= 0)
        return;
    // Comparing with count - position avoids the sum position + n, which could overflow for a
    // large n. With 5 entries, position 3 and n 4, n becomes 2.
    if (n > count - position)
        n = count - position;
    words.array.RemoveOrdered(position, n);
    masks.array.RemoveOrdered(position, n);
}

void WORD_SEQUENCE::Insert(int32_t position, CONCEPT* word, WORD_FLAGS_t mask)
{
    const int32_t count = Count();
    if (position < 0 || position > count)
        return;
    // Push makes room for one more entry in both arrays; the shift below then overwrites the
    // pushed pair, unless position equals the old count.
    Push(word, mask);
    // Uses the count from before the push: inserting at 1 into 3 entries moves 2.
    const size_t tail = static_cast<size_t>(count - position);
    std::memmove(words.Data() + position + 1, words.Data() + position, tail * sizeof(CONCEPT*));
    std::memmove(masks.Data() + position + 1, masks.Data() + position, tail * sizeof(WORD_FLAGS_t));
    words[position] = word;
    masks[position] = mask;
}

} // namespace TAL
