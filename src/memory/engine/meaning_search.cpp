// The search for the words that mean an element, and the questions built on
// it: whether an element has a word, whether two elements' words match, and
// whether two elements share a meaning.
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <new>

namespace {

// An element that stands for a negated relation is looked up through its
// effective parent, which may itself stand for one: a chain this long is a
// cycle in the data.
constexpr int32_t kNegatedParentDepth = 64;
// Words gathered by WordsMatch.
constexpr int32_t kMaxMatchedWords = 4096;

bool IsNegatedRelationFace(INTERFACEABLE* element)
{
    RELATION* relation = RELATION::GetInterface(element);
    return relation && !(relation->data.fTruth > 0.0f);
}

bool IsFiltered(const RITER* it)
{
    return it->walkMask != RITER_FILTERS[1];
}

// The filter table's entry holding value; fallback when none does.
const uint32_t* FilterEntry(uint32_t value, int32_t fallback)
{
    for (const uint32_t& entry : RITER_FILTERS)
        if (entry == value)
            return &entry;
    return &RITER_FILTERS[fallback];
}

// The caller's iterator made again on another element, with the same masks
// (the table's entries when they hold them, else the default ones).
void RebuildIterator(RITER* it, CONCEPT* node)
{
    const uint32_t* walk = FilterEntry(it->walkMask, 0);
    const uint32_t* exclusion = FilterEntry(it->exclusionMask, 1);
    it->~RITER();
    new (it) RITER(node, walk, exclusion);
}

// Whether a word means the element directly (a positive meaning relation
// of which it is the target, the meaning link's definition aside).
bool HasOwnWord(INTERFACEABLE* element, CONCEPT* mean, const RELATION* definition)
{
    CONCEPT* node = CONCEPT::Cast(element);
    if (!node)
        return false;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        const RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (relation && relation != definition && entry->EndIndex() == 2 && relation->data.fTruth > 0.0f &&
            CONCEPT::IsA(CONCEPT::Cast(relation->data.L), mean))
            return true;
    }
    return false;
}

// Whether the walk reached its current element through an inherited element
// that has words of its own: the branch stops there. (The start element is
// the root of every branch: its own words hide all its ancestors' words; the
// caller asks that once.)
bool BehindAWordedElement(const RITER* it, CONCEPT* mean, const RELATION* definition)
{
    FRAME_ARRAY<ITER_FILTER_t> path = FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(8);
    it->CopyHistory(path);
    for (const ITER_FILTER_t& at : path)
        if (at.element != it->state.element && HasOwnWord(at.element, mean, definition))
            return true;
    return false;
}

// The element whose words stand for the given one: itself, or for a
// negated relation the first effective parent up its chain that is not one
// (*moved set); null for a chain that loops.
INTERFACEABLE* WordedElement(INTERFACEABLE* element, bool* moved)
{
    int32_t depth = 0;
    while (element && IsNegatedRelationFace(element)) {
        if (++depth > kNegatedParentDepth)
            return nullptr;
        element = CONCEPT::GetEffectiveParent(element);
        *moved = true;
    }
    return element;
}

} // namespace

CONCEPT* OwnWordsAnswerAlone(INTERFACEABLE* element)
{
    bool moved = false;
    CONCEPT* node = CONCEPT::Cast(WordedElement(element, &moved));
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean)
        return nullptr;
    return HasOwnWord(node, mean, CONCEPT::GetDefiningRelation(mean)) ? node : nullptr;
}

