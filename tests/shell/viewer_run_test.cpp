// Viewers running on their own threads under a display: paint on demand,
// key chords through the event path, Esc, closing from another thread, two
// viewers at once, collapsed wheel turns, and a viewer whose context cannot
// be made.
#include "viewer_test_helpers.h"

#include "shell/viewer/message_box.h"

#include <chrono>
#include <thread>

using namespace viewer_test;

namespace {

// Used where a test must show that something does not happen, since there is no event to wait for.
// Where something is expected, the tests poll with WaitFor, which can end early.
void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(ViewerRun, OpensAtTheDefaultSizeAndReturnsAfterClose)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    v.styleCode = 2; // shown, centred
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v)) << platform::LastVideoError();
    int32_t w = 0, h = 0;
    platform::NativeWindowSize(v.window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_GE(v.ownerToken, 0);
    // With these arguments Close waits on the viewer and returns the wait's result. The shut-down
    // flag, the owner token and the done event are checked straight after it, before the join, so
    // they must be settled by the time it returns.
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
    EXPECT_TRUE(v.stateFlags.load() & VIEWER_STATE_SHUT_DOWN);
    EXPECT_EQ(v.ownerToken, -1) << "destroyed with its own token";
    EXPECT_TRUE(v.doneEvent.IsSet());
    ASSERT_TRUE(run.Join());
    EXPECT_EQ(run.result.load(), 0);
    // Read after the join, when the viewer's thread can no longer change it.
    EXPECT_EQ(v.window, nullptr);
}

// Painting is two steps: an input or a dirty mark leads to a UI frame, and the frame leads to a
// paint only if its content hash changed. The test takes idle, a move, a content change, a redraw
// during a paint and the compare switched off in turn. Each step counts from a fresh baseline,
// because the counters only grow.
TEST(ViewerRun, PaintsOnlyWhenSomethingChanged)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    // Focus and the first paints must be over before a baseline is taken, or their late events
    // would count against the idle check.
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle());
    ASSERT_GT(v.paints.load(), 0) << "the new window was painted";

    // Nothing happens: no paint, no UI frame. A loaded display may still
    // deliver a late window event (an expose, the focus) that rightly paints
    // once: the idle check is taken again after settling, three times at most.
    int paints = 0, frames = 0;
    bool idle = false;
    for (int attempt = 0; attempt < 3 && !idle; ++attempt) {
        paints = v.paints.load();
        frames = v.uiFrames.load();
        Pause(500);
        idle = v.paints.load() == paints && v.uiFrames.load() == frames;
        if (!idle) {
            ASSERT_TRUE(run.Settle());
        }
    }
    EXPECT_TRUE(idle) << "an idle viewer kept painting or building UI frames";

    // A mouse move over an unchanged UI: a UI frame, no paint. A late window
    // event from a loaded display may paint during the step as above: the
    // step is taken again, to a new position, three times at most; a move
    // that paints does so every time.
    bool moveQuiet = false;
    std::string extraPaints;
    for (int attempt = 0; attempt < 3 && !moveQuiet; ++attempt) {
        // Both baselines are taken before the move is injected; taken afterwards they could
        // already include its UI frame.
        paints = v.paints.load();
        frames = v.uiFrames.load();
        const int moves = v.mouseMoves.load();
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        // The watched position is set before the event is sent, so the viewer's thread finds it in
        // place when the move arrives. Attempts go to x = 40, 41 and 42, because a move to the
        // same spot would be no change.
        move.x = v.watchX = 40 + attempt;
        move.y = v.watchY = 30;
        ASSERT_TRUE(run.Inject(move));
        ASSERT_TRUE(run.Sync());
        // Sync shows only that the move was handled. The UI frame is built later by the loop, so
        // it has to be waited for separately.
        EXPECT_TRUE(WaitFor([&] { return v.uiFrames.load() > frames; }, 2000)) << "the move built no UI frame";
        // Time for a wrong paint to follow the UI frame before the counter is compared.
        Pause(300);
        EXPECT_EQ(v.mouseMoves.load(), moves + 1);
        moveQuiet = v.paints.load() == paints;
        if (!moveQuiet) {
            // Collects the causes of every failed attempt, parted by semicolons, so the final
            // message explains all of them and not just the last.
            extraPaints += (extraPaints.empty() ? "" : "; ") + v.PaintCausesFrom(paints);
            ASSERT_TRUE(run.Settle());
        }
    }
    EXPECT_TRUE(moveQuiet) << "a move over an unchanged UI painted, after the messages " << extraPaints;

    // The UI's content changes: exactly one paint follows.
    paints = v.paints.load();
    // The change is made on the viewer's own thread, so no UI frame can be half built around it.
    // The new content alters the hash, and the dirty mark asks for the frame that finds this out.
    ASSERT_TRUE(run.RunOnViewer([&] {
        v.uiContent = 7;
        v.MarkUiDirty();
    }));
    EXPECT_TRUE(WaitFor([&] { return v.paints.load() == paints + 1; }, 2000));
    // The wait above ends at the first paint; only after this pause does the same check also rule
    // out a second one.
    Pause(300);
    EXPECT_EQ(v.paints.load(), paints + 1) << "a changed UI gives one paint";

    // A redraw requested during a paint: exactly one more paint.
    paints = v.paints.load();
    // RequestRedraw causes the first paint, and the flag makes that paint ask for another while it
    // is still running. A request lost in the running paint would leave the count at +1, and one
    // that is repeated would take it past +2.
    ASSERT_TRUE(run.RunOnViewer([&] {
        v.redrawDuringNextPaint.store(1);
        v.RequestRedraw();
    }));
    EXPECT_TRUE(WaitFor([&] { return v.paints.load() >= paints + 2; }, 2000));
    Pause(400);
    EXPECT_EQ(v.paints.load(), paints + 2) << "the paint asked for during a paint came once";

    // With the hash compare off every UI frame of a tick asks for a paint.
    paints = v.paints.load();
    // The UI content is left as it was, so a paint here can come only from skipping the compare.
    // The check is for more than the baseline and not for an exact number, since further UI frames
    // paint as well.
    ASSERT_TRUE(run.RunOnViewer([&] {
        v.settings.hashCompare = 0;
        v.MarkUiDirty();
    }));
    EXPECT_TRUE(WaitFor([&] { return v.paints.load() > paints; }, 2000)) << "hash compare off: no paint";
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

