// Tests of a memory's end: the destructor empties the memory without taking
// each element's keys out of its tables one by one (they go with the
// tables). What outlives the memory must come out of it exactly as from the
// plain end (MEMORY::Shutdown, which keeps the keys in step, then the
// destructor): the element pools every memory takes from, the list of
// memories, the kept is-a answers, another memory and the clusters it shares
// with the ending one, and the hook that frees the recogniser's context.
#include "graph_fixture.h"

#include "memory/model/core_types.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int32_t> g_contextsFreed{0};

void CountFreedContext(void* context)
{
    delete static_cast<int32_t*>(context);
    g_contextsFreed.fetch_add(1);
}

// A memory as the tests end it: named concepts under a parent, relations
// between them, a number, a recogniser's context.
struct ENDING : GRAPH {
    CONCEPT* top = Make("endTop", 1);
    std::vector<CONCEPT*> kids;

    explicit ENDING(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            kids.push_back(Make(("endKid" + std::to_string(i)).c_str(), 2));
            Parent(kids.back(), top);
            if (i > 0)
                Raw(kids[static_cast<size_t>(i - 1)], inherit, kids.back(), 0.5f);
        }
        memory.ConstructIFloat(2.5f);
        memory.recognitionContext = new int32_t(7);
        memory.freeRecognitionContext = CountFreedContext;
    }
};

// What outlives a memory.
struct SHARED {
    std::vector<int32_t> poolLive;
    std::vector<vMEMORY*> memories;
    int32_t contextsFreed = 0;
    // Of the memory that stays: each concept still found by its name, the
    // members of each cluster, the kept answer of a pair asked before the
    // end, the stale answers after it.
    std::vector<std::string> found;
    std::vector<int32_t> clusterMembers;
    int32_t keptAfterEnd = 0;
    std::vector<std::string> stale;

    bool operator==(const SHARED&) const = default;
};

std::vector<int32_t> PoolLive()
{
    std::vector<int32_t> live;
    for (int32_t i = 0; i < ST_COUNT; ++i) {
        TYPE_DESC* type = StaticType(static_cast<STATIC_TYPE>(i));
        live.push_back(type ? type->GetPoolCounts().live : -1);
    }
    return live;
}

std::vector<vMEMORY*> ListedMemories()
{
    std::vector<vMEMORY*> list;
    if (MEMORIES_LIST* memories = GetMemoriesList())
        for (vMEMORY* memory : *memories)
            list.push_back(memory);
    return list;
}

// Builds a memory beside the one that stays, lets an element of it join a
// cluster of the other, ends it (plainly: Shutdown first) and reads what
// outlives it.
SHARED EndOneBeside(GRAPH& stays, bool plain)
{
    const int32_t freedBefore = g_contextsFreed.load();
    auto ending = std::make_unique<ENDING>(40);
    EXPECT_EQ(ending->memory.FindConceptByName("endKid7"), ending->kids[7]) << "the names are keys of the table";
    // A number of the ending memory in the cluster of a concept that stays.
    IFLOAT* number = ending->memory.ConstructIFloat(4.0f);
    INTERFACEABLE::Attach(stays.all[1], number, 1);
    EXPECT_EQ(stays.all[1]->cluster->members.count, 2);
    // A kept answer about the memory that stays: an end forgets them all.
    (void)CONCEPT::IsA(stays.all[2], stays.all[1]);
    if (plain)
        ending->memory.Shutdown();
    ending.reset();
    SHARED shared;
    shared.keptAfterEnd = KeptIsA(stays.all[2], stays.all[1]);
    shared.poolLive = PoolLive();
    shared.memories = ListedMemories();
    shared.contextsFreed = g_contextsFreed.load() - freedBefore;
    for (CONCEPT* c : stays.all) {
        shared.found.push_back(NameOf(stays.memory.FindConceptByName(NameOf(c).c_str())));
        shared.clusterMembers.push_back(c->cluster ? c->cluster->members.count : 0);
    }
    shared.stale = StaleAnswers(stays.all);
    return shared;
}

