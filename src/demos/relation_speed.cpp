// TestCompleteRelations and TestRelationsSpeed.
//
// The scan reads the memory's COMPLETE_RELATION table: each record's
// relation, its six visit-mark words (kept beside the record while a live
// iterator holds them; its end undoes them) and its override list. The timings use the
// performance counter: microseconds and milliseconds in unsigned 64-bit
// integer arithmetic, averages as floats.
#include "demos/relation_speed.h"

#include "core/crc32.h"
#include "core/frame_allocator.h"
#include "core/frame_array.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "demos/test_scoring.h"
#include "memory/model/concept.h"
#include "memory/model/end_entry_walk.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"

#include <cinttypes>
#include <string>

namespace {

// FindConcept looks the two concepts up by these keys, while the error text of TestRelationsSpeed
// spells their names out separately. Changing a key means changing that text as well.
constexpr uint32_t kCarDriveTargetId = 0x9BD23859; // "cardriveTarget"
constexpr uint32_t kEatTargetId = 0xD43829F7;      // "food"
// The average of the walk timing divides by a literal 10000.0f, so that literal has to change
// together with this value.
constexpr int32_t kRepeats = 10000;

uint64_t Ticks()
{
    return static_cast<uint64_t>(platform::PerformanceCounter());
}

uint64_t Frequency()
{
    return static_cast<uint64_t>(platform::PerformanceFrequency());
}

// Multiplies before dividing to keep short times: at 10,000,000 ticks a second, 25 ticks give
// 25,000,000 / 10,000,000 = 2, where dividing first would give 0. The product fits 64 bits up to
// about 1.8e13 ticks, some 21 days at that frequency.
uint64_t Microseconds(uint64_t ticks)
{
    return ticks * 1000000u / Frequency();
}

// Judges one record and stops at its first failing condition. The null tests come first because
// the later steps read through the entry.
bool IsSoundEntry(MEMORY* memory, const COMPLETE_RELATION* entry)
{
    if (!entry || !entry->relation)
        return false;
    // A record without words reads as six zeros, which are clean.
    if (const uint32_t* words = ENTRY_SCRATCH::Find(entry); words && !IsCleanEntryRecord(words))
        return false;
    for (const COMPLETE_RELATION* over : entry->Overrides()) {
        const RELATION* relation = over ? over->relation.Get() : nullptr;
        // The order is needed: the destroyed test must have passed before relation->owner is read,
        // and the short-circuit guarantees that.
        if (IsDestroyedElement(relation) || !vMEMORY::HasAttached(relation->owner, memory))
            return false;
    }
    return true;
}

// Walks every relation of the concept with the default masks; the count.
int32_t WalkRelations(CONCEPT* node)
{
    int32_t count = 0;
    // Unlike TestExpectedRelations, this walk does not set kRiterAcceptDerived, so its count need
    // not match what that check sees for the same concept.
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(node, &it)) {
        // The relation as the walk presents it, as a caller takes it.
        const RELATION_DATA_t* seen = it.IsInherited() ? it.GetCurrentView() : &entry->relation->data;
        count += seen ? 1 : 0;
    }
    return count;
}

CONCEPT* FindConcept(MEMORY* memory, uint32_t key)
{
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}

} // namespace

// Scans the whole table and reduces it to one verdict. TestRelationsSpeed calls it three times, so
// that a mark left behind by the walks in between shows up in the next scan.
float TestCompleteRelations(MEMORY* memory)
{
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestCompleteRelations");
    const uint64_t start = Ticks();
    LogPrintf("Checking Accesses ...");
    bool sound = true;
    // The call stands on the left of && on purpose: every entry is checked even after a failure,
    // so the duration covers the full table whatever the verdict. With the operands swapped, the
    // first bad entry would end the real work.
    ForEachEndEntry(memory, [&](const COMPLETE_RELATION* entry) { sound = IsSoundEntry(memory, entry) && sound; });
    const uint64_t elapsed = Microseconds(Ticks() - start);
    LogPrintf(" DONE ! (%dus)\n", static_cast<int>(elapsed));
    w.WriteString("Name", "TestCompleteRelations", kJsonQuoted);
    w.WriteBool("fRes", sound ? 1 : 0);
    w.WriteUInt64("usDuration", elapsed);
    w.EndObject();
    ReleaseTestDump(dump);
    return sound ? 1.0f : 0.0f;
}

