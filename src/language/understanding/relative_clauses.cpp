// Relative clauses (see relative_clauses.h).
//
// A relative clause runs from its pronoun to the word before the next verb
// after its own verb (the main clause's verb), or to the end of the
// sentence. Only a pronoun that follows a noun, a name or a noun group and
// is followed by a verb (qui) or a subject and a verb (que) opens one; a
// question word at the start of a sentence ("Qui mange ?") does not.
#include "language/understanding/relative_clauses.h"

#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"

#include <cstring>
#include <vector>

namespace TAL {

namespace {

enum RELATIVE_KIND { kNotRelative, kSubjectRelative, kObjectRelative };

RELATIVE_KIND KindOf(CONCEPT* word)
{
    const ASSOCIATION* form = word ? ASSOCIATION::GetInterface(word) : nullptr;
    if (!form)
        return kNotRelative;
    if (std::strcmp(form->szKey, "qui") == 0)
        return kSubjectRelative;
    if (std::strcmp(form->szKey, "que") == 0 || std::strcmp(form->szKey, "qu") == 0)
        return kObjectRelative;
    return kNotRelative;
}

bool IsVerb(const WORD_SEQUENCE* words, int32_t i)
{
    return const_cast<WORD_SEQUENCE*>(words)->masks[i].Shares(bVerb);
}

bool IsNominal(const WORD_SEQUENCE* words, int32_t i)
{
    const WORD_FLAGS_t mask = const_cast<WORD_SEQUENCE*>(words)->masks[i];
    return mask.Shares(bNoun.Or(bPropername)) && !mask.Shares(bVerb);
}

// The first verb from position i on; Count() when none.
int32_t NextVerb(const WORD_SEQUENCE* words, int32_t i)
{
    while (i < words->Count() && !IsVerb(words, i))
        ++i;
    return i;
}

} // namespace

int32_t MoveRelativeClauses(WORD_SEQUENCE* words, int32_t* mainEndOut)
{
    if (!words)
        return 0;
    int32_t moved = 0;
    // Each pass moves the first relative clause of the main part; the moved
    // clauses stand after the end of the main part.
    int32_t mainEnd = words->Count();
    for (int32_t i = 1; i < mainEnd; ++i) {
        const RELATIVE_KIND kind = KindOf(words->words[i]);
        if (kind == kNotRelative || !IsNominal(words, i - 1))
            continue;
        // qui: its verb follows at once; que: a subject, then the verb.
        const int32_t ownVerb = NextVerb(words, i + 1);
        if (ownVerb >= mainEnd || (kind == kSubjectRelative && ownVerb != i + 1) ||
            (kind == kObjectRelative && ownVerb == i + 1))
            continue;
        const int32_t end = NextVerb(words, ownVerb + 1) < mainEnd ? NextVerb(words, ownVerb + 1) : mainEnd;
        std::vector<CONCEPT*> clause;
        std::vector<WORD_FLAGS_t> masks;
        CONCEPT* antecedent = words->words[i - 1];
        const WORD_FLAGS_t antecedentMask = words->masks[i - 1];
        if (kind == kSubjectRelative) {
            clause.push_back(antecedent);
            masks.push_back(antecedentMask);
        }
        for (int32_t j = i + 1; j < end; ++j) {
            clause.push_back(words->words[j]);
            masks.push_back(words->masks[j]);
        }
        if (kind == kObjectRelative) {
            clause.push_back(antecedent);
            masks.push_back(antecedentMask);
        }
        words->Remove(i, end - i);
        mainEnd -= end - i;
        for (size_t k = 0; k < clause.size(); ++k)
            words->Push(clause[k], masks[k]);
        ++moved;
        --i;
    }
    if (mainEndOut)
        *mainEndOut = mainEnd;
    return moved;
}

} // namespace TAL
