// The reflexive pronoun of a pronominal verb (see reflexive_pronouns.h).
#include "language/understanding/reflexive_pronouns.h"

#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include <cstring>

namespace TAL {

namespace {

bool FormKeyIs(const ASSOCIATION* form, const char* key)
{
    return form && std::strcmp(form->szKey, key) == 0;
}

// The subject pronoun a pronoun before the verb must follow to stand for
// the subject itself; null for se, which always does.
bool AgreesWithSubject(const ASSOCIATION* pronoun, const ASSOCIATION* subject)
{
    if (FormKeyIs(pronoun, "se") || FormKeyIs(pronoun, "s"))
        return true;
    if (FormKeyIs(pronoun, "me") || FormKeyIs(pronoun, "m"))
        return FormKeyIs(subject, "je") || FormKeyIs(subject, "j");
    if (FormKeyIs(pronoun, "te") || FormKeyIs(pronoun, "t"))
        return FormKeyIs(subject, "tu");
    if (FormKeyIs(pronoun, "nous"))
        return FormKeyIs(subject, "nous");
    if (FormKeyIs(pronoun, "vous"))
        return FormKeyIs(subject, "vous");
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
            !verb->Type.Shares(bVerb) || FormKeyIs(pronoun, "se"))
            continue;
        // The subject stands before the pronoun, the first word of the
        // negation between them ("je ne me lave pas").
        int32_t s = i - 1;
        if (s >= 0 && (FormKeyIs((*analysed)[s].pForm, "ne") || FormKeyIs((*analysed)[s].pForm, "n")))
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
