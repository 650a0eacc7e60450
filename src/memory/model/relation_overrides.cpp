// Relation overrides and duplicates: the override computation of an end
// entry over what its end concept sees (own records and inherited ones), the
// folding of duplicate inheritances, and the per-concept passes.
//
// Index of this file:
// [SECTION] Lists
// [SECTION] Override computation
// [SECTION] Duplicates and per-concept passes
//
// Callers hold the memory lock.
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/update_deadline.h"

//-------------------------------------------------------------------------
// [SECTION] Lists
//-------------------------------------------------------------------------

int32_t RemovePointerDuplicates(DYN_ARRAY<COMPLETE_RELATION*>& list)
{
    int32_t i = 0;
    for (; i < list.count; ++i) {
        for (int32_t j = 0; j < i; ++j) {
            if (list[j] != list[i])
                continue;
            list[i] = list[list.count - 1];
            list.count -= 1;
            i -= 1; // look at the pointer moved into place
            break;
        }
    }
    return i;
}

MEMORY* COMPLETE_RELATION::GetMemory(const COMPLETE_RELATION* entry)
{
    return entry && entry->relation ? INTERFACEABLE::GetMemory(entry->relation) : nullptr;
}

namespace {

void AddRelationOnce(DYN_ARRAY<COMPLETE_RELATION*>& list, COMPLETE_RELATION* entry)
{
    if (list.IndexOf(entry) >= 0)
        return;
    *list.Push() = entry;
    if (MEMORY* memory = COMPLETE_RELATION::GetMemory(entry))
        memory->NoteChange();
}

void NoteChangeOf(const INTERFACEABLE* element)
{
    if (MEMORY* memory = INTERFACEABLE::GetMemory(element))
        memory->NoteChange();
}

bool IsShortcutConcept(INTERFACEABLE* element)
{
    return (ConceptFlagsOf(element) & (kConceptRoot | kConceptUniversalParent)) != 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Override computation
//-------------------------------------------------------------------------

COMPLETE_RELATION* COMPLETE_RELATION::ComputeOverrides(COMPLETE_RELATION* entry)
{
    if (!entry || !entry->relation)
        return nullptr;
    if (RELATION_OVERRIDES* lists = entry->OverrideLists()) {
        const int32_t before = lists->overriddenBy.count + lists->overrides.count;
        RemovePointerDuplicates(lists->overriddenBy);
        RemovePointerDuplicates(lists->overrides);
        if (lists->overriddenBy.count + lists->overrides.count != before)
            NoteChangeOf(entry->relation);
    }
    const int32_t slot = entry->EndIndex();
    if (slot == 1)
        return nullptr; // links do not override
    RELATION* own = entry->relation;
    CONCEPT* node = CONCEPT::Cast(own->data.End(slot));
    if (!node)
        return nullptr;
    COMPLETE_RELATION* remembered = nullptr;
    // Each fold removes a relation of the concept: the walk restarts at most
    // once per relation it had.
    for (int32_t restarts = node->RelationEndCount(); restarts >= 0; --restarts) {
        RELATION* folded = nullptr;
        RELATION* staying = nullptr;
        {
            RITER it(node, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            for (;;) {
                COMPLETE_RELATION* p = CONCEPT::NextRelation(node, &it);
                if (!p->relation)
                    break;
                if (p == entry || p->EndIndex() != slot)
                    continue;
                const RELATION_DATA_t* seen = it.GetCurrentView();
                bool matches = own->data.MatchScore(&p->relation->data, 0) != 0.0f || (seen && seen->Equals(own->data));
                if (!matches)
                    continue;
                if (it.IsInherited()) {
                    AddRelationOnce(p->EditOverrideLists().overriddenBy, entry);
                    AddRelationOnce(entry->EditOverrideLists().overrides, p);
                    remembered = p;
                    continue;
                }
                RELATION* other = p->relation;
                if (other == own || !(ConceptFlagsOf(other->data.L) & kConceptInheritanceLink))
                    continue;
                if (IsShortcutConcept(other->data.S) || IsShortcutConcept(other->data.T))
                    continue;
                // Duplicates: the record at the parent side (slot 2) is folded.
                folded = slot == 2 ? own : other;
                staying = slot == 2 ? other : own;
                remembered = slot == 2 ? p : entry;
                break;
            }
        }
        // Folded once the iterator is gone: its marks must not outlive the records.
        if (!folded)
            return remembered;
        if (folded->versionStamp > staying->versionStamp)
            staying->versionStamp = folded->versionStamp;
        folded->data.flags |= kRelationMarked;
        NoteChangeOf(staying);
        INTERFACEABLE::Attach(staying, folded, 1);
        if (folded == own)
            return remembered;
    }
    return remembered;
}

//-------------------------------------------------------------------------
// [SECTION] Duplicates and per-concept passes
//-------------------------------------------------------------------------

RELATION* RELATION::FindDuplicate(RITER* iterator)
{
    CONCEPT* node = nullptr;
    int32_t from = 0;
    if (iterator && iterator->CurrentEntry() && iterator->CurrentEntry()->relation) {
        COMPLETE_RELATION* at = iterator->CurrentEntry();
        node = CONCEPT::Cast(at->relation->data.End(at->EndIndex()));
        from = iterator->cursor < 0 ? 0 : iterator->cursor;
    } else {
        int32_t fewest = 0;
        for (int32_t i = 0; i < 4; ++i) {
            CONCEPT* end = CONCEPT::Cast(data.End(i));
            if (end && (!node || end->RelationEndCount() < fewest)) {
                node = end;
                fewest = end->RelationEndCount();
            }
        }
    }
    if (!node)
        return nullptr;
    for (int32_t k = from; k < node->relationEnds.count; ++k) {
        COMPLETE_RELATION* entry = node->relationEnds[k];
        if (!entry)
            break;
        RELATION* other = entry->relation;
        if (other == this || IsDestroyedElement(other) || !other->data.Equals(data))
            continue;
        // The duplicate merges into this relation and is destroyed: the
        // survivor is what a caller may still use.
        NoteChangeOf(this);
        INTERFACEABLE::Attach(this, other, 1);
        return this;
    }
    return nullptr;
}

int32_t CONCEPT::ComputeAllOverrides(CONCEPT* node)
{
    if (!node)
        return 1;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    int32_t count = node->RelationEndCount();
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = NextRelation(node, &it);
        if (!entry->relation)
            break;
        COMPLETE_RELATION::ComputeOverrides(entry);
        if (node->RelationEndCount() != count)
            break; // a fold removed one
        // The update step's budget holds here too: a root with thousands of
        // children would otherwise keep the memory locked for seconds.
        if (DeadlinePassed(memory))
            return 0;
    }
    return 1;
}

int32_t CONCEPT::RemoveDuplicateRelations(CONCEPT* node, int alsoOverrides, int32_t* lookedAt)
{
    int32_t looked = 0;
    if (!lookedAt)
        lookedAt = &looked;
    *lookedAt = 0;
    if (!node)
        return 1;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    {
        RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (int32_t guard = node->RelationEndCount() * 2 + 2; guard > 0; --guard) {
            COMPLETE_RELATION* entry = NextRelation(node, &it);
            if (!entry->relation)
                break;
            *lookedAt += 1;
            if (entry->relation->FindDuplicate(nullptr)) {
                // The array lost a record: step back so that the one moved
                // into this place is not skipped.
                it.cursor -= 1;
                it.Resync();
            }
            // Out of time: the pass resumes with this concept in a later cycle.
            if (DeadlinePassed(memory))
                return 0;
        }
    }
    return alsoOverrides ? ComputeAllOverrides(node) : 1;
}