TEST(ViewerRun, KeyChordsReachTheHandlersAsOneCode)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    const uint32_t C = INPUT_MOD_CTRL, S = INPUT_MOD_SHIFT, A = INPUT_MOD_ALT, W = INPUT_MOD_WIN;
    struct {
        const char* name;
        uint32_t vk;
        uint32_t modifiers;
        uint32_t code;
    } cases[] = {
        {"Ctrl+Shift+S", 'S', C | S, 0x4C0353},
        {"Alt+Enter", 0x0D, A, 0x200D},
        {"Win+Alt+F", 'F', W | A, 0xB802046},
        {"Ctrl+Alt+Enter", 0x0D, C | A, 0x230D},
        {"Win+Ctrl+Alt+N", 'N', W | C | A, 0xB80234E},
        {"F5", 0x74, 0, 0x74},
        {"Ctrl+Shift+F8", 0x77, C | S, 0x4C0377},
        {"numeric pad 7", 0x67, 0, 0x67},
    };
    // Only presses are sent and none is released. The modifiers travel inside each event, so a
    // chord does not depend on earlier Ctrl or Shift keys. One Sync after the last is enough,
    // because the events are handled in order.
    for (const auto& c : cases)
        ASSERT_TRUE(run.Inject(KeyEvent(true, c.vk, c.modifiers))) << c.name;
    ASSERT_TRUE(run.Sync());
    std::vector<KEY_RECORD> keys;
    {
        // The viewer's thread appends to the record, so the test copies it under the lock and
        // compares the copy at leisure.
        std::lock_guard<std::mutex> guard(v.recordLock);
        keys = v.keys;
    }
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].keyCode, cases[i].code) << cases[i].name;
        EXPECT_EQ(keys[i].key, cases[i].vk) << cases[i].name;
        EXPECT_EQ(keys[i].message, WM_KEYDOWN) << cases[i].name << ": system keys are handled as key-down";
    }
    // Ctrl+Shift+S came first, so the focus also has to survive the seven keys after it, and the
    // single notice shows that none of them set it again.
    EXPECT_EQ(v.focusedInterface, v.shadowDebug) << "Ctrl+Shift+S focuses the shadow-debug interface";
    EXPECT_EQ(v.helpFocusNotices, 1);
    // The 9 is neither answer, so a query that never ran cannot look like a key that is up.
    uint8_t uiF5 = 9, uiS = 9;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // F5 and S were both pressed and never released, so whichever key was passed on to the UI
        // still reads as down.
        uiF5 = v.gui.IsKeyDown(0x74) ? 1 : 0;
        uiS = v.gui.IsKeyDown('S') ? 1 : 0;
    }));
    EXPECT_EQ(uiF5, 0) << "a plain function key reached the UI";
    EXPECT_EQ(uiS, 1) << "the UI did not see S go down";
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

