// The watch thread: a target that changed and went quiet is reloaded once,
// with the loading notice shown once, and the debugger's UI data follows the
// same remote concept into the new snapshot; a target busy at every test is
// not reloaded; a target that ends asks the window to close.

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/viewer_types.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

class WATCH_THREAD_TEST : public TARGET_WINDOW_TEST {
protected:
    void SetUp() override
    {
        TARGET_WINDOW_TEST::SetUp();
        ASSERT_NE(window, nullptr);
        // This thread stands for the window's frames: it shows the loading
        // notice (clears the flag) and counts it.
        frames = std::thread([this] {
            while (!stop.load()) {
                if (window->loading.exchange(0))
                    notices.fetch_add(1);
                std::this_thread::sleep_for(1ms);
            }
        });
        window->windowState.store(MEMORY_WATCH_WINDOW::kWindowOpen);
    }
    void TearDown() override
    {
        stop.store(1);
        if (frames.joinable())
            frames.join();
        TARGET_WINDOW_TEST::TearDown();
    }

    MEMORY* Copy()
    {
        CS_GUARD guard(window->windowLock);
        MEMORIES_LIST* list = GetMemoriesList();
        for (int32_t i = 0; i < list->count; ++i)
            if ((*list)[i]->GetTypeId() == MEMORY::kTypeId)
                return static_cast<MEMORY*>((*list)[i]);
        return nullptr;
    }

    // Waits (bounded) until the window has reloaded count times. The bound
    // only catches a reload that never comes: under the sanitizers on a
    // loaded machine a reload takes seconds.
    bool WaitForReloads(int32_t count)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (window->reloadCount.load() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        return window->reloadCount.load() >= count;
    }

    std::thread frames;
    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> notices{0};
};

TEST_F(WATCH_THREAD_TEST, AChangedThenQuietTargetIsReloadedOnceWithItsUiData)
{
    // A UI element of the window's viewer held by the copy of "table".
    ICONCEPT_UIDATA* uiData = nullptr;
    {
        CS_GUARD guard(window->windowLock);
        MEMORY* copy = Copy();
        ASSERT_NE(copy, nullptr);
        CONCEPT* table = copy->FindConceptByName("table");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->cluster, nullptr);
        MEMORYGUI* viewer = FindMemoryGui(copy);
        ASSERT_NE(viewer, nullptr);
        uiData = ICONCEPT_UIDATA::Create(viewer);
        ASSERT_NE(uiData, nullptr);
        INTERFACEABLE::CLUSTER::Add(table->cluster, uiData);
        ASSERT_EQ(uiData->cluster, table->cluster);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(window->reloadCount.load(), 0) << "a quiet target is not reloaded";

    ASSERT_FALSE(target.Command("concept armoire").empty());
    ASSERT_TRUE(WaitForReloads(1));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window->reloadCount.load(), 1);
    EXPECT_EQ(notices.load(), 1);

    CS_GUARD guard(window->windowLock);
    MEMORY* copy = Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindConceptByName("armoire"), nullptr);
    // The UI element now belongs to the new copy of the same remote concept.
    ASSERT_NE(uiData->cluster, nullptr);
    CONCEPT* held = CONCEPT::GetInterface(uiData);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(held), target.At("table"));
    EXPECT_EQ(held, copy->FindConceptByName("table"));
}

TEST_F(WATCH_THREAD_TEST, AReloadGivesEveryDescriptionWindowItsDefaultColour)
{
    // Two windows outside every viewer's table, one in a cluster with a
    // colour of its own, one in none (which gets none).
    IM_DESC_WINDOW* coloured = nullptr;
    IM_DESC_WINDOW* alone = nullptr;
    INTERFACEABLE::CLUSTER* cluster = nullptr;
    {
        CS_GUARD guard(window->windowLock);
        MEMORYGUI* viewer = FindMemoryGui(Copy());
        ASSERT_NE(viewer, nullptr);
        coloured = IM_DESC_WINDOW::Create(nullptr);
        alone = IM_DESC_WINDOW::Create(nullptr);
        cluster = INTERFACEABLE::CLUSTER::Create(viewer);
        ASSERT_NE(coloured, nullptr);
        ASSERT_NE(alone, nullptr);
        ASSERT_NE(cluster, nullptr);
        INTERFACEABLE::CLUSTER::Add(cluster, coloured);
        cluster->colour = 0x12345678u;
    }
    const uint32_t expected = INTERFACEABLE::ComputeColor(coloured, 0.0f, 0.36f);
    ASSERT_NE(expected, 0x12345678u);
    window->Reload(0);
    {
        CS_GUARD guard(window->windowLock);
        EXPECT_EQ(coloured->cluster, cluster);
        EXPECT_EQ(cluster->colour, expected);
        EXPECT_EQ(alone->cluster, nullptr);
        INTERFACEABLE::CLUSTER::Remove(cluster, coloured, 0, 0);
    }
}

TEST_F(WATCH_THREAD_TEST, ABusyTargetIsNotReloadedUntilItIsQuiet)
{
    // The target burns until the next command: however late this thread
    // wakes on a loaded machine, the target is still busy when it looks.
    ASSERT_FALSE(target.Command("busy").empty());
    // Twenty watch intervals and more.
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(window->reloadCount.load(), 0);
    ASSERT_FALSE(target.Command("concept commode").empty()) << "the target did not end its busy spell";
    EXPECT_TRUE(WaitForReloads(1));
}

TEST_F(WATCH_THREAD_TEST, TheTargetsEndStopsTheWatch)
{
    target.Kill();
    for (int i = 0; i < 100 && window->watchThread.joinable() && process.IsRunning(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(process.IsRunning());
    const auto start = std::chrono::steady_clock::now();
    window->StopWatchThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
}

} // namespace
