// A generic viewer for the tests: it counts paints and UI frames, records the
// keys and wheel turns it is handed, runs code on its own thread on request,
// and runs on a thread of its own with bounded waits everywhere.
#pragma once

#include "core/crc32.h"
#include "platform/thread.h"
#include "platform/window_events.h"
#include "shell/ui/gui_backend.h"
#include "shell/viewer/generic_viewer.h"

#include <gtest/gtest.h>

#include "imgui.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewer_test {

// Marker moves carry x = kMarkerBase + sequence number.
constexpr int32_t kMarkerBase = 20000; // positions travel as 16-bit values

struct KEY_RECORD {
    uint32_t message;
    uint32_t key;
    uint32_t keyCode;
};

class TEST_VIEWER : public GENERICVIEWER {
public:
    std::atomic<int> paints{0};
    std::atomic<int> uiFrames{0};
    std::atomic<int> mouseMoves{0};
    std::atomic<int> marker{0};
    std::atomic<int> redrawDuringNextPaint{0};
    std::atomic<int> wheelCalls{0};
    std::atomic<int> wheelDelta{0};
    std::atomic<int> ticks{0}; // the loop's turns with an empty queue
    uint32_t uiContent = 0;   // what the UI "draws": changes the draw hash

    // Test windows stay unmapped (style code 0): the display then sends them
    // no exposures, focus changes or pointer moves of its own, and only the
    // injected events drive them, even with other test programs' windows on
    // the same display.
    TEST_VIEWER() { styleCode = 0; }
    std::mutex recordLock;
    std::vector<KEY_RECORD> keys;

    // The message dispatched last before each paint (0: the paint followed
    // a UI frame), for the failure messages of the paint counts.
    std::vector<uint32_t> paintCauses;

    void OnTick() override
    {
        ticks.fetch_add(1);
        GENERICVIEWER::OnTick();
    }
    void OnRender() override
    {
        GENERICVIEWER::OnRender();
        {
            std::lock_guard<std::mutex> guard(recordLock);
            paintCauses.push_back(lastDispatchedMessage);
        }
        paints.fetch_add(1);
        if (redrawDuringNextPaint.exchange(0))
            RequestRedraw();
    }
    // What preceded the paints from the n-th on, as "0x..." messages.
    std::string PaintCausesFrom(int n)
    {
        std::lock_guard<std::mutex> guard(recordLock);
        std::string out;
        for (size_t i = n > 0 ? static_cast<size_t>(n) : 0; i < paintCauses.size(); ++i) {
            char item[16];
            std::snprintf(item, sizeof(item), "%s0x%X", out.empty() ? "" : " ", paintCauses[i]);
            out += item;
        }
        return out;
    }
    void DrawUI() override
    {
        uiFrames.fetch_add(1);
        // Drawn on the background list: no window that could take the mouse.
        char text[16];
        std::snprintf(text, sizeof(text), "%u", uiContent);
        ImGui::GetBackgroundDrawList()->AddText(ImVec2(4, 4), 0xFFFFFFFFu, text);
    }
    void OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled) override
    {
        {
            std::lock_guard<std::mutex> guard(recordLock);
            keys.push_back({message, key, keyCode});
        }
        GENERICVIEWER::OnKey(message, key, lparam, keyCode, handled);
    }
    // Moves to the test's own positions (the display may add moves of its own).
    int32_t watchX = -1000, watchY = -1000;
    void OnMouseMove(uint32_t message, uint32_t k, int32_t x, int32_t y, int32_t* handled) override
    {
        if (x == watchX && y == watchY)
            mouseMoves.fetch_add(1);
        GENERICVIEWER::OnMouseMove(message, k, x, y, handled);
    }
    void OnMouseWheel(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled) override
    {
        wheelCalls.fetch_add(1);
        wheelDelta.fetch_add(static_cast<int16_t>((wparam >> 16) & 0xFFFF));
        GENERICVIEWER::OnMouseWheel(message, wparam, lparam, handled);
    }
    void OnMove(int32_t x, int32_t y) override
    {
        (void)y;
        if (x >= kMarkerBase)
            marker.store(x - kMarkerBase);
    }
    void OnViewerCommand(uintptr_t wparam, int32_t* handled) override
    {
        (*reinterpret_cast<std::function<void()>*>(wparam))();
        *handled = 1;
    }
};

