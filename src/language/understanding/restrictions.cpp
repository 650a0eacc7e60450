// The restriction "ne ... que" (see restrictions.h).
#include "language/understanding/restrictions.h"

#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/memory.h"

#include <cstring>

namespace TAL {

namespace {

bool WordKeyIs(CONCEPT* word, const char* key)
{
    const ASSOCIATION* form = word ? ASSOCIATION::GetInterface(word) : nullptr;
    return form && std::strcmp(form->szKey, key) == 0;
}

// The pronoun flag settles it without a lookup; otherwise the word negates when its memory links
// it to the negativeAction concept by a relation.
bool Negates(CONCEPT* word, WORD_FLAGS_t mask)
{
    if (mask.Shares(bNegativePronoun))
        return true;
    MEMORY* memory = word ? INTERFACEABLE::GetMemory(word) : nullptr;
    CONCEPT* negative = memory ? memory->GetAccessConcept(AX_negativeAction) : nullptr;
    MEANING_PAIR pair;
    return negative && FindMeaning(&pair, word, negative)->entry->relation;
}

} // namespace

// Only the first "ne" is tried. In "il ne mange que du pain", ne = 1, verb = 2 and que = 3, which
// leaves "il mange du pain".
bool DropRestriction(WORD_SEQUENCE* words)
{
    if (!words)
        return false;
    for (int32_t ne = 0; ne < words->Count(); ++ne) {
        if (!WordKeyIs(words->words[ne], "ne") && !WordKeyIs(words->words[ne], "n"))
            continue;
        int32_t verb = -1;
        int32_t que = -1;
        // Runs to the last word even once "que" is found, since a negation further on still leaves
        // the sequence untouched.
        for (int32_t i = ne + 1; i < words->Count(); ++i) {
            if (Negates(words->words[i], words->masks[i]))
                return false;
            // A "que" met before the verb is passed over.
            if (verb < 0 && words->masks[i].Shares(bVerb))
                verb = i;
            else if (verb >= 0 && que < 0 && (WordKeyIs(words->words[i], "que") || WordKeyIs(words->words[i], "qu")))
                que = i;
        }
        if (que < 0)
            return false;
        // The later position goes first: removing "ne" would shift "que" down by one.
        words->Remove(que, 1);
        words->Remove(ne, 1);
        return true;
    }
    return false;
}

} // namespace TAL
