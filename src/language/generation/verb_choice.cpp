// Verb choice and conjugation: the infinitive that means the verb group's
// concept (a verb, a verb of a word class, or the verb of a verbal
// locution) and the main verb conjugated for its subject (see
// generated_sentence.h).
//
// Index of this file:
// [SECTION] Finding the verb
// [SECTION] Conjugating the main verb
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/core_types.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

namespace {

// Bound of the walks over elements and children: a chain that loops ends here.
constexpr int32_t kVerbWalkLimit = 256;
// A link whose group concept stands for its result (an attribute).
constexpr uint32_t kAttributeLink = 0x1000;

// The locution follows the start of a sentence (<start, followAction, X>,
// start the target role of followAction).
bool StartsAClause(MEMORY* memory, CONCEPT* locution)
{
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* start = follow ? CONCEPT::GetSubElement(follow, 2, 0) : nullptr;
    return start && FindOwnRelation(locution, [&](RELATION* r, int32_t slot) {
               return slot == 2 && LinkIsA(r, follow) && EndConcept(r, 0) == start;
           });
}

// One of the locution's words is the reflexive pronoun of a pronominal
// verb (se), directly or in an inner locution.
bool HasReflexiveElement(CONCEPT* locution, int32_t depth = 0)
{
    CONCEPT* element = FirstElementInOrder(locution);
    for (int32_t step = 0; element && step < kVerbWalkLimit; ++step) {
        ASSOCIATION* form = ASSOCIATION::GetInterface(element);
        if (form && form->Type.HasAll(bPronoun.Or(bPronomVerb)))
            return true;
        if (!form && element != locution && depth < 4 && CONCEPT::IsWordGroup(element) &&
            HasReflexiveElement(element, depth + 1))
            return true;
        element = NextElementInOrder(element, locution);
    }
    return false;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Finding the verb
//-------------------------------------------------------------------------

CONCEPT* GENERATED_SENTENCE::FindVerb(CONCEPT** locution, WORD_FLAGS_t mask, CONCEPT* node, int32_t* resume)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* unusedLocution = nullptr;
    CONCEPT*& O = locution ? *locution : unusedLocution;
    if (!node)
        node = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    if (!memory || !node)
        return nullptr;
    // The face of a said relation (an instance of its link that no word
    // means) is said by the verbs of the link.
    if (!IsNamedByWords(node) && IsSaidInstance(node))
        if (CONCEPT* cls = GetOwnClass(node))
            node = cls;
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
    CONCEPT* action = memory->GetAccessConcept(AX_Action);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    CONCEPT* target = EndConcept(pRelation, 2);
    const bool actionTarget = target && (target->conceptFlags & kConceptAction);
    int32_t local = 0;
    int32_t* at = resume ? resume : &local;
    while (CONCEPT* x = NextWordMeaning(node, at)) {
        O = nullptr;
        ASSOCIATION* form = ASSOCIATION::GetInterface(x);
        if (CONCEPT::IsWordGroup(x)) {
            O = x;
            if (StartsAClause(memory, x) && (action && CONCEPT::IsA(x, action)) != actionTarget)
                continue;
            if ((uGenFlags & GF_NAME_GIVEN) && !HasReflexiveElement(x))
                continue;
            CONCEPT* element = FirstElementInOrder(x);
            for (int32_t step = 0; element && step < kVerbWalkLimit; ++step) {
                ASSOCIATION* elementForm = ASSOCIATION::GetInterface(element);
                CONCEPT* found = nullptr;
                if (!elementForm && wordGroup && CONCEPT::IsA(element, wordGroup))
                    found = FindLocutionInfinitive(element, mask);
                else if (elementForm)
                    found = FindInfinitiveForm(elementForm, element, mask);
                if (found)
                    return found;
                element = NextElementInOrder(element, x);
            }
            continue;
        }
        // A name is given by a pronominal locution only.
        if (uGenFlags & GF_NAME_GIVEN)
            continue;
        if (!form && wordClass && CONCEPT::IsA(x, wordClass)) {
            // A word class: its first infinitive child.
            RITER children(x, &RITER_FILTERS[1], &RITER_FILTERS[1]);
            for (int32_t step = 0; step < kVerbWalkLimit; ++step) {
                CONCEPT* child = CONCEPT::NextChildConcept(x, &children);
                if (!child)
                    break;
                if (FormHas(ASSOCIATION::GetInterface(child), bInfinitive))
                    return child;
            }
            continue;
        }
        if (form && (FormHas(form, bInfinitive) || InfinitiveMeansLink(form, mask, node)))
            return x;
    }
    O = nullptr;
    // The link of an understood relation is an instance of its action that
    // the words heard mean ("mange" for this eating): the action's own
    // verbs say it.
    if (!resume && IsSaidInstance(node))
        if (CONCEPT* cls = GetOwnClass(node); cls && cls != node && IsNamedByWords(cls))
            return FindVerb(locution, mask, cls, nullptr);
    // A position no verb says (prepositions mean the position links) is a
    // state: the thing is there, said with être, the verb the pronoun and
    // possession rules expect of a position ("Pierre est dans une rue").
    CONCEPT* position = memory->GetAccessConcept(AX_geoPosAction);
    if (!resume && position && IsAByTruth(node, position, pRelation ? pRelation->data.fTruth : 1.0f))
        return FindChildWordConcept(memory->GetGrammarConcept(GX_auxilaryB), WORD_FLAGS_t{});
    return nullptr;
}

CONCEPT* GENERATED_SENTENCE::FindInfinitiveForm(ASSOCIATION* form, CONCEPT* wordConcept, WORD_FLAGS_t mask)
{
    if (!form)
        return nullptr;
    // The persons asked sort out an infinitive that is said for some
    // persons only; one that carries no person (the lexicon's infinitives
    // carry none) is said for every person, or no locution verb would ever
    // be conjugated.
    const WORD_FLAGS_t persons = mask.And(PERSON_MASK);
    const auto sayable = [&](const ASSOCIATION* f) {
        return f->Type.HasAll(bInfinitive) && (!f->Type.Shares(PERSON_MASK) || f->Type.HasAll(persons));
    };
    if (FormHas(form, bVerb) && sayable(form))
        return wordConcept;
    if (!FormHas(form, bVerb))
        return nullptr;
    for (ASSOCIATION* source : form->aSources)
        if (source && sayable(source))
            return AsConcept(source);
    return nullptr;
}

CONCEPT* GENERATED_SENTENCE::FindLocutionInfinitive(CONCEPT* locution, WORD_FLAGS_t mask)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* wordGroup = memory ? memory->GetAccessConcept(AX_wordGroup) : nullptr;
    CONCEPT* element = FirstElementInOrder(locution);
    for (int32_t step = 0; element && step < kVerbWalkLimit; ++step) {
        ASSOCIATION* form = ASSOCIATION::GetInterface(element);
        if (!form && wordGroup && CONCEPT::IsA(element, wordGroup))
            return FindLocutionInfinitive(element, mask);
        if (CONCEPT* found = FindInfinitiveForm(form, element, mask))
            return found;
        element = NextElementInOrder(element, locution);
    }
    return nullptr;
}

