// Soak of the update step: the update thread runs on a memory of 10,000
// concepts while reader threads take the memory lock and read the concepts
// and the activity history, a writer adds events, and another thread takes
// the pool and frame-allocator locks alone. Shows that every thread keeps
// making progress (a lock taken in the wrong order would stall two of them),
// that the history stays within its limits and that the heap stops growing.
//
// UpdateStepSoak.ThreeSeconds runs with the suite; the sixty-second run is
// disabled there and run on its own by CTest (label "soak").
#include "core/frame_allocator.h"
#include "core/named_cs.h"
#include "memory/engine/update_step.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/pipeline.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"
#include "platform/thread.h"

#include "../model/graph_fixture.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr int kConcepts = 10000;
constexpr int kClasses = 100;
constexpr int kReaders = 3;
// A thread that made no progress for this long is stuck.
constexpr int64_t kStallMs = 30000;

int64_t NowMs()
{
    return platform::PerformanceCounter() / (platform::PerformanceFrequency() / 1000);
}

struct SOAK {
    GRAPH g;
    std::vector<CONCEPT*> classes;
    std::vector<CONCEPT*> members;
    std::atomic<bool> stop{false};

    struct WORKER {
        SOAK* soak = nullptr;
        int index = 0;
        std::atomic<int64_t> progress{0};
        std::atomic<int64_t> lastProgressMs{0};
        void Tick()
        {
            progress.fetch_add(1);
            lastProgressMs = NowMs();
        }
    };

    SOAK()
    {
        // One root above the classes: the passes on it (folding duplicates,
        // recomputing overrides over 10,000 concepts below) must keep to the
        // update deadline, or the readers stall behind the memory lock.
        CONCEPT* root = g.Make("root", 0);
        for (int i = 0; i < kClasses; ++i) {
            classes.push_back(g.Make(("class" + std::to_string(i)).c_str(), 1));
            g.Parent(classes.back(), root);
        }
        const int rest = kConcepts - static_cast<int>(g.all.size());
        for (int i = 0; i < rest; ++i) {
            members.push_back(g.Make(("member" + std::to_string(i)).c_str(), 2));
            g.Parent(members.back(), classes[static_cast<size_t>(i % kClasses)]);
        }
    }

    int32_t Count(STATIC_TYPE type) { return g.memory.GetTableFor(StaticType(type))->elements.count; }
};

// Reads as a panel does, once per turn, under the memory lock.
uint32_t Reader(void* argument)
{
    auto* w = static_cast<SOAK::WORKER*>(argument);
    SOAK* soak = w->soak;
    uint32_t seed = 12345u + static_cast<uint32_t>(w->index);
    while (!soak->stop.load()) {
        {
            MEMORY_LOCK lock(&soak->g.memory);
            MEMORY_ACTIVITY_HISTORY& h = soak->g.memory.activity;
            float sum = 0.0f;
            if (ACTIVITY_ROW_t* row = h.CurrentRow())
                for (float v : row->values)
                    sum += v;
            seed = seed * 1664525u + 1013904223u;
            const size_t i = seed % soak->members.size();
            CONCEPT* member = soak->members[i];
            if (!CONCEPT::IsA(member, soak->classes[i % kClasses]) || !(sum >= 0.0f))
                ADD_FAILURE() << "reader " << w->index << " saw a broken graph at member " << i;
        }
        w->Tick();
        platform::SleepMs(1);
    }
    return 1;
}

// Adds decision events (a relation of the graph each) under the lock.
uint32_t EventWriter(void* argument)
{
    auto* w = static_cast<SOAK::WORKER*>(argument);
    SOAK* soak = w->soak;
    size_t i = 0;
    while (!soak->stop.load()) {
        {
            MEMORY_LOCK lock(&soak->g.memory);
            CONCEPT* member = soak->members[i++ % soak->members.size()];
            RELATION* relation = nullptr;
            for (COMPLETE_RELATION* entry : member->relationEnds)
                if (entry && entry->relation) {
                    relation = entry->relation;
                    break;
                }
            soak->g.memory.activity.AddEvent(AE_DECISIONS, relation, 1.0f);
        }
        w->Tick();
        platform::SleepMs(1);
    }
    return 1;
}

