// The word order of a question, once its groups are filled.
//
// The sentence model puts the verb group before a participant subject in a
// yes/no question ("Manges-tu une pomme?"); in a compound tense the pronoun
// goes after the auxiliary, not after the participle ("As-tu mang\xE9 une
// pomme?"). The speaker alone is never inverted ("Mange-je" is no French):
// that question keeps the statement's order and opens with "est-ce que".
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"

#include <cstdio>

bool GENERATED_SENTENCE::SpeakerAloneAsked() const
{
    // The passive's subject is the relation's target.
    CONCEPT* subject = EndConcept(pRelation, (uGenFlags & GF_PASSIVE) ? 2 : 0);
    if (!(uGenFlags & GF_QUESTION) || (uGenFlags & GF_COMMAND) || !subject || subject != pSpeaker)
        return false;
    // The thing whose number is asked goes before the question's own order,
    // which keeps "est-ce que je".
    return !HasAskedPlaceholderEnd();
}

bool GENERATED_SENTENCE::HasAskedPlaceholderEnd() const
{
    // A placeholder in the link's place (the way of an action asked) is told
    // by its question flag.
    for (int32_t i = 0; pRelation && i < 4; ++i)
        if (IsAskedConcept(EndConcept(pRelation, i)))
            return true;
    return false;
}

bool GENERATED_SENTENCE::HasWhEndConst() const
{
    // The counted end is one of the relation's ends.
    return HasAskedPlaceholderEnd() || CountedEnd();
}

CONCEPT* GENERATED_SENTENCE::CountedEnd() const
{
    if (!pRelation || !(uGenFlags & GF_QUESTION))
        return nullptr;
    if (pCountRelation != pRelation) {
        pCountRelation = pRelation;
        pCountedEnd = nullptr;
        for (int32_t i : {0, 2, 3})
            if (CONCEPT* end = EndConcept(pRelation, i); end && AskedCountOf(end)) {
                pCountedEnd = end;
                break;
            }
    }
    return pCountedEnd;
}

bool GENERATED_SENTENCE::IsAskedEnd(CONCEPT* node) const
{
    return IsAskedConcept(node) || (node && node == CountedEnd());
}

namespace {

bool IsSubjectPronoun(MEMORY* memory, ASSOCIATION* form)
{
    CONCEPT* subjectPronoun = memory ? memory->GetGrammarConcept(GX_subjectPronoun) : nullptr;
    return form && subjectPronoun && CONCEPT::IsA(AsConcept(form), subjectPronoun);
}

bool IsThirdPersonSubjectPronoun(MEMORY* memory, ASSOCIATION* form)
{
    return IsSubjectPronoun(memory, form) && FormHas(form, bPers3.Or(bPers3P));
}

// A word of the feminine alone: a word of both genders counts as masculine.
bool IsFeminineOnly(ASSOCIATION* form)
{
    return FormHas(form, bGenderF) && !FormHas(form, bGenderM);
}

// The place right after the group's conjugated verb (the auxiliary of a
// compound tense): its first verb that is no participle and no pronoun;
// -1 when it has none.
int32_t AfterConjugatedVerb(GENERATED_WORD_GROUP* group)
{
    for (int32_t i = 0; group && i < group->aWords.count; ++i) {
        GENERATED_WORD* word = group->aWords[i];
        if (word && FormHas(word->pWordForm, bVerb) && !FormHas(word->pWordForm, bPastPart) &&
            !FormHas(word->pWordForm, bPronoun))
            return i + 1;
    }
    return -1;
}

// Every word before the clause's last word, its verb, belongs to a noun
// subject: nouns, names, the et that joins them, an article before a noun;
// no pronoun and no ne.
bool SubjectAloneBeforeVerb(GENERATED_WORD_GROUP* clause)
{
    const int32_t verb = clause->aWords.count - 1;
    for (int32_t i = 0; i < verb; ++i) {
        ASSOCIATION* form = clause->aWords[i] ? clause->aWords[i]->pWordForm : nullptr;
        const bool article = FormHas(form, bArticle) && i + 1 < verb;
        if (!article && !FormHas(form, bNoun.Or(bPropername).Or(bConjunction)))
            return false;
    }
    return verb > 0;
}

} // namespace

