// CONCEPT: naming, the relation-end array and the dump record.
//
// Index of this file:
// [SECTION] Element
// [SECTION] Naming
// [SECTION] Relation ends
// [SECTION] Dump record
#include "memory/model/concept.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory/model/dump_values.h"
#include "memory/model/element_create.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/subject_index.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <functional>

//-------------------------------------------------------------------------
// [SECTION] Element
//-------------------------------------------------------------------------

TYPE_DESC* CONCEPT::GetType() const
{
    return StaticType(ST_CONCEPT);
}

CONCEPT* CONCEPT::Create(vMEMORY* memory)
{
    return CreateElement<CONCEPT>(StaticType(ST_CONCEPT), memory);
}

CONCEPT* AsConcept(INTERFACEABLE* element)
{
    return CONCEPT::GetInterface(element);
}

CONCEPT::~CONCEPT()
{
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    if (memory && !(memory->internalFlags & (kMemoryStopping | kMemoryClearing))) {
        if (ProcessRunFlag()) {
            // The concept's relation face leaves its cluster, then every
            // relation with this concept as an end goes, first end after first end.
            if (RELATION* face = RELATION::GetInterface(this); face && face != static_cast<INTERFACEABLE*>(this))
                INTERFACEABLE::CLUSTER::Remove(face->cluster, face, 1, 0);
            for (;;) {
                COMPLETE_RELATION* first = FirstRelationEnd(this);
                RELATION* relation = first->relation;
                if (!relation)
                    break;
                int32_t before = RelationEndCount();
                vMEMORY::DestroyOwnedElement(relation);
                // A relation that could not be destroyed still lets go of this end.
                if (RelationEndCount() == before)
                    RemoveRelationEnd(this, relation, first->EndIndex());
            }
        } else {
            conceptFlags = 0;
            relationalEnergy = inheritanceEnergy = derivedEnergy = 0.0f;
            level = 0;
            ownerKnowledge = nullptr;
        }
    }
    // The entries still listed (a memory cleared or stopping leaves its
    // relations in place) are freed with the array: nothing else holds them.
    for (COMPLETE_RELATION* entry : relationEnds) {
        if (!entry)
            break;
        COMPLETE_RELATION::Destroy(entry);
    }
    relationEnds.Free();
    delete subjectEnds;
    subjectEnds = nullptr;
    subjectIndexed = 0;
    delete nonLinkEnds;
    nonLinkEnds = nullptr;
}

void CONCEPT::MergeFrom(INTERFACEABLE* other)
{
    CONCEPT* source = CONCEPT::Cast(other);
    if (!source || source == this)
        return;
    ForgetKeptIsA();
    if (source->mergeValue > mergeValue)
        mergeValue = source->mergeValue;
    // Each step moves or deletes one end; the bound ends a relation that
    // would not let go of the other concept.
    for (int32_t guard = source->RelationEndCount() * 2 + 2; guard > 0; --guard) {
        COMPLETE_RELATION* first = FirstRelationEnd(source);
        RELATION* relation = first->relation;
        if (!relation)
            break;
        int32_t slot = first->EndIndex();
        if (relation->data.SetEnd(slot, this, 1) == 0)
            RemoveRelationEnd(source, relation, slot);
    }
    // No merge context names this pair yet: the duplicates fold.
    RemoveDuplicateRelations(this, 0);
    // What was asked on the way (the moves ask is-a questions) saw the
    // concepts half merged.
    ForgetKeptIsA();
}

//-------------------------------------------------------------------------
// [SECTION] Naming
//-------------------------------------------------------------------------

