// Relation searches and record routines of the memory: the fixed-option
// relation searches, the best pattern match, relation lists free of mutual
// matches, the position-holder search and the relation record routines.
//
// Index of this file:
// [SECTION] Fixed-option searches
// [SECTION] Best pattern match
// [SECTION] Relation lists
// [SECTION] Position holder
// [SECTION] Relation records
//
// The searches are the object model's (CONCEPT::FindRelation,
// CONCEPT::SearchRelations, RELATION_DATA_t::MatchScore): nothing here walks
// or matches on its own.
#include "memory/engine/relation_routines.h"

#include "core/frame_array.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory/model/visit_list.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Fixed-option searches
//-------------------------------------------------------------------------

namespace {

// Option words of CONCEPT::FindRelation: 0x20 << i keeps end i from being a
// candidate.
constexpr uint32_t kNotAtLink = 0x40;
constexpr uint32_t kAtAnySlot = 0;
constexpr uint32_t kAtTargetOnly = 0x20 | 0x40 | 0x100;

} // namespace

CONCEPT::SEARCH_RESULT* CONCEPT::FindRelationNotAtLink(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* ancestor,
                                                        RITER* iterator)
{
    return FindRelation(node, result, ancestor, kNotAtLink, iterator);
}

CONCEPT::SEARCH_RESULT* CONCEPT::FindRelationAtAnySlot(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* ancestor,
                                                        RITER* iterator)
{
    return FindRelation(node, result, ancestor, kAtAnySlot, iterator);
}

CONCEPT::SEARCH_RESULT* CONCEPT::FindRelationAtTarget(CONCEPT* node, SEARCH_RESULT* result, CONCEPT* ancestor,
                                                       RITER* iterator)
{
    // The option word excludes the subject end, so the search sets a fresh
    // default-filtered iterator's link filter from the ancestor first.
    return FindRelation(node, result, ancestor, kAtTargetOnly, iterator);
}

//-------------------------------------------------------------------------
// [SECTION] Best pattern match
//-------------------------------------------------------------------------

namespace {

void ClearComparison(RELATION_COMPARE_t* record)
{
    record->value = 0.0f;
    record->a = nullptr;
    record->b = nullptr;
    record->partialValue = 0.0f;
    for (float& s : record->endSimilarity)
        s = 0.0f;
    record->excludedEnd = 0;
    record->powerA = 0.0f;
    record->powerB = 0.0f;
}

} // namespace

RELATION_COMPARE_t* CONCEPT::FindBestPatternMatch(CONCEPT* node, RELATION_COMPARE_t* out,
                                                  const RELATION_DATA_t* pattern, int32_t slot, uint32_t mode,
                                                  const RELATION_DATA_t* excluded, uint32_t walkMask)
{
    if (!out)
        return nullptr;
    ClearComparison(out);
    if (!node || !pattern)
        return out;
    // The relation entries the walk reaches whose power is not 0, the
    // excluded record (by identity) left out.
    FRAME_ARRAY<COMPLETE_RELATION*> entries = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(16);
    {
        const uint32_t mask = walkMask;
        RITER walk(node, &mask, &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = NextRelation(node, &walk);
            RELATION* relation = entry->relation;
            if (!relation)
                break;
            if (relation->data.GetPower() != 0.0f && &relation->data != excluded)
                *entries.Push() = entry;
        }
    }
    const uint32_t patternCategories = ConceptFlagsOf(pattern->L) & kConceptCategories;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        COMPLETE_RELATION* entry = entries[i];
        RELATION* relation = entry->relation;
        if (!relation || entry->EndIndex() != slot)
            continue;
        if ((ConceptFlagsOf(relation->data.L) & kConceptCategories) != patternCategories)
            continue;
        RELATION_COMPARE_t comparison(&relation->data, pattern, slot);
        comparison.Compute(mode);
        // Strictly greater: the first of equal scores wins and 0 never does.
        if (comparison.value > out->value)
            *out = comparison;
    }
    return out;
}

//-------------------------------------------------------------------------
// [SECTION] Relation lists
//-------------------------------------------------------------------------

void RELATION_LIST::AddDistinct(DYN_ARRAY<RELATION*>* list, RELATION* relation)
{
    if (!list || !relation)
        return;
    for (int32_t i = list->count - 1; i >= 0; --i) {
        RELATION* listed = (*list)[i];
        if (!listed)
            continue;
        if (relation->data.MatchScore(&listed->data, 0) != 0.0f)
            return;
        if (listed->data.MatchScore(&relation->data, 0) != 0.0f)
            list->RemoveRangeOrdered(i, 1);
    }
    *list->Push() = relation;
}

