// The recent past, venir de and an infinitive (see recent_past.h).
#include "language/understanding/recent_past.h"

#include "language/understanding/root_search.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include <cstring>

namespace TAL {

namespace {

bool IsDe(const WORD_ANALYSIS_t& word)
{
    return word.pForm && (std::strcmp(word.pForm->szKey, "de") == 0 || std::strcmp(word.pForm->szKey, "d") == 0);
}

// A subject pronoun after the verb of a question ("Viens-tu de manger ?").
bool IsInvertedSubject(const WORD_ANALYSIS_t& word)
{
    static const char* const kSubjects[] = {"tu", "il", "elle", "on", "nous", "vous", "ils", "elles"};
    if (!word.pForm || !word.Type.Shares(bPronoun))
        return false;
    for (const char* subject : kSubjects)
        if (std::strcmp(word.pForm->szKey, subject) == 0)
            return true;
    return false;
}

// The infinitive that follows de at `at`, past the pronouns said before it;
// -1 for none.
int32_t InfinitiveAfter(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t at)
{
    for (int32_t j = at; j < analysed.Count(); ++j) {
        const WORD_FLAGS_t type = analysed[j].Type;
        if (type.Shares(bVerb))
            return type.And(TENSE_MASK) == bInfinitive ? j : -1;
        if (!type.Shares(bPronoun) || !type.Shares(bPrevVerb))
            return -1;
    }
    return -1;
}

ASSOCIATION* VenirInfinitive(MEMORY* memory, uint32_t flags)
{
    WORD_ANALYSIS_t analysis;
    return AnalyseWord(memory, "venir", flags, &analysis) ? analysis.pForm : nullptr;
}

} // namespace

int32_t ReadRecentPasts(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    int32_t read = 0;
    // venir's infinitive, looked up at the first word that may be its form.
    ASSOCIATION* venir = nullptr;
    for (int32_t i = 0; memory && analysed && i + 2 < analysed->Count(); ++i) {
        const WORD_ANALYSIS_t& word = (*analysed)[i];
        const int32_t de = IsInvertedSubject((*analysed)[i + 1]) ? i + 2 : i + 1;
        if (!word.Type.Shares(bVerb) || de >= analysed->Count() || !IsDe((*analysed)[de]) ||
            InfinitiveAfter(*analysed, de + 1) < 0)
            continue;
        if (!venir)
            venir = VenirInfinitive(memory, flags);
        if (!venir)
            return read;
        // The imperfect says the action was just done then ("Pierre venait
        // de partir").
        if (!LEXICON::VerbFormMask(venir, word.szText).Shares(bPresentInd.Or(bPastContInd)))
            continue;
        analysed->array.RemoveOrdered(de, 1);
        analysed->array.RemoveOrdered(i, 1);
        ++read;
    }
    return read;
}

} // namespace TAL