// Takes the inner locks alone, as pool users outside the memory do.
uint32_t InnerLockUser(void* argument)
{
    auto* w = static_cast<SOAK::WORKER*>(argument);
    while (!w->soak->stop.load()) {
        void* cell = PIPELINE_ELEM::Take();
        PIPELINE_ELEM::Release(cell);
        { CS_GUARD guard(GetFrameAllocatorLock()); }
        w->Tick();
    }
    return 1;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void RunSoak(int64_t durationMs)
{
    const int64_t buildStart = NowMs();
    SOAK soak;
    ASSERT_EQ(soak.Count(ST_CONCEPT), kConcepts);
    const int64_t buildMs = NowMs() - buildStart;
    MEMORY& m = soak.g.memory;
    m.options |= kMemoryOptionConceptPasses;
    // Short periods: many cycles in the time given.
    m.updateBudgets.periodMs = 10;
    m.updateBudgets.updateBudgetMs = 5;
    m.updateBudgets.minPauseMs = 1;
    // Limits the run reaches early, so that it shows them held.
    m.activity.rowLimit = 20;
    m.activity.eventLimit = 50;
    const int32_t relationsBefore = soak.Count(ST_RELATION);

    std::vector<SOAK::WORKER> workers(kReaders + 2);
    std::vector<platform::THREAD*> threads;
    for (size_t i = 0; i < workers.size(); ++i) {
        workers[i].soak = &soak;
        workers[i].index = static_cast<int>(i);
        workers[i].lastProgressMs = NowMs();
        uint32_t (*function)(void*) = i < kReaders ? Reader : i == kReaders ? EventWriter : InnerLockUser;
        threads.push_back(platform::CreateThread(function, &workers[i]));
        ASSERT_NE(threads.back(), nullptr);
    }
    THREAD_RECORD_t updateThread{};
    ASSERT_EQ(StartMemoryUpdateThread(&m, "Soak", &updateThread), 1);

    const int64_t start = NowMs();
    // A loaded machine runs fewer cycles in the same time: the run goes on
    // (up to a generous bound) until the history is full, the heap is read
    // warm, and as many cycles again have run after that reading.
    const int64_t deadline = start + durationMs + 120000;
    const uint32_t cyclesWanted = static_cast<uint32_t>(durationMs / 100);
    // The heap saw-tooths with the passes' working blocks: its highest
    // reading over the first half of the cycles after warm-up is held against
    // its highest over the second half (a leak keeps climbing).
    size_t heapFirstHalf = 0, heapSecondHalf = 0;
    bool warm = false;
    uint32_t framesAtWarm = 0;
    uint32_t framesSeen = 0;
    int64_t lastFrameMs = start;
    bool stalled = false;
    while (!stalled) {
        platform::SleepMs(20);
        const int64_t now = NowMs();
        for (const SOAK::WORKER& w : workers)
            if (now - w.lastProgressMs.load() > kStallMs) {
                ADD_FAILURE() << "worker " << w.index << " made no progress for " << now - w.lastProgressMs.load()
                              << " ms";
                stalled = true;
            }
        bool historyFull = false;
        {
            MEMORY_LOCK lock(&m);
            historyFull = m.activity.firstFrame > 0;
            const uint32_t frames = m.activity.FrameCount();
            if (frames != framesSeen) {
                framesSeen = frames;
                lastFrameMs = now;
            }
            EXPECT_LE(m.activity.rows.count, m.activity.rowLimit);
            EXPECT_LE(m.activity.events[AE_DECISIONS].count, m.activity.eventLimit);
        }
        if (now - lastFrameMs > kStallMs) {
            ADD_FAILURE() << "the update thread made no cycle for " << now - lastFrameMs << " ms";
            stalled = true;
        }
        // Warm: every worker has gone round a few times (a thread started late
        // on a loaded machine makes its first blocks late).
        bool workersWarm = true;
        for (const SOAK::WORKER& w : workers)
            workersWarm = workersWarm && w.progress.load() >= 3;
        if (!warm && historyFull && workersWarm && now - start >= durationMs / 3) {
            warm = true;
            framesAtWarm = framesSeen;
        }
        if (warm) {
            size_t& half = framesSeen - framesAtWarm <= cyclesWanted / 2 ? heapFirstHalf : heapSecondHalf;
            half = std::max(half, HeapInUse());
        }
        const bool done = now - start >= durationMs && warm && framesSeen > cyclesWanted &&
                          framesSeen - framesAtWarm > cyclesWanted;
        if (done || now >= deadline)
            break;
    }
    soak.stop = true;
    EXPECT_EQ(StopMemoryUpdateThread(&m, &updateThread, 2000), 1) << "the update thread ends on request";
    for (platform::THREAD* thread : threads) {
        EXPECT_TRUE(platform::WaitThread(thread, 2000));
        platform::Release(thread);
    }

    // The cycles ran and the history stayed within its limits.
    EXPECT_TRUE(warm) << "the history filled (" << framesSeen << " frames)";
    EXPECT_GT(framesSeen - framesAtWarm, cyclesWanted) << "cycles after the heap was read warm";
    EXPECT_LE(m.activity.rows.count, m.activity.rowLimit);
    EXPECT_GT(m.activity.firstFrame, 0u) << "old rows were dropped (" << framesSeen << " frames)";
    EXPECT_LE(m.activity.events[AE_DECISIONS].count, m.activity.eventLimit);
    // The passes fold and recompute; they make nothing new.
    EXPECT_EQ(soak.Count(ST_CONCEPT), kConcepts);
    EXPECT_LE(soak.Count(ST_RELATION), relationsBefore);
    // After warm-up the heap stays flat (mallinfo reads 0 under a sanitizer's
    // allocator, where this check has nothing to compare).
    if (heapFirstHalf && heapSecondHalf) {
        // The passes' working blocks (about 6 MB here) can be given back
        // early and made again once, later on a loaded machine: a step the
        // slack allows; a leak keeps climbing past it.
        constexpr size_t kSlack = 8u << 20;
        EXPECT_LT(heapSecondHalf, heapFirstHalf + kSlack)
            << "heap " << heapFirstHalf << " -> " << heapSecondHalf << " bytes";
    }
    for (const SOAK::WORKER& w : workers)
        EXPECT_GT(w.progress.load(), 0) << "worker " << w.index;
    ::testing::Test::RecordProperty("build_ms", static_cast<int>(buildMs));
    ::testing::Test::RecordProperty("frames", static_cast<int>(framesSeen));
}

TEST(UpdateStepSoak, ThreeSeconds)
{
    RunSoak(3000);
}

// Run by CTest on its own (label "soak"): --gtest_also_run_disabled_tests.
TEST(UpdateStepSoak, DISABLED_SixtySeconds)
{
    RunSoak(60000);
}

} // namespace
