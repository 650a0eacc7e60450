// The inference view's records: gathering them from a relation iterator on
// the first focus concept, their capsules, and the linking of records into
// predecessor and successor lists.
//
// Index of this file:
// [SECTION] Records and capsules
// [SECTION] Gathering
// [SECTION] Linking
#include "memory_ui/inference_records.h"

#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <new>

using INFERENCE_ELEM = CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM;
using CAPSULE = INFERENCE_ELEM::CAPSULE;

//-------------------------------------------------------------------------
// [SECTION] Records and capsules
//-------------------------------------------------------------------------

namespace {

// The end index an entry was recorded at, as a signed 3-bit value.
int32_t SignedEndIndex(const COMPLETE_RELATION* entry)
{
    // Sign-extends the low three bits: 0 to 3 stay as they are and 4 to 7 become -4 to -1. A
    // stored 7 thus reads as -1, which matches none of the end indexes 0 to 3 that AddInference
    // compares it with.
    const int32_t bits = entry->EndIndex() & 7;
    return bits >= 4 ? bits - 8 : bits;
}

} // namespace

CAPSULE* CAPSULE::Alloc()
{
    TYPE_DESC* type = StaticType(ST_CONCEPT_GRAPH_CAPSULE);
    // The cell is used for a placement new, so the pool's object size must equal the size of
    // CAPSULE exactly. A missing type or another size gives null, and AddInference then leaves
    // that end without a capsule.
    void* cell = type && type->objectSize == static_cast<int32_t>(sizeof(CAPSULE)) ? type->Take() : nullptr;
    return cell ? new (cell) CAPSULE : nullptr;
}

void CAPSULE::Release(CAPSULE* capsule)
{
    if (!capsule)
        return;
    // The dead mark is written while the cell is still held here, before Give hands it back to the
    // pool.
    capsule->record = INFERENCE_ELEM::DeadRecord();
    if (TYPE_DESC* type = StaticType(ST_CONCEPT_GRAPH_CAPSULE))
        type->Give(capsule);
}

bool CAPSULE::IsLive(const CONCEPT_GRAPH* graph, const CAPSULE* capsule)
{
    // An empty end has a null concept, so its capsule counts as not live although its record is.
    if (!capsule || capsule->record == INFERENCE_ELEM::DeadRecord() || !capsule->concept_)
        return false;
    return !IsDestroyedElement(capsule->concept_) &&
           capsule->concept_->owner == static_cast<vMEMORY*>(vMEMORY::FindMemory(graph->memory));
}

bool SameInferenceChain(const INFERENCE_CHAIN& a, const INFERENCE_CHAIN& b)
{
    // Equal length is checked first because the loop below indexes both chains with the same i.
    if (a.size() != b.size())
        return false;
    // Two steps match when they are the same entry, or when both are non-null and hold the same
    // relation. A null step matches only another null step.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && (!a[i] || !b[i] || a[i]->relation != b[i]->relation))
            return false;
    return true;
}

bool INFERENCE_ELEM::IsShown(const INFERENCE_ELEM* record)
{
    // The predecessor list also holds the record itself, so a record that extends no other has a
    // count of 1 and is shown at depth 0. A record behind two shorter chains has a count of 3 and
    // needs a depth of at least 2.
    return record->predecessors.count <= record->contents->depth + 1;
}

// The record stays listed in contents->inferences and in the lists of the records it was linked
// with. The caller has to drop those pointers, as DestroyInferences does by destroying the whole
// set.
void INFERENCE_ELEM::Destroy(INFERENCE_ELEM* record)
{
    DEMO_DATA* contents = record->contents;
    for (CAPSULE* capsule : record->capsules) {
        // No focus capsule may outlive its record.
        const int32_t i = contents->focusCapsules.IndexOf(capsule);
        if (i >= 0)
            contents->focusCapsules.RemoveRangeOrdered(i, 1);
        CAPSULE::Release(capsule);
    }
    // These lists hold plain pointers: freeing them leaves the linked records alone, and the
    // capsules were released above.
    record->capsules.Free();
    record->predecessors.Free();
    record->successors.Free();
    delete record;
}

void CONCEPT_GRAPH::DEMO_DATA::DestroyInferences(DEMO_DATA* contents)
{
    for (int32_t i = contents->inferences.count - 1; i >= 0; --i)
        INFERENCE_ELEM::Destroy(contents->inferences[i]);
    // The records are gone by now, so the count must drop to zero before anyone walks the list
    // again.
    contents->inferences.count = 0;
}

