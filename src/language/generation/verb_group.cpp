// The verb group of a generated sentence: the question adverb, the two
// words of the negation, the pronouns before the verb, the auxiliary, the
// verb or its participle, the attribute, the rest of a verbal locution and
// the adverbs, in the order of the grammar models the memory holds
// (verbalGroupGR and the verb models simpleVerb, composedVerb,
// attributeVerb, attributeForActionVerb).
//
// Index of this file:
// [SECTION] Model steps
// [SECTION] Verbal group and verb models
// [SECTION] Pronominal verbs and locutions
//
// The negation table the second word of the negation comes from is the
// running generation's (pNegationTable); without one no second word is
// written. Everything runs under the memory lock held by the caller.
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/negation_table.h"
#include "language/generation/own_relations.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include "memory/engine/structure/accessors.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

namespace {

// Bound of the walks along a model's elements.
constexpr int32_t kVerbElementLimit = 64;
// Concept flag of a link that holds the steps of a model as its own.
constexpr uint32_t kStepHeldLink = 0x400;
// The word form bit of a word that says a negated target by itself (rien,
// personne): it closes the negation in the target's place.
constexpr WORD_FLAGS_t kNegativeFormBit = WordBit(50);

//-------------------------------------------------------------------------
// [SECTION] Model steps
//-------------------------------------------------------------------------

// The links of the concept's relations (as subject or link) of the kind
// whose target is the other concept, one at a time until visit answers true.
// The relations the node is the link of all have the node's kind: when it
// is not one, only those it is the subject of are read.
template <typename VISIT>
bool AnyLinkTo(CONCEPT* node, CONCEPT* kind, CONCEPT* other, VISIT visit)
{
    LINK_KIND ofKind(kind);
    const auto holds = [&](RELATION* r) { return ofKind(r) && EndConcept(r, 2) == other && visit(EndConcept(r, 1)); };
    if (!ofKind.Link(node))
        return AnyOwnSubjectRelation(node, holds);
    return FindOwnRelation(node, [&](RELATION* r, int32_t slot) { return (slot == 0 || slot == 1) && holds(r); }) !=
           nullptr;
}

// The link holds the other through a relation whose link has flag 0x400.
bool HoldsStep(CONCEPT* membershipLink, CONCEPT* stepLink)
{
    const auto holds = [&](RELATION* r) {
        CONCEPT* link = EndConcept(r, 1);
        return link && (link->conceptFlags & kStepHeldLink) && EndConcept(r, 2) == stepLink;
    };
    if (!membershipLink || !(membershipLink->conceptFlags & kStepHeldLink))
        return AnyOwnSubjectRelation(membershipLink, holds);
    return FindOwnRelation(membershipLink, [&](RELATION* r, int32_t slot) { return (slot == 0 || slot == 1) && holds(r); }) !=
           nullptr;
}

} // namespace

bool GENERATED_SENTENCE::IsNextElement(CONCEPT* model, CONCEPT* candidate, CONCEPT* previous)
{
    if (candidate && candidate == previous)
        return true;
    if (!model || !candidate || !previous)
        return false;
    CONCEPT* groupAction = Handle(model, AX_groupAction);
    CONCEPT* follow = Handle(model, AX_followAction);
    // Every membership and every step is tried: an element may stand in
    // several models, each step tied to the membership of its own model.
    return AnyLinkTo(model, groupAction, candidate, [&](CONCEPT* membership) {
        return AnyLinkTo(candidate, follow, previous, [&](CONCEPT* step) { return HoldsStep(membership, step); });
    });
}

//-------------------------------------------------------------------------
// [SECTION] Verbal group and verb models
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::RealiseVerbalGroup(GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* model = memory ? memory->GetAccessConcept(AX_verbalGroupGR) : nullptr;
    if (!model || !group)
        return;
    CONCEPT* verb = memory->GetGrammarConcept(GX_verb);
    CONCEPT* adverb = memory->GetGrammarConcept(GX_adverb);
    CONCEPT* element = FirstElementInOrder(model);
    for (int32_t step = 0; element && step < kVerbElementLimit; ++step) {
        if (IsKindOf(element, verb))
            RealiseVerb(group, mask);
        else if (IsKindOf(element, adverb))
            RealiseAdverbModel(element, group);
        element = NextElementInOrder(element, model);
    }
}