void CONCEPT::SetName(const char* format, ...)
{
    // 110 characters, and room for the clash suffix "(%x)".
    char text[110 + 12];
    va_list args;
    va_start(args, format);
    // Most names come as one string ("%s"): copied, cut as the formatting
    // would cut it, without the cost of the formatting.
    const bool oneString = format && format[0] == '%' && format[1] == 's' && !format[2];
    int n = 0;
    if (oneString) {
        const char* plain = va_arg(args, const char*);
        if (!plain)
            plain = "(null)"; // as the C library prints it
        size_t length = std::strlen(plain);
        if (length > 110)
            length = 110;
        std::memcpy(text, plain, length);
        text[length] = 0;
    } else {
        n = std::vsnprintf(text, 111, format, args);
    }
    va_end(args);
    if (n < 0)
        return;
    if (std::strcmp(text, INTERFACEABLE::GetName(this)) == 0)
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    TYPE_DESC* type = StaticType(ST_CONCEPT);
    uint32_t key = Crc32(text, -1, 0);
    if (memory) {
        void* holder = vMEMORY::FindByNameId(memory, type, &key);
        // An entry left by this concept's own earlier name is no clash.
        if (holder && holder != this) {
            // "(%x)" of the identifier: at most 110 characters, 10 more and
            // the terminating null fit.
            char* at = text + std::strlen(text);
            *at++ = '(';
            const uint32_t value = static_cast<uint32_t>(id);
            int32_t shift = 28;
            while (shift > 0 && !(value >> shift))
                shift -= 4;
            for (; shift >= 0; shift -= 4)
                *at++ = "0123456789abcdef"[(value >> shift) & 0xF];
            *at++ = ')';
            *at = 0;
        }
    }
    if (!text[0])
        return;
    // The name index follows the rename (INTERFACEABLE::SetName).
    INTERFACEABLE::SetName(this, text);
    // Relations without a concept face of their own are named after their ends.
    for (COMPLETE_RELATION* entry : relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation || CONCEPT::GetInterface(relation) || !relation->cluster)
            continue;
        if (relation->cluster->name.Length() == 0)
            continue;
        char printed[256];
        relation->data.Print(printed, sizeof(printed));
        if (printed[0])
            relation->cluster->SetNameText(printed, 0);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Relation ends
//-------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// What recording an end reads of its concept lies in its first
// kEndRecordingBytes: a field moved past them costs every relation made in a
// large memory one more cache miss per end.
static_assert(offsetof(CONCEPT, subjectIndexed) < offsetof(CONCEPT, relationEnds) &&
                  offsetof(CONCEPT, inheritanceEnergy) + sizeof(float) <= kEndRecordingBytes &&
                  offsetof(CONCEPT, nonLinkEnds) + sizeof(void*) <= kEndRecordingBytes,
              "the fields that recording an end touches stay in the concept's first kEndRecordingBytes");
#pragma GCC diagnostic pop
// Concepts follow each other in 16-byte aligned chunks: at a size that is a
// multiple of 16, each starts 0, 16, 32 or 48 bytes into a cache line, at
// another multiple of 8 up to 56 bytes in; its first kEndRecordingBytes lie
// in two lines.
constexpr size_t kLastConceptStartInLine = sizeof(CONCEPT) % 16 == 0 ? 48 : 56;
static_assert(sizeof(CONCEPT) % 8 == 0 && kLastConceptStartInLine + kEndRecordingBytes <= 128,
              "a concept's first kEndRecordingBytes span two cache lines at most");

int32_t CONCEPT::LinkRelationEnd(CONCEPT* node, RELATION* relation, int32_t slot, int check)
{
    if (!node || !relation || slot < 0 || slot > 3)
        return 0;
    bool record = slot == 1 || !check || !relation->IsReflexiveInheritance() || CONCEPT::GetInterface(relation);
    if (!record) {
        // A bare reflexive inheritance joins the cluster of the concept's
        // strongest parent relation (which absorbs it), or goes: either way
        // the relation is destroyed and the caller must not touch it again.
        relation->data.flags |= kRelationMarked;
        MAIN_PARENT parent = GetMainParent(node);
        if (parent.entry->relation && parent.entry->relation != relation)
            INTERFACEABLE::Attach(parent.entry->relation, relation, 1);
        else if (MEMORY* memory = INTERFACEABLE::GetMemory(relation))
            memory->DeleteRelation(relation);
        return 0;
    }
    const bool opens = RecordOpensParent(node, relation, slot);
    COMPLETE_RELATION* entry = NewRelationEnd(&node->relationEnds, relation, slot, 1, node);
    if (!entry)
        return 0;
    relation->NoteEndEntry(slot, entry);
    AddEnergyContribution(node, relation->fPower, relation, slot, nullptr, 1);
    NoteRelationsChanged();
    if (opens)
        NoteParentsChanged(node);
    return 1;
}

namespace {

// Whether the concept's index holds the record: not a child's parent
// relation, not a record of the concept as a link.
bool IsIndexedEnd(const COMPLETE_RELATION* entry)
{
    const int32_t slot = entry->EndIndex();
    return slot != 1 && !(slot == 2 && entry->IsInheritanceEnd());
}

// Fills one of the concept's indexes from its array: the records it holds, in
// array order.
void FillEndIndex(CONCEPT* node, DYN_ARRAY<COMPLETE_RELATION*>& index, bool (*holds)(const COMPLETE_RELATION*))
{
    index.count = 0;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (holds(entry))
            *index.Push() = entry;
    }
}

// Takes a record that leaves the array out of one of the concept's indexes;
// false when the index did not hold it.
bool DropFromEndIndex(DYN_ARRAY<COMPLETE_RELATION*>& index, const COMPLETE_RELATION* entry)
{
    for (int32_t k = index.count - 1; k >= 0; --k) {
        if (index[k] == entry) {
            index[k] = index[index.count - 1];
            index.count -= 1;
            return true;
        }
    }
    return false;
}

// The group of the link in byLink, or -1.
int32_t FindLinkGroup(SUBJECT_ENDS& index, const INTERFACEABLE* link)
{
    const auto at = index.linkDirectory.find(link);
    return at != index.linkDirectory.end() ? at->second : -1;
}

// A group for the link, without records.
LINK_GROUP NewLinkGroup(INTERFACEABLE* link)
{
    CONCEPT* node = CONCEPT::Cast(link);
    return LINK_GROUP{link, node == link ? node : nullptr, {}};
}

// The record joins the group of its relation's link, made when missing.
void AddToLinkGroup(SUBJECT_ENDS& index, COMPLETE_RELATION* entry)
{
    INTERFACEABLE* link = entry->relation->data.L;
    const auto [at, made] = index.linkDirectory.try_emplace(link, static_cast<int32_t>(index.byLink.size()));
    if (made) {
        index.byLink.push_back(NewLinkGroup(link));
        std::vector<INTERFACEABLE*>& kept = index.inheritanceLinks;
        if (index.inheritanceLinksSerial != 0 && IsInheritanceGroup(index.byLink.back()) &&
            std::find(kept.begin(), kept.end(), link) == kept.end())
            kept.push_back(link);
    }
    index.byLink[static_cast<size_t>(at->second)].records.Insert(entry);
}

// Takes the record out of the group's records; false when it is not there.
// A group left empty goes: the last group takes its place.
bool DropFromLinkGroup(SUBJECT_ENDS& index, int32_t group, const COMPLETE_RELATION* entry)
{
    SORTED_BLOCKS<COMPLETE_RELATION*>& records = index.byLink[static_cast<size_t>(group)].records;
    if (!records.Erase(const_cast<COMPLETE_RELATION*>(entry)))
        return false;
    if (!records.empty())
        return true;
    index.linkDirectory.erase(index.byLink[static_cast<size_t>(group)].link);
    const int32_t last = static_cast<int32_t>(index.byLink.size()) - 1;
    if (group != last) {
        index.byLink[static_cast<size_t>(group)] = std::move(index.byLink.back());
        index.linkDirectory[index.byLink[static_cast<size_t>(group)].link] = group;
    }
    index.byLink.pop_back();
    return true;
}

// Takes a record that leaves the index out of its link's group: the group
// of its relation's present link, else whichever holds it.
void DropFromLinkGroups(SUBJECT_ENDS& index, const COMPLETE_RELATION* entry)
{
    const int32_t group = FindLinkGroup(index, entry->relation ? entry->relation->data.L : nullptr);
    if (group >= 0 && DropFromLinkGroup(index, group, entry))
        return;
    for (int32_t k = 0; k < static_cast<int32_t>(index.byLink.size()); ++k)
        if (DropFromLinkGroup(index, k, entry))
            return;
}

// The records kept by link kind are made again on their next read.
void DropKindRecords(CONCEPT* node)
{
    if (node && node->subjectEnds && node->subjectEnds->kindRecords)
        node->subjectEnds->kindRecords->kept = false;
}

// The records kept by link kind, when the concept keeps them now.
KIND_RECORDS* KeptKindRecords(CONCEPT* node)
{
    KIND_RECORDS* kept = node && node->subjectEnds ? node->subjectEnds->kindRecords.get() : nullptr;
    return kept && kept->kept ? kept : nullptr;
}

// Records asked again on the next read, at most: more drop what is kept.
constexpr size_t kKindRechecks = 64;

// The record, read already, is asked again on the next read (a record
// not read yet will be).
void RecheckKindRecord(CONCEPT* node, COMPLETE_RELATION* entry)
{
    KIND_RECORDS* kept = KeptKindRecords(node);
    if (!kept || !entry || entry->EndIndex() != kept->slot || entry->Position() >= kept->seen)
        return;
    if (kept->recheck.size() >= kKindRechecks)
        kept->kept = false;
    else
        kept->recheck.push_back(entry);
}

// The relation's record at the concept's end index is asked again where
// records are kept by link kind; what is kept is dropped when the relation
// is recorded there more than once.
void RecheckRelationRecord(CONCEPT* node, const RELATION* relation, int32_t slot)
{
    if (!KeptKindRecords(node))
        return;
    COMPLETE_RELATION* known = relation ? relation->KnownEndEntry(slot) : nullptr;
    if (known && known->relation == relation && relation->EndRecordCount(slot) == 1)
        RecheckKindRecord(node, known);
    else
        DropKindRecords(node);
}

// The record at position i left the array, and the one that was last
// (moved, null when it was the removed one) took its place: what is kept by
// link kind follows.
void NoteKindRecordRemoved(CONCEPT* node, const COMPLETE_RELATION* removed, int32_t i, COMPLETE_RELATION* moved,
                           int32_t formerLast)
{
    KIND_RECORDS* kept = KeptKindRecords(node);
    if (!kept)
        return;
    kept->recheck.erase(std::remove(kept->recheck.begin(), kept->recheck.end(), removed), kept->recheck.end());
    const auto erase = [&](int32_t position, const COMPLETE_RELATION* entry) {
        const auto at = std::lower_bound(kept->positions.begin(), kept->positions.end(), position);
        if (at == kept->positions.end() || *at != position || kept->records[static_cast<size_t>(at - kept->positions.begin())] != entry)
            return false;
        kept->records.erase(kept->records.begin() + (at - kept->positions.begin()));
        kept->positions.erase(at);
        return true;
    };
    erase(i, removed);
    if (moved && formerLast >= kept->seen) {
        // A record not read yet moved into the part read (a dialog's records
        // made since the last read, one of the read ones removed): it is
        // asked on the next read.
        if (i < kept->seen) {
            if (kept->recheck.size() >= kKindRechecks)
                kept->kept = false;
            else
                kept->recheck.push_back(moved);
        }
    } else if (moved && erase(formerLast, moved)) {
        const auto at = std::lower_bound(kept->positions.begin(), kept->positions.end(), i);
        kept->records.insert(kept->records.begin() + (at - kept->positions.begin()), moved);
        kept->positions.insert(at, i);
    }
    if (kept->seen > formerLast)
        kept->seen = formerLast;
}

// The groups made again from the index's records.
void BuildLinkGroups(SUBJECT_ENDS& index)
{
    std::vector<COMPLETE_RELATION*> sorted(index.begin(), index.end());
    const auto linkOf = [](const COMPLETE_RELATION* entry) { return entry->relation->data.L; };
    std::sort(sorted.begin(), sorted.end(), [&](const COMPLETE_RELATION* a, const COMPLETE_RELATION* b) {
        const INTERFACEABLE* first = linkOf(a);
        const INTERFACEABLE* second = linkOf(b);
        return first != second ? std::less<const INTERFACEABLE*>()(first, second)
                               : std::less<const COMPLETE_RELATION*>()(a, b);
    });
    index.byLink.clear();
    index.linkDirectory.clear();
    index.inheritanceLinksSerial = 0;
    for (COMPLETE_RELATION* entry : sorted) {
        if (index.byLink.empty() || index.byLink.back().link != linkOf(entry)) {
            index.linkDirectory.emplace(linkOf(entry), static_cast<int32_t>(index.byLink.size()));
            index.byLink.push_back(NewLinkGroup(linkOf(entry)));
        }
        index.byLink.back().records.Insert(entry);
    }
}

// The block of the concept's index of its subject records, made on first need.
SUBJECT_ENDS& SubjectEndsBlock(CONCEPT* node)
{
    if (!node->subjectEnds)
        node->subjectEnds = new SUBJECT_ENDS();
    return *node->subjectEnds;
}

// A child's parent relation through the link is recorded at the concept:
// one link more than the one noted makes them vary.
void NoteChildParentLink(CONCEPT* node, INTERFACEABLE* link)
{
    SUBJECT_ENDS* index = node->subjectEnds;
    if (index->childParentLinksVary || index->childParentLink == link)
        return;
    if (index->childParentLink || !link)
        index->childParentLinksVary = true;
    else
        index->childParentLink = link;
}

// The index of the concept made from its array, once the array outgrew the
// threshold (or when the index no longer matched the array), with the link
// of its children's parent relations.
void BuildSubjectIndex(CONCEPT* node)
{
    DropKindRecords(node);
    FillEndIndex(node, SubjectEndsBlock(node), IsIndexedEnd);
    BuildLinkGroups(*node->subjectEnds);
    node->subjectEnds->childParentLink = nullptr;
    node->subjectEnds->childParentLinksVary = false;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->EndIndex() == 2 && !IsIndexedEnd(entry))
            NoteChildParentLink(node, entry->relation->data.L);
    }
    node->subjectIndexed = 1;
}

