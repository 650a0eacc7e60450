// Two viewers on two threads share the process-wide UI lock: a UI frame one
// viewer asked for while the other's frame kept the lock past the bounded
// wait is built once the lock is free, without any further input.
#include "viewer_test_helpers.h"

#include "shell/ui/gui_context_lock.h"

using namespace viewer_test;

namespace {

TEST(ViewerUiLock, AFrameThatMissedTheLockIsBuiltOnceTheLockIsFree)
{
    REQUIRE_VIDEO();
    TEST_VIEWER holder, waiter;
    VIEWER_RUN holderRun, waiterRun;
    ASSERT_TRUE(holderRun.Start(&holder, "lock holder"));
    ASSERT_TRUE(waiterRun.Start(&waiter, "lock waiter"));
    ASSERT_TRUE(holderRun.Settle());
    ASSERT_TRUE(waiterRun.Settle());

    // The holder's thread begins a UI frame (which takes the lock) and ends it
    // only once another thread's frame has given up waiting for the lock.
    const uint64_t missesBefore = GuiContextLockMisses();
    std::atomic<int> holding{0}; // 1 holding, 2 released, -1 could not begin
    std::function<void()> hold = [&] {
        INPUT_STATE_t input{};
        if (!holder.gui.NewFrame(input, 320, 240, nullptr)) {
            holding.store(-1);
            return;
        }
        holding.store(1);
        WaitFor([&] { return GuiContextLockMisses() > missesBefore; }, 15000);
        holder.gui.EndFrame();
        holding.store(2);
    };
    ASSERT_TRUE(holder.PostMessage(WM_VIEWER_COMMAND, reinterpret_cast<uintptr_t>(&hold), 0));
    ASSERT_TRUE(WaitFor([&] { return holding.load() != 0; }, 10000));
    ASSERT_EQ(holding.load(), 1) << "the holder could not begin its UI frame";

    // The waiter's UI changes and asks for a frame while the lock is held.
    int framesBefore = 0;
    ASSERT_TRUE(waiterRun.RunOnViewer([&] {
        framesBefore = waiter.uiFrames.load();
        waiter.uiContent = 1;
        waiter.MarkUiDirty();
    }));
    EXPECT_TRUE(WaitFor([&] { return GuiContextLockMisses() > missesBefore; }, 15000))
        << "the waiter's frame never tried the held lock";
    ASSERT_TRUE(WaitFor([&] { return holding.load() == 2; }, 20000)) << "the holder kept the lock";

    // No input comes: the frame asked for is built anyway, within a bound.
    EXPECT_TRUE(WaitFor([&] { return waiter.uiFrames.load() > framesBefore; }, 10000))
        << "the frame that missed the lock was dropped";
    EXPECT_EQ(waiter.Close(0, 1), WAIT_OBJECT_0);
    EXPECT_EQ(holder.Close(0, 1), WAIT_OBJECT_0);
}

} // namespace
