// Tests of the type registry: static list order, identifiers, kinds and their
// operations, run-time registration, the id index and per-type tables.
#include "core/crc32.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(TypeRegistry, StaticListHoldsTheFixedOrder)
{
    struct {
        STATIC_TYPE type;
        const char* name;
    } cases[] = {
        {ST_IM_DESC_WINDOW, "IM_DESC_WINDOW"},
        {ST_PERSONAL_REF, "PERSONAL_REF"},
        {ST_PERSONAL_MEMORY, "PERSONAL_MEMORY"},
        {ST_MEMORYGUI, "MEMORYGUI"},
        {ST_CONCEPT_GRAPH_C, "CONCEPT_GRAPH::C"},
        {ST_CONCEPT_GRAPH_ELEM, "CONCEPT_GRAPH::ELEM"},
        {ST_CONCEPT_GRAPH_NETWORK_ELEM, "CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM"},
        {ST_CONCEPT_GRAPH, "CONCEPT_GRAPH"},
        {ST_BEHAVIOUR, "BEHAVIOUR"},
        {ST_CONCEPT_GRAPH_CAPSULE, "CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM::CAPSULE"},
        {ST_ICONCEPT_UIDATA, "ICONCEPT_UIDATA"},
        {ST_PROXIMITY_DATA, "PROXIMITY_DATA"},
        {ST_NOTE, "NOTE"},
        {ST_TODO_PANEL, "TODO_PANEL"},
        {ST_PEMROD, "PEMROD"},
        {ST_CONCEPT, "CONCEPT"},
        {ST_DOUBLOON_t, "DOUBLOON_t"},
        {ST_IFLOAT, "IFLOAT"},
        {ST_ILINK, "ILINK"},
        {ST_CLUSTER, "INTERFACEABLE::CLUSTER"},
        {ST_MEMORY_UPDATE, "MEMORY_UPDATE"},
        {ST_IGARBAGE_COLLECTOR, "IGARBAGE_COLLECTOR"},
        {ST_ACCESS_STRUCT_t, "ACCESS_STRUCT_t"},
        {ST_vMEMORY, "vMEMORY"},
        {ST_INTERFACEABLE, "INTERFACEABLE"},
        {ST_BASE_TYPE_t, "BASE_TYPE_t"},
        {ST_USER, "USER"},
        {ST_PIPELINE_ELEM, "PIPELINE_ELEM"},
        {ST_BRACKET, "BRACKET"},
        {ST_INFO_SOURCE, "INFO_SOURCE"},
        {ST_MEMORY, "MEMORY"},
        {ST_IEMOTION, "IEMOTION"},
        {ST_RITER_CHAIN, "RITER_CHAIN"},
        {ST_RELATION, "RELATION"},
        {ST_SENSOR, "SENSOR"},
        {ST_ACTUATOR, "ACTUATOR"},
        {ST_COMPLETE_RELATION, "COMPLETE_RELATION"},
        {ST_NLG_TEST, "NLG::NLG_TEST"},
        {ST_TEST, "TEST"},
        {ST_CONJUGATION_TEST, "CONJUGATION_TEST"},
        {ST_ITIME, "ITIME"},
        {ST_IPOSITION3D, "IPOSITION3D"},
        {ST_TAL_INSTANCE, "TAL::INSTANCE"},
        {ST_TAL_MODEL_STRUCTURE, "TAL::MODEL::STRUCTURE"},
        {ST_TAL_MODEL, "TAL::MODEL"},
        {ST_DIALOG_SCENARIO, "DIALOG::SCENARIO"},
        {ST_DIALOG_SITUATION, "DIALOG::SITUATION"},
        {ST_GENERATED_SENTENCE, "GENERATED_SENTENCE"},
        {ST_GENERATED_WORD_GROUP, "GENERATED_WORD_GROUP"},
        {ST_GENERATED_WORD, "GENERATED_WORD"},
        {ST_NLG_HARDCODE, "NLG::HARDCODE"},
        {ST_WORD_SNIPPET, "WORD_SNIPPET"},
        {ST_WORD_PREFIX, "WORD_PREFIX"},
        {ST_WORD_ROOT, "WORD_ROOT"},
        {ST_WORD_SUFFIX, "WORD_SUFFIX"},
        {ST_ENDING_TAB, "ENDING_TAB"},
        {ST_ASSOCIATION, "ASSOCIATION"},
        {ST_WORD_TYPE, "WORD_TYPE"},
        {ST_COMPARISON_HISTORY, "COMPARISON_HISTORY"},
        {ST_PTR_ARRAY, "PTR_ARRAY"},
        {ST_REL_CORE_PTR, "REL_CORE_PTR"},
        {ST_MEMORY_DEBUGGER, "MEMORY_DEBUGGER"},
    };
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), static_cast<size_t>(ST_COUNT));
    TYPE_LIST* list = GetTypeList();
    ASSERT_GE(list->count, ST_COUNT);
    int32_t position = 0;
    for (const auto& c : cases) {
        TYPE_DESC_BASE* desc = StaticTypeBase(c.type);
        ASSERT_NE(desc, nullptr) << c.name;
        EXPECT_STREQ(desc->name, c.name) << c.name;
        EXPECT_EQ(desc->id, Crc32(c.name, -1, 0)) << c.name;
        // The list index is the position in the fixed order.
        EXPECT_EQ(desc->listIndex, position) << c.name;
        EXPECT_EQ((*list)[position], desc) << c.name;
        ++position;
    }
}