INFERENCE_ELEM* CONCEPT_GRAPH::DEMO_DATA::AddInference(DEMO_DATA* contents, vMEMORY* memory,
                                                         const RELATION_DATA_t& ends, const INFERENCE_CHAIN& chain,
                                                         COMPLETE_RELATION* entry)
{
    // The current focus must be set: it is used unchecked for the serial and for the focus
    // concept.
    FOCUS_ENTRY* focus = contents->currentFocus;
    // Counted up before it is copied, so a counter of 0 gives serial 1. LinkPredecessors relies on
    // a later record of the same focus having the larger serial.
    focus->counter += 1;
    auto* record = new INFERENCE_ELEM;
    record->relationData = ends;
    record->memory = memory;
    record->foundEntry = entry;
    record->contents = contents;
    record->serial = focus->counter;
    RELATION* relation = entry ? entry->relation.Get() : nullptr;
    record->directSelfLink =
        chain.size() == 1 && relation && RELATION::GetInterface(relation->data.End(1)) == relation ? 1 : 0;
    record->focusConcept = focus->concept_;
    record->chain = chain;
    // Without an entry this is -1, so no capsule is taken for a focus capsule.
    const int32_t foundAt = entry ? SignedEndIndex(entry) : -1;
    for (int32_t i = 0; i < 4; ++i) {
        CAPSULE* capsule = CAPSULE::Alloc();
        if (!capsule)
            continue;
        capsule->concept_ = AsConcept(ends.End(i));
        capsule->ownerMemory = memory;
        capsule->record = record;
        *record->capsules.Push() = capsule;
        // The focus may stand at several ends, but only the one it was found at counts. With the
        // focus at ends 0 and 2 and foundAt 0, capsule 0 joins the focus capsules and capsule 2
        // does not.
        if (capsule->concept_ && capsule->concept_ == record->focusConcept && i == foundAt)
            *contents->focusCapsules.Push() = capsule;
    }
    *contents->inferences.Push() = record;
    return record;
}

//-------------------------------------------------------------------------
// [SECTION] Gathering
//-------------------------------------------------------------------------

void CONCEPT_GRAPH::DEMO_DATA::GatherInferences(DEMO_DATA* contents, INFERENCE_CHAIN_LIST* chains)
{
    CONCEPT* focus = contents->focusEntries.count > 0 ? contents->focusEntries[0]->concept_ : nullptr;
    if (IsDestroyedElement(focus))
        return;
    // Holds the records new in this walk, since linking has to wait until the walk is over.
    DYN_ARRAY<INFERENCE_ELEM*> created;
    {
        // The inner block closes the iterator before any linking starts.
        RITER iterator(focus, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        // Every reached relation, overridden ones included; 0x400000 is the
        // inference walk's mark of the original iterator, kept for its callers.
        iterator.flags = (iterator.flags & ~kRiterHistory) | 0x400000u;
        for (;;) {
            // The walk ends on the shared end entry, which holds no relation.
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(focus, &iterator);
            if (!entry || !entry->relation)
                break;
            const RELATION_DATA_t* view = iterator.GetCurrentView();
            if (!view)
                continue;
            INTERFACEABLE* link = view->End(1);
            const CONCEPT* linkConcept = AsConcept(link);
            // These relations are passed over before their chain is collected, so they appear
            // neither in chains nor as records.
            if (link == focus ||
                (linkConcept && (linkConcept->conceptFlags & kConceptInheritanceLink) && view->End(2) == focus))
                continue;
            FRAME_ARRAY<COMPLETE_RELATION*> collected;
            iterator.CollectEntries(collected);
            INFERENCE_CHAIN chain(collected.Data(), collected.Data() + collected.Count());
            // Added even when a record for the chain exists: the caller gets the chains of this
            // walk, repeats included.
            chains->push_back(chain);
            bool known = false;
            // AddInference puts new records into this same list, so the search covers earlier
            // gatherings and the current walk alike. Gathering again therefore adds only chains
            // not yet known.
            for (INFERENCE_ELEM* record : contents->inferences)
                if (SameInferenceChain(record->chain, chain)) {
                    known = true;
                    break;
                }
            if (!known)
                *created.Push() = AddInference(contents, focus->owner, *view, chain, entry);
        }
    }
    // A record looks for its shorter chains in contents->inferences, so linking starts once the
    // walk has added them.
    for (INFERENCE_ELEM* record : created)
        INFERENCE_ELEM::LinkPredecessors(record);
    created.Free();
}

//-------------------------------------------------------------------------
// [SECTION] Linking
//-------------------------------------------------------------------------

void INFERENCE_ELEM::LinkPredecessors(INFERENCE_ELEM* record)
{
    const int32_t n = static_cast<int32_t>(record->chain.size());
    // Looks for the record of each shorter tail, shortest first. For a chain of steps e0, e1, e2,
    // n is 3: i = 2 seeks a record of length 1 found at e2, and i = 1 a record of length 2 found
    // at e1 that also ends in e2.
    for (int32_t i = n - 1; i >= 1; --i) {
        for (INFERENCE_ELEM* q : record->contents->inferences) {
            // Entries are compared by pointer here, not by relation as in SameInferenceChain. The
            // serial test admits only records created earlier, and the break takes at most one
            // record for each tail length.
            if (q->foundEntry == record->chain[static_cast<size_t>(i)] && !q->chain.empty() &&
                q->chain.back() == record->chain.back() && static_cast<int32_t>(q->chain.size()) == n - i &&
                q->serial < record->serial) {
                *record->predecessors.Push() = q;
                break;
            }
        }
    }
    *record->predecessors.Push() = record;
    // Must follow the push of the record itself, or the shorter records would not get it as a
    // successor.
    LinkSuccessors(record);
}

void INFERENCE_ELEM::LinkSuccessors(INFERENCE_ELEM* record)
{
    // Despite its name this is the predecessor list, not record->chain. For a list A, B, R it
    // gives A the successors B and R, and B the successor R. The IndexOf test keeps out the pair
    // A, B when linking B has already made it.
    DYN_ARRAY<INFERENCE_ELEM*>& chain = record->predecessors;
    for (int32_t a = 0; a < chain.count; ++a)
        for (int32_t b = a + 1; b < chain.count; ++b)
            if (chain[a]->successors.IndexOf(chain[b]) < 0)
                *chain[a]->successors.Push() = chain[b];
}
