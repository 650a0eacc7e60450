// The element record of a word-sequence element: meanings, then the flags
// of a word group (from its members) or of a single word (from its form).
#include "language/understanding/element_analysis.h"

#include "core/dyn_array.h"
#include "core/frame_allocator.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_groups.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

namespace TAL {

namespace {

// Appends the element's meanings not yet kept; the number of actions appended.
int32_t GatherMeanings(ELEMENT_INFO* info, CONCEPT* element)
{
    int32_t actions = 0;
    RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (info->meaningCount < ELEMENT_INFO::kMeaningsMax && NextMeaning(element, &pair, &it)->entry->relation) {
        CONCEPT* meaning = CONCEPT::Cast(pair.element);
        if (!meaning)
            continue;
        bool kept = false;
        for (int32_t i = 0; i < info->meaningCount && !kept; ++i)
            kept = info->meanings[i] == meaning;
        if (kept)
            continue;
        info->meanings[info->meaningCount++] = meaning;
        if (meaning->conceptFlags & kConceptAction)
            ++actions;
    }
    return actions;
}

// 1 when the word means whWord.
bool MeansQuestion(CONCEPT* word, CONCEPT* whWord)
{
    MEANING_PAIR pair;
    return whWord && FindMeaning(&pair, word, whWord)->entry->relation;
}

void SetFlag(ELEMENT_INFO* info, uint32_t flag, bool on)
{
    info->flags = on ? (info->flags | flag) : (info->flags & ~flag);
}

// The group kind on the element's path to wordGroup; null when the element
// is no word group.
CONCEPT* GroupKind(CONCEPT* element, CONCEPT* wordGroup)
{
    if (!wordGroup)
        return nullptr;
    CONCEPT::IS_A_STRENGTH path{};
    CONCEPT::IsAWithStrength(element, &path, wordGroup);
    if (!path.found || !path.entry || !path.entry->relation)
        return nullptr;
    const RELATION_DATA_t& data = path.entry->relation->data;
    return CONCEPT::Cast(data.S == element ? data.T : data.S);
}

void AnalyseGroup(ELEMENT_INFO* info, CONCEPT* element, CONCEPT* kind, WORD_FLAGS_t mask, MEMORY* memory)
{
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(element, memory->GetAccessConcept(AX_sentenceElem), &members, &visits);
    // The words of the base memory are no kinds of sentenceElem, though the
    // groups chain them along it: a group that gives back nothing or itself is
    // walked again without the class, or its words would never be read.
    if (members.count == 0 || (members.count == 1 && members[0] == element)) {
        members.count = 0;
        GROUP_WALK_MARK again;
        FlattenGroup(element, nullptr, &members, &again);
    }
    CONCEPT* whWord = memory->GetAccessConcept(AX_whWord);
    DYN_ARRAY<CONCEPT*> words; // the members with a word form, in order
    for (CONCEPT* member : members) {
        if (!member)
            continue;
        if (MeansQuestion(member, whWord))
            info->flags |= ELEM_QUESTION_WORD;
        if (ASSOCIATION::GetInterface(member))
            *words.Push() = member;
    }
    if (words.count > 0)
        info->firstMemberWord = words[0];
    if (info->flags & ELEM_ALL_ACTIONS) {
        SetFlag(info, ELEM_INFINITIVE, mask.And(TENSE_MASK) == bInfinitive);
        CONCEPT* auxilary = memory->GetAccessConcept(AX_auxilary);
        CONCEPT* lastVerb = nullptr;
        CONCEPT* lastAuxiliary = nullptr;
        for (CONCEPT* word : words) {
            if (!ASSOCIATION::GetInterface(word)->Type.Shares(bVerb))
                continue;
            lastVerb = word;
            if (auxilary && CONCEPT::IsA(word, auxilary))
                lastAuxiliary = word;
        }
        CONCEPT* auxilaryB = memory->GetAccessConcept(AX_auxilaryB);
        if (lastAuxiliary && lastAuxiliary != lastVerb && auxilaryB && CONCEPT::IsA(lastAuxiliary, auxilaryB))
            info->flags |= ELEM_AUXILIARY_B;
        return;
    }
    CONCEPT* nominal = memory->GetAccessConcept(AX_nominalGR);
    if (!nominal || !kind || !CONCEPT::IsA(kind, nominal))
        return;
    for (CONCEPT* word : words) {
        const WORD_FLAGS_t type = ASSOCIATION::GetInterface(word)->Type;
        if (type.Shares(bPrep))
            info->flags |= ELEM_HAS_PREPOSITION;
        else if (type.Shares(bNoun))
            info->flags |= ELEM_HAS_NOUN;
    }
}

} // namespace

void AnalyseElement(ELEMENT_INFO* info, CONCEPT* element, WORD_FLAGS_t mask)
{
    MEMORY* memory = element ? INTERFACEABLE::GetMemory(element) : nullptr;
    if (!info || !memory)
        return;
    FRAME_SCOPE frame;
    const int32_t actions = GatherMeanings(info, element);
    SetFlag(info, ELEM_ALL_ACTIONS, info->meaningCount > 0 && actions == info->meaningCount);
    if (CONCEPT* kind = GroupKind(element, memory->GetAccessConcept(AX_wordGroup))) {
        AnalyseGroup(info, element, kind, mask, memory);
        return;
    }
    ASSOCIATION* form = ASSOCIATION::GetInterface(element);
    if (!form)
        return;
    // An adjective alone ("la maison est grande") means its quality as it
    // does beside a noun: without one, the end it fills would keep the
    // default of its slot, which the last quality talked about then stands
    // in for.
    if (info->meaningCount == 0 && form->Type.Shares(bAdjective) && !form->Type.Shares(bArticle))
        if (CONCEPT* quality = AdjectiveQuality(element))
            info->meanings[info->meaningCount++] = quality;
    SetFlag(info, ELEM_QUESTION_WORD, MeansQuestion(element, memory->GetAccessConcept(AX_whWord)));
    SetFlag(info, ELEM_ARTICLE, form->Type.And(CATEGORY_MASK) == bArticle);
}

bool AimsAtPlace(const ELEMENT_INFO& info, MEMORY* memory)
{
    CONCEPT* placeClass = GetGeoPositionTarget(memory);
    for (int32_t i = 0; placeClass && i < info.meaningCount; ++i) {
        RELATION* face = RELATION::GetInterface(info.meanings[i]);
        if (!face)
            face = CONCEPT::GetDefiningRelation(info.meanings[i]);
        if (face && face->data.T && CONCEPT::ElementIsA(face->data.T, placeClass))
            return true;
    }
    return false;
}

} // namespace TAL