//-------------------------------------------------------------------------
// [SECTION] Position holder
//-------------------------------------------------------------------------

namespace {

// The concept's place relation <node, link (geoPosAction by default), a kind
// of geoPosAction's target role>: {entry, the place at its target end}.
CONCEPT::SEARCH_RESULT FindPlace(CONCEPT* node, CONCEPT* link)
{
    CONCEPT::SEARCH_RESULT found = {SharedEndEntry(), nullptr};
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    CONCEPT* geoPos = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    if (!link)
        link = geoPos;
    if (!link)
        return found;
    RELATION* definition = geoPos ? CONCEPT::GetDefiningRelation(geoPos) : nullptr;
    INTERFACEABLE* placeClass = definition ? definition->data.T : nullptr;
    RELATION_DATA_t pattern(node, link, placeClass, nullptr, 1.0f, 1);
    CONCEPT::SearchRelations(node, &found, &pattern, nullptr, 0);
    if (found.entry->relation) {
        RELATION_SLOT_CONCEPT pair;
        found.element = GetRelationSlotConcept(&pair, found.entry, 2)->concept_;
    }
    return found;
}

POSITION_HOLDER_t FindHolder(CONCEPT* node, int useGeoPosHandle, DYN_ARRAY<CONCEPT*>& searched)
{
    const POSITION_HOLDER_t none = {SharedEndEntry(), nullptr};
    if (!node)
        return none;
    if (INTERFACEABLE* position = GetFacet(node, StaticType(ST_IPOSITION3D))) {
        COMPLETE_RELATION* first = CONCEPT::FirstRelationEnd(node);
        return {first ? first : SharedEndEntry(), position};
    }
    // Places inside places: a place met again (a loop of places) holds nothing.
    for (CONCEPT* done : searched)
        if (done == node)
            return none;
    *searched.Push() = node;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    CONCEPT* link = useGeoPosHandle && memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    CONCEPT::SEARCH_RESULT place = FindPlace(node, link);
    if (!place.entry->relation || !place.element || place.element == node)
        return none;
    POSITION_HOLDER_t inner = FindHolder(place.element, 0, searched);
    if (!inner.holder)
        return none;
    RELATION* through = inner.entry ? inner.entry->relation.Get() : nullptr;
    if (through && (ConceptFlagsOf(through->data.L) & kConceptPositionLink))
        return inner;
    return {place.entry, inner.holder};
}

} // namespace

POSITION_HOLDER_t* CONCEPT::FindPositionHolder(CONCEPT* node, POSITION_HOLDER_t* out, int useGeoPosHandle)
{
    if (!out)
        return nullptr;
    DYN_ARRAY<CONCEPT*> searched;
    *out = FindHolder(node, useGeoPosHandle, searched);
    return out;
}

//-------------------------------------------------------------------------
// [SECTION] Relation records
//-------------------------------------------------------------------------

INTERFACEABLE* RELATION_DATA_ARRAY::ResolveEnd(const RELATION_DATA_ARRAY* array, const RELATION_DATA_t* record,
                                              int32_t i)
{
    if (!record || i < 0 || i > 3)
        return nullptr;
    INTERFACEABLE* v = record->End(i);
    if (!array || !array->records || array->count <= 0)
        return v;
    const intptr_t first = reinterpret_cast<intptr_t>(array->records);
    const intptr_t size = static_cast<intptr_t>(sizeof(RELATION_DATA_t));
    // Each step follows one nesting; more steps than records means a loop.
    for (int32_t step = 0; step <= array->count; ++step) {
        const intptr_t offset = reinterpret_cast<intptr_t>(v) - first;
        // Only the start of a record stands for it: an address just before the
        // array or inside a record is not one of its records.
        if (!v || offset < 0 || offset % size != 0 || offset / size >= array->count)
            return v;
        v = array->records[offset / size].L;
    }
    return nullptr;
}

RELATION_DATA_t* RELATION_DATA_t::AssignDetached(RELATION_DATA_t* destination, const RELATION_DATA_t* source)
{
    if (!destination || !source)
        return destination;
    destination->S = source->S;
    destination->L = source->L;
    destination->T = source->T;
    destination->P = source->P;
    destination->fTruth = source->fTruth;
    destination->flags = source->flags & ~kRelationHeld;
    destination->level = source->level;
    return destination;
}
