// The process-wide object store: one object per identifier whatever size a
// later caller asks, named slots that start at 0, and concurrent use from
// several threads. The store is shared by the whole test program and keeps
// every entry, so each run of a test names identifiers of its own.
#include "core/object_store.h"

#include "core/crc32.h"
#include "platform/event.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A seed that differs at every call, so that a repeated test finds none of
// the identifiers its earlier runs created.
uint32_t FreshSeed()
{
    static std::atomic<uint32_t> runs{0};
    return Crc32("ObjectStoreTest.Run", -1, ++runs);
}

// "<name>#<seed>", the text of a named slot of one run.
std::string RunName(const char* name, uint32_t seed)
{
    return std::string(name) + "#" + std::to_string(seed);
}

TEST(ObjectStore, SameIdentifierSameObject)
{
    struct Case {
        const char* name;
        int32_t firstSize;
        int32_t secondSize;
    } cases[] = {
        {"ObjectStoreTest.Same", 12, 12},
        {"ObjectStoreTest.Bigger", 12, 4096},
        {"ObjectStoreTest.Smaller", 64, 4},
        {"ObjectStoreTest.Empty", 0, 8},
    };
    uint32_t seed = FreshSeed();
    for (const Case& c : cases) {
        uint32_t id = Crc32(c.name, -1, seed);
        int32_t created = -1;
        void* first = GetOrAllocateGlobalModuleObject(id, c.firstSize, &created);
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(created, 1) << c.name;
        std::memset(first, 0xAB, static_cast<size_t>(c.firstSize)); // the whole block is usable

        created = -1;
        void* second = GetOrAllocateGlobalModuleObject(id, c.secondSize, &created);
        EXPECT_EQ(second, first) << c.name;
        EXPECT_EQ(created, 0) << c.name;
        created = -1;
        EXPECT_EQ(GetOrAllocateGlobalModuleObject_INTERNAL(id, c.firstSize, &created), first) << c.name;
        EXPECT_EQ(created, 0) << c.name;
        if (c.firstSize > 0) {
            EXPECT_EQ(static_cast<uint8_t*>(second)[c.firstSize - 1], 0xAB) << c.name; // content untouched
        }
    }
}

// A block that cannot be had is not entered: a later call may still create it.
TEST(ObjectStore, FailedCreationIsNotKept)
{
    uint32_t id = Crc32("ObjectStoreTest.NegativeSize", -1, FreshSeed());
    int32_t created = -1;
    EXPECT_EQ(GetOrAllocateGlobalModuleObject(id, -4, &created), nullptr);
    EXPECT_EQ(created, 0);
    created = -1;
    void* object = GetOrAllocateGlobalModuleObject(id, 16, &created);
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(created, 1);
}

TEST(ObjectStore, NamedSlots)
{
    uint32_t seed = FreshSeed();
    std::string slotName = RunName("ObjectStoreTest.Slot", seed);
    uintptr_t* slot = GetNamedGlobalSlot(slotName.c_str());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 0u);
    *slot = 0x1234;
    EXPECT_EQ(GetNamedGlobalSlot(slotName.c_str()), slot);
    EXPECT_EQ(*slot, 0x1234u);

    // The slot is the store object of the text's identifier.
    int32_t created = -1;
    EXPECT_EQ(GetOrAllocateGlobalModuleObject(Crc32(slotName.c_str(), -1, 0), 4, &created), slot);
    EXPECT_EQ(created, 0);

    // A slot made directly in the store with other content keeps it.
    std::string madeName = RunName("ObjectStoreTest.Made", seed);
    uintptr_t* made = static_cast<uintptr_t*>(
        GetOrAllocateGlobalModuleObject(Crc32(madeName.c_str()), sizeof(uintptr_t), &created));
    ASSERT_EQ(created, 1);
    *made = ~uintptr_t(0);
    EXPECT_EQ(GetNamedGlobalSlot(madeName.c_str()), made);
    EXPECT_EQ(*made, ~uintptr_t(0));

    EXPECT_EQ(GetNamedGlobalSlot(nullptr), nullptr);
}