// Waits at most timeoutMs for the condition.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A viewer running ViewerMain on a thread of its own.
struct VIEWER_RUN {
    GENERICVIEWER* viewer = nullptr;
    platform::THREAD* thread = nullptr;
    std::atomic<int32_t> result{1};
    std::string title;
    int sequence = 0;
    // The step between the initialisation and the loop (none by default).
    VIEWER_BEFORE_LOOP beforeLoop = nullptr;
    void* beforeLoopArgument = nullptr;

    static uint32_t Main(void* a)
    {
        auto* run = static_cast<VIEWER_RUN*>(a);
        run->result.store(
            ViewerMain(run->viewer, run->title.c_str(), nullptr, nullptr, run->beforeLoop, run->beforeLoopArgument));
        return 0;
    }

    bool Start(GENERICVIEWER* v, const char* t = "viewer test")
    {
        // Every test's windows start where the library places them: the
        // settings file beside the test programs is shared by the processes
        // that run side by side.
        SetWindowSettingsPath("");
        viewer = v;
        title = t;
        thread = platform::CreateThread(Main, this);
        if (!thread)
            return false;
        // Initialised, or ViewerMain gave up.
        return WaitFor([&] { return viewer->initialisedEvent.IsSet() || result.load() != 1; }, 20000) &&
               viewer->initialisedEvent.IsSet();
    }

    // True once the thread has ended.
    bool Join(uint32_t timeoutMs = 15000)
    {
        if (!thread)
            return true;
        if (!platform::WaitThread(thread, timeoutMs))
            return false;
        platform::Release(thread);
        thread = nullptr;
        return true;
    }

    ~VIEWER_RUN()
    {
        if (thread) {
            viewer->Close(0, 1);
            Join();
        }
        SetWindowSettingsPath(nullptr);
    }

    bool Inject(const platform::INPUT_EVENT& e) { return platform::InjectInputEvent(viewer->window, e); }

    // Returns once every event injected before has been dispatched.
    bool Sync()
    {
        auto* tv = static_cast<TEST_VIEWER*>(viewer);
        platform::INPUT_EVENT e;
        e.kind = platform::INPUT_MOVED;
        e.x = kMarkerBase + ++sequence;
        const int want = sequence;
        // A first frame may build the 3D pass's environment: seconds under a
        // loaded software renderer; the bound only catches a lost event.
        return Inject(e) && WaitFor([&] { return tv->marker.load() == want; }, 30000);
    }

    // Runs f on the viewer's thread and waits for it (bounded).
    bool RunOnViewer(std::function<void()> f)
    {
        std::atomic<bool> done{false};
        std::function<void()> call = [&] {
            f();
            done.store(true);
        };
        if (!viewer->PostMessage(WM_VIEWER_COMMAND, reinterpret_cast<uintptr_t>(&call), 0))
            return false;
        // A call may render a full shadow map: under the sanitizers and a
        // loaded software renderer that takes seconds; the bound only
        // catches a viewer that never runs it.
        if (WaitFor([&] { return done.load(); }, 30000))
            return true;
        ADD_FAILURE() << "the viewer did not run the call in time";
        // call must outlive a late run: wait for the end of the viewer.
        viewer->Close(0, 1);
        Join();
        return false;
    }

    // Injects events while the viewer's thread is held, and returns once
    // they are all in the window's queue: the loop hands them all to the UI
    // before it builds its next frame (a slow frame, a quick hand).
    bool InjectBetweenTwoFrames(const std::vector<platform::INPUT_EVENT>& events)
    {
        bool queued = false;
        if (!RunOnViewer([&] {
                const int before = platform::WindowEventCount(viewer->window);
                for (const platform::INPUT_EVENT& e : events)
                    if (!Inject(e))
                        return;
                queued = WaitFor(
                    [&] { return platform::WindowEventCount(viewer->window) >= before + static_cast<int>(events.size()); },
                    10000);
            }))
            return false;
        return queued;
    }

