// Word groups: matching the words at a position against the known groups
// that hold the first word, making a new group of a run of words, and the
// meaning a new group takes (by analogy with its parent's elements, or
// built from the words of a nominal group).
//
// Index of this file:
// [SECTION] Known groups
// [SECTION] New groups
// [SECTION] Meanings of a new group
#include "language/understanding/word_groups.h"
#include "language/understanding/number_word_values.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_concepts.h"

#include "core/dyn_array.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <cstdio>
#include <cstring>
#include <iterator>

//-------------------------------------------------------------------------
// [SECTION] Known groups
//-------------------------------------------------------------------------

namespace {

// A run that asks for more words than any group holds reads no further.
constexpr int32_t kRunWordsMax = 64;

// The membership relation of the element in the group; null when none.
RELATION* MembershipOf(CONCEPT* group, CONCEPT* element)
{
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR pair;
    while (NextGroupElement(group, &pair, nullptr, &it, 0)->entry->relation) {
        if (pair.element == element)
            return pair.entry->relation;
    }
    return nullptr;
}

// Each element after the first follows the one before it in the group's chain.
bool FollowInGroup(CONCEPT* group, CONCEPT* const* elements, int32_t count)
{
    for (int32_t k = 1; k < count; ++k) {
        RITER it(elements[k - 1], &RITER_FILTERS[0], &RITER_FILTERS[1]);
        COMPLETE_RELATION* entry = FindFollowRelation(elements[k - 1], elements[k], kFollowSuccessor, group, &it, nullptr);
        if (!entry || !entry->relation)
            return false;
    }
    return true;
}

// The group's word elements taken by the run's words (slot per word); the
// number of words the group covers from the first, 0 when it is refused.
int32_t MatchGroup(CONCEPT* group, CONCEPT* first, CONCEPT* wordRole, const TAL::WORD_RUN* run)
{
    const int32_t n = run->runLength < kRunWordsMax ? run->runLength : kRunWordsMax;
    CONCEPT* slots[kRunWordsMax] = {};
    RELATION* firstMembership = MembershipOf(group, first);
    const float threshold = firstMembership ? INTERFACEABLE::WeightRatio(group, firstMembership) : 0.0f;

    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR pair;
    while (NextGroupElement(group, &pair, wordRole, &it, 0)->entry->relation) {
        CONCEPT* element = CONCEPT::Cast(pair.element);
        if (!element || INTERFACEABLE::WeightRatio(group, pair.entry->relation) < threshold)
            continue;
        int32_t taker = -1;
        for (int32_t j = 0; j < n && taker < 0; ++j) {
            if (!slots[j] && run->words[j] && CONCEPT::IsA(run->words[j], element))
                taker = j;
        }
        if (taker < 0)
            return 0; // an element no word takes
        slots[taker] = element;
    }
    bool firstPlaced = false;
    for (int32_t j = 0; j < n && !firstPlaced; ++j)
        firstPlaced = slots[j] == first;
    for (int32_t j = 0; j < n && !firstPlaced; ++j) {
        if (!slots[j] && run->words[j] && CONCEPT::IsA(run->words[j], first)) {
            slots[j] = first;
            firstPlaced = true;
        }
    }
    int32_t begin = 0;
    int32_t end = n;
    while (end > 0 && !slots[end - 1])
        --end;
    while (begin < end && !slots[begin])
        ++begin;
    for (int32_t j = begin; j < end; ++j) {
        // A word without meaning ("l" of "de l'eau") is no word element, yet
        // it stands in the group's chain: it fills its own place, or a group
        // with such a word inside would never be known again and every
        // sentence would make it anew.
        if (!slots[j] && run->words[j] && MembershipOf(group, run->words[j]))
            slots[j] = run->words[j];
        if (!slots[j])
            return 0; // a gap inside the group
    }
    // A member word without meaning may also end the group ("revoir" of
    // "au revoir", "bas" of "l\xE0-bas"): it is taken when the group's chain
    // goes on with it.
    while (end < n && run->words[end] && MembershipOf(group, run->words[end])) {
        slots[end] = run->words[end];
        if (!FollowInGroup(group, slots + begin, end + 1 - begin)) {
            slots[end] = nullptr;
            break;
        }
        ++end;
    }
    if (end - begin < 2)
        return 0;
    return FollowInGroup(group, slots + begin, end - begin) ? end - begin : 0;
}

} // namespace