// Whether the concept's index of its records other than link records holds
// the record: a link record that has override lists is held too, so that
// the walks reading the index still hide what it overrides.
bool IsNonLinkEnd(const COMPLETE_RELATION* entry)
{
    return entry->EndIndex() != 1 || entry->HasOverrideLists();
}

// The index of the records other than link records made from the array.
void BuildNonLinkIndex(CONCEPT* node)
{
    if (!node->nonLinkEnds)
        node->nonLinkEnds = new DYN_ARRAY<COMPLETE_RELATION*>();
    FillEndIndex(node, *node->nonLinkEnds, IsNonLinkEnd);
}

// One of the concept's indexes: the records it holds and how it is made
// again from the array; which records belong in it is the search's HOLDS,
// a template argument so that the walk along the array tests each record
// inline.
struct END_INDEX {
    DYN_ARRAY<COMPLETE_RELATION*>* records; // null when the concept keeps none
    void (*rebuild)(CONCEPT* node);
};

END_INDEX SubjectIndexOf(CONCEPT* node)
{
    return {node->subjectIndexed ? node->subjectEnds : nullptr, BuildSubjectIndex};
}

// The next record at a position >= *next, in array order, that the filter
// keeps among the ones the index holds (see NextSubjectEnd).
template <bool (*HOLDS)(const COMPLETE_RELATION*), typename KEEP>
COMPLETE_RELATION* NextIndexedEnd(CONCEPT* node, const END_INDEX& index, int32_t* next, KEEP keep)
{
    const END_LIST& ends = node->relationEnds;
    if (*next < 0)
        *next = 0;
    // The index is read when choosing among its records costs less than
    // walking the rest of the array: k records, each call looks at all k.
    const int64_t indexed = index.records ? index.records->count : 0;
    if (index.records && indexed * indexed < static_cast<int64_t>(ends.count - *next)) {
        COMPLETE_RELATION* best = nullptr;
        int32_t bestPosition = ends.count;
        bool sound = true;
        for (COMPLETE_RELATION* entry : *index.records) {
            const int32_t position = entry->Position();
            if (position >= ends.count || ends[position] != entry) {
                sound = false;
                break;
            }
            if (position >= *next && position < bestPosition && keep(entry)) {
                best = entry;
                bestPosition = position;
            }
        }
        if (sound) {
            *next = best ? bestPosition + 1 : ends.count;
            return best;
        }
        // A record whose position word went stale (an array reordered in
        // place) or a storage swapped under the index: made again from the
        // array, and this step walks the array.
        index.rebuild(node);
    }
    while (*next < ends.count) {
        COMPLETE_RELATION* entry = ends[(*next)++];
        if (!entry) {
            *next = ends.count;
            return nullptr;
        }
        if (HOLDS(entry) && keep(entry))
            return entry;
    }
    return nullptr;
}

} // namespace