// Commands change settings on key-up, and only if the key-down was seen; focus chords and plain
// interface keys act on key-down. The settings are read on the viewer's thread after a Sync, so
// every event injected before has taken effect.
TEST(ViewerRun, KeyCommandsActOnReleaseAndReleasesWithoutPressAreDropped)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    const uint32_t W = INPUT_MOD_WIN, A = INPUT_MOD_ALT, C = INPUT_MOD_CTRL, S = INPUT_MOD_SHIFT;
    // A release with no press: dropped before any handler.
    ASSERT_TRUE(run.Inject(KeyEvent(false, 'N', W | C | A)));
    // Win+Alt+F pressed: nothing yet; released: the fps title goes off.
    ASSERT_TRUE(run.Inject(KeyEvent(true, 'F', W | A)));
    ASSERT_TRUE(run.Sync());
    int32_t fps = -1, hash = -1;
    // Both settings start at 1, so a command that ran too early would show as 0. The -1 start
    // values mark a read that never happened.
    ASSERT_TRUE(run.RunOnViewer([&] { fps = v.settings.fpsTitle; hash = v.settings.hashCompare; }));
    EXPECT_EQ(fps, 1) << "a command acts on the release only";
    EXPECT_EQ(hash, 1) << "a release without a press ran a command";
    ASSERT_TRUE(run.Inject(KeyEvent(false, 'F', W | A)));
    // Ctrl+Shift+S twice with a single matching interface: it stays focused.
    ASSERT_TRUE(run.Inject(KeyEvent(true, 'S', C | S)));
    // A second press without a release counts as a new press and searches for the next interface
    // with this hot key. With one match the search comes back to the same interface, and the
    // notice is given again, which makes two.
    ASSERT_TRUE(run.Inject(KeyEvent(true, 'S', C | S)));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.RunOnViewer([&] { fps = v.settings.fpsTitle; }));
    EXPECT_EQ(fps, 0);
    EXPECT_EQ(v.focusedInterface, v.shadowDebug);
    EXPECT_EQ(v.helpFocusNotices, 2);
    // Plain S, the key of the help line, asks for one depth-map save; the
    // focus chord Ctrl+Shift+S did not.
    int32_t saveBefore = -1, saveAfter = -1;
    // Read after both focus chords and before the plain key, so the 0 shows that the chords were
    // not also passed on as a plain S.
    ASSERT_TRUE(run.RunOnViewer([&] { saveBefore = v.shadowDebug->saveDepthMap; }));
    ASSERT_TRUE(run.Inject(KeyEvent(true, 'S', 0)));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.RunOnViewer([&] { saveAfter = v.shadowDebug->saveDepthMap; }));
    EXPECT_EQ(saveBefore, 0);
    EXPECT_EQ(saveAfter, 1);
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