    bool Focus()
    {
        platform::INPUT_EVENT e;
        e.kind = platform::INPUT_FOCUS_GAINED;
        return Inject(e) && Sync();
    }

    // Waits until the paint counter has stood still for quietMs.
    // Quiet: neither a paint nor a UI frame for quietMs (a loaded machine
    // can deliver the new window's last events late). A window that keeps
    // painting fails after a minute: on a loaded machine its first frames
    // alone (under the sanitizers) have taken more than ten seconds.
    bool Settle(int quietMs = 600)
    {
        auto* tv = static_cast<TEST_VIEWER*>(viewer);
        int last = tv->paints.load() + tv->uiFrames.load();
        auto since = std::chrono::steady_clock::now();
        return WaitFor([&] {
            const int now = tv->paints.load() + tv->uiFrames.load();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(quietMs);
        }, 60000);
    }

    // Asks the viewer for a UI frame and returns once a frame drawn since
    // has left it nothing to show: no mouse button change waiting for a
    // frame of its own, no UI frame or paint asked for, no input change not
    // drawn yet. It counts frames, not quiet time: a state changed on the
    // viewer's thread with no frame asked for (a viewer attached, a popup
    // opened by a call) is drawn before the test reads it, and a frame that
    // a loaded machine holds up is waited for, however late it comes within
    // the bound. Events injected before the call are dispatched before the
    // first look (one queue, in order).
    bool SettleFrames(int timeoutMs = 60000)
    {
        auto* tv = static_cast<TEST_VIEWER*>(viewer);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int asked = 0;
        if (!RunOnViewer([&] {
                asked = tv->uiFrames.load();
                viewer->MarkUiDirty();
            }))
            return false;
        auto left = [&] {
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        end - std::chrono::steady_clock::now())
                                        .count());
        };
        if (!WaitFor([&] { return tv->uiFrames.load() > asked; }, std::max(left(), 0))) {
            ADD_FAILURE() << "the viewer drew no UI frame when asked";
            return false;
        }
        for (;;) {
            // Looked at on the viewer's thread, between two turns of its
            // loop; the input's check is the rule its UI pass draws by.
            bool pending = true;
            if (!RunOnViewer([&] {
                    pending = viewer->uiRedrawWanted || viewer->redrawPending || viewer->paintDue ||
                              viewer->gui.InputCatchUpDue() || viewer->gui.buttonChangeCount > 0 ||
                              Crc32(&viewer->input, sizeof(viewer->input), 0) != viewer->lastInputCrc;
                }))
                return false;
            if (!pending)
                return true;
            if (left() <= 0) {
                ADD_FAILURE() << "the viewer still had frames to draw after " << timeoutMs << " ms";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

inline platform::INPUT_EVENT KeyEvent(bool down, uint32_t vk, uint32_t modifiers)
{
    platform::INPUT_EVENT e;
    e.kind = down ? platform::INPUT_KEY_DOWN : platform::INPUT_KEY_UP;
    e.virtualKey = vk;
    e.modifiers = modifiers;
    return e;
}

// The left button going down or up at (x, y) of the window.
inline platform::INPUT_EVENT LeftButtonEvent(bool down, int32_t x, int32_t y)
{
    platform::INPUT_EVENT e;
    e.kind = down ? platform::INPUT_BUTTON_DOWN : platform::INPUT_BUTTON_UP;
    e.button = platform::INPUT_BUTTON_LEFT;
    e.x = x;
    e.y = y;
    return e;
}

#define REQUIRE_VIDEO()                                                                                      \
    ASSERT_TRUE(platform::InitVideo()) << "no display for the viewer tests (run under xvfb-run): "           \
                                       << platform::LastVideoError()

} // namespace viewer_test