// Runs scan, repeated walk, scan, walk over every concept, scan, and then the timings that go to
// the log only. The four scored steps feed "fResult", not the return value. The scans open the
// dump themselves while the "Tests" array is open, so their records land inside it.
float TestRelationsSpeed(MEMORY* memory)
{
    FRAME_SCOPE frame;
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    // "sDuration" is counted from here and so includes the scans, the logging and the writing of
    // the dump.
    const uint64_t testStart = Ticks();
    BeginTestRecord(&w, "TestRelationsSpeed");
    w.BeginArray("Tests");
    float sum = TestCompleteRelations(memory);
    int32_t count = 1;

    CONCEPT* carDriveTarget = memory ? FindConcept(memory, kCarDriveTargetId) : nullptr;
    CONCEPT* eatTarget = memory ? FindConcept(memory, kEatTargetId) : nullptr;
    if (!carDriveTarget || !eatTarget) {
        // The array is closed first, so that the error and the two closing numbers become fields
        // of the outer record and not entries of the list. Everything after this branch uses both
        // concepts without a null test, which is why it has to return.
        w.EndArray();
        std::string missing = !carDriveTarget ? "cardriveTarget" : "";
        if (!eatTarget)
            missing += missing.empty() ? "food" : ", food";
        w.WriteString("error", ("missing from the memory: " + missing).c_str(), kJsonQuoted);
        w.WriteFloat("fResult", 0.0f);
        w.WriteFloat("sDuration", static_cast<float>(Ticks() - testStart) / static_cast<float>(Frequency()));
        w.EndObject();
        ReleaseTestDump(dump);
        return 1.0f;
    }
    LogPrintf("CarDriveTarget.Depth = %d | EatTarget.Depth = %d\n", carDriveTarget->level, eatTarget->level);

    // The walk of one concept, 10000 times: it must yield the same count each time.
    struct COUNT_PAIR {
        int32_t relations;
        int32_t occurrences;
    };
    // A small histogram with one pair for each distinct relation count. If 9999 walks gave 12 and
    // one gave 13, it would hold {12, 9999} and {13, 1}.
    FRAME_ARRAY<COUNT_PAIR> pairs = FRAME_ARRAY<COUNT_PAIR>::CreateReserved(4);
    BeginTestRecord(&w, "TestParcours");
    uint64_t start = Ticks();
    for (int32_t i = 0; i < kRepeats; ++i) {
        const int32_t n = WalkRelations(carDriveTarget);
        bool met = false;
        for (COUNT_PAIR& pair : pairs)
            if (pair.relations == n) {
                ++pair.occurrences;
                met = true;
                break;
            }
        if (!met)
            *pairs.Push() = {n, 1};
    }
    // The measured time includes the histogram's bookkeeping, which stays small while there is a
    // single pair to compare with.
    const uint64_t total = Microseconds(Ticks() - start);
    const float average = static_cast<float>(total) / 10000.0f;
    LogPrintf("CarDriveTarget.GetCRelation<PRP, UNSORTED>(Iter, -1) AVG duration = %g us (%d trouv\xE9" "es)\n",
              static_cast<double>(average), pairs.Count() > 0 ? pairs[0].relations : 0);
    // The histogram is written only when the walks disagreed, as [relations, occurrences] pairs
    // that show how often each count came up.
    if (pairs.Count() > 1) {
        w.BeginArray("Counts");
        for (const COUNT_PAIR& pair : pairs) {
            w.BeginArray(nullptr);
            w.WriteInt(nullptr, pair.relations);
            w.WriteInt(nullptr, pair.occurrences);
            w.EndArray();
        }
        w.EndArray();
    }
    // One pair means that all the repeats agreed. It says nothing about whether the count itself
    // is the right one.
    const bool deterministic = pairs.Count() == 1;
    sum += deterministic ? 1.0f : 0.0f;
    ++count;
    w.WriteString("Name", "TestParcours", kJsonQuoted);
    w.WriteBool("fRes", deterministic ? 1 : 0);
    w.WriteFloat("usDuration", average);
    w.WriteFloat("msTotalDuration", static_cast<float>(total) / 1000.0f);
    w.EndObject();

    // Repeats the scan after 10000 walks of the same concept: an iterator that failed to undo its
    // marks would make a record unclean here.
    sum += TestCompleteRelations(memory);
    ++count;

    // Every concept's walk.
    start = Ticks();
    LogPrintf("Browsing through every concept...");
    // Empty slots of the table are skipped. The counts are dropped, since this pass serves the
    // total time and gives the next scan marks to look for.
    if (TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT)))
        for (int32_t i = 0; i < concepts->elements.count; ++i)
            if (CONCEPT* node = static_cast<CONCEPT*>(concepts->elements[i]))
                WalkRelations(node);
    LogPrintf(" DONE ! (%dms)\n", static_cast<int>((Ticks() - start) * 1000u / Frequency()));

    sum += TestCompleteRelations(memory);
    ++count;

    // The answers are ignored and only the time matters. The result is in whole ticks: 25000 ticks
    // over 10000 calls are logged as 2.
    start = Ticks();
    for (int32_t i = 0; i < kRepeats; ++i)
        CONCEPT::IsA(carDriveTarget, eatTarget);
    LogPrintf("CarDriveTarget.IsDescendantOf(EatTarget) AVG duration = %d ticks\n",
              static_cast<int>((Ticks() - start) / kRepeats));

    // The first call is timed by itself, so that an extra cost it may carry is not lost in the
    // average of the repeats that follow.
    start = Ticks();
    CONCEPT::IsEquivalent(carDriveTarget, eatTarget, 2);
    LogPrintf("CarDriveTarget.HasPropertiesOf(EatTarget) 1st duration = %d ticks\n", static_cast<int>(Ticks() - start));
    start = Ticks();
    for (int32_t i = 0; i < kRepeats; ++i)
        CONCEPT::IsEquivalent(carDriveTarget, eatTarget, 2);
    LogPrintf("CarDriveTarget.HasPropertiesOf(EatTarget) AVG duration = %d ticks\n",
              static_cast<int>((Ticks() - start) / kRepeats));

    w.EndArray();
    // count is 4 by now, three scans and the walk check. One failed step therefore gives 3 / 4 =
    // 0.75.
    w.WriteFloat("fResult", sum / static_cast<float>(count));
    w.WriteFloat("sDuration", static_cast<float>(Ticks() - testStart) / static_cast<float>(Frequency()));
    w.EndObject();
    ReleaseTestDump(dump);
    return 1.0f;
}