COMPLETE_RELATION* CONCEPT::NewRelationEnd(END_LIST* ends, RELATION* relation, int32_t slot,
                                           int inherit, CONCEPT* node)
{
    vMEMORY* memory = INTERFACEABLE::GetMemory(relation);
    COMPLETE_RELATION* entry = COMPLETE_RELATION::Create(memory ? memory : relation->owner.Get());
    if (!entry)
        return nullptr;
    entry->relation = relation;
    // The list names the record by its compact address too.
    const END_RECORD_REF listed = entry;
    if (!entry->relation || listed.compact == 0) {
        // The compact address table can name no more regions.
        COMPLETE_RELATION::Destroy(entry);
        return nullptr;
    }
    entry->SetEndIndex(slot);
    relation->CountEndRecord(slot, 1);
    if (ends->count == 0) {
        ends->EnsureCapacity(5);
        *ends->Push() = nullptr;
    }
    // The record takes the place of the terminating null; a new null follows.
    int32_t position = ends->count - 1;
    (*ends)[position] = listed;
    if (ends->capacity < 5)
        ends->EnsureCapacity(5);
    *ends->Push() = nullptr;
    entry->SetPosition(position);
    entry->SetInheritanceBit((ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink) != 0);
    if (node && ends == &node->relationEnds) {
        if (node->subjectIndexed) {
            if (IsIndexedEnd(entry)) {
                *node->subjectEnds->Push() = entry;
                AddToLinkGroup(*node->subjectEnds, entry);
            } else if (slot == 2) {
                NoteChildParentLink(node, relation->data.L);
            }
        } else if (ends->count > kSubjectIndexThreshold) {
            BuildSubjectIndex(node);
        }
        if (node->nonLinkEnds) {
            if (IsNonLinkEnd(entry))
                *node->nonLinkEnds->Push() = entry;
        } else if (slot == 1 && ends->count > kSubjectIndexThreshold) {
            BuildNonLinkIndex(node);
        }
    }
    if (inherit && node && slot == 0 && relation->data.IsInheritance(node, nullptr)) {
        // The entry is in place first: the walks below see the new parent.
        PropagateLevels(node, relation);
        RecomputeInheritedFlags(node);
    }
    if (inherit && !(slot == 1 && !CONCEPT::GetInterface(relation))) {
        INTERFACEABLE* stamped = relation->data.End(slot);
        uint32_t* counter = INTERFACEABLE::GetStampCounter(relation);
        if (stamped && counter) {
            stamped->versionStamp = *counter;
        }
    }
    return entry;
}

