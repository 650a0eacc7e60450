// Named record pools and the type list: registration by name, one descriptor
// per name, the type lock around the pool, and COMPARISON_HISTORY.
#include "core/comparison_history.h"
#include "core/crc32.h"
#include "core/named_record_pool.h"
#include "core/object_store.h"
#include "core/type_list.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

namespace {

using test_threads::RunUniqueName;
using test_threads::TEST_THREAD;

// The names cover a plain word, one with spaces and one with bytes above 0x7F, since length and
// identifier are taken from the raw bytes. The fields are read before any record is taken.
TEST(NamedRecordPool, RegistrationBuildsAndEntersTheDescriptor)
{
    struct Case {
        const char* base;
        int32_t recordSize;
    } cases[] = {
        {"NRP_TEST_PLAIN", 24},
        {"NRP test with spaces", 32},
        {"NRP_\xE9t\xE9", 100},
    };
    for (const Case& c : cases) {
        const char* name = RunUniqueName(c.base);
        std::string lockName = std::string(name) + " CS";
        int32_t countBefore = GetTypeList()->count;
        TYPE_DESC_BASE* type = RegisterNamedRecordPool(nullptr, name, c.recordSize);
        ASSERT_NE(type, nullptr) << name;
        // Compares addresses, not text: the descriptor keeps the caller's pointer, so a name has
        // to outlive its descriptor.
        EXPECT_EQ(type->name, name) << name;
        EXPECT_EQ(type->nameLength, static_cast<int32_t>(std::strlen(name))) << name;
        EXPECT_EQ(type->id, Crc32(name, -1, 0)) << name;
        EXPECT_EQ(type->objectSize, c.recordSize) << name;
        EXPECT_EQ(type->lockName, lockName) << name;
        // Again an address: the lock shows the descriptor's own lockName text, which has to live
        // as long as the lock.
        EXPECT_EQ(type->lock.name, type->lockName) << name;
        EXPECT_EQ(type->firstFlagHook(), 0) << name;
        EXPECT_EQ(type->secondFlagHook(), 0) << name;
        EXPECT_EQ(type->destroyHook, &NamedRecordPoolDestroy) << name;
        EXPECT_EQ(type->pool.cellSize, ELEMENT_POOL::CellSizeFor(c.recordSize, POOL_LIVE_LIST_NONE)) << name;
        EXPECT_FALSE(type->pool.KeepsLiveList()) << name;
        // Registration allocates no cells; that is left to the first Take or a Reserve.
        EXPECT_EQ(type->pool.capacity, 0) << name;
        EXPECT_EQ(type->pool.liveCount, 0) << name;
        // A new descriptor goes to the end, so the count before the call is its index: with 7
        // entries present it gets index 7 and the count becomes 8.
        EXPECT_EQ(type->listIndex, countBefore) << name;
        EXPECT_EQ(GetTypeList()->count, countBefore + 1) << name;
        EXPECT_EQ((*GetTypeList())[type->listIndex], type) << name;
        EXPECT_EQ(TypeListFind(Crc32(name, -1, 0)), type) << name;
    }
}

int g_initCalls = 0;
int32_t g_indexSeenByInit = 0;
const char* g_nameSeenByInit = nullptr;

// Init function that notes the descriptor's state at the time of the call, which shows how far
// registration had got.
void CountingInit(TYPE_DESC_BASE* type)
{
    ++g_initCalls;
    g_indexSeenByInit = type->listIndex;
    g_nameSeenByInit = type->name;
}

TEST(NamedRecordPool, SecondRegistrationOfANameSharesTheFirst)
{
    const char* name = RunUniqueName("NRP_TWICE");
    g_initCalls = 0;
    TYPE_DESC_BASE* first = RegisterNamedRecordPool(CountingInit, name, 32);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(g_indexSeenByInit, -1) << "init runs before the descriptor enters the list";
    EXPECT_EQ(g_nameSeenByInit, name);
    int32_t count = GetTypeList()->count;

    struct Case {
        int32_t recordSize;
        bool shared; // else refused: the registered cells are too small
    } cases[] = {{32, true}, {16, true}, {4, true}, {40, false}};
    // A repeated registration depends on whether the existing cells can hold its records. 32, 16
    // and 4 bytes fit the cells made for 32 and get the first descriptor; 40 does not and gets
    // null. Either way init does not run again and the list does not grow.
    for (const Case& c : cases) {
        TYPE_DESC_BASE* again = RegisterNamedRecordPool(CountingInit, name, c.recordSize);
        EXPECT_EQ(again, c.shared ? first : nullptr) << "size " << c.recordSize;
        EXPECT_EQ(g_initCalls, 1) << "size " << c.recordSize;
        EXPECT_EQ(GetTypeList()->count, count) << "size " << c.recordSize;
    }
}

TEST(NamedRecordPool, NullNameIsRefused)
{
    int32_t count = GetTypeList()->count;
    EXPECT_EQ(RegisterNamedRecordPool(nullptr, nullptr, 32), nullptr);
    EXPECT_EQ(GetTypeList()->count, count);
}

TEST(TypeList, LivesInTheObjectStoreAndFindsByIdentifier)
{
    int32_t created = -1;
    // The list already exists, so the size of 16 has no effect and the call is a plain look-up.
    // created starts at -1 so that the 0 is known to come from the call.
    void* stored = GetOrAllocateGlobalModuleObject(Crc32("TypeList", -1, 0), 16, &created);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(stored, GetTypeList());

    const char* nameA = RunUniqueName("TYPELIST_FIND_A");
    const char* nameB = RunUniqueName("TYPELIST_FIND_B");
    TYPE_DESC_BASE* a = RegisterNamedRecordPool(nullptr, nameA, 8);
    TYPE_DESC_BASE* b = RegisterNamedRecordPool(nullptr, nameB, 8);
    struct Case {
        uint32_t id;
        TYPE_DESC_BASE* expected;
    } cases[] = {
        {Crc32(nameA), a},
        {Crc32(nameB), b},
        {Crc32("TYPELIST_NEVER_REGISTERED"), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeListFind(c.id), c.expected) << std::hex << c.id;
    EXPECT_EQ(b->listIndex, a->listIndex + 1);
    EXPECT_EQ(TypeListPush(nullptr), -1);
}

TEST(NamedRecordPool, TakeGiveAndReserveWorkOnTheTypesPool)
{
    TYPE_DESC_BASE* type = RegisterNamedRecordPool(nullptr, RunUniqueName("NRP_TAKE_GIVE"), 32);
    ASSERT_NE(type, nullptr);
    void* a = type->Take();
    void* b = type->Take();
    EXPECT_EQ(type->pool.liveCount, 2);
    // Freed cells come back last in, first out: a is given back before b, so b is taken first and
    // a second.
    type->Give(a);
    type->destroyHook(type, b); // the destroy hook gives back too
    EXPECT_EQ(type->pool.liveCount, 0);
    EXPECT_EQ(type->Take(), b);
    EXPECT_EQ(type->Take(), a);

    int32_t capacity = type->pool.capacity;
    // Reserve puts one chunk of exactly 10 cells at the head. The takes walk it from front to back
    // behind a header of two pointers: with 8-byte pointers and a 32-byte cell, take 3 is at
    // offset 16 + 3 * 32 = 112.
    type->Reserve(10);
    EXPECT_EQ(type->pool.capacity, capacity + 10);
    uint8_t* reservedChunk = type->pool.chunkHead;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(type->Take(), reservedChunk + 2 * sizeof(void*) + i * type->pool.cellSize) << "take " << i;
    EXPECT_EQ(type->pool.capacity, capacity + 10);
}

// Every pool operation of the descriptor waits for the type lock.
TEST(NamedRecordPool, PoolOperationsTakeTheTypeLock)
{
    TYPE_DESC_BASE* type = RegisterNamedRecordPool(nullptr, RunUniqueName("NRP_LOCKED"), 32);
    ASSERT_NE(type, nullptr);
    // Give and the destroy hook each need a live record to hand back; both are taken before the
    // lock is held.
    void* spare = type->Take();
    void* spare2 = type->Take();
    struct Case {
        const char* label;
        std::function<void()> operation;
    } cases[] = {
        {"Take", [&] { type->Take(); }},
        {"Give", [&] { type->Give(spare); }},
        {"destroy hook", [&] { type->destroyHook(type, spare2); }},
        {"Reserve", [&] { type->Reserve(5); }},
    };
    for (const Case& c : cases) {
        std::atomic<bool> trying{false};
        std::atomic<bool> finished{false};
        // The lock lets its owner enter again, so the operation has to run on another thread to be
        // blocked.
        type->lock.Enter();
        TEST_THREAD t([&] {
            trying.store(true);
            c.operation();
            finished.store(true);
        });
        for (int i = 0; i < 10000 && !trying.load(); ++i)
            platform::SleepMs(1);
        // Time for an operation that ignored the lock to finish and be noticed. A slow machine can
        // hide that, but it cannot make an operation that waits fail here.
        platform::SleepMs(30);
        EXPECT_FALSE(finished.load()) << c.label << " ran without the type lock";
        // Leave comes before Join: the helper is waiting for this lock and could not end
        // otherwise.
        type->lock.Leave();
        ASSERT_TRUE(t.Join()) << c.label;
        EXPECT_TRUE(finished.load()) << c.label;
    }
}

TEST(ComparisonHistory, RegisteredAtStartUpUnderItsName)
{
    ASSERT_NE(g_comparisonHistoryType, nullptr);
    EXPECT_EQ(TypeListFind(Crc32("COMPARISON_HISTORY", -1, 0)), g_comparisonHistoryType);
    EXPECT_STREQ(g_comparisonHistoryType->name, "COMPARISON_HISTORY");
    EXPECT_STREQ(g_comparisonHistoryType->lockName, "COMPARISON_HISTORY CS");
    EXPECT_GE(g_comparisonHistoryType->listIndex, 0);
    // Three pointers and four 32-bit fields must fit in one record.
    EXPECT_EQ(g_comparisonHistoryType->objectSize, static_cast<int32_t>(3 * sizeof(void*) + 16));
    // With 8-byte pointers the record is 3 * 8 + 16 = 40 bytes, so a request for 32 fits and
    // yields the descriptor made at start-up instead of a second one.
    EXPECT_EQ(RegisterNamedRecordPool(nullptr, "COMPARISON_HISTORY", 32), g_comparisonHistoryType);
}

} // namespace
