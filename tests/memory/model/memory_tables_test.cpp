// Tests of the memory's 33 per-type tables: order, stamped descriptors and
// slot stores.
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

namespace {

// Each name is resolved to its descriptor, whose stamped index is then compared with the table the
// memory holds at that index. Order is part of the contract, so a type inserted in the middle
// shifts the indices of the rows after it.
TEST(MemoryTables, FixedOrderAndStampedDescriptors)
{
    struct {
        const char* name;
        int32_t index;
    } cases[] = {
        {"INTERFACEABLE::CLUSTER", 0}, {"COMPLETE_RELATION", 1},   {"MEMORY_UPDATE", 2},
        {"TAL::MODEL", 3},             {"DIALOG::SCENARIO", 4},    {"DIALOG::SITUATION", 5},
        {"ENDING_TAB", 6},             {"GENERATED_WORD", 7},      {"NLG::NLG_TEST", 8},
        {"TEST", 9},                   {"ACCESS_STRUCT_t", 10},    {"NLG::HARDCODE", 11},
        {"INFO_SOURCE", 12},           {"CONCEPT", 13},            {"RELATION", 14},
        {"WORD_SUFFIX", 15},           {"WORD_ROOT", 16},          {"WORD_PREFIX", 17},
        {"ASSOCIATION", 18},           {"USER", 19},               {"WORD_TYPE", 20},
        {"IGARBAGE_COLLECTOR", 21},    {"TAL::INSTANCE", 22},      {"TAL::MODEL::STRUCTURE", 23},
        {"DOUBLOON_t", 24},            {"SENSOR", 25},             {"ACTUATOR", 26},
        {"IFLOAT", 27},                {"IPOSITION3D", 28},        {"ITIME", 29},
        {"GENERATED_WORD_GROUP", 30},  {"GENERATED_SENTENCE", 31}, {"ILINK", 32},
    };
    MEMORY memory;
    // Both counts are pinned, so the list below covers each index from 0 to 32 and a new table
    // cannot go unlisted.
    ASSERT_EQ(memory.GetTableCount(), 33);
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 33u);
    for (const auto& c : cases) {
        TYPE_DESC* desc = TypeDescFindByName(c.name);
        ASSERT_NE(desc, nullptr) << c.name;
        EXPECT_EQ(desc->tableIndex, c.index) << c.name;
        EXPECT_EQ(desc->ownerClassId, 0x1A95F3B3u) << c.name;
        TYPE_TABLE* table = memory.GetTableByIndex(c.index);
        ASSERT_NE(table, nullptr) << c.name;
        EXPECT_EQ(table->type, desc) << c.name;
        EXPECT_EQ(memory.GetTableFor(desc), table) << c.name;
        EXPECT_EQ(table->idIndex, nullptr) << c.name << ": made on first use";
    }
    // 33 is one past the last valid index and -1 is below the first; both must answer null.
    EXPECT_EQ(memory.GetTableByIndex(33), nullptr);
    EXPECT_EQ(memory.GetTableByIndex(-1), nullptr);
}

TEST(MemoryTables, SlotStores)
{
    MEMORY memory;
    // Flag word: the low nine bits stay as they were.
    IFLOAT* element = IFLOAT::Create(&memory, 0.0f);
    // Two elements are made so that a flag write on one can be shown to leave the other alone.
    IFLOAT* second = IFLOAT::Create(&memory, 0.0f);
    ASSERT_NE(second, nullptr);
    // All nine low bits are set first. The low nine bits of 0x12345 are 0x145, so a store that
    // wrote over them would no longer read back as 0x1FF.
    second->flags |= 0x1FF;
    TableSetSlotFlags(second, 0x12345);
    EXPECT_EQ(second->flags & 0x1FF, 0x1FFu);
    EXPECT_EQ(TableGetSlotFlags(second), 0x12345);
    TableSetSlotFlags(second, 1);
    EXPECT_EQ(TableGetSlotFlags(element), 0);

    // First word: the update record's slot field.
    TYPE_TABLE* updates = memory.GetTableFor(StaticType(ST_MEMORY_UPDATE));
    MEMORY_UPDATE* record = MEMORY_UPDATE::Create(&memory);
    ASSERT_NE(record, nullptr);
    // A new record goes to the end of its table: with n elements held, its slot is n - 1.
    EXPECT_EQ(record->slot, updates->elements.count - 1);

    // Second word.
    int32_t words[2] = {7, 0};
    // A plain two-word array is enough here, because the store touches only the second word; the 7
    // in the first must survive.
    TableSetSlotSecondWord(words, 42);
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(TableGetSlotSecondWord(words), 42);
}

TEST(MemoryTables, ClearingTheMemoryDestroysItsElements)
{
    TYPE_DESC* desc = StaticType(ST_IFLOAT);
    // The live count belongs to the type's descriptor and not to one memory, so the test compares
    // against a starting value instead of zero.
    int32_t before = desc->GetPoolCounts().live;
    {
        MEMORY memory;
        IFLOAT* a = IFLOAT::Create(&memory, 1.0f);
        IFLOAT* b = IFLOAT::Create(&memory, 2.0f);
        USER* u = USER::Create(&memory);
        // One element is attached to a user and the other stays unattached; both must be gone once
        // the memory's scope ends.
        INTERFACEABLE::Attach(u, a, 0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(desc->GetPoolCounts().live, before + 2);
    }
    EXPECT_EQ(desc->GetPoolCounts().live, before);
}

TEST(MemoryTables, MemoryJoinsAndLeavesTheMemoriesList)
{
    MEMORIES_LIST* list = GetMemoriesList();
    ASSERT_NE(list, nullptr);
    // Other memories may already be listed, so only the change in the count is checked.
    int32_t before = list->count;
    {
        MEMORY memory;
        EXPECT_EQ(list->count, before + 1);
        EXPECT_GE(list->IndexOf(&memory), 0);
        vMEMORY temporary{vMEMORY::TEMPORARY_TAG{}};
        EXPECT_EQ(list->count, before + 1) << "a temporary joins no list";
        EXPECT_FALSE(vMEMORY::IsLive(&temporary));
    }
    EXPECT_EQ(list->count, before);
}

} // namespace
