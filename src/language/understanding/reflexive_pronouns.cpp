// The reflexive pronoun of a pronominal verb (see reflexive_pronouns.h).
#include "language/understanding/reflexive_pronouns.h"

#include "core/key_text.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/root_search.h"
#include "language/understanding/verbal_groups.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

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

// The word is a present form of the near future's auxiliary (aller), with
// an infinitive after the pronoun: "je vais me coucher" has its subject
// before aller.
bool IsNearFutureAuxiliary(MEMORY* memory, const WORD_ANALYSIS_t& word)
{
    CONCEPT* future = memory->FindConceptByName("auxilaryFuture");
    const ASSOCIATION* form = word.pForm;
    if (!future || !form || !form->Type.Shares(bVerb))
        return false;
    RITER words(future, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(future, &words)) {
        ASSOCIATION* verb = ASSOCIATION::GetInterface(child);
        if (!verb || !verb->Type.Shares(bInfinitive))
            continue;
        if (form == verb || form->aSources.IndexOf(verb) >= 0 ||
            LEXICON::VerbFormMask(verb, word.szText).Shares(bPresentInd))
            return true;
    }
    return false;
}

bool IsNegationAfterVerb(const ASSOCIATION* form)
{
    return FormKeyIs(form, "pas") || FormKeyIs(form, "plus") || FormKeyIs(form, "jamais");
}

// The person of the imperative that the pronoun stands for as a reflexive
// one (te, toi: the second singular), empty for any other pronoun. after:
// the pronoun follows the verb, where the stressed toi stands for te.
WORD_FLAGS_t ReflexiveOrderPerson(const ASSOCIATION* pronoun, bool after)
{
    if (FormKeyIs(pronoun, after ? "toi" : "te") || (!after && FormKeyIs(pronoun, "t")))
        return bPers2;
    if (FormKeyIs(pronoun, "nous"))
        return bPers1P;
    if (FormKeyIs(pronoun, "vous"))
        return bPers2P;
    return WORD_FLAGS_t();
}

// The word can be the verb's imperative of that person. The lexicon keeps
// one form of a spelling that several persons share ("l\xE8ve", present
// first and third singular), so the imperative is made and compared.
bool IsImperativeOf(const WORD_ANALYSIS_t& word, WORD_FLAGS_t person)
{
    if (person.IsEmpty())
        return false;
    char key[ASSOCIATION::kTextMax + 1];
    NormaliseKeyText(word.szText, key, true);
    for (ASSOCIATION* form : {word.pForm, word.pVerbForm}) {
        if (!form || !form->Type.Shares(bVerb))
            continue;
        if ((form->Type.Shares(bPresentImp) && form->Type.Shares(person)) ||
            !LEXICON::FindFormProducing(form, key, bPresentImp, person).IsEmpty())
            return true;
    }
    return false;
}

} // namespace

bool ReadOrderedReflexivePronounAsSe(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    if (!memory || !analysed || analysed->Count() < 2)
        return false;
    const bool negated = FormKeyIs((*analysed)[0].pForm, "ne") || FormKeyIs((*analysed)[0].pForm, "n");
    const int32_t pronoun = 1;
    const int32_t verb = negated ? 2 : 0;
    if (verb >= analysed->Count())
        return false;
    if (!IsImperativeOf((*analysed)[verb], ReflexiveOrderPerson((*analysed)[pronoun].pForm, !negated)))
        return false;
    WORD_ANALYSIS_t se;
    if (!AnalyseWord(memory, "se", flags, &se) || !se.pForm || !se.pForm->Type.Shares(bPronomVerb))
        return false;
    // Only a verb the lexicon knows as pronominal ("se lever") changes its
    // meaning with se; any other keeps the pronoun as its end, as it reads
    // it ("Lave-toi !": the one washed), and an unmarked question keeps its
    // subject after the verb ("venez-vous demain").
    CONCEPT* seWord = WORD_ANALYSIS_t::GetConcept(se.pForm, flags);
    const WORD_ANALYSIS_t& ordered = (*analysed)[verb];
    bool pronominal = false;
    for (ASSOCIATION* form : {ordered.pForm, ordered.pVerbForm})
        pronominal = pronominal || (form && PronominalVerbAction(seWord, WORD_ANALYSIS_t::GetConcept(form, flags)));
    if (!pronominal)
        return false;
    // After the verb, the pronoun's place goes to the verb and se opens the
    // order: "l\xE8ve toi" reads "se l\xE8ve".
    if (!negated)
        (*analysed)[1] = (*analysed)[0];
    (*analysed)[negated ? 1 : 0] = se;
    return true;
}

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
        int32_t aller = s;
        while (aller >= 0 && IsNegationAfterVerb((*analysed)[aller].pForm))
            --aller;
        if (aller >= 0 && verb->Type.And(TENSE_MASK) == bInfinitive && IsNearFutureAuxiliary(memory, (*analysed)[aller]))
            s = aller - 1;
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
