// The relation self-tests' two tools: the guard that blocks a memory whose
// tables a test left changed, and the check that compares the relations a
// walk yields for a concept with a list of expected relations.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/relation.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;

// Scoped guard: snapshots each table's element count and next free
// identifier; at scope end a table that changed blocks the memory (kind 2,
// "Un MEMORY_MODIFICATOR_CHECKER a bloqué"). An earlier block reason stays.
class MEMORY_MODIFICATOR_CHECKER {
public:
    explicit MEMORY_MODIFICATOR_CHECKER(MEMORY* memory);
    ~MEMORY_MODIFICATOR_CHECKER();
    MEMORY_MODIFICATOR_CHECKER(const MEMORY_MODIFICATOR_CHECKER&) = delete;
    MEMORY_MODIFICATOR_CHECKER& operator=(const MEMORY_MODIFICATOR_CHECKER&) = delete;

    // The block text (Windows-1252).
    static const char* const kBlockReason;

private:
    struct TABLE_STATE {
        int32_t elementCount;
        int32_t nextFreeId;
    };
    MEMORY* memory_;
    DYN_ARRAY<TABLE_STATE> snapshot_;
};

// One expected relation: the record (flags and level 0) and whether the walk
// must reach it through another element (1) or as the concept's own (0).
struct EXPECTED_RELATION_t {
    RELATION_DATA_t record;
    int32_t inherited = 0;

    EXPECTED_RELATION_t() = default;
    EXPECTED_RELATION_t(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, float truth = 1.0f, int32_t isInherited = 0)
        : record(s, l, t, nullptr, truth, 0), inherited(isInherited)
    {
    }
};

// Walks the concept's relations (the default filtered walk, inherited
// relations accepted) and scores them against the expected records:
// (found expected / n) * (1 - not expected / (n + not expected)). Writes
// {"nExpected", "Name", "iFound", "iPotFail", "nFoundExpected",
// "nFoundNotExpected", "fRes"} into the test dump. The masks are 64 bits: n
// outside 1-64 walks nothing and writes "fRes" 0.
float TestExpectedRelations(CONCEPT* node, const EXPECTED_RELATION_t* expected, int32_t n, const char* name);
