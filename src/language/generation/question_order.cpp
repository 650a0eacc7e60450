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
    CONCEPT* subject = EndConcept(pRelation, 0);
    return (uGenFlags & GF_QUESTION) && !(uGenFlags & GF_COMMAND) && subject && subject == pSpeaker &&
           !HasWhEndConst();
}

bool GENERATED_SENTENCE::HasWhEndConst() const
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    for (int32_t i = 0; whWord && pRelation && i < 4; ++i)
        if (CONCEPT* end = EndConcept(pRelation, i); end && CONCEPT::IsA(end, whWord))
            return true;
    return false;
}

namespace {

bool IsThirdPersonSubjectPronoun(MEMORY* memory, ASSOCIATION* form)
{
    CONCEPT* subjectPronoun = memory ? memory->GetGrammarConcept(GX_subjectPronoun) : nullptr;
    return form && subjectPronoun && CONCEPT::IsA(AsConcept(form), subjectPronoun) &&
           FormHas(form, bPers3.Or(bPers3P));
}

} // namespace

void GENERATED_SENTENCE::ArrangeQuestion()
{
    if (!(uGenFlags & GF_QUESTION) || (uGenFlags & GF_COMMAND) || !pVerbGroup || !pSubjectGroup)
        return;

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
    if (HasWhEndConst() && !IsAskedConcept(pSubjectGroup->pConcept) && pSubjectGroup->pNext == pVerbGroup &&
        pSubjectGroup->aWords.count > 0 && SubjectPerson().Shares(bPers3.Or(bPers3P))) {
        ASSOCIATION* head = pSubjectGroup->pHeadWord ? pSubjectGroup->pHeadWord->pWordForm : nullptr;
        AddInvertedSubjectPronoun(pVerbGroup, head, SubjectPerson().Shares(bPers3P));
        return;
    }
    // Asked when or why an action happens, the question word's verb says
    // nothing and the action's clause holds subject and verb: "Quand Marie
    // va-t-elle au march\xE9 ?".
    if (HasWhEndConst() && pVerbGroup->aWords.count == 0 && pSubjectGroup->aWords.count > 1) {
        GENERATED_WORD* first = pSubjectGroup->aWords[0];
        ASSOCIATION* head = nullptr;
        GENERATED_WORD* verb = nullptr;
        for (int32_t i = 0; i < pSubjectGroup->aWords.count && !verb; ++i) {
            GENERATED_WORD* word = pSubjectGroup->aWords[i];
            if (!word)
                continue;
            if (FormHas(word->pWordForm, bVerb) && !FormHas(word->pWordForm, bPronoun))
                verb = word;
            else if (FormHas(word->pWordForm, bNoun.Or(bPropername)))
                head = word->pWordForm;
        }
        const bool pronounFirst = first && FormHas(first->pWordForm, bPronoun);
        const bool plural = verb && FormHas(verb->pWordForm, bPers3P) && !FormHas(verb->pWordForm, bPers3);
        if (head && verb && !pronounFirst) {
            AddInvertedSubjectPronoun(pSubjectGroup, head, plural);
        } else if (verb && pronounFirst && IsThirdPersonSubjectPronoun(MemoryOf(this), first->pWordForm)) {
            // A subject already taken up by its pronoun goes after the verb
            // itself: "Quand va-t-elle au march\xE9 ?", never "Quand elle va".
            const int32_t before = pSubjectGroup->aWords.count;
            AddInvertedSubjectPronoun(pSubjectGroup, first->pWordForm, plural);
            if (pSubjectGroup->aWords.count > before) {
                for (int32_t i = 1; i < pSubjectGroup->aWords.count; ++i)
                    pSubjectGroup->aWords[i - 1] = pSubjectGroup->aWords[i];
                --pSubjectGroup->aWords.count;
            }
        }
        return;
    }

    // A subject pronoun right after a compound verb goes between the
    // auxiliary and the participle.
    if (pVerbGroup->pNext != pSubjectGroup || pSubjectGroup->aWords.count != 1)
        return;
    GENERATED_WORD* pronoun = pSubjectGroup->aWords[0];
    MEMORY* memory = MemoryOf(this);
    CONCEPT* subjectPronoun = memory ? memory->GetGrammarConcept(GX_subjectPronoun) : nullptr;
    if (!pronoun || !pronoun->pWordForm || !subjectPronoun || !CONCEPT::IsA(AsConcept(pronoun->pWordForm), subjectPronoun))
        return;
    int32_t participle = -1;
    for (int32_t i = 1; i < pVerbGroup->aWords.count && participle < 0; ++i) {
        GENERATED_WORD* word = pVerbGroup->aWords[i];
        GENERATED_WORD* before = pVerbGroup->aWords[i - 1];
        if (word && before && FormHas(word->pWordForm, bPastPart) && FormHas(before->pWordForm, bVerb) &&
            !FormHas(before->pWordForm, bPastPart))
            participle = i;
    }
    if (participle < 0)
        return;
    GENERATED_WORD** slot = pVerbGroup->aWords.Push();
    if (!slot)
        return;
    for (int32_t i = pVerbGroup->aWords.count - 1; i > participle; --i)
        pVerbGroup->aWords[i] = pVerbGroup->aWords[i - 1];
    pVerbGroup->aWords[participle] = pronoun;
    pSubjectGroup->aWords.count = 0;
}

void GENERATED_SENTENCE::AddInvertedSubjectPronoun(GENERATED_WORD_GROUP* group, ASSOCIATION* head, bool plural)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* subjectPronoun = memory ? memory->GetGrammarConcept(GX_subjectPronoun) : nullptr;
    const WORD_FLAGS_t gender = FormHas(head, bGenderF) && !FormHas(head, bGenderM) ? bGenderF : bGenderM;
    ASSOCIATION* pronoun =
        subjectPronoun ? FindGrammarForm(subjectPronoun, bPronoun.Or(gender).Or(plural ? bPers3P : bPers3)) : nullptr;
    if (!pronoun || !group)
        return;
    // After the conjugated verb, the auxiliary of a compound tense.
    int32_t at = -1;
    for (int32_t i = 0; i < group->aWords.count && at < 0; ++i) {
        GENERATED_WORD* word = group->aWords[i];
        if (word && FormHas(word->pWordForm, bVerb) && !FormHas(word->pWordForm, bPastPart) &&
            !FormHas(word->pWordForm, bPronoun))
            at = i + 1;
    }
    if (at < 0)
        return;
    GENERATED_WORD* written = group->AddWord(pronoun, nullptr);
    if (!written)
        return;
    for (int32_t i = group->aWords.count - 1; i > at; --i)
        group->aWords[i] = group->aWords[i - 1];
    group->aWords[at] = written;
}
