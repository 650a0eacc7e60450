// A concept's index of its subject records, read in place of its relation
// array.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/kept_is_a.h"

#include <algorithm>

// Appends to found, in the index's order, the records of the concept's index
// of its subject records that keep(entry) takes, when the concept keeps an
// index that matches its array: every record it holds stands in the array
// where its position word says, checked as the index is read. False, with
// nothing appended, when it keeps none or the index no longer matches: the
// caller reads the array.
template <typename KEEP>
bool GatherFromSoundSubjectIndex(const CONCEPT* node, FRAME_ARRAY<COMPLETE_RELATION*>& found, KEEP keep)
{
    if (!node->subjectIndexed)
        return false;
    const int32_t start = found.Count();
    for (COMPLETE_RELATION* entry : *node->subjectEnds) {
        if (IndexedEndPosition(node, entry) < 0) {
            found.array.count = start;
            return false;
        }
        if (keep(entry))
            *found.Push() = entry;
    }
    return true;
}

// The concept flags of the group's link, read now.
inline uint32_t LinkFlagsOf(const LINK_GROUP& group)
{
    return group.linkConcept ? group.linkConcept->conceptFlags : ConceptFlagsOf(group.link);
}

// The group's link is an inheritance link, as its flags say now.
inline bool IsInheritanceGroup(const LINK_GROUP& group)
{
    return (LinkFlagsOf(group) & kConceptInheritanceLink) != 0;
}

// Appends to found the records of the group of the concept's index that
// keep(entry) takes, each checked to stand in the array where its position
// word says and to go through the group's link. False when one does not:
// found is cut back to start.
template <typename KEEP>
bool AppendGroupRecords(const CONCEPT* node, const LINK_GROUP& group, FRAME_ARRAY<COMPLETE_RELATION*>& found,
                        int32_t start, KEEP keep)
{
    for (COMPLETE_RELATION* entry : group.records) {
        if (IndexedEndPosition(node, entry) < 0 || !entry->relation || entry->relation->data.L != group.link) {
            found.array.count = start;
            return false;
        }
        if (keep(entry))
            *found.Push() = entry;
    }
    return true;
}

// The records of found from start on, put in array order.
inline void SortByPosition(FRAME_ARRAY<COMPLETE_RELATION*>& found, int32_t start)
{
    std::sort(found.begin() + start, found.end(), [](const COMPLETE_RELATION* a, const COMPLETE_RELATION* b) {
        return a->Position() < b->Position();
    });
}

// Appends to found, in array order, the records of the concept's index of its
// subject records whose group passes(group) takes (asked once per link of the
// index) and that keep(entry) takes, when the concept keeps an index that
// matches its array: each record read stands in the array where its
// position word says and goes through its group's link. False, with nothing
// appended, when it keeps none or what was read no longer matches: the
// caller reads the array.
template <typename PASSES, typename KEEP>
bool GatherIndexedEndsByLink(const CONCEPT* node, FRAME_ARRAY<COMPLETE_RELATION*>& found, PASSES passes, KEEP keep)
{
    if (!node->subjectIndexed)
        return false;
    const int32_t start = found.Count();
    for (const LINK_GROUP& group : node->subjectEnds->byLink)
        if (passes(group) && !AppendGroupRecords(node, group, found, start, keep))
            return false;
    SortByPosition(found, start);
    return true;
}

// GatherIndexedEndsByLink for the groups whose link is an inheritance link
// now: those of the links the index keeps as inheritance links
// (SUBJECT_ENDS::inheritanceLinks), asked again of every group when the
// serial of the inheritance links moved since they were kept. The caller
// holds the memory's lock to write: what is kept is made again here.
template <typename KEEP>
bool GatherIndexedInheritanceEnds(CONCEPT* node, FRAME_ARRAY<COMPLETE_RELATION*>& found, KEEP keep)
{
    if (!node->subjectIndexed)
        return false;
    SUBJECT_ENDS& index = *node->subjectEnds;
    const uint64_t serial = InheritanceLinksSerial();
    if (index.inheritanceLinksSerial != serial) {
        index.inheritanceLinks.clear();
        for (const LINK_GROUP& group : index.byLink)
            if (IsInheritanceGroup(group))
                index.inheritanceLinks.push_back(group.link);
        index.inheritanceLinksSerial = serial;
    }
    const int32_t start = found.Count();
    for (INTERFACEABLE* link : index.inheritanceLinks) {
        const auto place = index.linkDirectory.find(link);
        if (place == index.linkDirectory.end())
            continue; // its group went with its last record
        const LINK_GROUP& group = index.byLink[static_cast<size_t>(place->second)];
        if (IsInheritanceGroup(group) && !AppendGroupRecords(node, group, found, start, keep))
            return false;
    }
    SortByPosition(found, start);
    return true;
}

// Appends to found, in array order, the concept's plain parent records
// (IsPlainParentEntry): through the groups of its index whose link is an
// inheritance link when it keeps a sound one, else along its array. The
// speaker's array holds a record for every sentence said, each through a
// link of its own, beside its few parent relations: a group's link is read
// once, not each record's relation and link.
inline void GatherPlainParentEntries(CONCEPT* node, FRAME_ARRAY<COMPLETE_RELATION*>& found)
{
    if (GatherIndexedEndsByLink(node, found, IsInheritanceGroup,
                                [node](const COMPLETE_RELATION* entry) { return IsPlainParentEntry(node, entry); }))
        return;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next))
        if (IsPlainParentEntry(node, entry))
            *found.Push() = entry;
}

// The record of the concept's index of its subject records whose relation
// goes through the link and that keep(entry) takes, the one that stands
// first in the array; null when none does. *sound tells whether the answer
// holds: false, with null, when the concept keeps no index or what was read
// no longer matches its array (the caller reads the array).
template <typename KEEP>
COMPLETE_RELATION* FirstIndexedEndOfLink(const CONCEPT* node, const INTERFACEABLE* link, bool* sound, KEEP keep)
{
    *sound = false;
    if (!node->subjectIndexed || !link)
        return nullptr;
    const SUBJECT_ENDS& index = *node->subjectEnds;
    const auto place = index.linkDirectory.find(link);
    *sound = true;
    if (place == index.linkDirectory.end())
        return nullptr;
    COMPLETE_RELATION* best = nullptr;
    int32_t bestPosition = node->relationEnds.count;
    for (COMPLETE_RELATION* entry : index.byLink[static_cast<size_t>(place->second)].records) {
        const int32_t position = IndexedEndPosition(node, entry);
        if (position < 0 || !entry->relation || entry->relation->data.L != link) {
            *sound = false;
            return nullptr;
        }
        if (position < bestPosition && keep(entry)) {
            best = entry;
            bestPosition = position;
        }
    }
    return best;
}