void GENERATED_SENTENCE::RealiseVerb(GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory)
        return;
    GRAMMAR_ACCESS_INDEX model = GX_simpleVerb;
    if (uGenFlags & GF_STATE_OF_LINK)
        model = GX_attributeVerb;
    else if (uGenFlags & GF_ATTRIBUTE_LINK)
        model = ConceptIsAction(EndConcept(pRelation, 2)) ? GX_attributeForActionVerb : GX_attributeVerb;
    else if (mask.Shares(bPastInd))
        model = GX_composedVerb;
    RealiseVerbModel(memory->GetGrammarConcept(model), group, mask);
}

bool GENERATED_SENTENCE::RealiseVerbModel(CONCEPT* model, GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !model || !group || !pVerbGroup)
        return false;
    CONCEPT* locution = nullptr;
    // A link that says its subject's state is said by \xEAtre, whatever
    // words the link has.
    CONCEPT* infinitive = (uGenFlags & GF_STATE_OF_LINK)
                              ? FindChildWordConcept(memory->GetGrammarConcept(GX_auxilaryB), WORD_FLAGS_t{})
                              : FindVerb(&locution, mask, pVerbGroup->pConcept);
    if (!infinitive)
        return false;
    CONCEPT* target = EndConcept(pRelation, 2);
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    // Any truth below 0 is said negatively: a belief held half false is no
    // affirmation.
    const bool negative = pRelation && truth < 0.0f;
    bool negationOpen = true;

    // A questioned verb opens with its question adverb (comment, pourquoi).
    // A placeholder under an action (the way of that action asked) carries
    // the question flag.
    CONCEPT* whWord = memory->GetAccessConcept(AX_whWord);
    if (group->pConcept && (IsKindOf(group->pConcept, whWord) || IsAskedConcept(group->pConcept))) {
        group->bQuestioned = 1;
        if (CONCEPT* kind = GetWhKind(pRelation, group->pConcept))
            if (ASSOCIATION* form = QuestionWordForm(kind, bAdverb))
                group->AddWord(form, kind);
    }
    // The first word of the negation: what the table's negationAdverb steps
    // to (ne). Without a table neither word is written, not half a negation.
    CONCEPT* negationClass = pNegationTable ? pNegationTable->negationClass : nullptr;
    if (negative && negationClass) {
        CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
        CONCEPT* word = memory->GetAccessConcept(AX_word);
        RELATION* first = FindOwnRelation(negationClass, [&](RELATION* r, int32_t slot) {
            CONCEPT* x = EndConcept(r, 2);
            return slot == 0 && LinkIsA(r, follow) && x && IsKindOf(x, word) && ASSOCIATION::GetInterface(x);
        });
        if (first)
            group->AddWord(ASSOCIATION::GetInterface(EndConcept(first, 2)), nullptr);
    }

    CONCEPT* preverb = memory->GetGrammarConcept(GX_preverb);
    CONCEPT* auxiliary = memory->GetGrammarConcept(GX_auxilary);
    CONCEPT* verb = memory->GetGrammarConcept(GX_verb);
    CONCEPT* participle = memory->GetGrammarConcept(GX_pastParticiple);
    CONCEPT* result = memory->GetAccessConcept(AX_Result);
    CONCEPT* personal = memory->GetGrammarConcept(GX_personalArticle);
    const WORD_FLAGS_t listed = bAdverb.Or(bAdjective).Or(bConjunction);

    ASSOCIATION* afterParticiple = nullptr;
    CONCEPT* previous = nullptr;
    CONCEPT* element = FirstElementInOrder(model);
    for (int32_t step = 0; element && step < kVerbElementLimit; ++step, element = NextElementInOrder(element, model)) {
        if (previous && !IsNextElement(model, element, previous))
            continue;
        previous = element;
        ASSOCIATION* form = ASSOCIATION::GetInterface(element);
        const bool isResult = IsKindOf(element, result) && !IsKindOf(element, preverb);
        if (form && FormHas(form, listed) && (uGenFlags & GF_SUBJECT_NOT_KIND_OF_TARGET)) {
            // A literal adverb, adjective or conjunction of the model.
            group->AddWord(form, element);
        } else if (IsKindOf(element, preverb)) {
            // A participant as the fourth end is said before the verb too.
            CONCEPT* fourth = EndConcept(pRelation, 3);
            const bool fourthSaidBefore =
                fourth && (fourth == pSpeaker || fourth == pListener || IsSpeakerAndListener(fourth));
            if (IsPronominal(locution, infinitive) || (target && (target == pSpeaker || target == pListener)) ||
                IsKnownConcept(target) || IsImpersonalVerb() || fourthSaidBefore || IsSpeakerAndListener(target))
                AddPreVerbPronouns(personal, pVerbGroup, infinitive);
        } else if (form) {
            // Any other literal word of the model is not written.
        } else if (IsKindOf(element, auxiliary)) {
            // The auxiliary takes the subject's person when the mask has none.
            AddAuxiliaryVerb(mask.Shares(PERSON_MASK) ? mask : mask.Or(SubjectPerson()), element);
        } else if (IsKindOf(element, verb) || IsKindOf(element, participle)) {
            ConjugateMainVerb(infinitive, group, mask);
        } else if (ConceptIsAction(element) || IsMeantByVerb(element)) {
            AddConjugatedVerb(element, mask);
        } else if (isResult) {
            // The attribute: the state the link says, else the result the
            // link's model holds.
            CONCEPT* link = EndConcept(pRelation, 1);
            CONCEPT* stateMeaning = nullptr;
            ASSOCIATION* state = (uGenFlags & GF_STATE_OF_LINK) ? StateWordOfLink(pRelation, &stateMeaning) : nullptr;
            CONCEPT* attribute = link && !state ? CONCEPT::GetSubElement(GetLinkModel(link), 5, 0) : nullptr;
            if (state) {
                if (GENERATED_WORD* word = group->AddWord(state, stateMeaning))
                    AgreeWithSubject(word);
            } else if (attribute) {
                WORD_FLAGS_t agreement = mask;
                RealiseWord(this, GetWordFormOfConcept(attribute, nullptr, WORD_FLAGS_t{}, 1), attribute, group,
                            &agreement);
            }
        }
        // The second word of the negation, once, after the first Result.
        if (!isResult || !negative || !negationOpen || !pNegationTable)
            continue;
        negationOpen = false;
        // A subject said by a negative pronoun closes the negation itself
        // ("Personne ne dort.").
        if (NegativePronounOf(EndConcept(pRelation, 0)))
            continue;
        ASSOCIATION* negativeTarget = target ? GetWordFormOfConcept(target, nullptr, kNegativeFormBit, 1) : nullptr;
        if (!negativeTarget)
            negativeTarget = NegativePronounOf(target);
        if (negativeTarget) {
            // The pronoun of a person (personne) follows a compound tense's
            // participle, the pronoun of a thing (rien) goes before it:
            // "Marie n'a vu personne.", "Il n'a rien vu."
            if (mask.Shares(bPastInd) && IsKindOf(target, memory->GetAccessConcept(AX_person)))
                afterParticiple = negativeTarget;
            else
                group->AddWord(negativeTarget, nullptr);
            if (pTargetGroup && pTargetGroup->pHeadWord)
                pTargetGroup->pHeadWord->pWordForm = nullptr;
        } else if (CONCEPT* word = pNegationTable->ChooseWord(pRelation)) {
            group->AddWord(ASSOCIATION::GetInterface(word), nullptr);
        }
    }
    if (afterParticiple)
        group->AddWord(afterParticiple, nullptr);

    if (locution)
        AddLocutionTail(infinitive, locution, truth == 0.0f && pSubjectGroup ? pSubjectGroup : pVerbGroup);
    // Asking what made a result: the question word says the verb.
    if (pSubjectGroup && pSubjectGroup->bQuestioned &&
        IsAByTruth(pVerbGroup->pConcept, memory->GetAccessConcept(AX_resultAction), truth))
        pVerbGroup->aWords.count = 0;
    return true;
}