TEST(ViewerRun, EscClosesTheWindowUnlessTheFlagsKeepItOpen)
{
    REQUIRE_VIDEO();
    struct { const char* name; uint32_t flags; bool repeat; bool closes; } cases[] = {
        {"default", 0, false, true},
        {"Esc keeps open", VIEWER_WINDOW_ESC_KEEPS_OPEN, false, false},
        {"no system menu", VIEWER_WINDOW_NO_SYSTEM_MENU, false, false},
        {"an auto-repeat is ignored", 0, true, false},
    };
    // A fresh viewer and thread for each row, since a viewer closed by Esc has ended.
    for (const auto& c : cases) {
        TEST_VIEWER v;
        // The flags are added to the defaults, so each row differs from the first by one bit at
        // most.
        v.windowFlags |= c.flags;
        VIEWER_RUN run;
        ASSERT_TRUE(run.Start(&v)) << c.name;
        ASSERT_TRUE(run.Focus()) << c.name;
        platform::INPUT_EVENT esc = KeyEvent(true, VK_ESCAPE, 0);
        esc.repeat = c.repeat;
        ASSERT_TRUE(run.Inject(esc)) << c.name;
        if (c.closes) {
            // Nothing calls Close in this branch, so the thread can end only through Esc.
            EXPECT_TRUE(run.Join(10000)) << c.name << ": Esc did not close the viewer";
            EXPECT_EQ(run.result.load(), 0) << c.name;
        } else {
            ASSERT_TRUE(run.Sync()) << c.name;
            // Gives a close that was merely delayed the time to happen before the window is
            // checked.
            Pause(100);
            EXPECT_NE(v.window, nullptr) << c.name;
            // The viewer is still running here and has to be stopped before it goes out of scope
            // at the end of the row.
            EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0) << c.name;
        }
    }
}

TEST(ViewerRun, CloseWithSpinReturnsOnceShutDown)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    // In this form Close returns 1 and not a wait result. The flag is checked in the next
    // statement, so returning before the shut-down is complete would fail.
    EXPECT_EQ(v.Close(1, 0), 1u);
    EXPECT_TRUE(v.stateFlags.load() & VIEWER_STATE_SHUT_DOWN);
    EXPECT_TRUE(run.Join());
}

TEST(ViewerRun, TwoViewersOnTwoThreadsRunAtOnce)
{
    REQUIRE_VIDEO();
    TEST_VIEWER a, b;
    VIEWER_RUN runA, runB;
    ASSERT_TRUE(runA.Start(&a, "viewer A"));
    ASSERT_TRUE(runB.Start(&b, "viewer B"));
    ASSERT_TRUE(runA.Settle());
    ASSERT_TRUE(runB.Settle());
    EXPECT_GT(a.paints.load(), 0);
    EXPECT_GT(b.paints.load(), 0);
    // Each window's input reaches its own viewer only.
    platform::INPUT_EVENT move;
    move.kind = platform::INPUT_MOUSE_MOVE;
    // Both viewers watch the same position. If the move reached the second viewer as well, its
    // counter would show it, and not hide it as a move to some other place.
    move.x = a.watchX = b.watchX = 5;
    move.y = a.watchY = b.watchY = 7;
    ASSERT_TRUE(runA.Inject(move));
    ASSERT_TRUE(runA.Sync());
    // The second viewer is synced too, so its count of 0 means that no move came and not that one
    // is still queued.
    ASSERT_TRUE(runB.Sync());
    EXPECT_EQ(a.mouseMoves.load(), 1);
    EXPECT_EQ(b.mouseMoves.load(), 0);
    // Both answer work on their own threads at the same time.
    std::atomic<uint32_t> threadA{0}, threadB{0};
    ASSERT_TRUE(runA.RunOnViewer([&] { threadA = platform::CurrentThreadId(); }));
    ASSERT_TRUE(runB.RunOnViewer([&] { threadB = platform::CurrentThreadId(); }));
    EXPECT_NE(threadA.load(), threadB.load());
    // Work handed over with RunOnViewer must run on the very thread that runs the loop, not merely
    // on some thread other than the caller's.
    EXPECT_EQ(threadA.load(), a.loopThreadId);
    EXPECT_EQ(b.Close(0, 1), WAIT_OBJECT_0);
    EXPECT_EQ(a.Close(0, 1), WAIT_OBJECT_0);
}

