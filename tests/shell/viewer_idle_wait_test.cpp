// A viewer left alone for a while waits longer between its ticks; what comes
// then still reaches it whole and at once: a key tap whose press and release
// come back to back (shorter than any frame), and a UI frame that another
// thread asks for, with the paint its new content needs. Left alone, it
// sleeps until something comes, or a second passes.
#include "viewer_test_helpers.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace viewer_test;

namespace {

// Longer than the quiet time after which the viewer takes its idle wait.
constexpr int kViewerIdleQuietMs = 2600;

bool HasKeyRecord(const std::vector<KEY_RECORD>& keys, uint32_t message, uint32_t key)
{
    return std::any_of(keys.begin(), keys.end(),
                       [&](const KEY_RECORD& k) { return k.message == message && k.key == key; });
}

TEST(ViewerIdleWait, InputAndAskedFramesAfterALongIdleStillArrive)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v, "viewer idle wait test")) << platform::LastVideoError();
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle(kViewerIdleQuietMs));

    ASSERT_TRUE(run.Inject(KeyEvent(true, 'Q', 0)) && run.Inject(KeyEvent(false, 'Q', 0)));
    ASSERT_TRUE(run.Sync()) << "the events after the idle time were not dispatched";
    std::vector<KEY_RECORD> keys;
    {
        std::lock_guard<std::mutex> guard(v.recordLock);
        keys = v.keys;
    }
    EXPECT_TRUE(HasKeyRecord(keys, WM_KEYDOWN, 'Q')) << "the tap's press was lost";
    EXPECT_TRUE(HasKeyRecord(keys, WM_KEYUP, 'Q')) << "the tap's release was lost";

    ASSERT_TRUE(run.Settle(kViewerIdleQuietMs));
    const int framesBefore = v.uiFrames.load(), paintsBefore = v.paints.load();
    // Asked from the viewer's own thread through a posted message, as other
    // threads ask; the frame itself is built at the tick that follows.
    ASSERT_TRUE(run.RunOnViewer([&] {
        ++v.uiContent;
        v.MarkUiDirty();
    }));
    EXPECT_TRUE(WaitFor([&] { return v.uiFrames.load() > framesBefore; }))
        << "the UI frame asked for while idle was never built";
    EXPECT_TRUE(WaitFor([&] { return v.paints.load() > paintsBefore; }))
        << "the UI's new content was never painted";
}

TEST(ViewerIdleWait, AnIdleViewerWakesOnlyWhenAskedOrOnceASecond)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v, "viewer idle wake test")) << platform::LastVideoError();
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle(kViewerIdleQuietMs));
    // Nothing asked for three seconds: a turn a second at most (a loaded
    // machine only makes the waits longer), where a tick every tenth of a
    // second made thirty.
    const int before = v.ticks.load();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_LE(v.ticks.load() - before, 5) << "the idle viewer kept waking by itself";
}

TEST(ViewerIdleWait, WhatAnotherThreadAsksOfAnIdleViewerEndsItsWait)
{
    REQUIRE_VIDEO();
    const struct {
        const char* name;
        void (*ask)(TEST_VIEWER& v);
        bool paintOnly; // a paint with no UI frame of its own before it
    } asks[] = {
        {"a UI frame", [](TEST_VIEWER& v) { v.MarkUiDirty(); }, false},
        {"a redraw", [](TEST_VIEWER& v) { v.RequestRedraw(); }, false},
        {"a paint", [](TEST_VIEWER& v) { v.Invalidate(); }, true},
    };
    for (const auto& ask : asks) {
        TEST_VIEWER v;
        // Longer than every deadline below: only the request's own wake can
        // end the idle wait in time.
        v.idleWaitMs = 120000;
        VIEWER_RUN run;
        ASSERT_TRUE(run.Start(&v, "viewer idle wake test")) << platform::LastVideoError();
        ASSERT_TRUE(run.Focus());
        ASSERT_TRUE(run.Settle(kViewerIdleQuietMs));
        // New content, drawn by the frame the request brings (a posted call
        // is no sign of a user: the viewer stays idle).
        ASSERT_TRUE(run.RunOnViewer([&] { ++v.uiContent; }));
        ASSERT_TRUE(run.Settle(kViewerIdleQuietMs));
        const int framesBefore = v.uiFrames.load(), paintsBefore = v.paints.load();
        std::thread other([&] { ask.ask(v); });
        other.join();
        EXPECT_TRUE(WaitFor([&] { return v.paints.load() > paintsBefore; }, 60000))
            << ask.name << " asked by another thread waited for the idle bound";
        if (!ask.paintOnly)
            EXPECT_GT(v.uiFrames.load(), framesBefore) << ask.name;
    }
}

} // namespace

namespace {

// A viewer that records the user messages it is given.
class MESSAGE_VIEWER : public TEST_VIEWER {
public:
    std::mutex seenLock;
    std::vector<uint32_t> seen;
    void OnUserMessage(uint32_t message, uintptr_t, intptr_t, int32_t* handled) override
    {
        std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back(message);
        *handled = 1;
    }
    bool Saw(uint32_t message)
    {
        std::lock_guard<std::mutex> guard(seenLock);
        return std::find(seen.begin(), seen.end(), message) != seen.end();
    }
};

} // namespace

// A viewer's own messages (WM_USER + 1 to 0x7FFF) reach it whatever their
// code, also those posted while other threads' requests wake its loop:
// the loop's own wake is none of them.
TEST(ViewerIdleWait, TheViewersOwnMessagesReachItBesideTheWakes)
{
    REQUIRE_VIDEO();
    MESSAGE_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v, "viewer own messages test")) << platform::LastVideoError();
    ASSERT_TRUE(run.Settle(kViewerIdleQuietMs));
    const uint32_t codes[] = {WM_USER + 1, WM_USER + 8, WM_USER + 9, WM_USER + 0x200, 0x7FFF};
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        // A request from another thread first, so that its wake is queued
        // before the message.
        std::thread asker([&] { v.MarkUiDirty(); });
        asker.join();
        ASSERT_TRUE(v.PostMessage(code, 0, 0));
        EXPECT_TRUE(WaitFor([&] { return v.Saw(code); }, 60000)) << "the viewer's message never reached it";
    }
}