TEST(TypeRegistry, KindsAnswerTheirOperations)
{
    struct {
        STATIC_TYPE type;
        TYPE_KIND kind;
        int32_t hasClassTable;
        int32_t pooled;
        bool elementType;
    } cases[] = {
        {ST_MEMORY, TYPE_KIND_SINGLETON, 1, 0, false},
        {ST_vMEMORY, TYPE_KIND_SINGLETON, 1, 0, false},
        {ST_CLUSTER, TYPE_KIND_RECORD_POOL, 0, 1, false},
        {ST_MEMORY_UPDATE, TYPE_KIND_RECORD_POOL, 0, 1, false},
        {ST_IFLOAT, TYPE_KIND_POOLED_ELEMENT, 1, 1, true},
        {ST_CONCEPT, TYPE_KIND_POOLED_ELEMENT, 1, 1, true},
        {ST_PEMROD, TYPE_KIND_SINGLETON, 1, 0, false},
        {ST_TAL_MODEL, TYPE_KIND_RECORD_POOL, 0, 1, false},
    };
    for (const auto& c : cases) {
        TYPE_DESC* desc = StaticType(c.type);
        ASSERT_NE(desc, nullptr) << StaticTypeName(c.type);
        EXPECT_EQ(desc->kind, c.kind) << StaticTypeName(c.type);
        EXPECT_EQ(desc->HasClassTable(), c.hasClassTable) << StaticTypeName(c.type);
        EXPECT_EQ(desc->IsPooled(), c.pooled) << StaticTypeName(c.type);
        EXPECT_EQ(desc->AsElementType() == desc, c.elementType) << StaticTypeName(c.type);
        EXPECT_EQ(desc->memoryOwned, 1) << StaticTypeName(c.type);
        if (!c.pooled) {
            POOL_COUNTS counts = desc->GetPoolCounts();
            EXPECT_EQ(counts.live, 0) << StaticTypeName(c.type);
            EXPECT_EQ(counts.capacity, 0) << StaticTypeName(c.type);
        }
    }
    // A pooled type's lock carries its name.
    EXPECT_STREQ(StaticType(ST_IFLOAT)->lockName, "IFLOAT CS");
}

TEST(TypeRegistry, FlagHooksAnswerThePerTypeConstants)
{
    struct {
        STATIC_TYPE type;
        int32_t first;
        int32_t second;
    } cases[] = {
        {ST_CONCEPT, 1, 1},     {ST_MEMORY_UPDATE, 1, 0}, {ST_RELATION, 1, 0}, {ST_WORD_PREFIX, 0, 1},
        {ST_WORD_ROOT, 0, 1},   {ST_WORD_SUFFIX, 0, 1},   {ST_IFLOAT, 0, 0},   {ST_MEMORY, 0, 0},
    };
    for (const auto& c : cases) {
        TYPE_DESC* desc = StaticType(c.type);
        ASSERT_NE(desc->firstFlagHook, nullptr) << StaticTypeName(c.type);
        EXPECT_EQ(desc->firstFlagHook(), c.first) << StaticTypeName(c.type);
        EXPECT_EQ(desc->secondFlagHook(), c.second) << StaticTypeName(c.type);
    }
    EXPECT_EQ(StaticType(ST_BASE_TYPE_t)->firstFlagHook, nullptr);
    EXPECT_EQ(StaticType(ST_BASE_TYPE_t)->secondFlagHook, nullptr);
}