TEST(ViewerRun, CollapsedWheelTurnsAddTheirDeltas)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Settle());
    // Hold the viewer's thread while three turns queue up behind it.
    platform::EVENT release(true);
    std::atomic<bool> held{false};
    // The viewer's thread sits in this function and handles nothing else meanwhile. The wait is
    // limited to five seconds, so the thread goes on even if the release never comes.
    std::function<void()> hold = [&] {
        held.store(true);
        release.Wait(5000);
    };
    // Only the address of the function is posted, so the object must live until the viewer has run
    // it; the Sync after the release makes sure of that.
    ASSERT_TRUE(v.PostMessage(WM_VIEWER_COMMAND, reinterpret_cast<uintptr_t>(&hold), 0));
    // The turns may be sent only once the thread is held, or it could handle the first before the
    // second arrives and there would be nothing to collapse.
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    // Mixed signs, so the total 120 + 240 - 120 = 240 is a signed sum; adding magnitudes would
    // give 480.
    const int32_t deltas[] = {120, 240, -120};
    for (int32_t d : deltas) {
        platform::INPUT_EVENT wheel;
        wheel.kind = platform::INPUT_WHEEL;
        wheel.wheelDelta = d;
        ASSERT_TRUE(run.Inject(wheel));
    }
    // All three must be in the window's queue before the thread is let go, because turns are
    // merged only with those already waiting.
    EXPECT_TRUE(WaitFor([&] { return platform::WindowEventCount(v.window) >= 3; }));
    release.Set();
    ASSERT_TRUE(run.Sync());
    EXPECT_EQ(v.wheelCalls.load(), 1) << "three queued turns are handled as one";
    EXPECT_EQ(v.wheelDelta.load(), 240) << "their deltas add up";
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

// A viewer whose context cannot be made, reporting it as the device does.
class NO_CONTEXT_VIEWER : public TEST_VIEWER {
public:
    // Returning 0 reports failure: Start then gives false, and the thread ends with -1 without
    // entering the loop.
    int32_t OnCreateWindow(platform::NATIVE_WINDOW*) override
    {
        ShowGlMessageBox("OpenGL Version: unavailable", kGlContextFailedCaption, GX_MB_ICONERROR, 10000);
        return 0;
    }
};

struct BOX_SEEN {
    std::string caption;
    uint32_t timeoutMs = 0;
    int count = 0;
};
BOX_SEEN g_box;

// Stands in for the real box, whose time-out of 10000 ms would otherwise hold up the test. The
// caption is copied into a string so it can be checked after the request is gone.
int32_t RecordBox(const MESSAGE_BOX_REQUEST& r)
{
    g_box.caption = r.caption;
    g_box.timeoutMs = r.timeoutMs;
    ++g_box.count;
    return IDOK;
}

TEST(ViewerRun, AViewerWithoutContextReturnsWithAnError)
{
    REQUIRE_VIDEO();
    // The record is shared by the tests that use this hook, so it is emptied before the hook is
    // set and counting starts from 0.
    g_box = BOX_SEEN{};
    SetMessageBoxTestHook(RecordBox);
    NO_CONTEXT_VIEWER v;
    VIEWER_RUN run;
    EXPECT_FALSE(run.Start(&v));
    // The thread must end by itself, as no window exists to send a quit. Joining first also means
    // that all the fields below are final when they are read.
    EXPECT_TRUE(run.Join(10000)) << "ViewerMain waited for a quit that never comes";
    EXPECT_EQ(run.result.load(), -1);
    // The done event is set on failure too, so whoever waits for the viewer's end is released. The
    // initialised event stays unset, which tells this end from a normal one.
    EXPECT_TRUE(v.doneEvent.IsSet());
    EXPECT_FALSE(v.initialisedEvent.IsSet());
    EXPECT_EQ(v.window, nullptr);
    EXPECT_EQ(v.viewerLockCount.load(), 0);
    EXPECT_EQ(g_box.count, 1);
    EXPECT_EQ(g_box.caption, "Failed creating OpenGL Context.\nPlease update your GPU drivers.");
    EXPECT_EQ(g_box.timeoutMs, 10000u);
    SetMessageBoxTestHook(nullptr);
}

} // namespace

