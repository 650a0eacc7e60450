// A concept's records at one end index whose link is a kind of one class,
// kept in array order beside a long relation array: the meanings of a
// concept said in a long dialog (<W, meanAction, concept>, one more with
// every sentence) are read without the thousands of its other records.
//
// What is kept answers as the walk along the array does:
// - a record joins when the walk first meets it (the records added at the
//   array's end since the last read are read on the next one);
// - a record that leaves the array leaves what is kept, and the one that
//   takes its place moves with it (RemoveRelationEnd);
// - a record whose link is replaced, or whose link's parents, level or
//   categories change (a relation's face, the link of its own relation), is
//   asked again on the next read; the moves of records in place drop what
//   is kept (KIND_RECORDS::kept), and it is made again on the next read;
// - any other change that may alter whether a link is a kind of the class
//   moves the serial of LinkKindsSerial, and what was kept under another
//   serial is made again;
// - each record read is checked against the array (its position word and
//   the record standing there), and a record that no longer stands where it
//   was kept makes the reader walk the array.
// Callers hold the memory's lock: the kept records are made and read under it.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/kept_is_a.h"

#include <algorithm>
#include <cstdint>

// The concept's kept records at the end index whose link the test takes,
// brought up to date; null when the concept keeps none (a short array, which
// the caller walks). isKind(link) must answer whether the link is a kind of
// cls, and nothing else: the answers are kept across calls.
template <typename IS_KIND>
KIND_RECORDS* KindRecordsOf(CONCEPT* node, const CONCEPT* cls, int32_t slot, IS_KIND isKind)
{
    if (!node || !cls || !node->subjectIndexed || !node->subjectEnds)
        return nullptr;
    std::unique_ptr<KIND_RECORDS>& held = node->subjectEnds->kindRecords;
    if (!held)
        held = std::make_unique<KIND_RECORDS>();
    KIND_RECORDS& kept = *held;
    const uint64_t serial = LinkKindsSerial();
    const int32_t count = node->RelationEndCount();
    if (!kept.kept || kept.cls != cls || kept.slot != slot || kept.serial != serial || kept.seen > count) {
        kept.cls = cls;
        kept.slot = slot;
        kept.serial = serial;
        kept.seen = 0;
        kept.records.clear();
        kept.positions.clear();
        kept.recheck.clear();
        kept.kept = true;
    }
    // Records relinked, or whose link's kind may have changed, in place.
    for (COMPLETE_RELATION* entry : kept.recheck) {
        const int32_t position = IndexedEndPosition(node, entry);
        if (position < 0 || position >= kept.seen) {
            kept.kept = false;
            return KindRecordsOf(node, cls, slot, isKind);
        }
        RELATION* relation = entry->relation.Get();
        const bool kind = entry->EndIndex() == slot && relation && !IsDestroyedElement(relation) &&
                          isKind(CONCEPT::Cast(relation->data.L));
        const auto at = std::lower_bound(kept.positions.begin(), kept.positions.end(), position);
        const auto place = at - kept.positions.begin();
        const bool held = at != kept.positions.end() && *at == position;
        if (held && !kind) {
            kept.records.erase(kept.records.begin() + place);
            kept.positions.erase(at);
        } else if (!held && kind) {
            kept.records.insert(kept.records.begin() + place, entry);
            kept.positions.insert(at, position);
        }
    }
    kept.recheck.clear();
    for (; kept.seen < count; ++kept.seen) {
        COMPLETE_RELATION* entry = node->relationEnds[kept.seen];
        if (!entry || entry->EndIndex() != slot)
            continue;
        RELATION* relation = entry->relation.Get();
        if (!relation || IsDestroyedElement(relation) || !isKind(CONCEPT::Cast(relation->data.L)))
            continue;
        kept.records.push_back(entry);
        kept.positions.push_back(kept.seen);
    }
    return &kept;
}

// The place in kept of its first record at a position >= from; records.size()
// when none.
inline size_t FirstKindRecordFrom(const KIND_RECORDS& kept, int32_t from)
{
    return static_cast<size_t>(std::lower_bound(kept.positions.begin(), kept.positions.end(), from) -
                               kept.positions.begin());
}

// The kept record at the place still stands where it was kept; when it does
// not, what is kept is dropped and false tells the caller to walk the array.
inline bool KindRecordStands(CONCEPT* node, KIND_RECORDS& kept, size_t at)
{
    COMPLETE_RELATION* entry = kept.records[at];
    if (IndexedEndPosition(node, entry) == kept.positions[at])
        return true;
    kept.kept = false;
    return false;
}