TEST(TypeRegistry, LookupByIdentifier)
{
    EXPECT_EQ(Crc32("MEMORY", -1, 0), 0x1A95F3B3u);
    EXPECT_EQ(Crc32("MEMORYGUI", -1, 0), 0x3AB48794u);
    EXPECT_EQ(TypeDescFindById(0x1A95F3B3u), StaticType(ST_MEMORY));
    EXPECT_EQ(TypeDescFindById(0x3AB48794u), StaticType(ST_MEMORYGUI));
    EXPECT_EQ(TypeDescFindByName("IFLOAT"), StaticType(ST_IFLOAT));
    EXPECT_EQ(TypeDescFindById(Crc32("NO SUCH TYPE", -1, 0)), nullptr);
    // The core's plain record pool is in the list but is not a typed descriptor.
    EXPECT_EQ(TypeDescFindByName("COMPARISON_HISTORY"), nullptr);
}

int g_callbackCalls = 0;
void CountCallback(TYPE_DESC* desc)
{
    ++g_callbackCalls;
    desc->memoryOwned = 1;
}

TEST(TypeRegistry, RegistrationOfANameIsDoneOnce)
{
    TYPE_LIST* list = GetTypeList();
    int32_t before = list->count;
    g_callbackCalls = 0;
    // A name of its own for each run of the test: descriptors keep the text.
    static std::deque<std::string> names;
    names.push_back("TEST_RUNTIME_TYPE_" + std::to_string(names.size()));
    const char* name = names.back().c_str();
    TYPE_REGISTRATION registration = {name, TYPE_KIND_RECORD_POOL, 24, nullptr, nullptr, nullptr, nullptr, nullptr};
    TYPE_DESC* first = RegisterType(CountCallback, registration);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_callbackCalls, 1);
    EXPECT_EQ(list->count, before + 1);
    EXPECT_EQ(first->listIndex, before);
    EXPECT_EQ(std::string(first->lockName), std::string(name) + " CS");

    TYPE_DESC* second = RegisterType(CountCallback, registration);
    EXPECT_EQ(second, first);
    EXPECT_EQ(g_callbackCalls, 1) << "the second registration's callback must not run";
    EXPECT_EQ(list->count, before + 1);

    // A static name registered again answers its descriptor.
    TYPE_REGISTRATION again = {"IFLOAT", TYPE_KIND_POOLED_ELEMENT, 4, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(RegisterType(nullptr, again), StaticType(ST_IFLOAT));
    // A name held by the core's plain pool cannot get a second descriptor.
    TYPE_REGISTRATION clash = {"COMPARISON_HISTORY", TYPE_KIND_RECORD_POOL, 4, nullptr, nullptr, nullptr, nullptr,
                               nullptr};
    EXPECT_EQ(RegisterType(nullptr, clash), nullptr);
    EXPECT_EQ(list->count, before + 1);

    first->ReservePool(10);
    POOL_COUNTS counts = first->GetPoolCounts();
    EXPECT_EQ(counts.live, 0);
    EXPECT_EQ(counts.capacity, 10);
}