ASSOCIATION* GENERATED_SENTENCE::StateWordOfLink(RELATION* relation, CONCEPT** meaning)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* link = EndConcept(relation, 1);
    CONCEPT* target = EndConcept(relation, 2);
    if (meaning)
        *meaning = nullptr;
    // Done by no one named: the participle of the link's verb, asked too
    // ("Es-tu lav\xE9 ?").
    if (memory && HasUnnamedAgent(relation)) {
        CONCEPT* infinitive = FindVerb(nullptr, WORD_FLAGS_t{}, link);
        ASSOCIATION* form = ASSOCIATION::GetInterface(infinitive);
        ASSOCIATION* participle =
            FormHas(form, bVerb) ? LEXICON::Conjugate(form, form->Type.And(VERB_GROUP_MASK).Or(bPastPart)) : nullptr;
        if (participle && meaning)
            *meaning = link;
        return participle;
    }
    if (!memory || !link || !relation || relation->data.fTruth == 0.0f)
        return nullptr;
    const float truth = relation->data.fTruth;
    CONCEPT* inherit = memory->GetAccessConcept(AX_inheriteAction);
    CONCEPT* attributeLink = memory->GetAccessConcept(AX_attributeAction);

    // Made one of the things an action is done to: the action's participle
    // ("la pharmacie est ferm\xE9e").
    if (inherit && target && (link == inherit || IsAByTruth(link, inherit, truth))) {
        CONCEPT* action = nullptr;
        FindOwnRelation(target, [&](RELATION* r, int32_t slot) {
            CONCEPT* l = EndConcept(r, 1);
            if (slot == 2 && l && ConceptIsAction(l) && CONCEPT::GetSubElement(l, 2, 0) == target)
                action = l;
            return action != nullptr;
        });
        CONCEPT* infinitive = action ? FindVerb(nullptr, WORD_FLAGS_t{}, action) : nullptr;
        ASSOCIATION* form = ASSOCIATION::GetInterface(infinitive);
        ASSOCIATION* participle =
            form ? LEXICON::Conjugate(form, form->Type.And(VERB_GROUP_MASK).Or(bPastPart)) : nullptr;
        if (participle && meaning)
            *meaning = action;
        return participle;
    }

    // A kind of attribute link named by an adjective says that adjective;
    // the attribute link itself says its target.
    if (!attributeLink || link == attributeLink || GetLinkModel(link) == attributeLink ||
        !IsAByTruth(link, attributeLink, truth))
        return nullptr;
    CONCEPT* named = IsNamedByWords(link) ? link : GetLinkModel(link);
    int32_t at = 0;
    while (CONCEPT* w = named ? NextWordMeaning(named, &at) : nullptr)
        if (ASSOCIATION* form = ASSOCIATION::GetInterface(w); form && FormHas(form, bAdjective)) {
            if (meaning)
                *meaning = named;
            return form;
        }
    return nullptr;
}