void GENERATED_SENTENCE::ArrangeQuestion()
{
    if (!(uGenFlags & GF_QUESTION) || (uGenFlags & GF_COMMAND) || !pVerbGroup || !pSubjectGroup)
        return;
    ArrangeQuestionSubject();
    // The object whose number is asked opens the question, before the
    // subject and the verb in their question order: "Combien de livres
    // lis-tu ?", "Combien de pommes Pierre mange-t-il ?". A subject whose
    // number is asked is first already.
    for (GENERATED_WORD_GROUP* group : {pTargetGroup, pFourthGroup}) {
        if (group && group != pSubjectGroup && group->bQuestioned && group->pConcept &&
            group->pConcept == CountedEnd()) {
            if (group->MoveToFront())
                pFirstGroup = group;
            return;
        }
    }
}

void GENERATED_SENTENCE::ArrangeQuestionSubject()
{
    // "Est-ce que" before the speaker's own question.
    if (SpeakerAloneAsked() && pFirstGroup == pSubjectGroup) {
        GENERATED_WORD* opening = pSubjectGroup->AddEmptyWord();
        if (!opening)
            return;
        std::snprintf(opening->szText, sizeof opening->szText, "%s", "est-ce que");
        // The opening comes first in its group.
        for (int32_t i = pSubjectGroup->aWords.count - 1; i > 0; --i)
            pSubjectGroup->aWords[i] = pSubjectGroup->aWords[i - 1];
        pSubjectGroup->aWords[0] = opening;
        return;
    }

    // A noun subject before its verb in a question about another end is
    // taken up by its pronoun after the verb: "Quand Pierre part-il ?".
    if (HasWhEndConst() && !IsAskedEnd(pSubjectGroup->pConcept) && pSubjectGroup->pNext == pVerbGroup &&
        pSubjectGroup->aWords.count > 0 && SubjectPerson().Shares(bPers3.Or(bPers3P))) {
        ASSOCIATION* head = pSubjectGroup->pHeadWord ? pSubjectGroup->pHeadWord->pWordForm : nullptr;
        AddInvertedSubjectPronoun(pVerbGroup, IsFeminineOnly(head), SubjectPerson().Shares(bPers3P));
        // The question adverb the verb group opens with (the way asked)
        // opens the sentence, before the subject: "Comment Marie ouvre-t-elle
        // la porte ?".
        GENERATED_WORD* adverb =
            pVerbGroup->bQuestioned && pVerbGroup->aWords.count > 1 ? pVerbGroup->aWords[0] : nullptr;
        if (adverb && FormHas(adverb->pWordForm, bAdverb) && !FormHas(adverb->pWordForm, bVerb) &&
            pSubjectGroup->aWords.Push()) {
            for (int32_t i = 1; i < pVerbGroup->aWords.count; ++i)
                pVerbGroup->aWords[i - 1] = pVerbGroup->aWords[i];
            --pVerbGroup->aWords.count;
            for (int32_t i = pSubjectGroup->aWords.count - 1; i > 0; --i)
                pSubjectGroup->aWords[i] = pSubjectGroup->aWords[i - 1];
            pSubjectGroup->aWords[0] = adverb;
        }
        return;
    }
    // Asked when or why an action happens, the question word's verb says
    // nothing and the action's clause holds subject and verb: "Quand Marie
    // va-t-elle au march\xE9 ?", "Pourquoi Pierre mange-t-il une pomme ?".
    // The clause is the subject's group when the time is asked, the
    // target's when the goal is.
    GENERATED_WORD_GROUP* clause = pSubjectGroup->aWords.count > 1 ? pSubjectGroup : pTargetGroup;
    if (HasWhEndConst() && pVerbGroup->aWords.count == 0 && clause && clause->aWords.count > 1) {
        MEMORY* memory = MemoryOf(this);
        GENERATED_WORD* first = clause->aWords[0];
        // The subject's nouns before the verb: its pronoun is feminine only
        // when every one of them is ("Pierre et Marie partent-ils ?").
        int32_t nouns = 0;
        bool feminine = true;
        GENERATED_WORD* verb = nullptr;
        for (int32_t i = 0; i < clause->aWords.count && !verb; ++i) {
            GENERATED_WORD* word = clause->aWords[i];
            if (!word)
                continue;
            if (FormHas(word->pWordForm, bVerb) && !FormHas(word->pWordForm, bPronoun)) {
                verb = word;
            } else if (FormHas(word->pWordForm, bNoun.Or(bPropername))) {
                ++nouns;
                feminine = feminine && IsFeminineOnly(word->pWordForm);
            }
        }
        // A subject pronoun opens the clause; an article that is also an
        // object pronoun (les) does not.
        const bool pronounFirst = first && IsSubjectPronoun(memory, first->pWordForm);
        const bool plural = verb && FormHas(verb->pWordForm, bPers3P) && !FormHas(verb->pWordForm, bPers3);
        // Asked where, a noun subject follows a verb that ends the clause,
        // as it does a verb whose place is asked as its end ("O\xF9 va
        // Pierre ?"): "O\xF9 travaille Sophie ?". The question's link is an
        // instance carrying its truth. With a pronoun or a ne before the
        // verb, the subject stays first and is taken up after the verb.
        CONCEPT* place = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
        if (nouns > 0 && verb && !pronounFirst && clause == pSubjectGroup && place &&
            IsAByTruth(EndConcept(pRelation, 1), place, pRelation->data.fTruth) &&
            clause->aWords[clause->aWords.count - 1] == verb && SubjectAloneBeforeVerb(clause)) {
            for (int32_t i = clause->aWords.count - 1; i > 0; --i)
                clause->aWords[i] = clause->aWords[i - 1];
            clause->aWords[0] = verb;
            return;
        }
        if (nouns > 0 && verb && !pronounFirst) {
            AddInvertedSubjectPronoun(clause, feminine, plural);
        } else if (verb && pronounFirst && IsThirdPersonSubjectPronoun(memory, first->pWordForm)) {
            // A subject already taken up by its pronoun goes after the verb
            // itself: "Quand va-t-elle au march\xE9 ?", never "Quand elle va".
            const int32_t before = clause->aWords.count;
            AddInvertedSubjectPronoun(clause, IsFeminineOnly(first->pWordForm), plural);
            if (clause->aWords.count > before) {
                for (int32_t i = 1; i < clause->aWords.count; ++i)
                    clause->aWords[i - 1] = clause->aWords[i];
                --clause->aWords.count;
            }
        }
        return;
    }

    // A subject pronoun after its verb goes right after the conjugated verb,
    // the auxiliary of a compound tense, before the participle and the pas
    // of a negation: "As-tu mang\xE9 ?", "Ne bois-tu pas de caf\xE9 ?",
    // "N'as-tu pas dormi ?". So does one the model left before its verb:
    // "Es-tu lav\xE9 ?", never "Tu es lav\xE9 ?".
    const bool pronounBefore = !HasWhEndConst() && pSubjectGroup->pNext == pVerbGroup;
    if ((pVerbGroup->pNext != pSubjectGroup && !pronounBefore) || pSubjectGroup->aWords.count != 1)
        return;
    GENERATED_WORD* pronoun = pSubjectGroup->aWords[0];
    if (!pronoun || !IsSubjectPronoun(MemoryOf(this), pronoun->pWordForm))
        return;
    const int32_t at = AfterConjugatedVerb(pVerbGroup);
    if (at < 0 || at >= pVerbGroup->aWords.count)
        return;
    GENERATED_WORD** slot = pVerbGroup->aWords.Push();
    if (!slot)
        return;
    for (int32_t i = pVerbGroup->aWords.count - 1; i > at; --i)
        pVerbGroup->aWords[i] = pVerbGroup->aWords[i - 1];
    pVerbGroup->aWords[at] = pronoun;
    pSubjectGroup->aWords.count = 0;
}

void GENERATED_SENTENCE::AddInvertedSubjectPronoun(GENERATED_WORD_GROUP* group, bool feminine, bool plural)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* subjectPronoun = memory ? memory->GetGrammarConcept(GX_subjectPronoun) : nullptr;
    const WORD_FLAGS_t gender = feminine ? bGenderF : bGenderM;
    ASSOCIATION* pronoun =
        subjectPronoun ? FindGrammarForm(subjectPronoun, bPronoun.Or(gender).Or(plural ? bPers3P : bPers3)) : nullptr;
    if (!pronoun || !group)
        return;
    const int32_t at = AfterConjugatedVerb(group);
    if (at < 0)
        return;
    GENERATED_WORD* written = group->AddWord(pronoun, nullptr);
    if (!written)
        return;
    for (int32_t i = group->aWords.count - 1; i > at; --i)
        group->aWords[i] = group->aWords[i - 1];
    group->aWords[at] = written;
}
