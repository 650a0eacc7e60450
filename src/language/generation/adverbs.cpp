// Adverbs and gerunds of the verb group: an action that is a kind of
// several actions is said by its verb (its effective parent) and its other
// action parents, as adverbs ("courir vite") or as gerund phrases ("en
// chantant"), by the adverb slot of the verbal group model.
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

namespace {

// Bound of the walks along a model's elements.
constexpr int32_t kAdverbElementLimit = 64;

// Calls visit(parent) for each parent of the action that is an action, its
// effective parent aside, in parent order.
template <typename VISIT>
void ForOtherActionParents(CONCEPT* action, VISIT visit)
{
    if (!action)
        return;
    CONCEPT* effective = CONCEPT::GetEffectiveParent(action);
    RITER parents(action, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* parent = CONCEPT::NextParentConcept(action, &parents))
        if (parent != effective && (parent->conceptFlags & kConceptAction))
            visit(parent);
}

} // namespace

void GENERATED_SENTENCE::RealiseAdverbModel(CONCEPT* slot, GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !slot || !pVerbGroup)
        return;
    CONCEPT* adverb = memory->GetGrammarConcept(GX_adverb);
    CONCEPT* gerund = memory->GetGrammarConcept(GX_gerondif);
    CONCEPT* element = FirstElementInOrder(slot);
    for (int32_t step = 0; element && step < kAdverbElementLimit; ++step) {
        if (IsKindOf(element, gerund))
            AddGerundGroup(pVerbGroup->pConcept, element, group);
        else if (IsKindOf(element, adverb))
            AddActionAdverbs(pVerbGroup->pConcept);
        element = NextElementInOrder(element, slot);
    }
}

void GENERATED_SENTENCE::AddActionAdverbs(CONCEPT* action)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !action || !pVerbGroup)
        return;
    GENERATED_WORD_GROUP* verbGroup = pVerbGroup;
    ForOtherActionParents(action, [&](CONCEPT* parent) {
        if (ASSOCIATION* form = GetWordFormOfConcept(parent, nullptr, bAdverb, 1))
            verbGroup->AddWord(form, verbGroup->pConcept);
    });
    // The adverb locutions that mean the action, word by word.
    CONCEPT* adverb = memory->GetGrammarConcept(GX_adverb);
    int32_t at = 0;
    while (CONCEPT* meaning = NextWordMeaning(action, &at)) {
        if (!CONCEPT::IsWordGroup(meaning) || !IsKindOf(meaning, adverb))
            continue;
        CONCEPT* element = FirstElementInOrder(meaning);
        for (int32_t step = 0; element && step < kAdverbElementLimit; ++step) {
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(element))
                verbGroup->AddWord(form, verbGroup->pConcept);
            element = NextElementInOrder(element, meaning);
        }
    }
}

void GENERATED_SENTENCE::AddGerundGroup(CONCEPT* verb, CONCEPT* model, GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !verb || !model || !group)
        return;
    CONCEPT* participle = memory->GetGrammarConcept(GX_presentParticiple);
    CONCEPT* adverb = memory->GetGrammarConcept(GX_adverb);
    ForOtherActionParents(verb, [&](CONCEPT* parent) {
        // A parent that no verb says gets no phrase: its opening word would
        // stand alone ("en").
        const int32_t groupCount = group->aWords.count;
        const int32_t verbCount = pVerbGroup->aWords.count;
        bool participleWritten = false;
        CONCEPT* element = FirstElementInOrder(model);
        for (int32_t step = 0; element && step < kAdverbElementLimit; ++step) {
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(element)) {
                group->AddWord(form, element);
            } else if (IsKindOf(element, participle)) {
                const int32_t before = pVerbGroup->aWords.count;
                AddConjugatedVerb(parent, bPresentPart);
                participleWritten = participleWritten || pVerbGroup->aWords.count > before;
            } else if (IsKindOf(element, adverb)) {
                AddActionAdverbs(parent);
            }
            element = NextElementInOrder(element, model);
        }
        if (!participleWritten) {
            group->aWords.count = groupCount;
            pVerbGroup->aWords.count = verbCount;
        }
    });
}