int32_t CONCEPT::RemoveRelationEnd(CONCEPT* node, RELATION* relation, int32_t slot)
{
    if (!node || !relation)
        return 0;
    int32_t i = relation->OnlyEndEntryPlaceIn(node, slot);
    for (int32_t k = 0; i < 0 && k < node->relationEnds.count; ++k) {
        COMPLETE_RELATION* entry = node->relationEnds[k];
        if (!entry)
            break;
        if (entry->relation == relation && entry->EndIndex() == slot)
            i = k;
    }
    if (i < 0)
        return 0;
    AddEnergyContribution(node, -relation->fPower, relation, slot, nullptr, 1);
    COMPLETE_RELATION* entry = node->relationEnds[i];
    END_LIST& ends = node->relationEnds;
    // Swap removal: the terminating null moves into i, then i and the last
    // position are exchanged so that the null ends the array again.
    int32_t last = ends.count - 1;
    ends[i] = ends[last];
    ends.count -= 1;
    last = ends.count - 1;
    if (i != last) {
        COMPLETE_RELATION* moved = ends[last];
        ends[last] = ends[i];
        ends[i] = moved;
        NoteKindRecordRemoved(node, entry, i, moved, last);
        if (moved) {
            moved->SetPosition(i);
            // Its relation knew it at its former place: it follows it.
            RELATION* other = moved->relation;
            if (other && other->NotesEndEntryAt(moved->EndIndex(), last))
                other->NoteEndEntry(moved->EndIndex(), moved);
        }
    } else {
        NoteKindRecordRemoved(node, entry, i, nullptr, last);
    }
    relation->CountEndRecord(slot, -1);
    // A known place never names a record that went: it tells that the
    // relation is recorded at the end without a read (IsRecordedAt).
    if (!relation->KnownEndEntry(slot))
        relation->ForgetEndEntry(slot);
    if (node->subjectIndexed && slot != 1 && DropFromEndIndex(*node->subjectEnds, entry))
        DropFromLinkGroups(*node->subjectEnds, entry);
    // A link record joins the index of the other records only with its
    // override lists, and keeps its mark of them until it goes: the link of
    // a sentence said, replaced by the relation's face, is not looked for
    // among the speaker's thousands of records.
    if (node->nonLinkEnds && IsNonLinkEnd(entry))
        DropFromEndIndex(*node->nonLinkEnds, entry);
    NoteRelationsChanged();
    // Walks up read the subject's records only.
    if (slot == 0 && IsPlainParentRelation(relation))
        NoteParentsChanged(node);
    MEMORY* memory = INTERFACEABLE::GetMemory(relation);
    if (memory && memory->deferredChanges.count > 0)
        memory->DropDeferredChanges(entry);
    COMPLETE_RELATION::Destroy(entry);
    // A parent relation gone, or moved to another subject, takes the
    // categories it gave with it.
    if (slot == 0 && relation->data.IsInheritance(node, nullptr))
        RecomputeInheritedFlags(node);
    return 1;
}

