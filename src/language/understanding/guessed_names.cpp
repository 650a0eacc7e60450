// Guessed verb forms read as names (see guessed_names.h).
#include "language/understanding/guessed_names.h"

#include "language/understanding/root_search.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_key.h"
#include "language/understanding/word_pieces.h"

#include <cstring>

namespace TAL {

namespace {

// A word a verb follows: a pronoun (its subject, the relative qui, an
// object said before it) or the negation's ne. A guessed form after one
// is the verb it announces ("le gar\xE7on qui zorglonne", "il ne zorglonne
// pas"), an unknown verb left out as before; que, also a conjunction,
// announces a clause ("est-ce que Sophie dort").
bool AnnouncesAVerb(const WORD_ANALYSIS_t& word)
{
    const ASSOCIATION* form = word.pForm;
    if (!form)
        return false;
    if (form->Type.Shares(bPronoun) && !form->Type.Shares(bArticle.Or(bConjunction)))
        return true;
    return form->Type.Shares(bAdverb) && (std::strcmp(form->szText, "ne") == 0 || std::strcmp(form->szText, "n") == 0);
}

} // namespace

int32_t ReadLostGuessedVerbsAsNames(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    if (!memory || !analysed || (flags & WORD_ANALYSIS_t::kNoOtherForm))
        return 0;
    int32_t replaced = 0;
    for (int32_t i = 0; i < analysed->Count(); ++i) {
        const WORD_ANALYSIS_t& word = (*analysed)[i];
        // A verb form whose root the analysis made from the word's ending,
        // and which was not made.
        if (word.pForm || !word.pRoot || !word.Type.Shares(bVerb) || !word.pRoot->Type.Shares(kAnalysisRootBit) ||
            (i > 0 && AnnouncesAVerb((*analysed)[i - 1])))
            continue;
        WORD_ANALYSIS_t name;
        std::memcpy(name.szText, word.szText, sizeof name.szText);
        const WORD_KEY key(name.szText);
        TakeWholeWord(&name, memory, &key);
        if (!name.pRoot || !WORD_ANALYSIS_t::Complete(&name, &key, flags, 1))
            continue;
        (*analysed)[i] = name;
        ++replaced;
    }
    return replaced;
}

} // namespace TAL
