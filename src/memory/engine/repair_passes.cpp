// Memory repair passes: RunAll with its trace scopes and its registration as
// the memory's repair service, and the passes over relations, energies,
// overrides and update records. Flags and actions are in repair_flags.cpp,
// the lexicon passes in repair_grammar.cpp.
//
// Index of this file:
// [SECTION] Trace scopes and snapshots
// [SECTION] RunAll and registration
// [SECTION] Relations
// [SECTION] Energies and redundancy
// [SECTION] Overrides
// [SECTION] Update records
#include "memory/engine/repair_passes.h"
#include "memory/engine/repair_support.h"

#include "core/log.h"
#include "core/trace.h"
#include "memory/model/concept.h"
#include "memory/model/concept_merge.h"
#include "memory/model/end_entry_walk.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/memory_services.h"
#include "memory/model/relation_face.h"
#include "memory/model/update_deadline.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Trace scopes and snapshots
//-------------------------------------------------------------------------

namespace MemoryFix {

void PrintFixedCount(TimedTraceScope* scope)
{
    char text[32];
    std::snprintf(text, sizeof text, ": %d fixed", static_cast<FIX_SCOPE*>(scope)->fixed);
    platform::DebugOutput(text);
}

FIX_SCOPE::FIX_SCOPE(const char* passName, bool isVerbose) : TimedTraceScope(passName, isVerbose, PrintFixedCount) {}

FIX_SCOPE::~FIX_SCOPE()
{
    End();
}

ELEMENT_SNAPSHOT::ELEMENT_SNAPSHOT(MEMORY* memory, STATIC_TYPE type)
    : table(memory ? memory->GetTableFor(StaticType(type)) : nullptr)
{
    if (!table)
        return;
    elements.reserve(static_cast<size_t>(table->elements.count));
    ids.reserve(static_cast<size_t>(table->elements.count));
    for (void* element : table->elements) {
        auto* item = static_cast<INTERFACEABLE*>(element);
        elements.push_back(item);
        // -1: not found through the id index, looked for in the table itself.
        ids.push_back(item->id >= 0 && IdIndexFindExact(table, item->id, 0) == item ? item->id : -1);
    }
}

INTERFACEABLE* ELEMENT_SNAPSHOT::Alive(int32_t i) const
{
    INTERFACEABLE* element = elements[static_cast<size_t>(i)];
    // A destroyed element left the id index; a cell the pool gave again holds
    // another id.
    const int32_t id = ids[static_cast<size_t>(i)];
    if (id >= 0)
        return IdIndexFindExact(table, id, 0) == element ? element : nullptr;
    return table->elements.IndexOf(element) >= 0 ? element : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] RunAll and registration
//-------------------------------------------------------------------------

void RunAll(MEMORY* memory, int32_t full)
{
    FIX_SCOPE scope("MemoryFix::RunAll", true);
    if (!memory)
        return;
    if (full)
        FixFlags(memory);
    FixNonActionLinks(memory);
    if (full) {
        FixActions(memory);
        FixGrammar(memory);
        FixMiscelianous(memory);
    }
    ReCalcPowers(memory);
    SuppressUnusedGrammarItems(memory);
    if (full) {
        SuppressRedundancy(memory);
        FixOverrides(memory);
    }
    FixUpdates(memory);
}

} // namespace MemoryFix

namespace {

struct REPAIR_SERVICE_REGISTRAR {
    REPAIR_SERVICE_REGISTRAR() { GetMemoryServices().repair = MemoryFix::RunAll; }
};
REPAIR_SERVICE_REGISTRAR g_repairServiceRegistrar;

} // namespace

namespace MemoryFix {

//-------------------------------------------------------------------------
// [SECTION] Relations
//-------------------------------------------------------------------------

void FixNonActionLinks(MEMORY* memory)
{
    FIX_SCOPE scope("-FixNonActionLinks", false);
    ELEMENT_SNAPSHOT relations(memory, ST_RELATION);
    for (int32_t i = 0; i < relations.Count(); ++i) {
        RELATION* relation = RELATION::Cast(relations.Alive(i));
        if (!relation || !relation->data.L || RELATION::GetInterface(relation->data.L))
            continue;
        ++scope.fixed;
        GetOrCreateRelationConcept(relation, nullptr);
    }
}

bool RelationBreaksRules(const RELATION* relation)
{
    if (!relation)
        return false;
    const RELATION_DATA_t& data = relation->data;
    if (!data.S || !data.L || !data.T)
        return true;
    if (data.IsInheritance(nullptr, nullptr))
        return data.S == data.T || data.P != nullptr;
    return false;
}

void FixMiscelianous(MEMORY* memory)
{
    FIX_SCOPE scope("-FixMiscelianous", false);
    ELEMENT_SNAPSHOT relations(memory, ST_RELATION);
    for (int32_t i = 0; i < relations.Count(); ++i)
        if (RelationBreaksRules(RELATION::Cast(relations.Alive(i))))
            ++scope.fixed;
}

void MergeRelations(MEMORY* memory)
{
    FIX_SCOPE scope("-MergeRelations", false);
    if (memory)
        ::MergeRelations(memory);
}

void FixRelationsBadTruth(MEMORY* memory)
{
    FIX_SCOPE scope("-FixRelationsBadTruth", false);
    ELEMENT_SNAPSHOT relations(memory, ST_RELATION);
    for (int32_t i = 0; i < relations.Count(); ++i) {
        RELATION* relation = RELATION::Cast(relations.Alive(i));
        if (!relation || !relation->data.IsTruthNull())
            continue;
        relation->data.SetTruthPropagated(1.0f);
        ++scope.fixed;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Energies and redundancy
//-------------------------------------------------------------------------

void ReCalcPowers(MEMORY* memory)
{
    FIX_SCOPE scope("-ReCalcPowers", false);
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!table)
        return;
    // Recomputing energies creates and destroys nothing: the table is walked as it is.
    for (int32_t i = 0; i < table->elements.count; ++i)
        if (CONCEPT::RecomputeEnergies(static_cast<CONCEPT*>(table->elements[i])))
            ++scope.fixed;
}

int32_t RelationCount(MEMORY* memory)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_RELATION)) : nullptr;
    return table ? table->elements.count : 0;
}