TEST(TypeRegistry, PoolCountsFollowCreation)
{
    MEMORY memory;
    TYPE_DESC* desc = StaticType(ST_IFLOAT);
    POOL_COUNTS before = desc->GetPoolCounts();
    IFLOAT* a = IFLOAT::Create(&memory, 1.0f);
    IFLOAT* b = IFLOAT::Create(&memory, 2.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    POOL_COUNTS after = desc->GetPoolCounts();
    EXPECT_EQ(after.live, before.live + 2);
    EXPECT_GE(after.capacity, after.live);
    INTERFACEABLE::Destroy(a);
    EXPECT_EQ(desc->GetPoolCounts().live, before.live + 1);
}

// Only the types whose instances the program walks link their live cells;
// every other pool's cells carry no links and are 8 bytes smaller.
TEST(TypeRegistry, OnlyWalkedTypesKeepALiveList)
{
    for (int32_t i = 0; i < ST_COUNT; ++i) {
        const STATIC_TYPE which = static_cast<STATIC_TYPE>(i);
        TYPE_DESC_BASE* desc = StaticTypeBase(which);
        ASSERT_NE(desc, nullptr) << StaticTypeName(which);
        const bool walked = which == ST_IEMOTION || which == ST_IM_DESC_WINDOW;
        EXPECT_EQ(desc->pool.KeepsLiveList(), walked) << StaticTypeName(which);
        EXPECT_EQ(desc->pool.cellSize,
                  ELEMENT_POOL::CellSizeFor(desc->objectSize, walked ? POOL_LIVE_LIST_KEPT : POOL_LIVE_LIST_NONE))
            << StaticTypeName(which);
    }
}

// A walk-less type still counts its records, and its walk finds nothing;
// a walked type's walk finds what was made.
TEST(TypeRegistry, WalkFollowsTheTypesChoice)
{
    MEMORY memory;
    TYPE_DESC* floats = StaticType(ST_IFLOAT);
    const int32_t before = floats->pool.liveCount;
    IFLOAT* a = IFLOAT::Create(&memory, 1.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(floats->pool.liveCount, before + 1);
    EXPECT_EQ(floats->pool.FirstLive(), nullptr);
    INTERFACEABLE::Destroy(a);
    EXPECT_EQ(floats->pool.liveCount, before);

    // A type made walkable before its first cell keeps its list; asking
    // after the first cell changes nothing.
    TYPE_REGISTRATION registration{"TEST_WALKED_RECORDS", TYPE_KIND_RECORD_POOL, 20, nullptr, nullptr,
                                   nullptr, nullptr, nullptr};
    TYPE_DESC* walked = RegisterType([](TYPE_DESC* desc) { desc->KeepLiveList(); }, registration);
    ASSERT_NE(walked, nullptr);
    EXPECT_TRUE(walked->pool.KeepsLiveList());
    EXPECT_EQ(walked->pool.cellSize, 32);
    void* first = walked->Take();
    void* second = walked->Take();
    EXPECT_EQ(walked->pool.FirstLive(), second);
    EXPECT_EQ(walked->pool.NextLive(second), first);
    registration.name = "TEST_UNWALKED_RECORDS";
    TYPE_DESC* late = RegisterType(nullptr, registration);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->pool.cellSize, 24);
    void* kept = late->Take();
    late->KeepLiveList();
    EXPECT_FALSE(late->pool.KeepsLiveList()) << "a pool with cells out cannot change its layout";
    EXPECT_EQ(late->pool.liveCount, 1);
    late->Give(kept);
    walked->Give(first);
    walked->Give(second);
    EXPECT_EQ(walked->pool.FirstLive(), nullptr);
    EXPECT_EQ(late->pool.liveCount, 0);
}

//-------------------------------------------------------------------------
// ID_INDEX
//-------------------------------------------------------------------------

TEST(IdIndex, FindAppliesTheShiftAboveTheLowestIdentifier)
{
    ID_INDEX index;
    index.lowest = 100;
    index.offset = 50;
    int tagged[3];
    index.SetEntry(170, &tagged[0]);
    index.SetEntry(100, &tagged[1]);
    index.SetEntry(120, &tagged[2]);
    struct {
        int32_t id;
        int shift;
        void* expected;
    } cases[] = {
        {120, 1, &tagged[0]}, // looks up 170
        {100, 1, &tagged[1]}, // not above the lowest: no shift
        {120, 0, &tagged[2]}, // no shift asked
        {999, 1, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.Find(c.id, c.shift), c.expected) << "id " << c.id << " shift " << c.shift;
}

TEST(IdIndex, InsertGivesTheWantedOrTheNextFreeIdentifier)
{
    ID_INDEX index;
    int a, b, c, d;
    int32_t id = 0;
    index.Insert(&a, &id, -1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(index.nextFree, 1);

    index.nextFree = 3;
    index.Insert(&b, &id, 7);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(index.nextFree, 8);

    index.Insert(&c, &id, 7); // taken
    EXPECT_EQ(id, 8);
    EXPECT_EQ(index.nextFree, 9);

    index.offset = 10;
    index.Insert(&d, &id, 2); // the offset is added whatever the lowest identifier
    EXPECT_EQ(id, 12);
    EXPECT_EQ(index.nextFree, 13);
    EXPECT_EQ(index.Find(7, 0), &b);
}

// An entry a removed element left is taken over by the element that gets
// its identifier, with or without a shift; an entry still held makes the
// wanted identifier taken. The same in the index's array and in its tree
// (identifiers far past the others).
TEST(IdIndex, InsertTakesOverTheEntryARemovedElementLeft)
{
    struct CASE {
        int32_t offset;
        uint32_t leftKey; // an entry whose element was removed
        uint32_t heldKey; // an entry with an element, 0 for none
        int32_t wanted;
        int32_t expectedId;
    };
    const CASE cases[] = {
        {0, 5, 0, 5, 5},
        {10, 12, 0, 2, 12},
        {10, 2, 0, 2, 12}, // the left entry lies at the unshifted key
        {0, 9, 5, 5, 9},   // wanted held: the next free identifier, whose entry is left
        {10, 9, 2, 2, 9},  // the taken test ignores the shift
        {10, 12, 2, 2, 9},
    };
    // Added to every key and identifier: 0 keeps them in the array, a
    // million puts them in the tree.
    for (const int32_t base : {0, 1000000}) {
        for (const CASE& c : cases) {
            SCOPED_TRACE(testing::Message() << "base " << base << ", offset " << c.offset << ", wanted " << c.wanted);
            ID_INDEX index;
            int held = 0, gone = 0, element = 0;
            index.offset = c.offset;
            index.nextFree = base + 9;
            index.SetEntry(base + static_cast<int32_t>(c.leftKey), &gone);
            index.ClearEntry(base + static_cast<int32_t>(c.leftKey), &gone);
            if (c.heldKey)
                index.SetEntry(base + static_cast<int32_t>(c.heldKey), &held);
            EXPECT_EQ(index.tree.root != 0, base != 0);
            int32_t id = -1;
            ASSERT_TRUE(index.Insert(&element, &id, base + c.wanted));
            EXPECT_EQ(id, base + c.expectedId);
            EXPECT_EQ(index.Find(id, 0), &element);
            if (c.leftKey != static_cast<uint32_t>(c.expectedId)) {
                EXPECT_EQ(index.Find(base + static_cast<int32_t>(c.leftKey), 0), nullptr);
            }
            if (c.heldKey) {
                EXPECT_EQ(index.Find(base + static_cast<int32_t>(c.heldKey), 0), &held);
            }
            // Taken over, not doubled: the tree has one node per key it holds.
            if (base) {
                EXPECT_EQ(index.tree.pool.live, (c.heldKey ? 2 : 1) + (c.leftKey != static_cast<uint32_t>(c.expectedId)));
            }
        }
    }
}

// Identifiers handed out in order fill the array; one far past them goes to
// the tree and stays there when the array later grows past it, so that it
// never has two entries; clearing and setting it again reach the same entry.
TEST(IdIndex, AnIdentifierTheTreeTookStaysThere)
{
    ID_INDEX index;
    std::vector<int> elements(2 * ID_INDEX::kDenseSlack);
    int32_t id = -1;
    ASSERT_TRUE(index.Insert(&elements[0], &id, 0));
    id = -1;
    const int32_t far = ID_INDEX::kDenseSlack + 10;
    int farElement = 0;
    ASSERT_TRUE(index.Insert(&farElement, &id, far));
    EXPECT_EQ(id, far);
    EXPECT_EQ(index.dense.count, 1);
    EXPECT_EQ(index.tree.pool.live, 1);
    // The next identifiers rise past it; the far one is taken, and its
    // element keeps it.
    for (int32_t i = 1; i < static_cast<int32_t>(elements.size()); ++i) {
        id = -1;
        ASSERT_TRUE(index.Insert(&elements[i], &id, i));
        if (i < far) {
            ASSERT_EQ(id, i);
        } else if (i == far) {
            ASSERT_GT(id, far);
        }
    }
    EXPECT_GT(index.dense.count, far);
    EXPECT_EQ(index.Find(far, 0), &farElement);
    int other = 0;
    index.ClearEntry(far, &other); // names another element: kept
    EXPECT_EQ(index.Find(far, 0), &farElement);
    index.ClearEntry(far, &farElement);
    EXPECT_EQ(index.Find(far, 0), nullptr);
    EXPECT_EQ(index.dense[far], 0u);
    index.SetEntry(far, &other);
    EXPECT_EQ(index.Find(far, 0), &other);
    EXPECT_EQ(index.dense[far], 0u) << "the tree keeps the identifier it holds";
    EXPECT_EQ(index.tree.FindValue(static_cast<uint32_t>(far)), reinterpret_cast<uintptr_t>(&other));
}

// The array's word reaches 16 GB from a base 8 GB below the first element it
// took, in 4-byte steps: an element it does not reach is found through the
// tree, under the identifier it was given, and an element the array held
// that is replaced by one it does not reach leaves no slot behind.
TEST(IdIndex, AnElementTheArrayCannotReachIsFoundThroughTheTree)
{
    // Addresses only: the index never reads an element.
    constexpr uintptr_t kFirst = uintptr_t{0x7F00} << 32;
    constexpr uintptr_t kGb = uintptr_t{1} << 30;
    auto at = [](uintptr_t address) { return reinterpret_cast<void*>(address); };
    struct CASE {
        const char* what;
        uintptr_t address;
        bool inArray;
    };
    const CASE cases[] = {
        {"just past the first", kFirst + 8, true},
        {"the base itself", kFirst - 8 * kGb, true},
        {"one step below the base", kFirst - 8 * kGb - 4, false},
        {"the last step the word reaches", kFirst - 8 * kGb + 4 * (uintptr_t{0xFFFFFFFF} - 1), true},
        {"one step past it", kFirst - 8 * kGb + 4 * uintptr_t{0xFFFFFFFF}, false},
        {"off the 4-byte bound", kFirst + 2, false},
        {"far below", kFirst / 2, false},
    };
    ID_INDEX index;
    int32_t id = -1;
    ASSERT_TRUE(index.Insert(at(kFirst), &id, -1));
    ASSERT_EQ(id, 0);
    int32_t inTree = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        id = -1;
        ASSERT_TRUE(index.Insert(at(c.address), &id, -1));
        EXPECT_EQ(index.Find(id, 0), at(c.address));
        EXPECT_EQ(id < index.dense.count && index.dense[id] != 0u, c.inArray);
        inTree += c.inArray ? 0 : 1;
        EXPECT_EQ(index.tree.pool.live, inTree);
    }
    EXPECT_EQ(index.Find(0, 0), at(kFirst));
    EXPECT_EQ(index.denseFilled, 1 + 3);

    // An entry of the array replaced by an element out of its reach.
    index.SetEntry(0, at(kFirst + 1));
    EXPECT_EQ(index.Find(0, 0), at(kFirst + 1));
    EXPECT_EQ(index.dense[0], 0u);
    EXPECT_EQ(index.denseFilled, 3);
    // The key stays in the tree, even for an element the array reaches.
    index.SetEntry(0, at(kFirst));
    EXPECT_EQ(index.Find(0, 0), at(kFirst));
    EXPECT_EQ(index.dense[0], 0u);
    index.ClearEntry(0, at(kFirst));
    EXPECT_EQ(index.Find(0, 0), nullptr);
}

// Random entries, removals and insertions over identifiers near and far
// answer as a map does, and the array stays within its bound.
TEST(IdIndex, AgreesWithAMapOverRandomChanges)
{
    ID_INDEX index;
    std::map<uint32_t, void*> expected;
    std::vector<int> elements(64);
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    auto pickKey = [&]() -> int32_t {
        switch (next() % 4) {
        case 0:
            return static_cast<int32_t>(next() % 3000);
        case 1:
            return static_cast<int32_t>(5000 + next() % 4000);
        case 2:
            return static_cast<int32_t>(1000000 + next() % 300);
        default:
            return static_cast<int32_t>(next() % 0x3FFFFFFF);
        }
    };
    int64_t mostEntries = 0;
    for (int step = 0; step < 30000; ++step) {
        const int32_t key = pickKey();
        void* element = &elements[next() % elements.size()];
        switch (next() % 3) {
        case 0:
            index.SetEntry(key, element);
            expected[static_cast<uint32_t>(key)] = element;
            break;
        case 1: {
            // Clears only when it names that element.
            auto found = expected.find(static_cast<uint32_t>(key));
            void* named = found != expected.end() && next() % 2 ? found->second : element;
            index.ClearEntry(key, named);
            if (found != expected.end() && found->second == named)
                found->second = nullptr;
            break;
        }
        default: {
            const int32_t wanted = next() % 4 ? key : -1;
            const void* before = index.Find(wanted, 0);
            const int32_t nextFree = index.nextFree;
            int32_t id = -1;
            ASSERT_TRUE(index.Insert(element, &id, wanted)) << "step " << step;
            EXPECT_EQ(id, wanted >= 0 && !before ? wanted : nextFree) << "step " << step;
            expected[static_cast<uint32_t>(id)] = element;
            break;
        }
        }
        mostEntries = std::max<int64_t>(mostEntries, index.denseFilled + index.tree.pool.live);
        ASSERT_LE(index.dense.count, 2 * mostEntries + ID_INDEX::kDenseSlack) << "step " << step;
        if (step % 1000 == 0 || step == 29999) {
            int32_t filled = 0;
            for (int32_t k = 0; k < index.dense.count; ++k)
                filled += index.dense[k] != 0u;
            ASSERT_EQ(filled, index.denseFilled) << "step " << step;
            for (const auto& [k, v] : expected)
                ASSERT_EQ(index.Find(static_cast<int32_t>(k), 0), v) << "step " << step << ", key " << k;
        }
    }
    EXPECT_GT(index.dense.count, 0);
    EXPECT_GT(index.tree.pool.live, 0);
}

TEST(IdIndex, IdentifiersStayInTheirRange)
{
    // A wanted identifier out of range is refused like a taken one: the
    // element takes the next free identifier, and nextFree never passes the
    // 32-bit range (id + 1 of 2147483647 overflowed).
    struct {
        const char* name;
        int32_t nextFree;
        int32_t offset;
        int32_t wanted;
        int32_t expectedId;
        int32_t expectedNextFree;
        bool entered;
    } cases[] = {
        {"highest wanted identifier", 0, 0, ID_INDEX::kMaxWantedId, ID_INDEX::kMaxWantedId,
         ID_INDEX::kMaxWantedId + 1, true},
        {"INT32_MAX wanted", 5, 0, INT32_MAX, 5, 6, true},
        {"just above the range", 5, 0, ID_INDEX::kMaxWantedId + 1, 5, 6, true},
        {"offset pushes it out", 5, 10, ID_INDEX::kMaxWantedId - 5, 5, 6, true},
        {"offset wraps below zero", 5, INT32_MIN, 3, 5, 6, true},
        {"no identifier left", INT32_MAX, 0, -1, -1, INT32_MAX, false},
        {"no identifier left for an unfit wish", INT32_MAX, 0, INT32_MAX, -1, INT32_MAX, false},
        {"one identifier left", INT32_MAX - 1, 0, -1, INT32_MAX - 1, INT32_MAX, true},
    };
    for (const auto& c : cases) {
        ID_INDEX index;
        index.nextFree = c.nextFree;
        index.offset = c.offset;
        int element = 0;
        int32_t id = 12345;
        EXPECT_EQ(index.Insert(&element, &id, c.wanted), c.entered) << c.name;
        EXPECT_EQ(id, c.expectedId) << c.name;
        EXPECT_EQ(index.nextFree, c.expectedNextFree) << c.name;
        if (c.entered) {
            EXPECT_EQ(index.Find(id, 0), &element) << c.name;
        }
    }
    // A shifted look-up past the range finds nothing instead of wrapping.
    ID_INDEX shifted;
    shifted.offset = INT32_MAX;
    int element = 0;
    shifted.SetEntry(INT32_MIN + 4, &element);
    EXPECT_EQ(shifted.Find(5, 1), nullptr);
}

// Room reserved for identifiers handed out in turn: the array takes it once
// and does not move while they are entered; an index whose next identifier
// would go to its tree reserves nothing.
TEST(IdIndex, ReserveMoreTakesTheRoomOfTheNextIdentifiers)
{
    struct {
        const char* name;
        int32_t before;   // identifiers handed out in turn first
        int32_t nextFree; // then set (0: left as it is)
        int32_t more;
        bool reserved;
    } cases[] = {
        {"empty index", 0, 0, 50000, true},
        {"after some entries", 1000, 0, 20000, true},
        {"next identifier past the array's reach", 10, 1000000, 5000, false},
        {"nothing asked", 10, 0, 0, false},
        {"a negative count", 10, 0, -4, false},
    };
    for (const auto& c : cases) {
        ID_INDEX index;
        std::vector<int> tags(static_cast<size_t>(c.before) + (c.more > 0 ? c.more : 0));
        int32_t id = -1;
        for (int32_t i = 0; i < c.before; ++i) {
            id = -1;
            index.Insert(&tags[static_cast<size_t>(i)], &id, -1);
        }
        if (c.nextFree)
            index.nextFree = c.nextFree;
        const int32_t capacity = index.dense.capacity;
        const int32_t first = index.nextFree;
        index.ReserveMore(c.more);
        if (!c.reserved) {
            EXPECT_EQ(index.dense.capacity, capacity) << c.name;
            continue;
        }
        ASSERT_GE(index.dense.capacity, first + c.more) << c.name;
        const uint32_t* array = index.dense.data;
        for (int32_t i = 0; i < c.more; ++i) {
            id = -1;
            ASSERT_TRUE(index.Insert(&tags[static_cast<size_t>(c.before + i)], &id, -1)) << c.name;
            ASSERT_EQ(id, first + i) << c.name;
        }
        EXPECT_EQ(index.dense.data, array) << c.name << ": the array moved";
        EXPECT_EQ(index.tree.pool.live, 0) << c.name;
        for (int32_t i = 0; i < c.before + c.more; ++i)
            ASSERT_EQ(index.Find(i, 0), &tags[static_cast<size_t>(i)]) << c.name << " id " << i;
    }
}

// A dump's relations may name every other identifier: half of them lie
// past the room reserved for the section, whose pages were asked to be huge
// ones as a load asks (memory/engine/dump_format.cpp). Each one is found
// again, whether the array grows to take it or the tree does.
TEST(IdIndex, IdentifiersPastTheReservedRoomAreFound)
{
    // The room holds whole 2 MB stretches, which the advice splits off.
    constexpr int32_t kCount = 700000;
    std::vector<int> tags(kCount);
    for (const bool run : {false, true}) {
        const char* what = run ? "in a run of the tree" : "without a run";
        ID_INDEX index;
        index.ReserveMore(kCount);
        ASSERT_GE(index.dense.capacity, kCount);
        platform::AdviseHugePages(index.dense.data, static_cast<size_t>(index.dense.capacity) * sizeof(void*));
        if (run) {
            ASSERT_TRUE(index.tree.OpenRun());
        }
        for (int32_t k = 0; k < kCount; ++k) {
            int32_t id = -1;
            ASSERT_TRUE(index.Insert(&tags[static_cast<size_t>(k)], &id, 2 * k + 1))
                << what << ", identifier " << 2 * k + 1;
            ASSERT_EQ(id, 2 * k + 1) << what;
        }
        index.tree.CloseRun();
        int32_t missing = 0;
        for (int32_t k = 0; k < kCount; ++k)
            missing += index.Find(2 * k + 1, 0) != &tags[static_cast<size_t>(k)];
        EXPECT_EQ(missing, 0) << what;
        EXPECT_EQ(index.denseFilled + index.tree.pool.live, kCount) << what;
    }
}

TEST(IdIndex, FindExactRefusesAnEntryWhoseElementChangedIdentifier)
{
    MEMORY memory;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_USER));
    ASSERT_NE(table, nullptr);
    USER* user = USER::Create(&memory);
    ASSERT_NE(user, nullptr);
    table->GetIdIndex()->Insert(user, &user->id, 5);
    EXPECT_EQ(IdIndexFindExact(table, 5, 0), user);
    user->id = kDestroyedMark;
    EXPECT_EQ(IdIndexFindExact(table, 5, 0), nullptr);
    user->id = 5;
}

