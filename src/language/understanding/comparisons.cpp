// A comparison (see comparisons.h).
#include "language/understanding/comparisons.h"

#include "language/understanding/word_flags.h"

#include <cstring>

namespace TAL {

namespace {

bool TextIs(const WORD_ANALYSIS_t& word, const char* text)
{
    return std::strcmp(word.szText, text) == 0;
}

bool IsVerb(const WORD_ANALYSIS_t& word)
{
    return word.Type.Shares(VERB_FORM_MASK);
}

bool NamesSomething(const WORD_ANALYSIS_t& word)
{
    return word.Type.Shares(bNoun) || word.Type.Shares(bPropername) || word.Type.Shares(bPronoun);
}

// The end of the noun group, name or pronoun that starts at from (its
// determiners and adjectives before it), or -1 when none starts there or a
// verb or ne follows it: "que je pense", "que Marie achète" open a clause,
// which is no compared group.
int32_t ComparedGroupEnd(const FRAME_ARRAY<WORD_ANALYSIS_t>& words, int32_t from)
{
    const int32_t count = words.Count();
    int32_t i = from;
    while (i < count && !IsVerb(words[i]) && !NamesSomething(words[i]) &&
           (words[i].Type.Shares(bArticle) || words[i].Type.Shares(bAdjective)))
        ++i;
    // An article is also a pronoun (le, la, les): it ends no group.
    while (i < count && words[i].Type.Shares(bArticle) && i + 1 < count && !IsVerb(words[i + 1]) &&
           NamesSomething(words[i + 1]))
        ++i;
    if (i >= count || IsVerb(words[i]) || !NamesSomething(words[i]))
        return -1;
    if (i + 1 < count && (IsVerb(words[i + 1]) || TextIs(words[i + 1], "ne") || TextIs(words[i + 1], "n")))
        return -1;
    return i + 1;
}

} // namespace

bool DropComparison(FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    if (!analysed)
        return false;
    FRAME_ARRAY<WORD_ANALYSIS_t>& words = *analysed;
    bool verbBefore = false;
    for (int32_t p = 0; p < words.Count(); ++p) {
        // ne ... plus is a negation, and a comparison after ne compares
        // what the negation denies: neither is read here.
        if (TextIs(words[p], "ne") || TextIs(words[p], "n"))
            return false;
        if (!verbBefore) {
            // A verb's spelling the lexicon also holds as another word
            // ("lit", "livre") is the verb when the sentence says so.
            verbBefore = IsVerb(words[p]) || words[p].pVerbForm;
            continue;
        }
        if (!TextIs(words[p], "plus") && !TextIs(words[p], "aussi"))
            continue;
        for (int32_t q = p + 1; q < words.Count(); ++q) {
            if (TextIs(words[q], "que") || TextIs(words[q], "qu")) {
                const int32_t end = ComparedGroupEnd(words, q + 1);
                if (end < 0)
                    return false;
                words.array.RemoveOrdered(q, end - q);
                words.array.RemoveOrdered(p, 1);
                return true;
            }
        }
    }
    return false;
}

} // namespace TAL