namespace {

class SIZE_INTERFACE : public VIEWER_INTERFACE {
public:
    // Atomic because the viewer's thread writes these while the test's thread polls them.
    std::atomic<int> calls{0};
    std::atomic<int> lastWidth{0};
    void OnSize(int32_t width, int32_t) override
    {
        calls.fetch_add(1);
        lastWidth.store(width);
    }
    void GetHelpText(HELP_LINES*) override {}
};

TEST(ViewerRun, SizeBelowTheMinimumResizesTheWindowFirst)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    v.styleCode = 2; // shown, centred
    SIZE_INTERFACE face;
    v.AddInterface(&face);
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Settle());
    // The minimum is raised only after start-up, so the window opens at its normal size and the
    // clamp is triggered by the injected event alone.
    ASSERT_TRUE(run.RunOnViewer([&] { v.minWidth = 400; }));
    // Start-up has already sent size events, so the test looks for a count above this one and not
    // above 0.
    const int before = face.calls.load();
    platform::INPUT_EVENT size;
    // Width 300 is below the minimum of 400 while height 500 is allowed, so the result must be 400
    // by 500: each side is clamped by itself.
    size.kind = platform::INPUT_RESIZED;
    size.width = 300;
    size.height = 500;
    ASSERT_TRUE(run.Inject(size));
    ASSERT_TRUE(run.Sync());
    // The clamped size went to the window; its own size event follows.
    EXPECT_TRUE(WaitFor([&] { return face.calls.load() > before; }, 3000)) << "no size event after the clamp";
    EXPECT_EQ(face.lastWidth.load(), 400) << "the interfaces never saw the size below the minimum";
    int32_t w = 0, h = 0;
    platform::NativeWindowSize(v.window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 500);
    int32_t viewportWidth = 0;
    // The device's viewport has to follow the corrected width and not the 300 of the event that
    // was turned away.
    ASSERT_TRUE(run.RunOnViewer([&] { viewportWidth = v.device.viewport[2]; }));
    EXPECT_EQ(viewportWidth, 400);
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
    EXPECT_EQ(face.viewer, nullptr) << "shut-down took the interface out";
}

TEST(ViewerRun, FullScreenTogglesAndIsLeftOnClose)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    v.styleCode = 2; // shown, centred
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    uint32_t flags = 0, state = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // Going in passes the display's size. The second call, with -1 for both, goes out again,
        // and the window's new place is then worked out from the monitor.
        v.ToggleFullScreen(false, v.displayWidth, v.displayHeight);
        flags = v.windowFlags;
        state = platform::NativeWindowState(v.window);
    }));
    EXPECT_TRUE(flags & VIEWER_WINDOW_FULL_SCREEN);
    // Either kind of full screen counts, as which one is used may depend on the platform.
    EXPECT_TRUE(state & (platform::WINDOW_FULLSCREEN | platform::WINDOW_FULLSCREEN_DESKTOP));
    ASSERT_TRUE(run.RunOnViewer([&] {
        v.ToggleFullScreen(false, -1, -1);
        flags = v.windowFlags;
        state = platform::NativeWindowState(v.window);
    }));
    EXPECT_FALSE(flags & VIEWER_WINDOW_FULL_SCREEN);
    EXPECT_FALSE(state & (platform::WINDOW_FULLSCREEN | platform::WINDOW_FULLSCREEN_DESKTOP));
    // Left full screen: a tenth of the monitor inside each edge.
    int32_t mx = 0, my = 0, mw = 0, mh = 0, x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(run.RunOnViewer([&] {
        // The bounds are those of the monitor the window is on now. Its origin need not be 0, 0,
        // which is why mx and my enter the expected position.
        platform::DisplayBounds(platform::NativeWindowDisplay(v.window), &mx, &my, &mw, &mh);
        platform::NativeWindowPosition(v.window, &x, &y);
        platform::NativeWindowSize(v.window, &w, &h);
    }));
    // The sizes start at 0, so this stops the test if the bounds were not filled in; the margins
    // below would then be meaningless.
    ASSERT_GT(mw, 0);
    // Whole-number division drops the rest: a 1366 wide monitor has a margin of 136 and leaves
    // 1366 - 272 = 1094. A 1920 by 1080 one gives margins of 192 and 108 and a window of 1536 by
    // 864.
    const int32_t marginX = mw / 10, marginY = mh / 10;
    EXPECT_EQ(w, mw - 2 * marginX);
    EXPECT_EQ(h, mh - 2 * marginY);
    EXPECT_EQ(x, mx + marginX);
    EXPECT_EQ(y, my + marginY);
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
}

} // namespace

