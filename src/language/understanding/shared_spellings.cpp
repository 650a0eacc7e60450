// Verb forms of stored words of another kind (see shared_spellings.h).
#include "language/understanding/shared_spellings.h"

#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/word_flags.h"

#include <cstring>

namespace TAL {

namespace {

// The word keeps its typed text: the verb's infinitive may stand for the
// form, which the tokeniser's flags do not make.
void TakeVerbForm(WORD_ANALYSIS_t* word)
{
    ASSOCIATION* verb = word->pVerbForm;
    const WORD_FLAGS_t type = word->VerbType;
    char typed[sizeof word->szText];
    std::memcpy(typed, word->szText, sizeof typed);
    word->TakeForm(verb);
    std::memcpy(word->szText, typed, sizeof typed);
    word->Type = type;
    word->pVerbForm = nullptr;
}

bool IsNegationNe(const WORD_ANALYSIS_t& word)
{
    return word.pForm && word.Type.Shares(bAdverb) &&
           (std::strcmp(word.pForm->szText, "ne") == 0 || std::strcmp(word.pForm->szText, "n") == 0);
}

// The word before can be what a verb follows: its subject (a noun, a
// name, a pronoun that is no article) or the negation's ne. A determiner
// or a preposition opens a noun group instead ("la gare", "pomme de
// terre").
bool CanPrecedeVerb(const WORD_ANALYSIS_t& before)
{
    if (!before.pForm || before.Type.Shares(bArticle.Or(bPrep)))
        return false;
    return before.Type.Shares(bNoun.Or(bPropername).Or(bPronoun)) || IsNegationNe(before);
}

// The verb of a compound tense's auxiliary stands before word i, with at
// most kAuxiliaryWordsBetweenMax adverbs or pronouns between.
bool FollowsAuxiliary(MEMORY* memory, const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    for (int32_t j = i - 1; j >= 0 && j >= i - 1 - kAuxiliaryWordsBetweenMax; --j) {
        const WORD_ANALYSIS_t& word = analysed[j];
        if (word.Type.Shares(bVerb))
            return word.Type.Shares(PERSONS) && !word.Type.Shares(bPastPart) && IsCompoundAuxiliary(memory, word.pForm);
        if (!word.Type.Shares(bAdverb.Or(bPronoun)))
            return false;
    }
    return false;
}

// The word after a preposition opens what it governs: a noun group or a
// pronoun ("entre les arbres", "entre deux arbres", "entre nous"). A
// spelling followed by none ("Le chat entre et dort.") is no preposition.
bool OpensPrepositionsComplement(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    if (i + 1 >= analysed.Count())
        return false;
    const WORD_ANALYSIS_t& next = analysed[i + 1];
    return next.pForm && next.Type.Shares(bArticle.Or(bNoun).Or(bPropername).Or(bPronoun).Or(bAdjective));
}

// The word after the first one opens the complement of an order's verb:
// a determiner, a pronoun or a preposition ("Gare la voiture !", "Entre
// dans la maison !"). A word typed alone, or before the "de" of its own
// complement ("pomme de terre"), stays what the lexicon stores.
bool OpensOrdersComplement(const WORD_ANALYSIS_t& next)
{
    if (!next.pForm || !next.Type.Shares(bArticle.Or(bPronoun).Or(bPrep)))
        return false;
    return std::strcmp(next.pForm->szText, "de") != 0 && std::strcmp(next.pForm->szText, "d") != 0;
}

} // namespace

int32_t ReadVerbFormsOfSharedSpellings(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    if (!memory || !analysed)
        return 0;
    const int32_t count = analysed->Count();
    bool offered = false;
    bool hasVerb = false;
    for (int32_t i = 0; i < count; ++i) {
        const WORD_ANALYSIS_t& word = (*analysed)[i];
        offered = offered || word.pVerbForm;
        // "est-ce que" asks the question; the clause's verb is another.
        const bool asking = i + 1 < count && (*analysed)[i + 1].pForm &&
                            std::strcmp((*analysed)[i + 1].pForm->szText, "ce") == 0 && word.pForm &&
                            std::strcmp(word.pForm->szText, "est") == 0;
        // A word read as noun and verb alike after a determiner is the
        // noun its group opens ("les voitures").
        const bool determined = i > 0 && (*analysed)[i - 1].Type.Shares(bArticle) && word.Type.Shares(bNoun);
        hasVerb = hasVerb || (word.pForm && word.Type.Shares(bVerb) && !asking && !determined);
    }
    if (!offered)
        return 0;
    int32_t read = 0;
    for (int32_t i = 0; i < count; ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        if (!word.pVerbForm)
            continue;
        const bool participle = word.VerbType.Shares(bPastPart) && FollowsAuxiliary(memory, *analysed, i);
        const bool noPreposition = word.Type.Shares(bPrep) && !OpensPrepositionsComplement(*analysed, i);
        if (participle || noPreposition) {
            TakeVerbForm(&word);
            ++read;
        }
    }
    if (hasVerb || read > 0)
        return read;
    for (int32_t i = 0; i < count; ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        const bool opensOrder = i == 0 && count > 1 && OpensOrdersComplement((*analysed)[1]);
        if (word.pVerbForm && (opensOrder || (i > 0 && CanPrecedeVerb((*analysed)[i - 1])))) {
            TakeVerbForm(&word);
            return 1;
        }
    }
    return 0;
}

} // namespace TAL
