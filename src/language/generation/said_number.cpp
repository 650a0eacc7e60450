// The number a concept is said in (see said_number.h).
#include "language/generation/said_number.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/meaning_words.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

#include <cstring>

namespace {

// The number a word form says by itself: 1 plural, 0 singular, -1 neither
// or both (ce, pommes: the lexicon gives both marks to some forms).
int32_t FormNumber(const ASSOCIATION* form)
{
    const bool one = FormHas(form, bQtyOne);
    const bool several = FormHas(form, bQtyMul);
    return one == several ? -1 : several ? 1 : 0;
}

bool SameInThePlural(const ASSOCIATION* form)
{
    const size_t n = std::strlen(form->szText);
    const char last = n > 0 ? form->szText[n - 1] : '\0';
    return last == 's' || last == 'x' || last == 'z';
}

// The number a noun group's words say: its article's, else its noun's. A
// noun form with no mark of number is the base form, the singular, unless
// the noun is the same in the plural (souris, prix, nez).
int32_t GroupNumber(CONCEPT* group, CONCEPT* groupAction)
{
    int32_t article = -1;
    int32_t noun = -1;
    bool nounSeen = false;
    bool joined = false;
    FindOwnRelationAt(group, 0x1, [&](RELATION* r, int32_t) {
        const ASSOCIATION* form = LinkIsA(r, groupAction) ? ASSOCIATION::GetInterface(EndConcept(r, 2)) : nullptr;
        // Two joined by "et" are counted by their coordination, not by the
        // article of either.
        joined = joined || (form && form->Type.And(CATEGORY_MASK) == bConjunction);
        if (FormHas(form, bArticle)) {
            article = article < 0 ? FormNumber(form) : article;
        } else if (FormHas(form, bNoun) && !nounSeen) {
            nounSeen = true;
            noun = FormNumber(form);
            if (noun < 0 && !FormHas(form, bQtyOne.Or(bQtyMul)) && !FormHas(form, bInvariable) &&
                !SameInThePlural(form))
                noun = 0;
        }
        return false;
    });
    if (joined)
        return -1;
    return article >= 0 ? article : noun;
}

// What the latest noun group of a typed sentence that means the concept
// tells: tell(group, groupAction) answers -1 when its words do not.
template <typename TELL>
int32_t LatestTypedAnswer(CONCEPT* node, TELL tell)
{
    CONCEPT* nominal = Handle(node, AX_nominalGR);
    CONCEPT* groupAction = Handle(node, AX_groupAction);
    CONCEPT* sentence = Handle(node, AX_sentence);
    if (!node || !nominal || !groupAction || !sentence)
        return -1;
    // A typed sentence groups its noun groups; a generated one, and a
    // locution of the lexicon (pomme de terre), do not.
    // The concept is meant by a generated group of each sentence that said
    // it: the groups' few records are read before their class is asked, and
    // their links' kind once for the whole walk.
    LINK_KIND grouping(groupAction);
    const auto typed = [&](CONCEPT* group) {
        return FindOwnRelationAt(group, 0x4, [&](RELATION* r, int32_t) {
                   CONCEPT* by = EndConcept(r, 0);
                   return by && grouping(r) && IsKindOf(by, sentence);
               }) != nullptr;
    };
    // The meanings come in the order they were made: the last one that
    // tells is the latest. A concept said in a long dialog has a meaning
    // for each of its sentences: they are read in one pass, which only
    // reads the groups.
    int32_t answer = -1;
    FindMeaningWord(node, [&](CONCEPT* group) {
        if (typed(group) && IsKindOf(group, nominal))
            if (const int32_t told = tell(group, groupAction); told >= 0)
                answer = told;
        return false;
    });
    return answer;
}

} // namespace

int32_t NumberTypedFor(CONCEPT* node)
{
    return LatestTypedAnswer(node, GroupNumber);
}

bool IsTypedWithDefiniteArticle(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* defined = memory ? memory->GetGrammarConcept(GX_defineArticle) : nullptr;
    if (!defined)
        return false;
    // 1 a defined article (le, la, l', les), 0 another one (une, des, du).
    const auto article = [&](CONCEPT* group, CONCEPT* groupAction) {
        int32_t kind = -1;
        FindOwnRelationAt(group, 0x1, [&](RELATION* r, int32_t) {
            CONCEPT* word = LinkIsA(r, groupAction) ? EndConcept(r, 2) : nullptr;
            if (!FormHas(ASSOCIATION::GetInterface(word), bArticle))
                return false;
            kind = IsKindOf(word, defined) ? 1 : 0;
            return true;
        });
        return kind;
    };
    return LatestTypedAnswer(node, article) == 1;
}

bool IsTakenUpInThePlural(CONCEPT* node, bool massNoun)
{
    if (const int32_t typed = NumberTypedFor(node); typed >= 0)
        return typed == 1;
    // A class with instances, or the whole kind: a class of none named by a
    // word of its own ("les chats").
    const bool wholeKind = node && INTERFACEABLE::IsLevelZero(node) && IsNamedByWords(node);
    return !massNoun && (!IsSaidSingular(node) || wholeKind);
}