// Three concepts in a chain, in the memory that stays.
struct STAYS : GRAPH {
    STAYS()
    {
        CONCEPT* thing = Make("stayThing", 1);
        CONCEPT* animal = Make("stayAnimal", 2);
        CONCEPT* dog = Make("stayDog", 3);
        Parent(animal, thing);
        Parent(dog, animal);
    }
};

TEST(MemoryEnd, TheDestructorsEndLeavesWhatThePlainEndLeaves)
{
    STAYS stays;
    const std::vector<int32_t> poolsBefore = PoolLive();
    std::vector<int32_t> membersBefore;
    for (CONCEPT* c : stays.all)
        membersBefore.push_back(c->cluster->members.count);
    const SHARED plain = EndOneBeside(stays, true);
    const SHARED fast = EndOneBeside(stays, false);
    EXPECT_TRUE(plain == fast);
    EXPECT_EQ(fast.poolLive, plain.poolLive);
    EXPECT_EQ(fast.memories, plain.memories);
    EXPECT_EQ(fast.found, plain.found);
    EXPECT_EQ(fast.clusterMembers, plain.clusterMembers);
    EXPECT_EQ(fast.stale, plain.stale);
    // And both are what outlives a memory: every cell back in its pool, the
    // memory out of the list, its context freed once, the other memory whole
    // and its answers forgotten, not stale.
    EXPECT_EQ(fast.poolLive, poolsBefore);
    EXPECT_EQ(fast.memories, ListedMemories());
    EXPECT_EQ(fast.contextsFreed, 1);
    EXPECT_EQ(fast.found, (std::vector<std::string>{"inheriteAction", "stayThing", "stayAnimal", "stayDog"}));
    EXPECT_EQ(fast.clusterMembers, membersBefore);
    EXPECT_EQ(fast.keptAfterEnd, -1);
    EXPECT_TRUE(fast.stale.empty()) << fast.stale.front();
}

// A memory ended by its destructor while another thread works on another
// memory: the other thread's answers are never stale, its memory keeps its
// names, and once both threads are done every pool holds what it held.
TEST(MemoryEnd, MemoriesEndingInOneThreadLeaveAnotherThreadsMemoryWhole)
{
    STAYS stays;
    const std::vector<int32_t> poolsBefore = PoolLive();
    const std::vector<vMEMORY*> memoriesBefore = ListedMemories();
    const int32_t freedBefore = g_contextsFreed.load();
    constexpr int kEnded = 40;
    std::atomic<bool> done{false};
    std::thread ender([&] {
        for (int i = 0; i < kEnded; ++i) {
            auto ending = std::make_unique<ENDING>(30 + i % 7);
            {
                MEMORY_LOCK lock(&ending->memory);
                (void)CONCEPT::IsA(ending->kids.back(), ending->top);
            }
            ending.reset();
        }
        done.store(true);
    });
    int32_t stale = 0;
    int32_t lost = 0;
    int32_t rounds = 0;
    while (!done.load() || rounds == 0) {
        MEMORY_LOCK lock(&stays.memory);
        stale += static_cast<int32_t>(StaleAnswers(stays.all).size());
        for (CONCEPT* c : stays.all)
            lost += stays.memory.FindConceptByName(NameOf(c).c_str()) != c;
        ++rounds;
    }
    ender.join();
    EXPECT_EQ(stale, 0) << "in " << rounds << " rounds";
    EXPECT_EQ(lost, 0) << "in " << rounds << " rounds";
    EXPECT_EQ(g_contextsFreed.load() - freedBefore, kEnded);
    EXPECT_EQ(PoolLive(), poolsBefore);
    EXPECT_EQ(ListedMemories(), memoriesBefore);
}

} // namespace
