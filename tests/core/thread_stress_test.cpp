// Stress: many named threads started from several threads at once, each
// checking its own record; and many threads taking and giving records of one
// named record pool, with no record handed out twice.
#include "core/named_record_pool.h"
#include "core/thread_record.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using test_threads::TEST_THREAD;

// One started thread's view of itself.
struct SLOT {
    // The thread's record only points at this text, so a SLOT must neither move nor go before its
    // thread has ended.
    std::string name;
    uint32_t index = 0;
    // The flags are plain because only the started thread writes them, and the test reads them
    // after the thread's end has been waited for.
    bool nameOk = false;
    bool argumentOk = false;
    bool functionOk = false;
    bool idOk = false;
    bool handleOk = false;
    bool systemNameOk = false;
};

uint32_t CheckOwnRecord(uintptr_t argument)
{
    SLOT* slot = reinterpret_cast<SLOT*>(argument);
    const THREAD_RECORD_t* own = GetThreadRecord();
    uint32_t realId = platform::CurrentThreadId();
    // Compares pointers, not text: the record must carry the very name pointer the starter gave.
    slot->nameOk = own->name == slot->name.c_str();
    slot->argumentOk = own->argument == argument;
    slot->functionOk = own->function == &CheckOwnRecord;
    slot->idOk = own->threadId == realId;
    slot->handleOk = own->handle && platform::ThreadId(own->handle) == realId;
    char systemName[32] = {};
    platform::GetCurrentThreadName(systemName, sizeof systemName);
    // Compares at most the first 15 characters of the name with all of the system's: "stress
    // thread number 12" must read back as "stress thread n", while "st-1" must match whole.
    slot->systemNameOk = slot->name.compare(0, 15, systemName) == 0 && std::strlen(systemName) <= 15;
    // The index becomes the exit code, by which the starter can tell that a handle belongs to the
    // thread it started for this slot.
    return slot->index;
}

TEST(ThreadStress, NamedThreadsStartedConcurrentlyEachHoldTheirOwnRecord)
{
    constexpr int kStarters = 6;
    constexpr int kPerStarter = 25;
    // Sized once and never grown, since the threads hold pointers to the elements and to their
    // names.
    std::vector<SLOT> slots(kStarters * kPerStarter);
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].index = static_cast<uint32_t>(i);
        // Every third name is longer than Linux keeps.
        slots[i].name = (i % 3 ? "st-" : "stress thread number ") + std::to_string(i);
    }

    // Each starter writes only its own element and the test reads them after the joins, so the
    // counts need no lock.
    std::vector<int> startFailures(kStarters, 0);
    std::vector<int> identityFailures(kStarters, 0);
    std::vector<int> exitFailures(kStarters, 0);
    std::vector<std::unique_ptr<TEST_THREAD>> starters;
    for (int s = 0; s < kStarters; ++s) {
        // s is captured by value because the loop goes on changing it while the starters run.
        starters.push_back(std::make_unique<TEST_THREAD>([&, s] {
            std::vector<THREAD_RECORD_t> started;
            for (int i = 0; i < kPerStarter; ++i) {
                // The ranges do not overlap: starter 2 uses slots 50 to 74.
                SLOT& slot = slots[s * kPerStarter + i];
                // The event and the record last for one iteration only, which is enough because a
                // started thread works from its own record.
                platform::EVENT event(true);
                THREAD_RECORD_t record{kThreadIdNotFilled, nullptr, slot.name.c_str(),
                                       reinterpret_cast<uintptr_t>(&slot), &event, CheckOwnRecord};
                if (StartNamedThread(&record) != 1) {
                    ++startFailures[s];
                    continue;
                }
                if (!event.IsSet() || record.threadId == kThreadIdNotFilled ||
                    platform::ThreadId(record.handle) != record.threadId)
                    ++identityFailures[s];
                // The copy's event pointer is dead once this iteration ends; only the argument and
                // the handle are used later.
                started.push_back(record);
            }
            // Waiting begins after all starts, so that the threads of one starter can overlap with
            // each other as well as with those of the others.
            for (THREAD_RECORD_t& record : started) {
                SLOT* slot = reinterpret_cast<SLOT*>(record.argument);
                if (!platform::WaitThread(record.handle, 20000) ||
                    platform::ThreadExitCode(record.handle) != slot->index)
                    ++exitFailures[s];
                platform::Release(record.handle);
            }
        }));
    }
    // If a join fails and the test returns here, the starters are destroyed before the slots and
    // counts they use, as they were declared last.
    for (auto& starter : starters)
        ASSERT_TRUE(starter->Join(60000));

    for (int s = 0; s < kStarters; ++s) {
        EXPECT_EQ(startFailures[s], 0) << "starter " << s;
        EXPECT_EQ(identityFailures[s], 0) << "starter " << s;
        EXPECT_EQ(exitFailures[s], 0) << "starter " << s;
    }
    for (const SLOT& slot : slots) {
        EXPECT_TRUE(slot.nameOk) << slot.name;
        EXPECT_TRUE(slot.argumentOk) << slot.name;
        EXPECT_TRUE(slot.functionOk) << slot.name;
        EXPECT_TRUE(slot.idOk) << slot.name;
        EXPECT_TRUE(slot.handleOk) << slot.name;
        EXPECT_TRUE(slot.systemNameOk) << slot.name;
    }
}

// The pool under stress and the test's own record of which cells are out.
struct POOL_STRESS {
    TYPE_DESC_BASE* type = nullptr;
    // Guards the two sets and both counters. Take and Give are called without it, otherwise it
    // would put the workers in line and hide races in the pool.
    std::mutex oracleLock;
    std::set<void*> out;
    // Only grows, so in the end it holds each distinct cell that was ever handed out.
    std::set<void*> everSeen;
    int handedTwice = 0;
    int stampsBroken = 0;
};