CONCEPT* MatchWordGroups(CONCEPT* first, TAL::WORD_RUN* run, int meaningRequired)
{
    if (!run)
        return nullptr;
    run->makeNewConcept = 1;
    CONCEPT* groupAction = Handle(first, AX_groupAction);
    CONCEPT* meanAction = Handle(first, AX_meanAction);
    CONCEPT* wordGroup = Handle(first, AX_wordGroup);
    CONCEPT* memberRole = groupAction ? CONCEPT::GetSubElement(groupAction, 2, 0) : nullptr;
    CONCEPT* wordRole = meanAction ? CONCEPT::GetSubElement(meanAction, 0, 0) : nullptr;
    if (!memberRole || !wordRole || !wordGroup || !run->words || run->runLength < 2 ||
        !CONCEPT::IsA(first, memberRole))
        return nullptr;
    // The word's own membership relations, in their order, then those of
    // the forms it is an inflection of ("pommes" of "pomme", for "pommes de
    // terre"): a search that walked all the word's parents would read every
    // word of "word".
    CONCEPT* heads[8] = {first};
    int32_t headCount = 1;
    for (int32_t next = 0; headCount < static_cast<int32_t>(std::size(heads));) {
        CONCEPT* parent = CONCEPT::NextPlainParentConcept(first, &next);
        if (!parent)
            break;
        if (ASSOCIATION::GetInterface(parent))
            heads[headCount++] = parent;
    }
    for (int32_t h = 0; h < headCount; ++h) {
        CONCEPT* head = heads[h];
        for (COMPLETE_RELATION* entry : head->relationEnds) {
            RELATION* membership = entry ? entry->relation.Get() : nullptr;
            if (!membership || membership->data.T != head || membership->data.L != groupAction)
                continue;
            CONCEPT* group = CONCEPT::Cast(membership->data.S);
            if (!group || group == head || !CONCEPT::IsA(group, wordGroup))
                continue;
            MEANING_PAIR meaning;
            if (meaningRequired && !GetFirstMeaning(group, &meaning)->entry->relation)
                continue;
            const int32_t covered = MatchGroup(group, head, wordRole, run);
            if (covered == 0)
                continue;
            run->wordCount = covered;
            run->score = 1.0f;
            run->makeNewConcept = 0;
            return group;
        }
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] New groups
//-------------------------------------------------------------------------

namespace {

// The word's text in a group name: its form's text, else its name.
const char* WordText(CONCEPT* word)
{
    ASSOCIATION* form = ASSOCIATION::GetInterface(word);
    if (form && form->szText[0])
        return form->szText;
    const char* name = INTERFACEABLE::GetName(word);
    return name ? name : "";
}

// Appends the text and a '+' to the name, cutting at the limit.
void AppendToName(char* name, int32_t* used, const char* text)
{
    for (const char* c = text; *c && *used < TAL::kGroupNameMax; ++c)
        name[(*used)++] = *c;
    if (*used < TAL::kGroupNameMax)
        name[(*used)++] = '+';
    name[*used] = 0;
}

void LookForMeaning(CONCEPT* parent, TAL::WORD_RUN* run, CONCEPT* group);

} // namespace

CONCEPT* MakeWordGroupConcept(CONCEPT* parent, TAL::WORD_RUN* run, CONCEPT* meaning, GROUP_MEANING sought)
{
    if (!run || !run->makeNewConcept)
        return parent;
    MEMORY* memory = parent ? INTERFACEABLE::GetMemory(parent) : nullptr;
    if (!memory)
        return nullptr;
    // The group is made with its own name: made with its class's name and
    // renamed, it would take that name's key from the class for a moment,
    // and the key's return to the class walks the memory's concepts.
    char name[TAL::kGroupNameMax + 1] = "WG:";
    int32_t used = 3;
    for (int32_t i = 0; i < run->runLength; ++i)
        if (CONCEPT* word = run->words ? run->words[i] : nullptr)
            AppendToName(name, &used, WordText(word));
    if (used > 3 && name[used - 1] == '+')
        name[--used] = 0;
    CONCEPT* group = memory->CreateConcept(parent, name, 0x200, 1.0f);
    if (!group)
        return nullptr;
    CONCEPT* sentenceElem = memory->GetAccessConcept(AX_sentenceElem);
    CONCEPT* previous = nullptr;
    for (int32_t i = 0; i < run->runLength; ++i) {
        CONCEPT* word = run->words ? run->words[i] : nullptr;
        if (!word)
            continue;
        RELATION* membership = AddGroupElement(group, word, sentenceElem, previous, 0);
        if (membership)
            INTERFACEABLE::SetInstanceLevel(membership, INTERFACEABLE::GetInstanceLevel(group), 0);
        previous = word;
    }
    if (meaning)
        AddMeaning(group, meaning, 0);
    else if (sought == GROUP_MEANING::kLookFor)
        LookForMeaning(parent, run, group);
    return group;
}

//-------------------------------------------------------------------------
// [SECTION] Meanings of a new group
//-------------------------------------------------------------------------

RELATION* TransferElementMeaning(CONCEPT* word, CONCEPT* element, CONCEPT* meaning, CONCEPT* group)
{
    if (!word || !element || !meaning || !group)
        return nullptr;
    // The element's own relation along the meaning, whose target is a
    // relation that holds the meaning: the target's end at the slot where the
    // meaning stands (the meaning itself when it is one of the target's ends,
    // else the face of the nested relation through which it was found).
    for (COMPLETE_RELATION* entry : element->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (!r || r->data.S != element || r->data.L != meaning)
            continue;
        RELATION* target = RELATION::GetInterface(r->data.T);
        if (!target)
            continue;
        int32_t slot = -1;
        if (target->data.FindSimilar(meaning, &slot, nullptr) != meaning)
            continue;
        // A direct end is answered at once without a slot; it holds over a
        // nested find noted earlier in the same search.
        for (int32_t i = 0; i < 4; ++i) {
            if (target->data.End(i) == meaning) {
                slot = i;
                break;
            }
        }
        CONCEPT* end = slot >= 0 ? CONCEPT::Cast(target->data.End(slot)) : nullptr;
        if (end)
            return AddMeaning(group, end, 0);
    }
    // Else through the element's best meaning and the word's.
    CONCEPT* a = GetBestMeaning(element);
    CONCEPT* c = GetBestMeaning(word);
    if (!a || !c)
        return nullptr;
    for (COMPLETE_RELATION* entry : a->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (!r || r->data.S != a || r->data.L != meaning)
            continue;
        RELATION* target = RELATION::GetInterface(r->data.T);
        int32_t slot = -1;
        float threshold = 0.5f;
        if (!target || target->data.FindSimilar(meaning, &slot, &threshold) != meaning)
            continue;
        INTERFACEABLE* link = target->data.L;
        for (COMPLETE_RELATION* other : c->relationEnds) {
            RELATION* q = other ? other->relation.Get() : nullptr;
            if (q && q->data.S == c && q->data.L == link && q->data.T == meaning)
                return AddMeaning(group, c, 0);
        }
    }
    return nullptr;
}

void SetGroupHourCount(CONCEPT* group, double number)
{
    CONCEPT* hour = Handle(group, AX_hour);
    if (!hour || !CONCEPT::IsA(group, hour))
        return;
    ITIME* time = ITIME::GetInterface(group);
    if (!time) {
        time = ITIME::Create(INTERFACEABLE::GetMemory(group));
        if (!time)
            return;
        INTERFACEABLE::Attach(group, time, 0);
    }
    ITIME::SetTime(time, number < 0.0 ? 1 : static_cast<int64_t>(number));
}

namespace {

// The action whose result the concept is (<A, resultAction, concept>); null when none.
CONCEPT* ResultOwner(CONCEPT* node, CONCEPT* resultAction)
{
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (r && r->data.L == resultAction && r->data.T == node && r->data.S != node)
            return CONCEPT::Cast(r->data.S);
    }
    return nullptr;
}

// The first element of the group's chain (its first in relation order that no other follows).
CONCEPT* FirstElement(CONCEPT* group)
{
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR pair;
    NextGroupElement(group, &pair, nullptr, &it, 0);
    return pair.entry->relation ? CONCEPT::Cast(pair.element) : nullptr;
}

// The parent's elements walked in step with the run's words, each pair
// offered every meaning of the parent in turn; true at the first transfer.
bool MeaningByAnalogy(CONCEPT* parent, TAL::WORD_RUN* run, CONCEPT* group)
{
    CONCEPT* first = FirstElement(parent);
    if (!first)
        return false;
    RITER meanings(parent, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(parent, &pair, &meanings)->entry->relation) {
        CONCEPT* m = CONCEPT::Cast(pair.element);
        if (!m)
            continue;
        CONCEPT* element = first;
        for (int32_t i = 0; i < run->runLength && element; ++i) {
            if (TransferElementMeaning(run->words[i], element, m, group))
                return true;
            if (i + 1 >= run->runLength || !run->words[i + 1])
                break;
            RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            COMPLETE_RELATION* next = FindFollowRelation(element, nullptr, kFollowSuccessor, parent, &it, nullptr);
            CONCEPT* successor = next && next->relation ? EntryEnd(next, 0) : nullptr;
            element = successor && CONCEPT::IsA(run->words[i + 1], successor) ? successor : nullptr;
        }
    }
    return false;
}

// What an attribute relation's target is (attributeAction's target role):
// the kind of the qualities adjectives mean.
CONCEPT* QualityKind(MEMORY* memory)
{
    CONCEPT* attribute = memory ? memory->GetAccessConcept(AX_attributeAction) : nullptr;
    return attribute ? CONCEPT::GetSubElement(attribute, 2, 0) : nullptr;
}

// The word means a thing first: its first meaning is neither an action
// nor a quality (the meaning an adjective was given, AdjectiveQuality).
bool NamesAThing(CONCEPT* word)
{
    MEANING_PAIR first;
    if (!GetFirstMeaning(word, &first)->entry->relation)
        return false;
    CONCEPT* m = CONCEPT::Cast(first.element);
    CONCEPT* quality = QualityKind(INTERFACEABLE::GetMemory(word));
    return m && !(m->conceptFlags & kConceptAction) && !(quality && CONCEPT::IsA(m, quality));
}

// The meaning concept of a nominal group, built from its words' meanings.
void BuildNominalMeaning(TAL::WORD_RUN* run, CONCEPT* group, MEMORY* memory)
{
    CONCEPT* nominalGR = memory->GetAccessConcept(AX_nominalGR);
    CONCEPT* resultAction = memory->GetAccessConcept(AX_resultAction);
    CONCEPT* numberResult = memory->GetAccessConcept(AX_numberResult);
    CONCEPT* meaningConcept = nullptr;
    bool question = false;
    double number = -1.0;
    TAL::SAID_NUMBER numberWords;
    DYN_ARRAY<CONCEPT*> attributes;
    // The group's noun names the kind, the adjectives beside it qualities of
    // the group's concept ("un gros camion", "une jeune femme", "un v\xE9lo
    // bleu"). The noun: the first word that is a noun and no adjective and
    // means something; else a nominal group inside the run ("un v\xE9lo"
    // already known, then "bleu"); else the first word that may be either
    // and means a thing ("un grand chien", "un caf\xE9 chaud": the lexicon
    // gives the adjective no meaning).
    bool possessed = false;
    bool counted = false;
    int32_t noun = -1;
    int32_t nested = -1;
    int32_t either = -1;
    for (int32_t i = 0; i < run->runLength; ++i) {
        CONCEPT* word = run->words[i];
        ASSOCIATION* form = word ? GetWordAssociation(word) : nullptr;
        possessed = possessed || (form && form->Type.Shares(bArticle) && form->Type.Shares(bPossessive));
        counted = counted || TAL::NumberWordValue(form) >= 0.0;
        if (!word || (form && (!form->Type.Shares(bNoun) || form->Type.Shares(bArticle))))
            continue;
        MEANING_PAIR first;
        if (form && !form->Type.Shares(bAdjective) && GetFirstMeaning(word, &first)->entry->relation)
            noun = noun < 0 ? i : noun;
        else if (!form && nominalGR && CONCEPT::IsA(word, nominalGR) && NamesAThing(word))
            nested = nested < 0 ? i : nested;
        else if (form && NamesAThing(word))
            either = either < 0 ? i : either;
    }
    const int32_t head = noun >= 0 ? noun : nested >= 0 ? nested : either;
    // The adjectives qualify the group wherever they stand, before the noun
    // or after it: the group is then one of its kind.
    auto qualifies = [&](int32_t i) {
        ASSOCIATION* form = run->words[i] ? GetWordAssociation(run->words[i]) : nullptr;
        return head >= 0 && i != head && form && form->Type.Shares(bAdjective) && !form->Type.Shares(bInvariable);
    };
    bool qualified = false;
    for (int32_t i = 0; i < run->runLength; ++i)
        qualified = qualified || qualifies(i);
    DYN_ARRAY<CONCEPT*> qualities;
    for (int32_t i = 0; i < run->runLength; ++i) {
        CONCEPT* word = run->words[i];
        if (!word)
            continue;
        ASSOCIATION* form = GetWordAssociation(word);
        // "vingt et un": et adds the unit after it to the number.
        if (i > 0 && i + 1 < run->runLength && run->words[i - 1] && run->words[i + 1]) {
            const double unit = TAL::UnitJoinedByEt(GetWordAssociation(run->words[i - 1]), form,
                                                    GetWordAssociation(run->words[i + 1]));
            if (unit >= 0.0) {
                numberWords.Add(unit);
                number = numberWords.Value();
                ++i;
                continue;
            }
        }
        if (form && form->Type.Shares(bArticle))
            continue;
        if (const double said = TAL::NumberWordValue(form); said >= 0.0) {
            numberWords.Add(said);
            number = numberWords.Value();
            continue;
        }
        if (qualifies(i)) {
            if (CONCEPT* quality = AdjectiveQuality(word))
                *qualities.Push() = quality;
            continue;
        }
        const bool nominal = (form && form->Type.Shares(bNoun.Or(bPropername))) ||
                             (nominalGR && CONCEPT::IsA(word, nominalGR));
        RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        MEANING_PAIR pair;
        while (NextMeaning(word, &pair, &it)->entry->relation) {
            CONCEPT* m = CONCEPT::Cast(pair.element);
            if (!m)
                continue;
            if (m->conceptFlags & kConceptWhWord)
                question = true;
            const bool action = (m->conceptFlags & kConceptAction) != 0;
            if (CONCEPT* owner = resultAction ? ResultOwner(m, resultAction) : nullptr) {
                *attributes.Push() = owner;
            } else if (nominal && !action) {
                if (!meaningConcept) {
                    // A qualified or possessed group is one of its kind, not
                    // the kind ("ta cl\xE9" is one key); a name names its
                    // one ("de Marie").
                    const bool name = form && form->Type.Shares(bPropername) && !qualified && !counted;
                    meaningConcept = name || (INTERFACEABLE::IsLevelZero(m) && !CONCEPT::HasChild(m) && !qualified &&
                                              !possessed && !counted)
                                         ? m
                                         : memory->CreateConcept(m, nullptr, 0x200, 1.0f);
                } else if (meaningConcept != m) {
                    CONCEPT::AddParent(meaningConcept, m, 1.0f);
                }
            } else if (numberResult && CONCEPT::IsA(m, numberResult)) {
                number = GetNumericValue(m);
            }
        }
    }
    for (CONCEPT* attribute : attributes) {
        if (!meaningConcept) {
            CONCEPT* subjectRole = CONCEPT::GetSubElement(attribute, 0, 0);
            meaningConcept = subjectRole ? memory->CreateConcept(subjectRole, nullptr, 0x200, 1.0f) : nullptr;
            if (!meaningConcept)
                continue;
        }
        CONCEPT::CreateRelation(meaningConcept, attribute, CONCEPT::GetSubElement(attribute, 2, 0), nullptr, 1.0f, 0);
    }
    if (!meaningConcept)
        return;
    CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
    for (CONCEPT* quality : qualities)
        if (attribute)
            CONCEPT::CreateRelation(meaningConcept, attribute, quality, nullptr, 1.0f, 0);
    // A counted group ("deux pommes") is as many as its number says.
    // An hour's number is its time (below).
    CONCEPT* hour = memory->GetAccessConcept(AX_hour);
    if (counted && number >= 0.0 && attribute && !(hour && CONCEPT::IsA(meaningConcept, hour)))
        if (CONCEPT* figure = memory->GetNumberConcept(static_cast<float>(number)))
            CONCEPT::CreateRelation(meaningConcept, attribute, figure, nullptr, 1.0f, 0);
    if (meaningConcept->conceptFlags & kConceptNotAction)
        SetGroupHourCount(meaningConcept, number);
    if (question) {
        if (CONCEPT* whWord = memory->GetAccessConcept(AX_whWord))
            CONCEPT::AddParent(meaningConcept, whWord, 1.0f);
    }
    AddMeaning(group, meaningConcept, 0);
}

void LookForMeaning(CONCEPT* parent, TAL::WORD_RUN* run, CONCEPT* group)
{
    if (MeaningByAnalogy(parent, run, group))
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(group);
    CONCEPT* nominalGR = memory->GetAccessConcept(AX_nominalGR);
    if (nominalGR && CONCEPT::IsA(parent, nominalGR))
        BuildNominalMeaning(run, group, memory);
}

} // namespace