RELATION* GENERATED_SENTENCE::LinkDefinition(RELATION* relation)
{
    CONCEPT* link = EndConcept(relation, 1);
    if (!link || !ConceptIsAction(link))
        return nullptr;
    // A said relation's link may be its own face, an instance of the link
    // class: the class defines the roles.
    if (RELATION::GetInterface(link) == relation)
        link = CONCEPT::GetEffectiveParent(link);
    // The link's own definition first, as for its role markers: a
    // childless action counts as an instance for GetLinkModel.
    RELATION* model = link ? RELATION::Cast(link) : nullptr;
    if (!model || model == relation)
        model = link ? RELATION::Cast(GetLinkModel(link)) : nullptr;
    return model != relation ? model : nullptr;
}

bool GENERATED_SENTENCE::HasUnnamedAgent(RELATION* relation)
{
    CONCEPT* subject = EndConcept(relation, 0);
    CONCEPT* target = EndConcept(relation, 2);
    if (!subject || !target || subject == target)
        return false;
    // The passive's subject is the one the action is done to: a target
    // that is only its slot's default names no one.
    RELATION* model = LinkDefinition(relation);
    return model && EndConcept(model, 0) == subject && EndConcept(model, 2) != target;
}

bool GENERATED_SENTENCE::DoneToNothingNamed(RELATION* relation)
{
    CONCEPT* target = EndConcept(relation, 2);
    if (!target || IsAskedConcept(target))
        return false;
    RELATION* model = LinkDefinition(relation);
    return model && EndConcept(model, 2) == target;
}

