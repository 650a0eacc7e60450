// The reactivations of a memory's relations: for each relation reactivated
// since its creation or its last reset, how many times, and the memory's
// reactivation counter at the last time.
//
// Only the walks that write change records reactivate (a read that asks for
// it, the lapse test), so most relations never are: the memory keeps these
// two words for the few that were, instead of eight bytes in every relation
// record. A relation that goes forgets its record here, so that the cell it
// leaves, taken by a new relation, starts with none. Touched only under the
// memory lock, like the relation records.
#pragma once

#include <cstdint>
#include <unordered_map>

struct RELATION;

struct REACTIVATION_t {
    int32_t count = 0;
    int32_t stamp = 0;
};

class RELATION_REACTIVATIONS {
public:
    // The relation's record; zeros when it has none.
    REACTIVATION_t Of(const RELATION* relation) const;
    // One more reactivation of the relation, at that stamp.
    void Note(const RELATION* relation, int32_t stamp);
    // The relation's record goes: a reset, or the relation itself goes.
    void Forget(const RELATION* relation);
    // Relations that hold a record.
    int32_t Size() const { return static_cast<int32_t>(records_.size()); }

private:
    std::unordered_map<const RELATION*, REACTIVATION_t> records_;
};
