// MEMORY_MODIFICATOR_CHECKER and TestExpectedRelations.
//
// The guard reads every per-type table of the memory (its element count and,
// when it has an identifier index, the next free identifier): scoped fixture
// concepts are never entered in them, so a test that cleans up leaves both
// as they were.
#include "demos/relation_checker.h"

#include "core/test_dump.h"
#include "demos/test_scoring.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

//-------------------------------------------------------------------------
// [SECTION] MEMORY_MODIFICATOR_CHECKER
//-------------------------------------------------------------------------

const char* const MEMORY_MODIFICATOR_CHECKER::kBlockReason = "Un MEMORY_MODIFICATOR_CHECKER a bloqu\xE9";

// Pushes one entry for each table index, even where GetTableByIndex gives null, because the
// destructor pairs snapshot_[i] with the table at index i. Skipping a null table here would shift
// every later comparison by one. A null memory leaves the snapshot empty and turns both ends of
// the guard into no-ops.
MEMORY_MODIFICATOR_CHECKER::MEMORY_MODIFICATOR_CHECKER(MEMORY* memory) : memory_(memory)
{
    if (!memory_)
        return;
    const int32_t count = memory_->GetTableCount();
    for (int32_t i = 0; i < count; ++i) {
        TYPE_TABLE* table = memory_->GetTableByIndex(i);
        TABLE_STATE state{0, 0};
        if (table) {
            state.elementCount = table->elements.count;
            state.nextFreeId = table->idIndex ? table->idIndex->nextFree : 0;
        }
        *snapshot_.Push() = state;
    }
}

// Compares at scope end, so the guard must be declared before the objects whose cleanup it checks:
// C++ destroys locals in reverse order, and those objects are then gone by the time the tables are
// read again.
MEMORY_MODIFICATOR_CHECKER::~MEMORY_MODIFICATOR_CHECKER()
{
    if (!memory_)
        return;
    const int32_t count = memory_->GetTableCount();
    // The second bound matters when tables were added during the scope: they have no earlier
    // state, so they are left out of the comparison.
    for (int32_t i = 0; i < count && i < snapshot_.count; ++i) {
        TYPE_TABLE* table = memory_->GetTableByIndex(i);
        if (!table)
            continue;
        const TABLE_STATE& before = snapshot_[i];
        // The count alone misses an addition balanced by a removal: 10, 11, then 10 again looks
        // unchanged. The next free identifier reveals such a pair when it has moved.
        if (table->elements.count != before.elementCount ||
            (table->idIndex && table->idIndex->nextFree != before.nextFreeId))
            memory_->SetBlockReason(2, kBlockReason);
    }
}

//-------------------------------------------------------------------------
// [SECTION] TestExpectedRelations
//-------------------------------------------------------------------------

float TestExpectedRelations(CONCEPT* node, const EXPECTED_RELATION_t* expected, int32_t n, const char* name)
{
    uint64_t foundMask = 0;
    uint64_t potentialFailures = 0;
    double foundExpected = 0.0;
    double foundNotExpected = 0.0;
    // The upper limit comes from the masks: bit m stands for expected[m], and shifting a 64-bit
    // value by 64 or more is undefined in C++.
    const bool walkable = node && expected && n >= 1 && n <= 64;
    if (walkable) {
        RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        it.flags |= kRiterAcceptDerived;
        for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it); entry && entry->relation;
             entry = CONCEPT::NextRelation(node, &it)) {
            const bool elsewhere = it.IsInherited();
            // For an inherited relation the stored record still names the element that owns it;
            // the iterator's view holds the relation as seen from the walked concept, and that is
            // what the expectations describe.
            const RELATION_DATA_t* seen = elsewhere ? it.GetCurrentView() : &entry->relation->data;
            if (!seen)
                continue;
            // Being inherited is not enough for a mark of 1, since the view must also carry
            // kWalkDerived. This is why the suite can expect a relation taken over from a parent
            // with mark 0.
            const int32_t mark = elsewhere && (seen->flags & kWalkDerived) ? 1 : 0;
            bool matched = false;
            for (int32_t m = 0; m < n; ++m) {
                const uint64_t bit = uint64_t{1} << m;
                // An expectation is claimed once. If a walk yields the same relation twice, it
                // must be listed twice, or the second yield counts as not expected.
                if ((foundMask & bit) || !seen->Equals(expected[m].record))
                    continue;
                foundMask |= bit;
                // A wrong mark does not lower the score: the relation still counts as found, and
                // the difference shows only as a bit in "iPotFail".
                if (mark != expected[m].inherited)
                    potentialFailures |= bit;
                matched = true;
                break;
            }
            (matched ? foundExpected : foundNotExpected) += 1.0;
        }
    }
    // With n = 4, three found and one not expected, the score is 3/4 * (1 - 1/5) = 0.6.
    const float score = walkable ? static_cast<float>(ExpectedFoundScore(n, foundExpected, foundNotExpected)) : 0.0f;

    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, name);
    w.WriteInt("nExpected", n);
    w.WriteString("Name", name, kJsonQuoted);
    w.WriteUInt64("iFound", foundMask);
    w.WriteUInt64("iPotFail", potentialFailures);
    w.WriteNumberFormatted("nFoundExpected", foundExpected, "%g");
    w.WriteDouble("nFoundNotExpected", foundNotExpected, kJsonGeneral);
    w.WriteFloat("fRes", score, kJsonGeneral);
    w.EndObject();
    ReleaseTestDump(dump);
    return score;
}
