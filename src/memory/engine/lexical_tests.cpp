// Lexical tests of word concepts: verbal and nominal words, word-type masks
// and the word-type parents that follow them, the lexical association of a
// word or of its nearest ancestor, and the word groups that hold words.
//
// Index of this file:
// [SECTION] Word types
// [SECTION] Associations
// [SECTION] Word groups
#include "memory/engine/word_meanings.h"

#include "memory/engine/structure/groups.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

namespace {

// Classifies word concepts and finds the groups they belong to. The word-type tests ask the
// nearest association first, found by a bounded depth-first walk over plain parents, and fall back
// on inheritance from a grammatical handle through this helper. SyncWordTypeParents carries the
// same type bits over into parent links. The group functions run relation searches on the caller's
// iterator or one of their own, and read an entry without a relation as the end of the results.
bool IsAHandle(CONCEPT* node, ACCESS_INDEX index)
{
    CONCEPT* cls = Handle(node, index);
    return cls && CONCEPT::IsA(node, cls);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Word types
//-------------------------------------------------------------------------

int32_t IsSimpleWordType(const WORD_FLAGS_t& mask)
{
    // One of the bits 0x2, 0x4 and 0x20 is enough to disqualify a nominal mask: with low 0x21, the
    // test against 0x26 leaves 0x20 and the answer is 0.
    return WORD_FLAGS_t::IsNominal(mask) && !(mask.low & (0x2u | 0x4u | 0x20u)) ? 1 : 0;
}

int32_t IsVerbalWord(CONCEPT* node)
{
    if (!node)
        return 0;
    // An association decides alone: when its type lacks the verb bit the answer is 0, even for a
    // node that inherits from the verbal group handle.
    if (ASSOCIATION* association = FindAssociation(node, nullptr))
        return (association->Type.low & kWordVerb) ? 1 : 0;
    return IsAHandle(node, AX_verbalGroupGR) ? 1 : 0;
}

int32_t IsNominalWord(CONCEPT* node)
{
    if (!node)
        return 0;
    if (ASSOCIATION* association = FindAssociation(node, nullptr))
        return IsSimpleWordType(association->Type);
    return IsAHandle(node, AX_nominalGR) ? 1 : 0;
}

WORD_FLAGS_t GetWordTypeMask(CONCEPT* node, WORD_FLAGS_t* out)
{
    WORD_FLAGS_t mask;
    // Only the kWordTypeBits part of the association's type is kept. A node without an association
    // gets {1, 0} if it inherits from the nominal handle, and otherwise, like a null node, the
    // default mask.
    if (ASSOCIATION* association = node ? FindAssociation(node, nullptr) : nullptr)
        mask = association->Type.And(kWordTypeBits);
    else if (node && IsAHandle(node, AX_nominalGR))
        mask = {1, 0};
    if (out)
        *out = mask;
    return mask;
}

void SyncWordTypeParents(CONCEPT* node, const WORD_FLAGS_t* mask)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory)
        return;
    WORD_FLAGS_t wanted;
    // A given mask is used as it stands, even if it disagrees with the node's association. With
    // neither mask nor association the function returns early, so existing word-type parents are
    // not stripped for want of information.
    if (mask) {
        wanted = *mask;
    } else {
        ASSOCIATION* association = FindAssociation(node, nullptr);
        if (!association)
            return;
        wanted = association->Type;
    }
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_WORD_TYPE));
    if (!table)
        return;
    // Adding or removing a parent never touches this table, so its count holds.
    for (int32_t i = 0; i < table->elements.count; ++i) {
        WORD_TYPE* type = WORD_TYPE::GetInterface(static_cast<INTERFACEABLE*>(table->elements[i]));
        CONCEPT* typeConcept = type ? CONCEPT::Cast(type) : nullptr;
        // The node may itself be one of the table's word types, and must not become its own
        // parent.
        if (!typeConcept || typeConcept == node)
            continue;
        const bool isKind = CONCEPT::IsA(node, typeConcept) != 0;
        // Only mismatches are acted on: a type sharing a bit with wanted is added when it is not
        // yet a kind of the node, and one sharing none is removed when it is.
        if (type->Type.Shares(wanted)) {
            if (!isKind)
                CONCEPT::AddParent(node, typeConcept, 1.0f);
        } else if (isKind) {
            CONCEPT::RemoveParent(node, typeConcept, nullptr);
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Associations
//-------------------------------------------------------------------------

namespace {

// A loaded graph may hold inheritance cycles or chains deeper than any real
// vocabulary: the walk gives up (no association) past this depth, and never
// enters a concept twice.
constexpr int32_t kAssociationWalkDepth = 64;

// One record serves every level of the recursion, so visited covers the whole walk and not just
// the current path, and failed set deep down stops the levels above it too.
struct ASSOCIATION_WALK {
    CONCEPT* cls;
    DYN_ARRAY<CONCEPT*> visited;
    bool failed = false;
};

ASSOCIATION* FindAssociationFrom(CONCEPT* node, ASSOCIATION_WALK* walk, int32_t depth)
{
    // Tested before the depth limit and without regard to cls, which restricts only the parents
    // followed. A concept at depth 64 can therefore still answer with its own association; if it
    // has none, the walk fails instead of reading its parents.
    if (ASSOCIATION* own = ASSOCIATION::GetInterface(node))
        return own;
    if (depth >= kAssociationWalkDepth) {
        walk->failed = true;
        return nullptr;
    }
    *walk->visited.Push() = node;
    int32_t next = 0;
    // Checked again after each recursive call: once a branch has hit the depth limit, its siblings
    // are not tried, and the result is null rather than an association from farther along.
    while (!walk->failed) {
        COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next);
        if (!entry)
            break;
        if (!IsPlainParentEntry(node, entry))
            continue;
        CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
        if (!parent || (walk->cls && !CONCEPT::IsA(parent, walk->cls)))
            continue;
        bool seen = false;
        for (CONCEPT* v : walk->visited)
            seen = seen || v == parent;
        if (seen)
            continue;
        if (ASSOCIATION* found = FindAssociationFrom(parent, walk, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

ASSOCIATION* FindAssociation(CONCEPT* node, CONCEPT* cls)
{
    if (!node)
        return nullptr;
    ASSOCIATION_WALK walk{cls, {}};
    ASSOCIATION* found = FindAssociationFrom(node, &walk, 0);
    return walk.failed ? nullptr : found;
}

ASSOCIATION* GetWordAssociation(CONCEPT* node)
{
    CONCEPT* word = Handle(node, AX_word);
    // Passing the word handle as cls keeps the climb among parents that are words themselves.
    return word ? FindAssociation(node, word) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Word groups
//-------------------------------------------------------------------------

CONCEPT* GetWordGroupOf(CONCEPT* element, RITER* iterator)
{
    CONCEPT* wordGroup = Handle(element, AX_wordGroup);
    CONCEPT* groupAction = Handle(element, AX_groupAction);
    // The iterator is required here: its walk mask selects the search flag, and its current view
    // is read after the search.
    if (!iterator || !wordGroup || !groupAction)
        return nullptr;
    // The element stands in the third place of the pattern and the group in the first, which is
    // why the answer is read from S.
    const RELATION_DATA_t pattern(wordGroup, groupAction, element, nullptr, 1.0f, 0);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::SearchRelations(element, &found, &pattern, iterator, iterator->walkMask == 0 ? 0x1u : 0x0u);
    if (!found.entry->relation)
        return nullptr;
    // In a history step the relation reached is the view's, not the entry's own.
    const RELATION_DATA_t* view = iterator->GetCurrentView();
    return CONCEPT::Cast(view ? view->S : found.entry->relation->data.S);
}

CONCEPT* NextWordOfGroup(CONCEPT* group, RITER* iterator)
{
    CONCEPT* word = Handle(group, AX_word);
    if (!word)
        return nullptr;
    // Starts out as the "nothing found" pair, so that entry->relation can be read below even if
    // the call leaves the pair untouched.
    RELATION_PAIR pair = {SharedEndEntry(), nullptr};
    NextGroupElement(group, &pair, word, iterator, 0);
    return pair.entry->relation ? pair.element : nullptr;
}

CONCEPT* FindFollowingWord(CONCEPT* element, CONCEPT* word, CONCEPT* group, float* score)
{
    CONCEPT* mean = Handle(element, AX_meanAction);
    CONCEPT* subjects = mean ? CONCEPT::GetSubElement(mean, 0, 0) : nullptr;
    if (!subjects || !word)
        return nullptr;
    RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // Each call moves the iterator on; the bound only guards against a
    // search that stops moving on damaged data.
    constexpr int32_t kMaxSuccessors = 100000;
    for (int32_t n = 0; n < kMaxSuccessors; ++n) {
        COMPLETE_RELATION* entry = FindFollowRelation(element, subjects, kFollowSuccessor, group, &it, nullptr);
        if (!entry || !entry->relation)
            return nullptr;
        CONCEPT* successor = EntryEnd(entry, 0);
        // The test runs from word to successor: a more specific word matches a more general
        // successor, not the reverse. The successor found in the data is returned, not the word
        // asked about.
        if (successor && CONCEPT::IsA(word, successor)) {
            // Written only on a match; on a null return the caller's score keeps its earlier
            // value.
            if (score)
                *score = 1.0f;
            return successor;
        }
    }
    return nullptr;
}

CONCEPT* AddWordToGroup(CONCEPT* group, CONCEPT* element, int makeInstance)
{
    MEMORY* memory = group ? INTERFACEABLE::GetMemory(group) : nullptr;
    CONCEPT* word = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    if (!word || !element)
        return nullptr;
    if (makeInstance) {
        // The new concept takes the place of element from here on, so the group receives the
        // instance and the caller gets it back, while the concept passed in is not added.
        element = memory->CreateConcept(element, nullptr, 0x200, 1.0f);
        if (!element)
            return nullptr;
    }
    AddGroupElement(group, element, word, nullptr, 0);
    return element;
}

int32_t GroupHoldsWordFor(CONCEPT* group, CONCEPT* element)
{
    CONCEPT* mean = Handle(group, AX_meanAction);
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* actor = Handle(group, AX_Actor);
    // The meaning link is only tested for existence here; FindMeaningRelation fetches it again for
    // itself.
    if (!mean || !groupAction || !actor || !element)
        return 0;
    // The words meaning the element; an eleventh word and later are dropped.
    CONCEPT* words[kGroupWordsMax];
    int32_t count = 0;
    {
        RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        while (count < kGroupWordsMax) {
            CONCEPT::SEARCH_RESULT found;
            // The stopBranch argument of 1 keeps to the nearest words, so an element with words of
            // its own does not bring in its ancestors' words. The final 0 also accepts words
            // without an association.
            CONCEPT::FindMeaningRelation(element, &found, &it, nullptr, 1, 0);
            if (!found.entry->relation || !found.element)
                break;
            words[count++] = found.element;
        }
    }
    if (count == 0)
        return 0;
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR pair;
    while (NextGroupElement(group, &pair, actor, &it, 0)->entry->relation) {
        CONCEPT* e = pair.element;
        if (!e)
            continue;
        for (int32_t i = 0; i < count; ++i) {
            // A member matches in two ways: it inherits from one of the words, or, by the search
            // below, the word is itself a group that holds it.
            if (CONCEPT::IsA(e, words[i]))
                return 1;
            const RELATION_DATA_t pattern(words[i], groupAction, e, nullptr, 1.0f, 0);
            CONCEPT::SEARCH_RESULT grouped;
            CONCEPT::SearchRelations(words[i], &grouped, &pattern, nullptr, 0x1);
            if (grouped.entry->relation)
                return 1;
        }
    }
    return 0;
}