bool GENERATED_SENTENCE::DoneByAndToNoOne(RELATION* relation)
{
    CONCEPT* subject = EndConcept(relation, 0);
    CONCEPT* target = EndConcept(relation, 2);
    RELATION* model = subject ? LinkDefinition(relation) : nullptr;
    return model && EndConcept(model, 0) == subject && (!target || EndConcept(model, 2) == target);
}

//-------------------------------------------------------------------------
// [SECTION] Pronominal verbs and locutions
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::IsPronominal(CONCEPT* locution, CONCEPT* infinitive)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory)
        return false;
    if (locution) {
        CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
        CONCEPT* previous = nullptr;
        CONCEPT* element = FirstElementInOrder(locution);
        for (int32_t step = 0; element && step < kVerbElementLimit;
             ++step, element = NextElementInOrder(element, locution)) {
            if (previous && !IsNextElement(locution, element, previous))
                continue;
            previous = element;
            ASSOCIATION* form = ASSOCIATION::GetInterface(element);
            if (form && form->Type.HasAll(bPronoun.Or(bPronomVerb))) {
                uGenFlags |= GF_REFLEXIVE;
                return true;
            }
            if (!form && element != locution && IsKindOf(element, wordGroup) && IsPronominal(element, nullptr))
                return true;
        }
    }
    CONCEPT* subject = EndConcept(pRelation, 0);
    CONCEPT* target = EndConcept(pRelation, 2);
    if (!target || target != subject || target == pSpeaker || target == pListener) {
        ASSOCIATION* form = infinitive ? ASSOCIATION::GetInterface(infinitive) : nullptr;
        if (!FormHas(form, bPronomVerb))
            return false;
    }
    // Subject and target one (outside the dialog's participants): a
    // reflexive verb, "il se lave".
    uGenFlags |= GF_REFLEXIVE;
    return true;
}

void GENERATED_SENTENCE::AddLocutionTail(CONCEPT* infinitive, CONCEPT* locution, GENERATED_WORD_GROUP* group)
{
    if (!infinitive || !locution || !group)
        return;
    bool after = false;
    CONCEPT* element = FirstElementInOrder(locution);
    for (int32_t step = 0; element && step < kVerbElementLimit;
         ++step, element = NextElementInOrder(element, locution)) {
        if (after) {
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(element)) {
                group->AddWord(form, nullptr);
                uGenFlags |= GF_LOCUTION;
            }
        }
        after = after || element == infinitive;
    }
}

bool GENERATED_SENTENCE::IsMeantByVerb(CONCEPT* node)
{
    int32_t at = 0;
    while (CONCEPT* w = NextWordMeaning(node, &at))
        if (w != node && FormHas(ASSOCIATION::GetInterface(w), bVerb))
            return true;
    return false;
}