struct POOL_WORKER {
    POOL_STRESS* stress;
    uint32_t id;
};

constexpr int kRecordSize = 32;
constexpr int kRounds = 1500;

uint32_t PoolWorker(uintptr_t argument)
{
    POOL_WORKER* worker = reinterpret_cast<POOL_WORKER*>(argument);
    POOL_STRESS& stress = *worker->stress;
    std::vector<uint8_t*> held;
    for (int round = 0; round < kRounds; ++round) {
        // Varies the batch from 1 to 16 by worker and round: worker 1 takes 8 records in round 0
        // (7 % 16 + 1) and 5 in round 1 (20 % 16 + 1).
        int batch = 1 + static_cast<int>((worker->id * 7 + static_cast<uint32_t>(round) * 13) % 16);
        for (int j = 0; j < batch; ++j) {
            uint8_t* record = static_cast<uint8_t*>(stress.type->Take());
            if (!record)
                continue;
            {
                std::lock_guard<std::mutex> guard(stress.oracleLock);
                // The insert fails if the address is still in the set, which means that another
                // holder has not given the record back.
                if (!stress.out.insert(record).second)
                    ++stress.handedTwice;
                stress.everSeen.insert(record);
            }
            // The first 8 bytes become the free link once given back; the
            // stamp goes after them.
            uint32_t stamp[6] = {worker->id, static_cast<uint32_t>(round), static_cast<uint32_t>(j), 0xC0FFEEu,
                                 worker->id ^ 0xA5A5A5A5u, 0x5A5A5A5Au};
            std::memcpy(record + 8, stamp, sizeof stamp);
            held.push_back(record);
        }
        // Lets other workers run while the records are held, so that a shared cell has a chance to
        // be overwritten before the check.
        platform::YieldThread();
        for (uint8_t* record : held) {
            uint32_t stamp[6];
            std::memcpy(stamp, record + 8, sizeof stamp);
            bool intact = stamp[0] == worker->id && stamp[3] == 0xC0FFEEu && stamp[4] == (worker->id ^ 0xA5A5A5A5u) &&
                          stamp[5] == 0x5A5A5A5Au;
            {
                std::lock_guard<std::mutex> guard(stress.oracleLock);
                if (!intact)
                    ++stress.stampsBroken;
                // Must come before Give. The other way round, another worker could take the record
                // while it was still in the set and be counted as a double.
                stress.out.erase(record);
            }
            stress.type->Give(record);
        }
        held.clear();
    }
    return 0;
}

TEST(ThreadStress, ConcurrentTakeAndGiveNeverHandOutACellTwice)
{
    static_assert(kRecordSize >= 8 + 6 * 4, "the stamp must fit after the free link");
    constexpr int kWorkers = 8;
    POOL_STRESS stress;
    // A name of its own for each run keeps cells from an earlier repetition out of the counts
    // below.
    stress.type = RegisterNamedRecordPool(nullptr, test_threads::RunUniqueName("STRESS_POOL"), kRecordSize);
    ASSERT_NE(stress.type, nullptr);

    std::vector<POOL_WORKER> workers(kWorkers);
    std::vector<THREAD_RECORD_t> records(kWorkers);
    int started = 0;
    for (int w = 0; w < kWorkers; ++w) {
        workers[w] = {&stress, static_cast<uint32_t>(w + 1)};
        records[w] = {kThreadIdNotFilled, nullptr, "pool worker", reinterpret_cast<uintptr_t>(&workers[w]), nullptr,
                      PoolWorker};
        if (StartNamedThread(&records[w]) == 1)
            ++started;
    }
    // All workers are waited for before the number of starts is asserted, because a failed
    // assertion leaves the test and destroys the data they use.
    for (THREAD_RECORD_t& record : records) {
        if (!record.handle)
            continue;
        EXPECT_TRUE(platform::WaitThread(record.handle, 60000));
        platform::Release(record.handle);
    }
    ASSERT_EQ(started, kWorkers);

    EXPECT_EQ(stress.handedTwice, 0);
    EXPECT_EQ(stress.stampsBroken, 0);
    EXPECT_TRUE(stress.out.empty());
    // Held to the end of the test, as the pool's fields are read directly from here on.
    CS_GUARD guard(stress.type->lock);
    ELEMENT_POOL& pool = stress.type->pool;
    EXPECT_EQ(pool.liveCount, 0);
    EXPECT_EQ(pool.liveHead, nullptr);
    EXPECT_EQ(pool.capacity % ELEMENT_POOL::kChunkCells, 0);
    // Not an equality, because the last chunk may contain cells that were never handed out.
    EXPECT_LE(static_cast<int32_t>(stress.everSeen.size()), pool.capacity);
    // At most every worker's largest batch is out at once.
    EXPECT_LE(pool.capacity, (kWorkers * 16 / ELEMENT_POOL::kChunkCells + 1) * ELEMENT_POOL::kChunkCells);
    // Every cell given back is on the free list exactly once.
    std::set<uint8_t*> freeCells;
    for (uint8_t* cell = pool.freeHead; cell && freeCells.size() <= stress.everSeen.size();
         cell = *reinterpret_cast<uint8_t**>(cell))
        EXPECT_TRUE(freeCells.insert(cell).second) << "free list loops";
    // Equality also shows that cells never handed out are not on the free list.
    EXPECT_EQ(freeCells.size(), stress.everSeen.size());
}

} // namespace
