// Relation search: the next relation of a concept that holds, at an allowed
// slot, an element that is a kind of a class, and the next relation that
// matches a pattern, through the caller's iterator (own relations, then
// inherited ones with a filtered iterator).
//
// Index of this file:
// [SECTION] FindRelation
// [SECTION] SearchRelations
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/visit_list.h"

//-------------------------------------------------------------------------
// [SECTION] FindRelation
//-------------------------------------------------------------------------

CONCEPT::SEARCH_RESULT* CONCEPT::FindRelation(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* cls, uint32_t flags,
                                              RITER* iterator)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    if (!node || !cls || !iterator || (cls->conceptFlags & kConceptUniversalParent))
        return result;
    if (flags & 0x20000)
        iterator->flags |= kRiterGroupWalk;
    else
        iterator->flags &= ~kRiterGroupWalk;
    const bool firstCall = iterator->stepCount == 0 && iterator->cursor < 0 && !iterator->IsInherited();
    if (firstCall && (flags & (0x20 | 0x80 | 0x100)) && iterator->walkMask == RITER_FILTERS[0])
        iterator->SetLinkFilter(cls, 0xFF);
    bool skipOwn = firstCall && (flags & 0x2);
    // One pass: further passes belong to the memory's search hook.
    const uint16_t classLevel = INTERFACEABLE::GetInstanceLevel(cls);
    for (;;) {
        COMPLETE_RELATION* entry = NextRelation(node, iterator);
        RELATION* relation = entry->relation;
        if (!relation)
            return result;
        if (skipOwn && !iterator->IsInherited())
            continue;
        skipOwn = false;
        int32_t slot = iterator->GetCurrentSlot();
        if (((flags & 0x8) && slot == 0) || ((flags & 0x10) && (slot == 2 || slot == 3)))
            continue;
        if (!(flags & 0x4) && (relation->data.flags & kRelationNoExpand))
            continue;
        const RELATION_DATA_t* data = iterator->GetCurrentView();
        if (!data || data->level < classLevel)
            continue;
        for (int32_t i = 0; i < 4; ++i) {
            INTERFACEABLE* e = data->End(i);
            if (!e || (flags & (0x20u << i)))
                continue;
            if (i == slot && (flags & 0x1000) && !(data->fTruth > 0.0f))
                continue;
            CONCEPT* concept_ = CONCEPT::Cast(e);
            bool match = (flags & 0x8000) ? e == cls : (concept_ && IsA(concept_, cls));
            if (!match)
                continue;
            MEMORY* memory = INTERFACEABLE::GetMemory(node);
            if (memory && (iterator->flags & kRiterReportHits) && (memory->internalFlags & kMemoryReady))
                memory->DeferRelationChanges(iterator);
            RELATION_SLOT_CONCEPT pair;
            *result = {entry, GetRelationSlotConcept(&pair, entry, i)->concept_};
            return result;
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] SearchRelations
//-------------------------------------------------------------------------

namespace {

CONCEPT::SEARCH_RESULT* SearchWith(CONCEPT* node, CONCEPT::SEARCH_RESULT* result, const RELATION_DATA_t& pattern,
                                   RITER* iterator, uint32_t flags)
{
    if (flags & 0x20000)
        iterator->flags |= kRiterGroupWalk;
    else
        iterator->flags &= ~kRiterGroupWalk;
    int32_t slot = pattern.S == node ? 0 : pattern.T == node ? 2 : pattern.P == node ? 3 : -1;
    const bool firstCall = iterator->stepCount == 0 && iterator->cursor < 0 && !iterator->IsInherited();
    bool skipOwn = firstCall && (flags & 0x2);
    if (firstCall && iterator->walkMask == RITER_FILTERS[0])
        iterator->SetLinkFilter(CONCEPT::Cast(pattern.L), 0xFF);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, iterator);
        RELATION* relation = entry->relation;
        if (!relation)
            return result;
        if (skipOwn && !iterator->IsInherited())
            continue;
        skipOwn = false;
        const RELATION_DATA_t* data = iterator->GetCurrentView();
        if (!data)
            continue;
        float score;
        if (slot < 0) {
            score = data->MatchScore(&pattern, 0);
        } else {
            if (iterator->GetCurrentSlot() != slot)
                continue;
            score = data->MatchPair(&pattern, slot);
        }
        if (score == 0.0f)
            continue;
        MEMORY* memory = INTERFACEABLE::GetMemory(node);
        if (memory && (iterator->flags & kRiterReportHits) && (memory->internalFlags & kMemoryReady))
            memory->DeferRelationChanges(iterator);
        RELATION_SLOT_CONCEPT pair;
        *result = {entry, GetRelationSlotConcept(&pair, entry, 1)->concept_};
        return result;
    }
}

} // namespace

CONCEPT::SEARCH_RESULT* CONCEPT::SearchRelations(CONCEPT* node, SEARCH_RESULT* result, const RELATION_DATA_t* pattern,
                                                 RITER* iterator, uint32_t flags)
{
    if (!result)
        return nullptr;
    *result = {SharedEndEntry(), nullptr};
    if (!node || !pattern)
        return result;
    if (iterator)
        return SearchWith(node, result, *pattern, iterator, flags);
    RITER local(node, (flags & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    return SearchWith(node, result, *pattern, &local, flags);
}
