// The main tool window in real viewer windows (run under Xvfb): opened
// through the memory-UI object once per memory on a thread of its own, two
// memories' windows drawing side by side while their memories' updates ask
// for redraws, each closed and deleted by its thread; and the whole agent
// tool run in a child process, which ends with status 0 once its window is
// closed.
#include "../shell/viewer_test_helpers.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/main_tool_window.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/memory_ui_object.h"
#include "memory_ui_object_access.h"
#include "platform/thread.h"
#include "private_config_path.h"
#include "viewed_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>

namespace {

using namespace viewer_test;

// A bare memory with a name and a few concepts; its viewer goes with it.
struct NAMED_MEMORY {
    MEMORY memory;
    explicit NAMED_MEMORY(const char* name)
    {
        memory.name.Assign(name, -1);
        CreateInheritanceLink(&memory);
        memory.CreateConcept(nullptr, "Chat", 0, 1.0f);
    }
    ~NAMED_MEMORY() { delete FindMemoryGui(&memory); }
};

// The memory's tool window, read under its lock (the window thread leaves
// the registry under it).
MEMORY_DEBUGGER* ToolOf(MEMORY* memory)
{
    MEMORY_LOCK lock(memory);
    return MEMORY_DEBUGGER::FindMainTool(memory);
}

// The tool windows of the memory in the process's list of memory-like objects.
int32_t ToolCount(MEMORY* memory)
{
    MEMORY_LOCK lock(memory);
    int32_t count = 0;
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; list && i < list->count; ++i)
        if ((*list)[i]->GetTypeId() == MEMORY_DEBUGGER::kTypeId &&
            static_cast<MEMORY_DEBUGGER*>((*list)[i])->memory == memory)
            ++count;
    return count;
}

// Closes the memory's tool window and waits until its thread deleted it.
bool CloseTool(MEMORY* memory)
{
    MEMORY_DEBUGGER* tool = ToolOf(memory);
    if (!tool)
        return true;
    tool->Close(0, 0);
    // Gone from the registry, then from the list of memory-like objects.
    return WaitFor([&] { return ToolOf(memory) == nullptr && ToolCount(memory) == 0; }, 20000);
}

class MainToolWindowGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.Made());
        SetMemConfigPath(config.Path());
    }
    void TearDown() override { SetMemConfigPath(nullptr); }
    PRIVATE_CONFIG_PATH config;
};

TEST_F(MainToolWindowGl, OpenedTwiceForOneMemoryItIsOneWindowOnItsOwnThread)
{
    REQUIRE_VIDEO();
    NAMED_MEMORY fixture("Alpha");
    platform::NATIVE_WINDOW** first = Ui()->OpenMainTool(&fixture.memory, 1);
    ASSERT_NE(first, nullptr);
    platform::NATIVE_WINDOW** second = Ui()->OpenMainTool(&fixture.memory, 1);
    EXPECT_EQ(second, first) << "the same handle word";
    EXPECT_EQ(ToolCount(&fixture.memory), 1);
    MEMORY_DEBUGGER* tool = ToolOf(&fixture.memory);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(first, &tool->window);
    ASSERT_TRUE(WaitFor([&] { return tool->initialisedEvent.IsSet(); }, 20000));
    EXPECT_EQ(tool->title, "Memory Viewer - Alpha [" + std::to_string(getpid()) + "]");
    EXPECT_NE(*first, nullptr) << "the word holds the window once it exists";
    EXPECT_TRUE(WaitFor(
        [&] {
            tool->UpdateStep(); // as the memory's update asks
            platform::SleepMs(20);
            return tool->framesDrawn.load() > 0;
        },
        20000))
        << "the window draws the memory";
    EXPECT_TRUE(CloseTool(&fixture.memory));
    EXPECT_EQ(ToolCount(&fixture.memory), 0);
}

TEST_F(MainToolWindowGl, TwoMemoriesGetTwoWindowsThatDrawWithoutDeadlock)
{
    REQUIRE_VIDEO();
    NAMED_MEMORY a("Alpha");
    NAMED_MEMORY b("Beta");
    ASSERT_NE(Ui()->OpenMainTool(&a.memory, 1), nullptr);
    ASSERT_NE(Ui()->OpenMainTool(&b.memory, 1), nullptr);
    MEMORY_DEBUGGER* toolA = ToolOf(&a.memory);
    MEMORY_DEBUGGER* toolB = ToolOf(&b.memory);
    ASSERT_NE(toolA, nullptr);
    ASSERT_NE(toolB, nullptr);
    EXPECT_NE(toolA, toolB);
    // The memories' updates ask both windows for frames while this thread
    // takes each memory's lock in turn, as an update thread does, until each
    // window drew twice more than it had (a frame that cannot start while
    // another viewer's frame runs waits for the next request).
    auto update = [&] {
        for (MEMORY* memory : {&a.memory, &b.memory}) {
            MEMORY_LOCK lock(memory);
            CallModulesUpdate(memory->ownerRegistry);
        }
        platform::SleepMs(20);
    };
    EXPECT_TRUE(WaitFor([&] { return toolA->initialisedEvent.IsSet() && toolB->initialisedEvent.IsSet(); }, 20000));
    const int32_t beforeA = toolA->framesDrawn.load();
    const int32_t beforeB = toolB->framesDrawn.load();
    EXPECT_TRUE(WaitFor(
        [&] {
            update();
            return toolA->framesDrawn.load() >= beforeA + 2 && toolB->framesDrawn.load() >= beforeB + 2;
        },
        40000))
        << "frames " << toolA->framesDrawn.load() << " and " << toolB->framesDrawn.load();
    EXPECT_TRUE(CloseTool(&a.memory));
    EXPECT_TRUE(CloseTool(&b.memory));
}

// The child's listening loop: a thread that closes the tool window once it
// is up, as a user would.
uint32_t CloseWhenUp(void* argument)
{
    auto* memory = static_cast<MEMORY*>(argument);
    MEMORY_DEBUGGER* tool = nullptr;
    if (!WaitFor(
            [&] {
                tool = ToolOf(memory);
                return tool && tool->initialisedEvent.IsSet();
            },
            20000))
        std::_Exit(3);
    if (tool->title != "MemoryUI - Main Tool")
        std::_Exit(4);
    tool->Close(0, 0);
    return 0;
}

void StartCloser(MEMORY* memory)
{
    platform::THREAD* thread = platform::CreateThread(CloseWhenUp, memory);
    if (thread)
        platform::Release(thread);
}

void RunAgentTool()
{
    if (!platform::InitVideo())
        std::_Exit(2);
    MainToolHooks().startListeningLoop = StartCloser;
    Ui()->MemoryUiMainThread(kMemoryOptionOffline);
    std::_Exit(5); // never reached: the tool ends the process
}

TEST_F(MainToolWindowGl, TheWholeAgentToolEndsTheProcessWithStatusZeroOnceItsWindowCloses)
{
    REQUIRE_VIDEO();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunAgentTool(), ::testing::ExitedWithCode(0), "");
}

} // namespace