// The quality an adjective means: its first meaning that is no action,
// else a new quality (a kind of what an attribute's target is) it is made
// to mean (as an adjective the lexicon gives no meaning).
CONCEPT* AdjectiveQuality(CONCEPT* word)
{
    // A form made from another adjective ("grande" from "grand") means the
    // quality of that one: every form of the adjective says the one quality,
    // which its base form's word names when it is said back. The walk is
    // bounded, should sources ever loop.
    constexpr int32_t kSourceStepsMax = 4;
    for (int32_t step = 0; word && step < kSourceStepsMax; ++step) {
        MEANING_PAIR pair;
        RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        while (NextMeaning(word, &pair, &it)->entry->relation) {
            CONCEPT* m = CONCEPT::Cast(pair.element);
            if (m && !(m->conceptFlags & kConceptAction))
                return m;
        }
        ASSOCIATION* form = GetWordAssociation(word);
        ASSOCIATION* base = form && form->aSources.count > 0 ? form->aSources[0] : nullptr;
        CONCEPT* baseWord = base && base != form && base->Type.Shares(bAdjective)
                                ? WORD_ANALYSIS_t::GetConcept(base, WORDF_NO_MEANING)
                                : nullptr;
        if (!baseWord)
            break;
        word = baseWord;
    }
    if (!word)
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(word);
    CONCEPT* quality = memory ? memory->CreateConcept(QualityKind(memory), nullptr, 0x200, 1.0f) : nullptr;
    if (quality)
        AddMeaning(word, quality, 0);
    return quality;
}
