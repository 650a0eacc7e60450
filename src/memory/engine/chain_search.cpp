// Chain searches behind the question whether <S, L, T> holds: S's own
// relations, L's action model, chains of relations followed from concept to
// concept with visit stamps, tools of ownership, and at last the parent-only
// merge of S with the subject of L's definition.
//
// Index of this file:
// [SECTION] Visit stamps
// [SECTION] Relation chains
// [SECTION] Verification
//
// A chain search marks the concepts it passes with a stamp {start concept's
// id, search code, serial}: a concept carrying the stamp of the concept it is
// reached from has been seen in this search. A search ends with a failure
// result when a chain runs deeper than kMaxChainDepth.
#include "memory/engine/relation_questions.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/concept_merge.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <atomic>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Visit stamps
//-------------------------------------------------------------------------

namespace {

// The search word of the stamp. 64-bit port: a code stands where the search
// function's address stood, and the start concept's id where its address stood.
constexpr uint32_t kChainSearchCode = 0x43484E53u; // "CHNS"

std::atomic<uint32_t> g_chainSerial{0};

void WriteStamp(CONCEPT* node, const uint32_t stamp[3])
{
    for (int32_t i = 0; i < 3; ++i)
        node->visitMark[i] = stamp[i];
}

bool SameStamp(const CONCEPT* a, const CONCEPT* b)
{
    return a->visitMark[0] == b->visitMark[0] && a->visitMark[1] == b->visitMark[1] &&
           a->visitMark[2] == b->visitMark[2];
}

bool IsElementOfKind(INTERFACEABLE* element, CONCEPT* cls)
{
    CONCEPT* node = element ? CONCEPT::Cast(element) : nullptr;
    return node && cls && CONCEPT::IsA(node, cls);
}

// Both truths above 0, or both not.
bool AgreeInSign(float a, float b)
{
    return (a > 0.0f) == (b > 0.0f);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Relation chains
//-------------------------------------------------------------------------

namespace {

// The first relation recorded at `from` that has `to` at another end.
RELATION* RelationBetween(CONCEPT* from, CONCEPT* to)
{
    for (COMPLETE_RELATION* entry : from->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation)
            continue;
        for (int32_t i = 0; i < 4; ++i)
            if (i != entry->EndIndex() && relation->data.End(i) == to)
                return relation;
    }
    return nullptr;
}

struct CHAIN_SEARCH {
    CONCEPT* from;
    bool tooDeep = false;
};

RELATION* ChainInto(CHAIN_SEARCH* search, CONCEPT* to, int32_t depth)
{
    if (depth >= kMaxChainDepth) {
        search->tooDeep = true;
        return nullptr;
    }
    // The concept's own relations: a chain runs through stored relations only.
    RITER it(to, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(to, &it);
        if (!entry->relation)
            return nullptr;
        const RELATION_DATA_t data = entry->relation->data;
        if (data.T != to)
            continue;
        CONCEPT* x = CONCEPT::Cast(data.S);
        if (!x || x == to || SameStamp(x, to))
            continue;
        if (RELATION* between = RelationBetween(search->from, x)) {
            if (CONCEPT::IsA(search->from, x) && AgreeInSign(between->GetTruth(), data.fTruth))
                return entry->relation;
            continue;
        }
        WriteStamp(x, to->visitMark);
        RELATION* found = ChainInto(search, x, depth + 1);
        if (found || search->tooDeep)
            return found;
    }
}

} // namespace

RELATION* SearchRelationChain(CONCEPT* from, CONCEPT* to)
{
    if (!from || !to)
        return nullptr;
    const uint32_t stamp[3] = {static_cast<uint32_t>(from->id), kChainSearchCode, ++g_chainSerial};
    WriteStamp(from, stamp);
    WriteStamp(to, stamp);
    CHAIN_SEARCH search{from};
    RELATION* found = ChainInto(&search, to, 0);
    return search.tooDeep ? nullptr : found;
}

RELATION* SearchThroughTool(const RELATION_DATA_t* pattern, CONCEPT* tool)
{
    CONCEPT* s = pattern ? CONCEPT::Cast(pattern->S) : nullptr;
    MEMORY* memory = s ? INTERFACEABLE::GetMemory(s) : nullptr;
    if (!memory || !tool)
        return nullptr;
    CONCEPT* own = memory->FindConceptByNameId(Crc32("ownAction"));
    if (own) {
        RITER it(s, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            CONCEPT::SEARCH_RESULT result;
            CONCEPT::FindRelation(s, &result, tool, 0, &it);
            if (!result.entry->relation)
                break;
            const RELATION_DATA_t* view = it.GetCurrentView();
            if (IsElementOfKind(view ? view->L : result.entry->relation->data.L, own))
                return result.entry->relation;
        }
    }
    return SearchRelationChain(s, tool);
}

//-------------------------------------------------------------------------
// [SECTION] Verification
//-------------------------------------------------------------------------

RELATION* SearchByActionModel(const RELATION_DATA_t* pattern)
{
    CONCEPT* s = pattern ? CONCEPT::Cast(pattern->S) : nullptr;
    CONCEPT* l = pattern ? CONCEPT::Cast(pattern->L) : nullptr;
    RELATION* definition = l ? CONCEPT::GetDefiningRelation(l) : nullptr;
    CONCEPT* subject = definition ? CONCEPT::Cast(definition->data.S) : nullptr;
    if (!s || !subject)
        return nullptr;
    RITER it(subject, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(subject, &it);
        if (!entry->relation)
            return nullptr;
        const RELATION_DATA_t* view = it.GetCurrentView();
        const RELATION_DATA_t model = view ? *view : entry->relation->data;
        if (IsElementOfKind(l, CONCEPT::Cast(model.L)) || !IsElementOfKind(model.S, s))
            continue;
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::SearchRelations(s, &result, &model, nullptr, 0);
        if (result.entry->relation)
            return result.entry->relation;
    }
}

namespace {

// Step 1: a relation of S holding L whose target T is a kind of.
RELATION* OwnRelation(CONCEPT* s, CONCEPT* l, CONCEPT* t)
{
    RITER it(s, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(s, &result, l, 0x1A0, &it);
        if (!result.entry->relation)
            return nullptr;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* target = CONCEPT::Cast(view ? view->T : result.entry->relation->data.T);
        if (target && CONCEPT::IsA(t, target))
            return result.entry->relation;
    }
}

// Step 5: the tool of the link of T's first relation whose target is a kind
// of the target of that link's definition.
CONCEPT* ToolOfTargetRelation(CONCEPT* t)
{
    RITER it(t, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(t, &it);
        if (!entry->relation)
            return nullptr;
        const RELATION_DATA_t* view = it.GetCurrentView();
        const RELATION_DATA_t data = view ? *view : entry->relation->data;
        CONCEPT* link = CONCEPT::Cast(data.L);
        RELATION* definition = link ? CONCEPT::GetDefiningRelation(link) : nullptr;
        if (definition && IsElementOfKind(data.T, CONCEPT::Cast(definition->data.T)))
            return CONCEPT::GetSubElement(link, 4, 0);
    }
}

} // namespace

RELATION* VerifyByChains(const RELATION_DATA_t* pattern)
{
    CONCEPT* s = pattern ? CONCEPT::Cast(pattern->S) : nullptr;
    CONCEPT* l = pattern ? CONCEPT::Cast(pattern->L) : nullptr;
    CONCEPT* t = pattern ? CONCEPT::Cast(pattern->T) : nullptr;
    if (!s || !l || !t)
        return nullptr;
    if (RELATION* own = OwnRelation(s, l, t))
        return own;
    if (RELATION* modelled = SearchByActionModel(pattern))
        return modelled;
    if (RELATION* chained = SearchRelationChain(s, t))
        return chained;
    RELATION* definition = CONCEPT::GetDefiningRelation(l);
    CONCEPT* definedLink = definition ? CONCEPT::Cast(definition->data.L) : nullptr;
    if (CONCEPT* tool = definedLink ? CONCEPT::GetSubElement(definedLink, 4, 0) : nullptr)
        if (RELATION* owned = SearchThroughTool(pattern, tool))
            return owned;
    if (CONCEPT* tool = ToolOfTargetRelation(t))
        if (RELATION* owned = SearchThroughTool(pattern, tool))
            return owned;
    // Nothing shows it: S (an instance stands for its strongest parent) is
    // offered the subject of L's definition (T for an inheritance) as a
    // child or a parent, through the parent-only merge.
    CONCEPT* first = s;
    if (INTERFACEABLE::GetInstanceLevel(s) == 0 && !CONCEPT::HasChild(s))
        if (CONCEPT* parent = CONCEPT::GetMainParent(s).parent)
            first = parent;
    CONCEPT* second = (l->conceptFlags & kConceptInheritanceLink)
                          ? t
                          : (definition ? CONCEPT::Cast(definition->data.S) : nullptr);
    if (second)
        CONCEPT::TryMerge(first, second, ParentOnlyMergeStrategy());
    return nullptr;
}