namespace {

// What the step before the loop saw, on the viewer's thread.
struct BEFORE_LOOP_SEEN {
    std::atomic<int> calls{0};
    uint32_t threadId = 0;
    bool initialised = false;
    int paintsBefore = -1, uiFramesBefore = -1;
};

// Runs on the viewer's thread. The cast down to TEST_VIEWER holds only because the tests that
// install this step start a viewer of that class; with another class it would be undefined.
void SeeBeforeLoop(GENERICVIEWER* viewer, void* argument)
{
    auto* seen = static_cast<BEFORE_LOOP_SEEN*>(argument);
    auto* v = static_cast<TEST_VIEWER*>(viewer);
    seen->threadId = platform::CurrentThreadId();
    seen->initialised = v->settings.initialised != 0;
    seen->paintsBefore = v->paints.load();
    seen->uiFramesBefore = v->uiFrames.load();
    // Counted last, so a reader that sees the count sees the other fields filled in as well.
    seen->calls.fetch_add(1);
}

TEST(ViewerRun, TheStepBeforeTheLoopRunsOnceBetweenInitAndTheFirstFrame)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    BEFORE_LOOP_SEEN seen;
    VIEWER_RUN run;
    // The step and its argument must be in place before Start, since the thread may reach that
    // point before Start returns.
    run.beforeLoop = SeeBeforeLoop;
    run.beforeLoopArgument = &seen;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle());
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.threadId, platform::ThreadId(run.thread)) << "on the viewer's thread";
    EXPECT_TRUE(seen.initialised);
    // Drawing starts only with the loop, so both counters still have to be 0 although
    // initialisation is complete.
    EXPECT_EQ(seen.paintsBefore, 0);
    EXPECT_EQ(seen.uiFramesBefore, 0) << "before any UI frame";
    // The loop's first frame is then rendered and shown.
    EXPECT_TRUE(WaitFor([&] { return v.renderTime != 0; }, 5000));
    EXPECT_GT(v.uiFrames.load(), 0);
    EXPECT_EQ(v.Close(0, 1), WAIT_OBJECT_0);
    ASSERT_TRUE(run.Join());
    // Checked again after the join, to show that neither running the loop nor shutting down calls
    // the step a second time.
    EXPECT_EQ(seen.calls.load(), 1);
}

TEST(ViewerRun, AViewerWithoutContextSkipsTheStepBeforeTheLoop)
{
    REQUIRE_VIDEO();
    g_box = BOX_SEEN{};
    SetMessageBoxTestHook(RecordBox);
    NO_CONTEXT_VIEWER v;
    BEFORE_LOOP_SEEN seen;
    VIEWER_RUN run;
    run.beforeLoop = SeeBeforeLoop;
    run.beforeLoopArgument = &seen;
    EXPECT_FALSE(run.Start(&v));
    // Joined before the count is read: until the thread has ended, a 0 could just mean that the
    // step had not run yet.
    EXPECT_TRUE(run.Join(10000));
    EXPECT_EQ(run.result.load(), -1);
    EXPECT_EQ(seen.calls.load(), 0);
    SetMessageBoxTestHook(nullptr);
}

} // namespace
