// Grammar forms and verb forms: grammar words found by their features, the
// nominal model, the subject's person, the conjugated verb, the auxiliary of
// a compound tense, the agreement of a participle and numbers written as
// words (see generated_sentence.h).
//
// Index of this file:
// [SECTION] Grammar forms and models
// [SECTION] Verb forms
// [SECTION] Numbers
#include "language/generation/generated_sentence.h"

#include "language/generation/coordinated_groups.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/number_words.h"
#include "language/generation/own_relations.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/core_types.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFormElementLimit = 256;

// The first child of the class in the plain child walk, or null.
CONCEPT* FirstChild(CONCEPT* cls)
{
    if (!cls)
        return nullptr;
    RITER children(cls, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    return CONCEPT::NextChildConcept(cls, &children);
}

// The form of the mask that conjugates the infinitive, added to the group.
GENERATED_WORD* AddConjugated(GENERATED_WORD_GROUP* group, ASSOCIATION* infinitive, WORD_FLAGS_t mask,
                              CONCEPT* meaningConcept)
{
    const WORD_FLAGS_t asked = infinitive->Type.And(VERB_GROUP_MASK).Or(mask);
    ASSOCIATION* conjugated = LEXICON::Conjugate(infinitive, asked);
    return conjugated ? group->AddWord(conjugated, meaningConcept) : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Grammar forms and models
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::IsSpeakerAndListener(CONCEPT* node) const
{
    // The speaker and the listener gain records with every sentence said and
    // have no child: the walk would read them through to meet none.
    return node && !node->HoldsOnlyIndexedEnds() && ChildrenHoldBoth(node, pSpeaker, pListener);
}

ASSOCIATION* GENERATED_SENTENCE::FindGrammarForm(CONCEPT* cls, WORD_FLAGS_t mask, RITER* iterator)
{
    if (!cls)
        return nullptr;
    RITER own(cls, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    RITER* children = iterator ? iterator : &own;
    while (CONCEPT* child = CONCEPT::NextChildConcept(cls, children)) {
        if (ASSOCIATION* form = ASSOCIATION::GetInterface(child)) {
            if (!WORD_FLAGS_t::MatchAll(form->Type, mask).IsEmpty())
                return form;
            continue;
        }
        if (ASSOCIATION* below = FindGrammarForm(child, mask, nullptr))
            return below;
    }
    return nullptr;
}

CONCEPT* GENERATED_SENTENCE::FindNominalModel() const
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* nominal = memory ? memory->GetAccessConcept(AX_nominalGR) : nullptr;
    CONCEPT* groupAction = memory ? memory->GetAccessConcept(AX_groupAction) : nullptr;
    if (!nominal || !groupAction)
        return nullptr;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    RITER children(nominal, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(nominal, &children)) {
        auto subjectOf = [&](CONCEPT* link) {
            return FindOwnRelation(child, [&](RELATION* r, int32_t slot) { return slot == 0 && LinkIsA(r, link); }) !=
                   nullptr;
        };
        if (subjectOf(groupAction) && !subjectOf(mean))
            return child;
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Verb forms
//-------------------------------------------------------------------------

WORD_FLAGS_t GENERATED_SENTENCE::SubjectPerson() const
{
    CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
    if (subject && IsSpeakerAndListener(subject))
        return bPers1P;
    // "Qui" asks for one person or several, and the verb that follows it
    // takes the third person singular ("Qui mange ?").
    if (subject && IsAskedConcept(subject))
        return bPers3;
    const bool singular = IsSaidSingular(subject);
    if (subject && subject == pSpeaker)
        return singular ? bPers1 : bPers1P;
    if (subject && subject == pListener)
        return singular && !(uGenFlags & GF_PLURAL_LISTENER) ? bPers2 : bPers2P;
    return singular ? bPers3 : bPers3P;
}

void GENERATED_SENTENCE::AddConjugatedVerb(CONCEPT* verbConcept, WORD_FLAGS_t mask)
{
    if (!verbConcept || !pVerbGroup)
        return;
    WORD_FLAGS_t tense = (uGenFlags & GF_PAST) || mask.Shares(bPastInd) ? bPastPart : mask;
    if (!tense.Shares(PERSON_MASK))
        tense = tense.Or(SubjectPerson());
    const bool participle = tense.Shares(bPastPart);
    const WORD_FLAGS_t infinitiveBits = bVerb.Or(bInfinitive);

    ASSOCIATION* infinitive = nullptr;
    int32_t at = 0;
    while (CONCEPT* w = NextWordMeaning(verbConcept, &at)) {
        if (CONCEPT::IsWordGroup(w)) {
            // A verbal locution: its first infinitive conjugated, every
            // other element as it stands.
            bool placed = false;
            CONCEPT* element = FirstElementInOrder(w);
            for (int32_t step = 0; element && step < kFormElementLimit; ++step) {
                ASSOCIATION* form = ASSOCIATION::GetInterface(element);
                if (form && !placed && form->Type.HasAll(infinitiveBits)) {
                    if (GENERATED_WORD* word = AddConjugated(pVerbGroup, form, tense, nullptr); word && participle)
                        AgreePastParticiple(word);
                    placed = true;
                } else if (form) {
                    pVerbGroup->AddWord(form, nullptr);
                    placed = placed || FormHas(form, bVerb);
                }
                element = NextElementInOrder(element, w);
            }
            uGenFlags |= GF_LOCUTION;
            return;
        }
        ASSOCIATION* form = ASSOCIATION::GetInterface(w);
        if (form && form->Type.HasAll(infinitiveBits)) {
            infinitive = form;
            break;
        }
    }
    if (!infinitive)
        return;
    if (GENERATED_WORD* word = AddConjugated(pVerbGroup, infinitive, tense, verbConcept); word && participle)
        AgreePastParticiple(word);
}

GENERATED_WORD* GENERATED_SENTENCE::AddAuxiliaryVerb(WORD_FLAGS_t mask, CONCEPT* wantedAuxiliary)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !pVerbGroup)
        return nullptr;
    CONCEPT* auxiliaryA = memory->GetGrammarConcept(GX_auxilaryA);
    CONCEPT* auxiliaryB = memory->GetGrammarConcept(GX_auxilaryB);
    CONCEPT* motion = memory->GetGrammarConcept(GX_moveAction);
    CONCEPT* verb = pVerbGroup->pConcept;
    const ASSOCIATION* verbForm = pVerbGroup->pHeadWord ? pVerbGroup->pHeadWord->pWordForm : nullptr;
    const bool reflexive = (uGenFlags & GF_REFLEXIVE) || (pSubjectGroup && pTargetGroup && pSubjectGroup->pConcept &&
                                                          pSubjectGroup->pConcept == pTargetGroup->pConcept);
    // Neither the past alone (generation flag 0x4: every compound past goes
    // through it) nor a missing target chooses \xEAtre: "il a dormi". The
    // relation's own verb is a kind of its class by the relation's truth, so
    // that a question or a negation of a motion takes \xEAtre as well. A
    // motion that moves or uses a thing (a car one drives) has it as its
    // object and takes avoir: "Marie a conduit une voiture".
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    CONCEPT* target = EndConcept(pRelation, 2);
    const bool moving = verb && motion && (CONCEPT::IsA(verb, motion) || IsAByTruth(verb, motion, truth)) &&
                        !(target && IsThingNoPlace(target));
    const bool be = reflexive || (verb && (verb->conceptFlags & 0x200)) || moving ||
                    (verbForm && verbForm->Type.HasAll(bVerb.Or(bPronoun))) ||
                    (wantedAuxiliary && wantedAuxiliary == auxiliaryB);
    CONCEPT* cls = be ? auxiliaryB : auxiliaryA;
    ASSOCIATION* form = ASSOCIATION::GetInterface(FirstChild(cls));
    if (!form)
        return nullptr;
    ASSOCIATION* infinitive = form;
    for (ASSOCIATION* source : form->aSources)
        if (FormHas(source, bInfinitive)) {
            infinitive = source;
            break;
        }
    WORD_FLAGS_t tenses = mask.And(TENSE_MASK);
    if (mask.Shares(bPastInd))
        tenses = bPresentInd;
    return AddConjugated(pVerbGroup, infinitive, tenses.Or(mask.And(PERSON_MASK)), cls);
}

void GENERATED_SENTENCE::AgreeWithSubject(GENERATED_WORD* word) const
{
    const GENERATED_WORD* head = pSubjectGroup ? pSubjectGroup->pHeadWord : nullptr;
    if (!word || !head || !head->pWordForm)
        return;
    // A noun of either gender (enfant) agrees in the masculine, as a
    // subject pronoun standing for it would be il. The listener addressed
    // as several is plural: "Vous \xEAtes partis".
    CONCEPT* subject = pSubjectGroup->pConcept;
    // A subject of the third person said in the plural, by its noun group
    // or its pronoun ("Elles sont parties"), is several; so is a thing whose
    // number is asked: "Combien de filles sont venues ?".
    const bool several = !IsSaidSingular(subject) || maskSubject.Shares(bPers3P) ||
                         (subject && subject == CountedEnd()) ||
                         (subject && subject == pListener && (uGenFlags & GF_PLURAL_LISTENER));
    // Members joined by "et" agree as their group does, in the feminine
    // only when each is feminine: its head word is the last member's.
    CONCEPT* members[kCoordinationMembersMax] = {};
    const bool feminine = FindCoordinationMembers(subject, members) > 0 ? maskSubject.Shares(bGenderF) && !maskSubject.Shares(bGenderM)
                                                                      : IsFeminine(head->pWordForm);
    AppendAgreement(word, feminine, several);
}

void GENERATED_SENTENCE::AgreePastParticiple(GENERATED_WORD* word)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* have = memory ? memory->GetGrammarConcept(GX_auxilaryA) : nullptr;
    const GENERATED_WORD* haveWord = nullptr;
    const GENERATED_WORD* object = nullptr;
    if (pVerbGroup && have) {
        for (const GENERATED_WORD* written : pVerbGroup->aWords) {
            if (written == word)
                break;
            if (written && written->pConcept == have)
                haveWord = written;
            else if (written && (written->uWordFlags & kGeneratedWordDirectObject))
                object = written;
        }
    }
    if (!haveWord) {
        AgreeWithSubject(word);
        return;
    }
    if (object) {
        AppendAgreement(word, (object->uWordFlags & kGeneratedWordFeminine) != 0,
                        (object->uWordFlags & kGeneratedWordPlural) != 0);
        return;
    }
    // The object asked by quel or counted by combien de opens the question,
    // before the participle, which agrees with it: "Quelle lettre as-tu
    // \xE9crite ?", "Combien de livres as-tu lus ?"; a mass noun is not
    // counted: "Combien de lait as-tu bu ?". What qui, que or o\xF9
    // ask has a kind of question word and no gender to give.
    CONCEPT* target = EndConcept(pRelation, 2);
    const GENERATED_WORD* head = pTargetGroup ? pTargetGroup->pHeadWord : nullptr;
    const bool counted = target && target == CountedEnd();
    if (target && head && head->pWordForm &&
        (counted || (pTargetGroup->bQuestioned && GetWhKind(pRelation, target) == nullptr))) {
        const bool several = counted ? !IsMassNoun(head->pWordForm) : !IsSaidSingular(target);
        AppendAgreement(word, IsFeminine(head->pWordForm), several);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Numbers
//-------------------------------------------------------------------------

CONCEPT* GENERATED_SENTENCE::CountOf(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(node);
    CONCEPT* value = memory ? memory->GetGrammarConcept(GX_valueAction) : nullptr;
    if (!value)
        return nullptr;
    RELATION* found = FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        return (slot == 0 || slot == 1) && LinkIsA(r, value) && IFLOAT::GetInterface(EndConcept(r, 2));
    });
    return EndConcept(found, 2);
}

int32_t GENERATED_SENTENCE::AddNumberWord(CONCEPT* node, GENERATED_WORD_GROUP* group, int32_t* plural,
                                          ASSOCIATION* counted)
{
    if (!group)
        return 0;
    CONCEPT* target = CountOf(node);
    IFLOAT* number = IFLOAT::GetInterface(target);
    if (!number)
        return 0;
    GENERATED_WORD* word = group->AddEmptyWord();
    if (!word)
        return 0;
    char text[GENERATED_WORD::kTextMax + 1];
    const double rounded = std::nearbyint(static_cast<double>(number->value));
    // A noun of both genders (livre) counts as masculine.
    const bool feminine = FormHas(counted, bGenderF) && !FormHas(counted, bGenderM);
    if (!counted || !WriteNumberInWords(rounded, feminine, text, sizeof text))
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(number->value));
    word->SetText(text);
    word->pConcept = target;
    if (plural && number->value > 1.0f)
        *plural = 1;
    return 1;
}