COMPLETE_RELATION* CONCEPT::FirstRelationEnd(const CONCEPT* node)
{
    if (!node || node->relationEnds.count == 0 || !node->relationEnds[0])
        return SharedEndEntry();
    return node->relationEnds[0];
}

COMPLETE_RELATION* CONCEPT::NextSubjectEnd(CONCEPT* node, int32_t* next)
{
    return NextIndexedEnd<IsIndexedEnd>(node, SubjectIndexOf(node), next,
                          [](const COMPLETE_RELATION* entry) { return entry->EndIndex() == 0; });
}

COMPLETE_RELATION* CONCEPT::NextNonChildEnd(CONCEPT* node, int32_t* next)
{
    return NextIndexedEnd<IsIndexedEnd>(node, SubjectIndexOf(node), next, [](const COMPLETE_RELATION*) { return true; });
}

COMPLETE_RELATION* CONCEPT::NextNonLinkEnd(CONCEPT* node, int32_t* next)
{
    const END_INDEX index = {node->nonLinkEnds, BuildNonLinkIndex};
    return NextIndexedEnd<IsNonLinkEnd>(node, index, next, [](const COMPLETE_RELATION*) { return true; });
}

bool CONCEPT::SingleChildParentLink(const CONCEPT* node, INTERFACEABLE** link)
{
    if (!node || !node->subjectIndexed || node->subjectEnds->childParentLinksVary)
        return false;
    *link = node->subjectEnds->childParentLink;
    return true;
}

void CONCEPT::NoteTargetLinkReplaced(CONCEPT* node, INTERFACEABLE* link)
{
    // Whether the relation is one of the children's parent relations is not
    // asked: a link noted for another relation only makes the answer
    // more cautious.
    if (node && node->subjectIndexed)
        NoteChildParentLink(node, link);
}

void CONCEPT::NoteRecordLinkReplaced(CONCEPT* node, const RELATION* relation, int32_t slot, const INTERFACEABLE* formerly)
{
    RecheckRelationRecord(node, relation, slot);
    if (!node || !node->subjectIndexed || !relation || slot == 1)
        return;
    SUBJECT_ENDS& index = *node->subjectEnds;
    int32_t group = FindLinkGroup(index, formerly);
    if (group < 0)
        return;
    // The relation's one record at the end, where the relation knows it;
    // else (several records, or none known) each of the group's records of
    // the relation at that end.
    COMPLETE_RELATION* known = relation->KnownEndEntry(slot);
    if (known && known->relation == relation && relation->EndRecordCount(slot) == 1) {
        if (DropFromLinkGroup(index, group, known))
            AddToLinkGroup(index, known);
        return;
    }
    std::vector<COMPLETE_RELATION*> moved;
    for (COMPLETE_RELATION* entry : index.byLink[static_cast<size_t>(group)].records)
        if (entry->relation == relation && entry->EndIndex() == slot)
            moved.push_back(entry);
    for (COMPLETE_RELATION* entry : moved) {
        group = FindLinkGroup(index, formerly);
        if (group >= 0 && DropFromLinkGroup(index, group, entry))
            AddToLinkGroup(index, entry);
    }
}