bool GENERATED_SENTENCE::InfinitiveMeansLink(ASSOCIATION* form, WORD_FLAGS_t mask, CONCEPT* link)
{
    MEMORY* memory = MemoryOf(this);
    if (!link)
        link = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    CONCEPT* infinitive = form ? FindInfinitiveForm(form, AsConcept(form), mask) : nullptr;
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!infinitive || !mean || !link)
        return false;
    return FindOwnRelation(infinitive, [&](RELATION* r, int32_t slot) {
               return slot == 0 && LinkIsA(r, mean) && EndConcept(r, 2) == link;
           }) != nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Conjugating the main verb
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::ConjugateMainVerb(CONCEPT* infinitive, GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask)
{
    ASSOCIATION* form = ASSOCIATION::GetInterface(infinitive);
    if (!form || !group)
        return;
    WORD_FLAGS_t asked = (uGenFlags & GF_PAST) || mask.Shares(bPastInd) ? bPastPart : mask;
    if (!asked.Shares(PERSON_MASK))
        asked = asked.Or(SubjectPerson());
    ASSOCIATION* conjugated = LEXICON::Conjugate(form, form->Type.And(VERB_GROUP_MASK).Or(asked));
    if (!conjugated)
        return;
    GENERATED_WORD* word = group->AddWord(conjugated, nullptr);
    if (word && asked.Shares(bPastPart))
        AgreePastParticiple(word);
    // An attribute link without a result element keeps its concept: the
    // text is written only from groups whose concept the utterance says.
    if (group->pConcept && (group->pConcept->conceptFlags & kAttributeLink))
        if (CONCEPT* result = CONCEPT::GetSubElement(group->pConcept, 5, 0))
            group->pConcept = result;
}