// Several threads create and look up the same and their own identifiers at
// once: one object per identifier, exactly one creator each, and named slots
// that are never cleared under a thread that already counts in them.
struct STORE_WORKER {
    static constexpr int kShared = 64;
    static constexpr int kOwn = 200;
    static constexpr int kRounds = 20;

    int number = 0;
    uint32_t seed = 0;
    platform::EVENT* start = nullptr;
    void* shared[kShared] = {};
    int created[kShared] = {};
    std::vector<void*> own;
    bool allFound = true;

    static uint32_t SharedId(uint32_t seed, int i) { return Crc32(&i, sizeof i, Crc32("ObjectStoreTest.Shared", -1, seed)); }

    static uint32_t Run(void* argument)
    {
        STORE_WORKER& w = *static_cast<STORE_WORKER*>(argument);
        if (!w.start->Wait(10000))
            return 1;
        char name[64];
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kShared; ++i) {
                int32_t created = 0;
                void* object = GetOrAllocateGlobalModuleObject(SharedId(w.seed, i), 16, &created);
                if (round == 0)
                    w.shared[i] = object;
                else if (object != w.shared[i])
                    w.allFound = false;
                w.created[i] += created;
            }
            for (int i = round * kOwn / kRounds; i < (round + 1) * kOwn / kRounds; ++i) {
                std::snprintf(name, sizeof name, "ObjectStoreTest.Own%d.%d#%u", w.number, i, w.seed);
                int32_t created = 0;
                w.own.push_back(GetOrAllocateGlobalModuleObject(Crc32(name), 8, &created));
                if (created != 1)
                    w.allFound = false;
            }
            for (int i = 0; i < 8; ++i) {
                std::snprintf(name, sizeof name, "ObjectStoreTest.Counter%d#%u", i, w.seed);
                std::atomic_ref<uintptr_t>(*GetNamedGlobalSlot(name)).fetch_add(1);
            }
        }
        return 0;
    }
};

TEST(ObjectStore, ConcurrentThreads)
{
    constexpr int kThreads = 8;
    platform::EVENT start(true);
    uint32_t seed = FreshSeed();
    STORE_WORKER workers[kThreads];
    platform::THREAD* threads[kThreads] = {};
    for (int t = 0; t < kThreads; ++t) {
        workers[t].number = t;
        workers[t].seed = seed;
        workers[t].start = &start;
        threads[t] = platform::CreateThread(&STORE_WORKER::Run, &workers[t]);
        ASSERT_NE(threads[t], nullptr);
    }
    start.Set();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(platform::WaitThread(threads[t], 30000)) << "thread " << t;
        EXPECT_EQ(platform::ThreadExitCode(threads[t]), 0u) << "thread " << t;
        platform::Release(threads[t]);
    }

    std::set<void*> all;
    for (int i = 0; i < STORE_WORKER::kShared; ++i) {
        int creators = 0;
        for (const STORE_WORKER& w : workers) {
            EXPECT_EQ(w.shared[i], workers[0].shared[i]) << "shared id " << i;
            creators += w.created[i];
        }
        EXPECT_EQ(creators, 1) << "shared id " << i;
        EXPECT_TRUE(all.insert(workers[0].shared[i]).second) << "shared id " << i;
    }
    for (const STORE_WORKER& w : workers) {
        EXPECT_TRUE(w.allFound) << "thread " << w.number;
        EXPECT_EQ(w.own.size(), static_cast<size_t>(STORE_WORKER::kOwn)) << "thread " << w.number;
        for (void* object : w.own)
            EXPECT_TRUE(all.insert(object).second) << "thread " << w.number << " got a duplicate address";
    }
    char name[64];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "ObjectStoreTest.Counter%d#%u", i, seed);
        EXPECT_EQ(*GetNamedGlobalSlot(name), static_cast<uintptr_t>(kThreads * STORE_WORKER::kRounds)) << name;
    }
}

} // namespace
