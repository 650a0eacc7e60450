// Loading the target's types and memories: the copied list of memories, each
// copied MEMORY read-only with one viewer of this window, look-ups by name on
// the copy, types of the target that are unknown or of another size, and a
// list given back when the window goes, with its viewers, even when another
// window opened meanwhile took the list over.
#include "debugger/memory_watch_window.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class REMOTE_MEMORIES_TEST : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.Started());
        ASSERT_EQ(process.Open(static_cast<uint32_t>(target.Pid())), platform::REMOTE_OPEN::Opened);
        offset = OwnMemProcInfoOffset();
        TakeShownBoxes();
    }

    // The copied MEMORYs and this window's viewers in the process's list.
    void Census(MEMORY_WATCH_WINDOW* window, std::vector<MEMORY*>* memories, std::vector<MEMORYGUI*>* viewers)
    {
        MEMORIES_LIST* list = GetMemoriesList();
        for (int32_t i = 0; i < list->count; ++i) {
            vMEMORY* object = (*list)[i];
            if (object->GetTypeId() == MEMORY::kTypeId)
                memories->push_back(static_cast<MEMORY*>(object));
            else if (window->IsOwnMemoryGui(object))
                viewers->push_back(static_cast<MEMORYGUI*>(object));
        }
    }

    TARGET_PROCESS target;
    REMOTE_PROCESS process;
    uintptr_t offset = 0;
};

TEST_F(REMOTE_MEMORIES_TEST, TheTargetsMemoryIsOneReadOnlyCopyWithOneViewer)
{
    std::unique_ptr<MEMORY_WATCH_WINDOW> window(new MEMORY_WATCH_WINDOW(&process, offset));
    std::vector<MEMORY*> memories;
    std::vector<MEMORYGUI*> viewers;
    Census(window.get(), &memories, &viewers);
    ASSERT_EQ(memories.size(), 1u);
    MEMORY* copy = memories[0];
    EXPECT_EQ(window->RemoteOfCopy(copy), target.At("memory"));
    EXPECT_STREQ(copy->name.c_str(), "DebuggerTarget");
    EXPECT_NE(copy->internalFlags & kMemoryNoLock, 0u);
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0]->memory, copy);
    EXPECT_EQ(FindMemoryGui(copy), viewers[0]);

    // Concepts by name, as the target holds them, sharing their relation.
    CONCEPT* table = copy->FindConceptByName("table");
    CONCEPT* chaise = copy->FindConceptByName("chaise");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(chaise, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(table), target.At("table"));
    EXPECT_EQ(INTERFACEABLE::GetMemory(table), copy);

    // The debugger's own memory is not read-only.
    MEMORY own;
    EXPECT_EQ(own.internalFlags & kMemoryNoLock, 0u);

    window.reset();
    memories.clear();
    viewers.clear();
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; i < list->count; ++i)
        EXPECT_NE((*list)[i], static_cast<vMEMORY*>(copy)) << "a copy outlived its window";
}

TEST_F(REMOTE_MEMORIES_TEST, TypesUnknownHereAreInvisibleAndOtherSizesAreReported)
{
    const TYPE_REGISTRATION sized = {kTargetSizedTypeName, TYPE_KIND_RECORD_POOL, 8, nullptr, nullptr, nullptr,
                                     nullptr, nullptr};
    TYPE_DESC* local = RegisterType(nullptr, sized);
    ASSERT_NE(local, nullptr);
    MEMORY_WATCH_WINDOW window(&process, offset);
    const std::vector<std::string> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string("Difference in type size between debugger process and debugged process for "
                                    "types : ") + kTargetSizedTypeName + ", ");
    EXPECT_FALSE(window.IsTargetType(local));
    EXPECT_TRUE(window.IsTargetType(StaticType(ST_CONCEPT)));
    for (const REMOTE_TYPE_RECORD& record : window.remoteTypes) {
        ASSERT_NE(record.local, nullptr);
        EXPECT_STRNE(record.local->name, "DEBUGGER_TEST_TARGET_ONLY");
        EXPECT_EQ(record.remoteObjectSize, record.local->objectSize) << record.local->name;
    }
}

TEST_F(REMOTE_MEMORIES_TEST, AWindowsViewersGoWithItWhenAnotherWindowTookTheListOver)
{
    auto viewersOf = [](const MEMORY_WATCH_WINDOW* window) {
        DYN_ARRAY<MEMORYGUI*> all;
        SnapshotMemoryGuis(&all);
        int32_t count = 0;
        for (MEMORYGUI* viewer : all)
            count += viewer->viewer == static_cast<const GENERICVIEWER*>(window) ? 1 : 0;
        return count;
    };
    std::unique_ptr<MEMORY_WATCH_WINDOW> first(new MEMORY_WATCH_WINDOW(&process, offset));
    ASSERT_EQ(viewersOf(first.get()), 1);
    // A second window opened before the first ends shows the target in the
    // process's list of memories from now on.
    std::unique_ptr<MEMORY_WATCH_WINDOW> second(new MEMORY_WATCH_WINDOW(&process, offset));
    ASSERT_EQ(viewersOf(second.get()), 1);
    const MEMORY_WATCH_WINDOW* gone = first.get();
    first.reset();
    EXPECT_EQ(viewersOf(gone), 0) << "a viewer outlived its window";
    EXPECT_EQ(viewersOf(second.get()), 1);
    second.reset();
    EXPECT_EQ(viewersOf(gone), 0);
}

} // namespace