//-------------------------------------------------------------------------
// TYPE_TABLE
//-------------------------------------------------------------------------

TEST(TypeTable, RemoveMovesTheLastElementIntoTheSlot)
{
    MEMORY memory;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_IFLOAT));
    ASSERT_NE(table, nullptr);
    IFLOAT* e[4];
    for (int i = 0; i < 4; ++i) {
        e[i] = IFLOAT::Create(&memory, static_cast<float>(i));
        ASSERT_NE(e[i], nullptr);
        EXPECT_EQ(TableGetSlotFlags(e[i]), i);
    }
    // The middle one: the last takes its slot and is renumbered.
    table->Remove(e[1]);
    ASSERT_EQ(table->elements.count, 3);
    EXPECT_EQ(table->elements[1], e[3]);
    EXPECT_EQ(TableGetSlotFlags(e[3]), 1);
    // The last one: nothing is renumbered.
    table->Remove(e[2]);
    ASSERT_EQ(table->elements.count, 2);
    EXPECT_EQ(table->elements[0], e[0]);
    EXPECT_EQ(table->elements[1], e[3]);
    EXPECT_EQ(TableGetSlotFlags(e[3]), 1);
}

// A table grows through many reallocations, from the heap's small blocks to
// blocks of their own, with removals between: every element stays in its
// slot, in order, and what was reserved ahead is kept.
TEST(TypeTable, ElementsKeepTheirSlotsAsTheTableGrows)
{
    TYPE_TABLE table(nullptr, TableSetSlotFirstWord, TableGetSlotFirstWord);
    constexpr int32_t kRecords = 300000;
    std::vector<int32_t> records(static_cast<size_t>(2 * kRecords), -1); // two words each: slot, name
    auto record = [&](int32_t i) { return &records[static_cast<size_t>(2 * i)]; };
    for (int32_t i = 0; i < kRecords; ++i) {
        record(i)[1] = i;
        table.Add(record(i), 0);
        if (i == 1000)
            table.ReserveMore(5000);
        if (i % 7 == 6)
            table.Remove(record(i - 3));
        ASSERT_GE(table.elements.capacity, table.elements.count) << "after " << i;
    }
    int32_t live = 0;
    for (int32_t i = 0; i < kRecords; ++i) {
        const bool removed = i % 7 == 3;
        if (removed)
            continue;
        live += 1;
        const int32_t slot = TableGetSlotFirstWord(record(i));
        ASSERT_GE(slot, 0) << "record " << i;
        ASSERT_LT(slot, table.elements.count) << "record " << i;
        ASSERT_EQ(table.elements[slot], record(i)) << "record " << i;
    }
    EXPECT_EQ(table.elements.count, live);
}

TEST(TypeTable, AddWithAKeyEntersTheKeyMap)
{
    MEMORY memory;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_USER));
    USER* user = USER::Create(&memory);
    ASSERT_NE(user, nullptr);
    // Create entered it without a key; a second table entry with a key.
    uint32_t key = Crc32("Someone", -1, 0);
    table->keyMap.Insert(key, reinterpret_cast<uintptr_t>(user));
    EXPECT_EQ(vMEMORY::FindByNameId(&memory, StaticType(ST_USER), &key), user);
    uint32_t other = key + 1;
    EXPECT_EQ(vMEMORY::FindByNameId(&memory, StaticType(ST_USER), &other), nullptr);
    EXPECT_EQ(vMEMORY::FindByNameId(&memory, StaticType(ST_MEMORY), &key), nullptr) << "no table of that type";
}

} // namespace