void CONCEPT::NoteLinkEndOverrides(COMPLETE_RELATION* entry)
{
    CONCEPT* node = entry && entry->relation ? CONCEPT::Cast(entry->relation->data.L) : nullptr;
    if (!node || !node->nonLinkEnds || entry->EndIndex() != 1 || node->nonLinkEnds->IndexOf(entry) >= 0)
        return;
    *node->nonLinkEnds->Push() = entry;
}

void CONCEPT::ReserveSubjectEnds(CONCEPT* node, int32_t capacity)
{
    if (!node || capacity <= 0)
        return;
    SubjectEndsBlock(node).EnsureCapacity(capacity);
}

namespace {

// The record's inheritance mark set, and the concept's index of its subject
// records told when the record joins or leaves it.
void MarkRecordInherits(CONCEPT* node, COMPLETE_RELATION* entry, bool inherits)
{
    if (entry->IsInheritanceEnd() == inherits)
        return;
    DropKindRecords(node);
    const bool indexedBefore = IsIndexedEnd(entry);
    entry->SetInheritanceBit(inherits);
    if (!node || !node->subjectIndexed || IsIndexedEnd(entry) == indexedBefore)
        return;
    SUBJECT_ENDS& index = *node->subjectEnds;
    if (indexedBefore) {
        if (DropFromEndIndex(index, entry))
            DropFromLinkGroups(index, entry);
        NoteChildParentLink(node, entry->relation->data.L);
    } else {
        *index.Push() = entry;
        AddToLinkGroup(index, entry);
    }
}

} // namespace

void CONCEPT::MarkRecordsOfLink(RELATION* relation)
{
    if (!relation)
        return;
    const bool inherits = (ConceptFlagsOf(relation->data.L) & kConceptInheritanceLink) != 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const uint32_t records = relation->EndRecordCount(slot);
        if (records == 0)
            continue;
        CONCEPT* node = CONCEPT::Cast(relation->data.End(slot));
        if (records == 1) {
            COMPLETE_RELATION* entry = relation->FindEndEntry(slot);
            if (entry->relation == relation)
                MarkRecordInherits(node, entry, inherits);
            continue;
        }
        for (int32_t k = 0; node && k < node->relationEnds.count; ++k) {
            COMPLETE_RELATION* entry = node->relationEnds[k];
            if (!entry)
                break;
            if (entry->relation == relation && entry->EndIndex() == slot)
                MarkRecordInherits(node, entry, inherits);
        }
    }
}

void CONCEPT::MarkRecordsLinkedBy(CONCEPT* link)
{
    if (!link)
        return;
    NoteInheritanceLinksChanged();
    // The marks change no array: the walk along the link's own holds.
    for (int32_t k = 0; k < link->relationEnds.count; ++k) {
        COMPLETE_RELATION* entry = link->relationEnds[k];
        if (!entry)
            break;
        if (entry->EndIndex() == 1 && entry->relation)
            MarkRecordsOfLink(entry->relation);
    }
}

void CONCEPT::NoteRecordsReordered(CONCEPT* node)
{
    DropKindRecords(node);
}

void CONCEPT::NoteRecordMovedUp(CONCEPT* node, int32_t from, int32_t to)
{
    KIND_RECORDS* kept = KeptKindRecords(node);
    if (!kept)
        return;
    // A record not read yet would move among those read, and the last read
    // among those not read: what is kept is made again.
    if (to < 0 || from <= to || from >= kept->seen) {
        kept->kept = false;
        return;
    }
    std::vector<int32_t>& positions = kept->positions;
    std::vector<COMPLETE_RELATION*>& records = kept->records;
    const size_t low = static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), to) - positions.begin());
    const size_t high = static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), from) - positions.begin());
    for (size_t k = low; k < high; ++k)
        ++positions[k];
    if (high < positions.size() && positions[high] == from) {
        // The moved record is kept: it comes first of those it passed.
        std::rotate(records.begin() + static_cast<std::ptrdiff_t>(low), records.begin() + static_cast<std::ptrdiff_t>(high),
                    records.begin() + static_cast<std::ptrdiff_t>(high) + 1);
        std::rotate(positions.begin() + static_cast<std::ptrdiff_t>(low), positions.begin() + static_cast<std::ptrdiff_t>(high),
                    positions.begin() + static_cast<std::ptrdiff_t>(high) + 1);
        positions[low] = to;
    }
}

