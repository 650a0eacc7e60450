// The reflexive pronoun of a pronominal verb (see reflexive_pronouns.h).
#include "language/understanding/reflexive_pronouns.h"

#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include <cstring>

namespace TAL {

namespace {

bool KeyIs(const ASSOCIATION* form, const char* key)
{
    return form && std::strcmp(form->szKey, key) == 0;
}

// The subject pronoun a pronoun before the verb must follow to stand for
// the subject itself; null for se, which always does.
bool AgreesWithSubject(const ASSOCIATION* pronoun, const ASSOCIATION* subject)
{
    if (KeyIs(pronoun, "se") || KeyIs(pronoun, "s"))
        return true;
    if (KeyIs(pronoun, "me") || KeyIs(pronoun, "m"))
        return KeyIs(subject, "je") || KeyIs(subject, "j");
    if (KeyIs(pronoun, "te") || KeyIs(pronoun, "t"))
        return KeyIs(subject, "tu");
    if (KeyIs(pronoun, "nous"))
        return KeyIs(subject, "nous");
    if (KeyIs(pronoun, "vous"))
        return KeyIs(subject, "vous");
    return false;
}

} // namespace

int32_t ReadReflexivePronounsAsSe(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    if (!memory || !analysed)
        return 0;
    int32_t replaced = 0;
    WORD_ANALYSIS_t se;
    bool seRead = false;
    for (int32_t i = 0; i + 1 < analysed->Count(); ++i) {
        const ASSOCIATION* pronoun = (*analysed)[i].pForm;
        const ASSOCIATION* verb = (*analysed)[i + 1].pForm;
        if (!pronoun || !verb || !pronoun->Type.Shares(bPrevVerb) || !pronoun->Type.Shares(bPronoun) ||
            !verb->Type.Shares(bVerb) || KeyIs(pronoun, "se"))
            continue;
        // The subject stands before the pronoun, the first word of the
        // negation between them ("je ne me lave pas").
        int32_t s = i - 1;
        if (s >= 0 && (KeyIs((*analysed)[s].pForm, "ne") || KeyIs((*analysed)[s].pForm, "n")))
            --s;
        if (!AgreesWithSubject(pronoun, s >= 0 ? (*analysed)[s].pForm : nullptr))
            continue;
        if (!seRead) {
            seRead = true;
            if (!AnalyseWord(memory, "se", flags, &se))
                se.pForm = nullptr;
        }
        if (!se.pForm || !se.pForm->Type.Shares(bPronomVerb))
            return replaced;
        (*analysed)[i] = se;
        ++replaced;
    }
    return replaced;
}

} // namespace TAL
