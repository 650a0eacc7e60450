// The junk filler on the base memory: ten passes a second per thread, each
// adding one instance of the owner's class, <owner, linkAction, it> and that
// relation's concept; a memory destroyed with fillers running (or before
// their first pass) ends within its shut-down bound; a reason already set
// stays; a debugger's copy is refused.
#include "demos/junk_filler.h"

#include "../language/understanding/base_memory.h"

#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// What the fillers added: the relations <owner, a face of linkAction, c>
// whose c is an instance of the owner's class; bad counts those that miss a
// part (no face, c of another class).
struct JUNK_COUNT {
    int32_t passes = 0;
    int32_t bad = 0;
};

JUNK_COUNT CountJunk(MEMORY* memory)
{
    MEMORY_LOCK lock(memory);
    JUNK_COUNT count;
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* link = memory->GetAccessConcept(AX_linkAction);
    CONCEPT* ownerClass = CONCEPT::GetMainParent(owner).parent;
    for (COMPLETE_RELATION* end : owner->relationEnds) {
        if (!end || !end->relation || end->EndIndex() != 0)
            continue;
        RELATION* relation = end->relation;
        CONCEPT* l = CONCEPT::Cast(relation->data.L);
        CONCEPT* target = CONCEPT::Cast(relation->data.T);
        if (!l || !target || !CONCEPT::IsA(l, link))
            continue;
        ++count.passes;
        if (l == link || CONCEPT::GetMainParent(target).parent != ownerClass || relation->data.fTruth != 1.0f)
            ++count.bad;
    }
    return count;
}

int32_t ConceptCount(MEMORY* memory)
{
    MEMORY_LOCK lock(memory);
    return memory->GetTableFor(StaticType(ST_CONCEPT))->elements.count;
}

double MillisecondsSince(int64_t start)
{
    return static_cast<double>(platform::PerformanceCounter() - start) * 1000.0 /
           static_cast<double>(platform::PerformanceFrequency());
}

TEST(JunkFiller, TenPassesASecondPerThreadEachAddingOneOfEach)
{
    auto one = MakeBaseMemory("JunkOne");
    auto two = MakeBaseMemory("JunkTwo");
    const JUNK_COUNT oneBefore = CountJunk(one.get());
    const JUNK_COUNT twoBefore = CountJunk(two.get());
    const int32_t conceptsBefore = ConceptCount(one.get());
    const int64_t start = platform::PerformanceCounter();
    EXPECT_EQ(StartFillMemoryWithJunk(one.get()), 1);
    EXPECT_EQ(StartFillMemoryWithJunk(two.get()), 1);
    EXPECT_EQ(StartFillMemoryWithJunk(two.get()), 1);
    platform::SleepMs(3000);
    JUNK_COUNT oneAfter, twoAfter;
    int32_t conceptsAfter = 0;
    double elapsedMs = 0.0;
    {
        // Both memories held: no pass runs while they are counted.
        MEMORY_LOCK holdOne(one.get());
        MEMORY_LOCK holdTwo(two.get());
        elapsedMs = MillisecondsSince(start);
        oneAfter = CountJunk(one.get());
        twoAfter = CountJunk(two.get());
        conceptsAfter = ConceptCount(one.get());
    }
    const int32_t expected = static_cast<int32_t>(elapsedMs / kJunkFillerPeriodMs);
    const int32_t seconds = static_cast<int32_t>(elapsedMs / 1000.0) + 1;
    const int32_t onePasses = oneAfter.passes - oneBefore.passes;
    const int32_t twoPasses = twoAfter.passes - twoBefore.passes;
    EXPECT_LE(std::abs(onePasses - expected), seconds) << onePasses << " passes in " << elapsedMs << " ms";
    EXPECT_LE(std::abs(twoPasses - 2 * expected), 2 * seconds) << twoPasses << " passes in " << elapsedMs << " ms";
    EXPECT_EQ(oneAfter.bad, oneBefore.bad);
    EXPECT_EQ(twoAfter.bad, twoBefore.bad);
    // One instance and one relation concept per pass, nothing else.
    EXPECT_EQ(conceptsAfter - conceptsBefore, 2 * onePasses);
    EXPECT_EQ(one->GetBlockKind(), 2);
    EXPECT_STREQ(one->blockReason, "FillMemoryWithJunkData_Proc");

    // Destroyed with two fillers running: each ends at its next pass.
    const int64_t shutdownStart = platform::PerformanceCounter();
    const uint32_t bound = two->shutdownWaitMs;
    two.reset();
    EXPECT_LT(MillisecondsSince(shutdownStart), bound);
}

TEST(JunkFiller, AMemoryDestroyedBeforeTheFirstPassWaitsForItsFillers)
{
    for (int32_t round = 0; round < 3; ++round) {
        auto memory = MakeBaseMemory("JunkEarly");
        ASSERT_EQ(StartFillMemoryWithJunk(memory.get()), 1);
        ASSERT_EQ(StartFillMemoryWithJunk(memory.get()), 1);
        const int64_t start = platform::PerformanceCounter();
        const uint32_t bound = memory->shutdownWaitMs;
        memory.reset();
        EXPECT_LT(MillisecondsSince(start), bound) << round;
    }
}

TEST(JunkFiller, AReasonAlreadySetStays)
{
    auto memory = MakeBaseMemory("JunkReason");
    memory->SetBlockReason(2, "set before");
    const JUNK_COUNT before = CountJunk(memory.get());
    ASSERT_EQ(StartFillMemoryWithJunk(memory.get()), 1);
    const int64_t start = platform::PerformanceCounter();
    while (CountJunk(memory.get()).passes == before.passes && MillisecondsSince(start) < 5000.0)
        platform::SleepMs(10);
    EXPECT_GT(CountJunk(memory.get()).passes, before.passes);
    EXPECT_STREQ(memory->blockReason, "set before");
}

TEST(JunkFiller, ACopiedMemoryIsRefused)
{
    auto memory = MakeBaseMemory("JunkCopy");
    const int32_t concepts = ConceptCount(memory.get());
    memory->internalFlags |= kMemoryNoLock;
    EXPECT_EQ(StartFillMemoryWithJunk(memory.get()), 0);
    platform::SleepMs(3 * kJunkFillerPeriodMs);
    memory->internalFlags &= ~kMemoryNoLock;
    EXPECT_EQ(ConceptCount(memory.get()), concepts);
    EXPECT_EQ(memory->GetBlockKind(), 0);
}

} // namespace