bool CONCEPT::RecheckRecordsLinkedBy(const CONCEPT* link)
{
    // A relation's face links its own relation: a few link records. A class
    // below which the change happened (a person's kind, with its children
    // and their records) links none or a few among more records of other
    // kinds: those are passed over, up to a bound under the cost of making
    // every kept record again.
    constexpr int32_t kFewLinkRecords = 64;
    constexpr int32_t kRecordsRead = 1024;
    if (!link || link->RelationEndCount() > kRecordsRead)
        return false;
    RELATION* linked[kFewLinkRecords];
    int32_t count = 0;
    for (int32_t k = 0; k < link->RelationEndCount(); ++k) {
        COMPLETE_RELATION* entry = link->relationEnds[k];
        RELATION* relation = entry && entry->EndIndex() == 1 ? entry->relation.Get() : nullptr;
        if (!relation)
            continue;
        if (count == kFewLinkRecords)
            return false;
        linked[count++] = relation;
    }
    for (int32_t k = 0; k < count; ++k)
        for (int32_t slot : {0, 2, 3})
            RecheckRelationRecord(CONCEPT::Cast(linked[k]->data.End(slot)), linked[k], slot);
    return true;
}

void CONCEPT::RebuildEndIndex(CONCEPT* node)
{
    DropKindRecords(node);
    if (node && node->subjectIndexed)
        BuildSubjectIndex(node);
    if (node && node->nonLinkEnds)
        BuildNonLinkIndex(node);
}

//-------------------------------------------------------------------------
// [SECTION] Dump record
//-------------------------------------------------------------------------

int32_t FormatDumpConcept(const CONCEPT* node, char* buffer, int32_t size)
{
    // "{", three values and the close: well inside the bound.
    if (!node || !buffer || size < 1 + 3 * kDumpValueMax + 2)
        return -1;
    int32_t n = 0;
    buffer[n++] = '{';
    buffer[n] = 0;
    n += DumpWriteInt64(buffer + n, "I", node->id, 0);
    n += DumpWriteInt64(buffer + n, "F", node->conceptFlags & ~kConceptRunTimeBits, 1);
    n += DumpWriteInt64(buffer + n, "D", node->level, 1);
    n += DumpCloseRecord(buffer, n, '}');
    return n;
}

int32_t WriteDumpConcept(const CONCEPT* node, std::FILE* file)
{
    char buffer[256];
    int32_t n = FormatDumpConcept(node, buffer, sizeof(buffer));
    if (n < 0 || !file)
        return 0;
    return std::fwrite(buffer, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? 1 : 0;
}

MEMORY* ReadDumpConcept(CONCEPT* node, MEMORY* memory, const JSON_NODE* record)
{
    if (!node || !record)
        return memory;
    const uint32_t keyI = Crc32("I", -1, 0), keyF = Crc32("F", -1, 0), keyD = Crc32("D", -1, 0);
    const uint32_t keyM = Crc32("m", -1, 0), keyN = Crc32("n", -1, 0), keyLp = Crc32("lp", -1, 0);
    const uint32_t keyLpi = Crc32("lpi", -1, 0), keyIp = Crc32("ip", -1, 0);
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        uint32_t key = field->keyId;
        if (key == keyI) {
            int32_t wanted = DumpReadWantedId(field, "concept");
            TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
            if (table)
                table->GetIdIndex()->Insert(node, &node->id, wanted);
            else
                node->id = wanted;
        } else if (key == keyF) {
            node->conceptFlags = static_cast<uint32_t>(DumpReadInt64(field));
        } else if (key == keyD) {
            node->level = static_cast<uint16_t>(DumpReadInt64(field));
        } else if (key == keyM) {
            uint64_t bits = static_cast<uint64_t>(DumpReadInt64(field));
            WEIGHT_RECORD weight;
            std::memcpy(static_cast<void*>(&weight), &bits, sizeof(weight));
            INTERFACEABLE::SetWeightRecord(node, weight);
        } else if (key == keyN) {
            INTERFACEABLE::SetInstanceLevel(node, static_cast<int32_t>(DumpReadInt64(field)), 0);
        } else if (key == keyLp) {
            node->relationalEnergy = static_cast<float>(JSON_NODE::GetNumber(field, true));
        } else if (key == keyLpi) {
            node->inheritanceEnergy = static_cast<float>(JSON_NODE::GetNumber(field, true));
        } else if (key == keyIp) {
            node->derivedEnergy = static_cast<float>(JSON_NODE::GetNumber(field, true));
        }
    }
    if (memory && memory->highestLevel < node->level)
        memory->highestLevel = node->level;
    return memory;
}

INTERFACEABLE* FindConceptOfDumpRecord(vMEMORY* memory, const JSON_NODE* record)
{
    const JSON_NODE* idNode = JSON_NODE::FindChild(record, Crc32("I", -1, 0));
    MEMORY* owner = vMEMORY::FindMemory(memory);
    if (!idNode || !owner)
        return nullptr;
    TYPE_TABLE* table = owner->GetTableFor(StaticType(ST_CONCEPT));
    return IdIndexFindExact(table, static_cast<int32_t>(DumpReadInt64(idNode)), 1);
}