CONCEPT::SEARCH_RESULT* CONCEPT::FindMeaningRelation(INTERFACEABLE* element, SEARCH_RESULT* result, RITER* iterator,
                                                     CONCEPT* cls, int stopBranch, int requireAssociation)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    // A negated relation has no words of its own: its effective parent's
    // stand for it, without the association requirement.
    bool moved = false;
    element = WordedElement(element, &moved);
    if (moved)
        requireAssociation = 0;
    CONCEPT* node = Cast(element);
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean)
        return result;
    // Moved to an effective parent, the caller's iterator is made again on
    // it, so that the next call resumes there.
    if (iterator && iterator->start != node)
        RebuildIterator(iterator, node);
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    RELATION_DATA_t pattern(GetSubElement(mean, 0, 0), mean, node, nullptr, 1.0f, kRelationHeld);
    // A default walk is narrowed to the meaning link on its first call; a
    // plain one stays on the element's own relations.
    const bool firstCall = it->NotStarted();
    if (firstCall && it->walkMask == RITER_FILTERS[0]) {
        it->SetLinkFilter(mean, 0xFF);
        it->walkMask = RITER_FILTERS[2];
    }
    // The definition of "meanAction" states its roles: it is nobody's word.
    RELATION* definition = GetDefiningRelation(mean);
    const bool stopAtStart = stopBranch && HasOwnWord(node, mean, definition);
    // Words of its own hide every inherited word: nothing the walk queues
    // can answer, so it reads the element's own records and ends there (a
    // resumed walk follows the element as it stands now).
    if (IsFiltered(it)) {
        if (stopAtStart)
            it->flags |= kRiterOwnRecordsOnly;
        else
            it->flags &= ~kRiterOwnRecordsOnly;
    }
    for (;;) {
        SEARCH_RESULT found;
        SearchRelations(node, &found, &pattern, it, 0);
        RELATION* relation = found.entry->relation;
        if (!relation)
            return result;
        if (relation == definition)
            continue;
        const bool queued = it->IsInherited();
        // A queued element reached in a slot other than its plain place.
        if (queued && ((it->stateWord >> 6) & 0xF) != 0)
            continue;
        const RELATION_DATA_t* view = it->GetCurrentView();
        CONCEPT* word = Cast(view ? view->S : relation->data.S);
        if (!word)
            continue;
        if (cls && !IsA(word, cls))
            continue;
        // With stopBranch the nearest ancestors that have words answer: an
        // element reached through one of them is not read, nor the rest of
        // its branch; the words of the element where the walk stands all
        // come (a branch cut at its first word would lose its other words).
        if (stopBranch && queued && IsFiltered(it) &&
            (stopAtStart || BehindAWordedElement(it, mean, definition))) {
            if (!it->AbandonBranch())
                return result;
            continue;
        }
        if (!requireAssociation || ASSOCIATION::GetInterface(word)) {
            *result = {found.entry, word};
            return result;
        }
    }
}

int32_t CONCEPT::HasMeaningWord(INTERFACEABLE* element, int needAssociation)
{
    CONCEPT* node = Cast(element);
    if (!node)
        return 0;
    RITER plain(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    SEARCH_RESULT found;
    FindMeaningRelation(element, &found, &plain, nullptr, 0, needAssociation);
    return found.entry->relation ? 1 : 0;
}

int32_t CONCEPT::IsMeaningLinked(CONCEPT* a, CONCEPT* b, int stopBranch)
{
    if (a && a == b)
        return 1;
    if (!a || !b)
        return 0;
    RITER it(a, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        SEARCH_RESULT found;
        FindMeaningRelation(a, &found, &it, nullptr, stopBranch, 0);
        if (!found.entry->relation)
            return 0;
        if (it.current == b)
            return 1;
    }
}

int32_t CONCEPT::WordsMatch(INTERFACEABLE* element, CONCEPT* other, DYN_ARRAY<CONCEPT*>* words)
{
    CONCEPT* node = Cast(element);
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !other || !words)
        return 0;
    if (words->count == 0) {
        RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        while (words->count < kMaxMatchedWords) {
            SEARCH_RESULT found;
            FindMeaningRelation(element, &found, &it, nullptr, 1, 0);
            if (!found.entry->relation)
                break;
            *words->Push() = found.element;
        }
    }
    CONCEPT* groupAction = memory->GetAccessConcept(AX_groupAction);
    for (CONCEPT* word : *words) {
        if (!word)
            continue;
        if (IsA(word, other))
            return 1;
        if (groupAction) {
            const RELATION_DATA_t pattern(word, groupAction, other, nullptr, 1.0f, kRelationHeld);
            SEARCH_RESULT grouped;
            SearchRelations(word, &grouped, &pattern, nullptr, 0x1);
            if (grouped.entry->relation)
                return 1;
        }
    }
    return 0;
}

int32_t CONCEPT::SharesMeaning(INTERFACEABLE* element, CONCEPT* other, int direct)
{
    CONCEPT* node = Cast(element);
    if (!node || !other)
        return 0;
    if (node == other)
        return 1;
    if (direct) {
        RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            SEARCH_RESULT found;
            FindMeaningRelation(element, &found, &it, nullptr, 0, 0);
            RELATION* relation = found.entry->relation;
            if (!relation)
                return 0;
            const int32_t slot = it.GetCurrentSlot();
            if (slot >= 0 && slot < 4 && relation->data.End(slot) == other)
                return 1;
        }
    }
    DYN_ARRAY<CONCEPT*> words;
    RITER it(other, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        SEARCH_RESULT found;
        FindMeaningRelation(other, &found, &it, nullptr, 0, 0);
        if (!found.entry->relation)
            return 0;
        if (WordsMatch(element, found.element, &words))
            return 1;
    }
}
