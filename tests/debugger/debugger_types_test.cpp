// The debugger's types: one descriptor per name with its record's size, the
// pointer array's destroy hook, and the class tables by which an object's
// first word names its registered type.
#include "debugger/debugger_types.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

const void* FirstWord(const void* object)
{
    const void* word;
    std::memcpy(&word, object, sizeof word);
    return word;
}

TEST(DebuggerTypes, EachNameHasOneDescriptorWithItsRecordSize)
{
    struct {
        STATIC_TYPE which;
        const char* name;
        uint32_t id;
        int32_t size;
    } cases[] = {
        {ST_PTR_ARRAY, "PTR_ARRAY", kPtrArrayTypeId, static_cast<int32_t>(sizeof(PTR_ARRAY))},
        {ST_REL_CORE_PTR, "REL_CORE_PTR", kRelCorePtrTypeId, static_cast<int32_t>(sizeof(REL_CORE_PTR))},
    };
    for (const auto& c : cases) {
        TYPE_DESC* desc = StaticType(c.which);
        ASSERT_NE(desc, nullptr) << c.name;
        EXPECT_EQ(desc->id, Crc32(c.name, -1, 0)) << c.name;
        EXPECT_EQ(desc->id, c.id) << c.name;
        EXPECT_EQ(desc->objectSize, c.size) << c.name;
        EXPECT_EQ(desc->kind, TYPE_KIND_RECORD_POOL) << c.name;
        EXPECT_FALSE(desc->HasClassTable()) << c.name;
        EXPECT_TRUE(desc->IsPooled()) << c.name;
        // A second module registering the name finds the first descriptor.
        const int32_t listed = GetTypeList()->count;
        const TYPE_REGISTRATION again = {c.name, TYPE_KIND_RECORD_POOL, 4, nullptr, nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(RegisterType(nullptr, again), desc) << c.name;
        EXPECT_EQ(GetTypeList()->count, listed) << c.name;
    }
    CompleteDebuggerTypes(); // again: nothing changes
    EXPECT_EQ(PtrArrayType(), StaticType(ST_PTR_ARRAY));
    EXPECT_EQ(RelCorePtrType(), StaticType(ST_REL_CORE_PTR));
    // The registration order keeps the debugger's types last.
    EXPECT_EQ(StaticType(ST_PTR_ARRAY)->listIndex + 1, StaticType(ST_REL_CORE_PTR)->listIndex);
    EXPECT_NE(StaticType(ST_MEMORY_DEBUGGER), nullptr);
}

TEST(DebuggerTypes, APointerArrayGoesBackToItsPoolWithoutItsElements)
{
    TYPE_DESC* desc = PtrArrayType();
    ASSERT_NE(desc, nullptr);
    PTR_ARRAY* array = static_cast<PTR_ARRAY*>(desc->Take());
    ASSERT_NE(array, nullptr);
    const int32_t live = desc->GetPoolCounts().live;
    array->count = 2;
    array->capacity = 4;
    array->elements = static_cast<INTERFACEABLE**>(CommonHeapAlloc(4 * sizeof(INTERFACEABLE*)));
    ASSERT_NE(array->elements, nullptr);
    desc->destroyHook(desc, array); // frees the elements (the leak checker sees it)
    EXPECT_EQ(desc->GetPoolCounts().live, live - 1);
}

TEST(DebuggerTypes, AnObjectsFirstWordNamesItsRegisteredType)
{
    std::unique_ptr<MEMORY> memory(new MEMORY());
    CONCEPT* node = memory->CreateConcept(nullptr, "table", 0, 1.0f);
    ASSERT_NE(node, nullptr);
    struct {
        const char* what;
        const void* object;
        TYPE_DESC* type;
    } cases[] = {
        {"concept", node, StaticType(ST_CONCEPT)},
        {"memory", memory.get(), StaticType(ST_MEMORY)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.type, nullptr) << c.what;
        EXPECT_EQ(ClassTableOfType(c.type), FirstWord(c.object)) << c.what;
        EXPECT_EQ(TypeOfClassTable(FirstWord(c.object)), c.type) << c.what;
    }
    // Records have no class table, and a word that is no class table names nothing.
    EXPECT_EQ(ClassTableOfType(PtrArrayType()), nullptr);
    EXPECT_EQ(ClassTableOfType(StaticType(ST_COMPLETE_RELATION)), nullptr);
    EXPECT_EQ(TypeOfClassTable(node), nullptr);
    EXPECT_EQ(TypeOfClassTable(nullptr), nullptr);
    // The temporaries left the process's list of memories alone.
    MEMORIES_LIST* list = GetMemoriesList();
    int32_t listed = 0;
    for (int32_t i = 0; i < list->count; ++i)
        listed += (*list)[i] == memory.get();
    EXPECT_EQ(listed, 1);
}

} // namespace
