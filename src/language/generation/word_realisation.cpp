// Word realisation: the words that say a concept, numbers and their units,
// and the links of written words to their group's concept (see
// generated_sentence.h).
//
// Index of this file:
// [SECTION] Words and locutions
// [SECTION] Numbers and units
// [SECTION] Relation ends and group links
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/relation_questions.h"
#include "memory/model/access_names.h"
#include "memory/model/core_types.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

#include <cstdio>
#include <cstring>

namespace {

// Bound of the walks along element chains: a chain that loops ends here.
constexpr int32_t kElementLimit = 256;

// The word's sentence group index, for the agreement of adjectives.
int32_t GroupIndexOf(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group)
{
    int32_t index = 0;
    for (GENERATED_WORD_GROUP* g = sentence ? sentence->pFirstGroup : nullptr; g && index < kElementLimit;
         g = g->pNext, ++index)
        if (g == group)
            return index;
    return -1;
}

// A quality, as the attribute link's target: what an adjective says.
bool IsQuality(CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* attribute = memory ? memory->GetAccessConcept(AX_attributeAction) : nullptr;
    CONCEPT* quality = attribute ? CONCEPT::GetSubElement(attribute, 2, 0) : nullptr;
    return quality && node != quality && CONCEPT::IsA(node, quality);
}

// Appends the form's word and inflects it by the mask. A word that says a
// quality is an adjective there, even one that is also a noun (blanc,
// fou): it takes the adjective's feminine and plural.
GENERATED_WORD* AddInflected(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, ASSOCIATION* form,
                             CONCEPT* meaningConcept, WORD_FLAGS_t mask, bool inflect)
{
    GENERATED_WORD* word = group->AddWord(form, meaningConcept);
    if (!word || !inflect)
        return word;
    if (FormHas(form, bAdjective) && !FormHas(form, bVerb) && !FormHas(form, bInvariable) && IsQuality(group->pConcept))
        AppendAgreement(word, mask.Shares(bGenderF) && mask.Shares(bPers3.Or(bPers3P)), mask.Shares(bPers3P));
    else
        GENERATED_SENTENCE::InflectWord(sentence, form, word, GroupIndexOf(sentence, group), mask);
    return word;
}

// The unit locution of a role: the word group U of <U, followAction, W>, W
// the first word meaning the role that has no form of its own.
CONCEPT* FindUnitLocution(MEMORY* memory, CONCEPT* role)
{
    CONCEPT* unitWord = nullptr;
    int32_t at = 0;
    while (CONCEPT* w = NextWordMeaning(role, &at))
        if (!ASSOCIATION::GetInterface(w)) {
            unitWord = w;
            break;
        }
    RELATION* answer = unitWord ? QuerySubject(memory->GetAccessConcept(AX_wordGroup),
                                               memory->GetAccessConcept(AX_followAction), unitWord, nullptr, 1)
                                : nullptr;
    CONCEPT* unit = EndConcept(answer, 0);
    return unit != unitWord ? unit : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Words and locutions
//-------------------------------------------------------------------------

CONCEPT* GENERATED_SENTENCE::FindLocutionHeadWord(GENERATED_SENTENCE*, CONCEPT* locution)
{
    const WORD_FLAGS_t head = bNoun.Or(bAdverb).Or(bAdjective);
    CONCEPT* element = FirstElementInOrder(locution);
    for (int32_t step = 0; element && step < kElementLimit; ++step) {
        if (FormHas(ASSOCIATION::GetInterface(element), head))
            return element;
        element = NextElementInOrder(element, locution);
    }
    return nullptr;
}

void GENERATED_SENTENCE::RealiseWord(GENERATED_SENTENCE* sentence, ASSOCIATION* form, CONCEPT* meaningConcept,
                                     GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask)
{
    MEMORY* memory = MemoryOf(group);
    if (!memory || !meaningConcept)
        return;
    WORD_FLAGS_t unused;
    WORD_FLAGS_t& M = mask ? *mask : unused;
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);

    // A word spoken about: its own form, quoted.
    if (ASSOCIATION* own = ASSOCIATION::GetInterface(meaningConcept);
        own && wordClass && CONCEPT::IsA(meaningConcept, wordClass)) {
        const ASSOCIATION* head = group->pHeadWord ? group->pHeadWord->pWordForm : nullptr;
        if (!FormHas(head, bPropername))
            AddPrecedingWords(meaningConcept, wordClass, group->pConcept, group);
        if (GENERATED_WORD* word = group->AddWord(own, group->pConcept)) {
            char quoted[GENERATED_WORD::kTextMax + 1];
            std::snprintf(quoted, sizeof quoted, "\"%s\"", own->szText);
            word->SetText(quoted);
        }
        M = M.Or(bPers3);
        return;
    }

    // What says the concept: a locution or a word with a form, else the
    // group's head word.
    CONCEPT* found = nullptr;
    int32_t at = 0;
    while (CONCEPT* w = NextWordMeaning(meaningConcept, &at))
        if (CONCEPT::IsWordGroup(w) || ASSOCIATION::GetInterface(w)) {
            found = w;
            break;
        }
    // A thing no word names is said by its class's words: a class named by
    // a locution keeps all of it ("une pomme de terre"), never its head
    // word alone, which names another thing.
    CONCEPT* named = meaningConcept;
    if (CONCEPT* cls = found ? nullptr : GetOwnClass(meaningConcept)) {
        int32_t classAt = 0;
        CONCEPT* w = NextWordMeaning(cls, &classAt);
        while (w && !CONCEPT::IsWordGroup(w) && !ASSOCIATION::GetInterface(w))
            w = NextWordMeaning(cls, &classAt);
        if (w && CONCEPT::IsWordGroup(w)) {
            found = w;
            named = cls;
        }
    }
    if (!found && group->pHeadWord && group->pHeadWord->pWordForm)
        found = AsConcept(group->pHeadWord->pWordForm);
    if (!found)
        return;

    if (CONCEPT::IsWordGroup(found)) {
        CONCEPT* locution = FindMeaningLocution(named);
        CONCEPT* element = locution ? FindLocutionHeadWord(sentence, locution) : nullptr;
        CONCEPT* invariable = memory->GetGrammarConcept(GX_invariable);
        // From the head on; the walk reaches only members of the locution
        // through their own order relations. A plural stops at the first
        // preposition: the complement keeps its own number (pommes de terre).
        bool plural = M.Shares(bPers3P);
        for (int32_t step = 0; element && step < kElementLimit; ++step) {
            if (ASSOCIATION* elementForm = ASSOCIATION::GetInterface(element)) {
                plural = plural && !FormHas(elementForm, bPrep);
                AddInflected(sentence, group, elementForm, nullptr, M,
                             plural && !(invariable && CONCEPT::IsA(element, invariable)));
            }
            element = NextElementInOrder(element, locution);
        }
        return;
    }
    if (form)
        AddInflected(sentence, group, form, nullptr, M, true);
}

//-------------------------------------------------------------------------
// [SECTION] Numbers and units
//-------------------------------------------------------------------------

ASSOCIATION* CreateNumberWordForm(float value, CONCEPT* wordConcept)
{
    MEMORY* memory = MemoryOf(wordConcept);
    if (!memory)
        return nullptr;
    ASSOCIATION* form = LEXICON::MakeNumberForm(memory, value);
    if (form && !ASSOCIATION::GetInterface(wordConcept))
        INTERFACEABLE::Attach(wordConcept, form, 0);
    return form;
}

void GENERATED_SENTENCE::RealiseNumber(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(group);
    IFLOAT* number = group ? IFLOAT::GetInterface(group->pConcept) : nullptr;
    if (!memory || !number)
        return;
    char text[GENERATED_WORD::kTextMax + 1];
    std::snprintf(text, sizeof text, "%g", number->value);
    CONCEPT* numberConcept = memory->GetNumberConcept(number->value);
    CONCEPT* wordConcept = MakeWordConceptFromText(memory, text);
    ASSOCIATION* form = ASSOCIATION::GetInterface(wordConcept);
    if (!form)
        form = wordConcept ? CreateNumberWordForm(number->value, wordConcept)
                           : LEXICON::MakeNumberForm(memory, number->value);
    if (!form)
        return;
    group->AddWord(form, numberConcept);
    AddCountedUnit(sentence, group, number->value > 1.0f);
}

void GENERATED_SENTENCE::AddCountedUnit(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, bool plural,
                                        CONCEPT* link, RELATION* relation)
{
    MEMORY* memory = MemoryOf(group);
    if (!memory)
        return;
    if (!link)
        link = sentence && sentence->pVerbGroup ? sentence->pVerbGroup->pConcept : nullptr;
    if (!relation)
        relation = sentence ? sentence->pRelation : nullptr;
    const int32_t end = GetEndIndex(sentence, group->pConcept, relation);
    if (end < 0)
        return;
    // The role the number fills in the link's own definition, else in the
    // model the link stands for (a link without children counts as an
    // instance there and gives its parent's roles).
    CONCEPT* unit = nullptr;
    for (CONCEPT* model : {link, GetLinkModel(link)})
        if (!unit && model)
            unit = FindUnitLocution(memory, EndConcept(RELATION::Cast(model), end));
    if (!unit)
        return;

    WORD_FLAGS_t pluralMask = bPers3P;
    CONCEPT* element = FirstElementInOrder(unit);
    for (int32_t step = 0; element && step < kElementLimit; ++step) {
        ASSOCIATION* form = ASSOCIATION::AsAssociation(element);
        if (GENERATED_WORD* word = form ? group->AddWord(form, link) : nullptr; word && plural) {
            if (FormHas(form, bNoun))
                InflectWord(sentence, form, word, GroupIndexOf(sentence, group), pluralMask);
            else if (FormHas(form, bPrep))
                plural = false;
        }
        element = NextElementInOrder(element, unit);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Relation ends and group links
//-------------------------------------------------------------------------

int32_t GENERATED_SENTENCE::GetEndIndex(GENERATED_SENTENCE*, CONCEPT* node, RELATION* relation)
{
    if (!node || !relation)
        return -1;
    int32_t set = 0;
    for (int32_t i = 0; i < 4; ++i)
        set += relation->data.End(i) != nullptr;
    for (int32_t i = 0; i < set; ++i)
        if (relation->data.End(i) == node)
            return i;
    return -1;
}

RELATION* GENERATED_SENTENCE::LinkWordToGroupConcept(GENERATED_SENTENCE*, INTERFACEABLE* element,
                                                      CONCEPT* groupConcept)
{
    MEMORY* memory = MemoryOf(groupConcept);
    if (!memory || !element)
        return nullptr;
    CONCEPT* wordConcept = AsConcept(element);
    if (!wordConcept)
        if (ASSOCIATION* form = ASSOCIATION::GetInterface(element))
            for (ASSOCIATION* source : form->aSources)
                if ((wordConcept = source ? AsConcept(source) : nullptr))
                    break;
    if (!wordConcept)
        return nullptr;
    return CONCEPT::CreateRelation(groupConcept, memory->GetAccessConcept(AX_groupAction), wordConcept, nullptr,
                                   1.0f, 0);
}