void SuppressRedundancy(MEMORY* memory)
{
    FIX_SCOPE scope("-SuppressRedundancy", false);
    if (!memory)
        return;
    NO_DEADLINE untimed(memory);
    const int32_t before = RelationCount(memory);
    ELEMENT_SNAPSHOT concepts(memory, ST_CONCEPT);
    for (int32_t i = 0; i < concepts.Count(); ++i)
        if (CONCEPT* node = CONCEPT::Cast(concepts.Alive(i)))
            CONCEPT::RemoveDuplicateRelations(node, 1);
    const int32_t after = RelationCount(memory);
    // An empty memory has nothing to compress: the ratio is 1, not 0 / 0.
    const double compression = after > 0 ? static_cast<double>(before) / after : 1.0;
    LogPrintf("SuppressRedundancy Compression=%g\n", compression);
}

//-------------------------------------------------------------------------
// [SECTION] Overrides
//-------------------------------------------------------------------------

namespace {

bool AboveZero(const COMPLETE_RELATION* entry)
{
    return entry && entry->relation && entry->relation->data.fTruth > 0.0f;
}

void RemoveFrom(DYN_ARRAY<COMPLETE_RELATION*>& list, COMPLETE_RELATION* item)
{
    const int32_t at = list.IndexOf(item);
    if (at >= 0)
        list.RemoveRangeOrdered(at, 1);
}

// Unlinks, from the last item to the first, the items of the list whose
// relation's truth is on the other side of 0 than the entry's; back is the
// list of the item that names the entry.
void UnlinkOppositeSigns(COMPLETE_RELATION* entry, DYN_ARRAY<COMPLETE_RELATION*> RELATION_OVERRIDES::*list,
                         DYN_ARRAY<COMPLETE_RELATION*> RELATION_OVERRIDES::*back)
{
    RELATION_OVERRIDES* lists = entry->OverrideLists();
    if (!lists)
        return;
    const bool positive = AboveZero(entry);
    for (int32_t i = (lists->*list).count - 1; i >= 0; --i) {
        if (i >= (lists->*list).count)
            continue;
        COMPLETE_RELATION* item = (lists->*list)[i];
        if (!item || AboveZero(item) == positive)
            continue;
        (lists->*list).RemoveRangeOrdered(i, 1);
        if (RELATION_OVERRIDES* theirs = item->OverrideLists())
            RemoveFrom(theirs->*back, entry);
    }
}

} // namespace

void FixOverrides(MEMORY* memory)
{
    FIX_SCOPE scope("-FixOverrides", false);
    if (!memory)
        return;
    // Unlinking neither creates nor destroys entries.
    ForEachEndEntry(memory, [](COMPLETE_RELATION* entry) {
        UnlinkOppositeSigns(entry, &RELATION_OVERRIDES::overrides, &RELATION_OVERRIDES::overriddenBy);
        UnlinkOppositeSigns(entry, &RELATION_OVERRIDES::overriddenBy, &RELATION_OVERRIDES::overrides);
    });
    ELEMENT_SNAPSHOT concepts(memory, ST_CONCEPT);
    for (int32_t i = 0; i < concepts.Count(); ++i)
        if (CONCEPT* node = CONCEPT::Cast(concepts.Alive(i)))
            CONCEPT::ComputeAllOverrides(node);
}

//-------------------------------------------------------------------------
// [SECTION] Update records
//-------------------------------------------------------------------------

void FixUpdates(MEMORY* memory)
{
    FIX_SCOPE scope("-FixUpdates", false);
    TYPE_TABLE* updates = memory ? memory->GetTableFor(StaticType(ST_MEMORY_UPDATE)) : nullptr;
    if (!updates)
        return;
    for (void* element : updates->elements)
        static_cast<MEMORY_UPDATE*>(element)->flags &= ~kUpdateReferenced;
    for (int32_t t = 0; t < memory->tables.count; ++t) {
        TYPE_TABLE* table = memory->tables[t];
        if (!table || !table->type || !table->type->AsElementType())
            continue;
        for (void* element : table->elements) {
            auto* item = reinterpret_cast<INTERFACEABLE*>(static_cast<char*>(element) + table->type->baseOffset);
            if (item->currentUpdate)
                item->currentUpdate->flags |= kUpdateReferenced;
        }
    }
    // From the last record down: a removal fills its slot with the last
    // record, which was already looked at.
    for (int32_t i = updates->elements.count - 1; i >= 0; --i) {
        if (i >= updates->elements.count)
            continue;
        auto* update = static_cast<MEMORY_UPDATE*>(updates->elements[i]);
        if ((update->flags & kUpdateReferenced) || update->text.Length() > 0 || update == memory->currentUpdate)
            continue;
        vMEMORY::DeleteElement(memory, update, updates->type);
    }
}

} // namespace MemoryFix
