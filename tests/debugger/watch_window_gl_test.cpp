// The watch window in a real viewer window (run under Xvfb): the layout file
// of memory windows, written only once the window has read it and read back
// to the same rectangle; and DebugOtherProcess ending with its target, or
// with its window closed while the target runs on.
#include "../shell/viewer_test_helpers.h"

#include "core/json_reader.h"
#include "debugger/memory_watch_window.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/memory_window_base.h"
#include "platform/gl_window.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace viewer_test;

class LAYOUT_WINDOW : public MEMORY_WINDOW {
public:
    explicit LAYOUT_WINDOW(std::string path) : path_(std::move(path)) {}
    const char* GetLayoutFileName() override { return path_.c_str(); }

private:
    std::string path_;
};

std::string FileText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

TEST(WatchWindowGl, TheLayoutFileIsWrittenAfterItWasReadAndRestoresTheRectangle)
{
    ASSERT_TRUE(platform::InitVideo()) << "no display (run under xvfb-run): " << platform::LastVideoError();
    const std::string path = "/tmp/brevanta-layout-" + std::to_string(::getpid()) + ".config";
    std::remove(path.c_str());
    {
        LAYOUT_WINDOW early(path);
        early.SaveLayout(); // before the window has read its file: nothing
        EXPECT_EQ(FileText(path), "");
    }
    // A file with another member (passed to the subclass) and a rectangle.
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("{\nOther:1,\nWndRect:[40, 50, 440, 350],\n}\n", file);
        std::fclose(file);
    }
    LAYOUT_WINDOW* window = new LAYOUT_WINDOW(path);
    {
        VIEWER_RUN run;
        ASSERT_TRUE(run.Start(window, "layout test"));
        EXPECT_EQ(window->layoutLoaded, 1);
        int32_t rect[4] = {};
        ASSERT_TRUE(WaitFor([&] {
            return window->GetWindowRect(rect) && rect[0] == 40 && rect[1] == 50 && rect[2] == 440 && rect[3] == 350;
        }));
        // Once read, a save writes the whole file again, in the relaxed syntax it reads.
        // (The window's own moves rewrite it too, each time whole.)
        window->SaveLayout();
        const std::string expected = "{\nWndRect:[40, 50, 440, 350],\n}\n";
        EXPECT_TRUE(WaitFor([&] { return FileText(path) == expected; })) << FileText(path);
        window->Close(0, 1);
        EXPECT_TRUE(run.Join());
    }
    delete window;
    std::remove(path.c_str());
}

// The watch window DebugOtherProcess made, handed over by the window's own
// thread once it has opened; null before.
std::atomic<MEMORY_WATCH_WINDOW*> g_openedWatchWindow{nullptr};

void KeepOpenedWatchWindow(MEMORY_WATCH_WINDOW* window)
{
    g_openedWatchWindow.store(window);
}

TEST(WatchWindowGl, TheTargetsEndClosesTheWindowAndTheRunAnswersZero)
{
    ASSERT_TRUE(platform::InitVideo()) << "no display (run under xvfb-run): " << platform::LastVideoError();
    TARGET_PROCESS target;
    ASSERT_TRUE(target.Started());
    char address[32];
    std::snprintf(address, sizeof address, "0x%zx", target.At("table"));
    g_openedWatchWindow.store(nullptr);
    SetWatchWindowOpenedHook(KeepOpenedWatchWindow);
    std::atomic<int32_t> result{-1};
    std::atomic<int64_t> endedAt{0};
    std::thread run([&] {
        result.store(DebugOtherProcess(static_cast<uint32_t>(target.Pid()),
                                       static_cast<uint32_t>(OwnMemProcInfoOffset()), address));
        endedAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
    });
    // The window opens and shows the target; the run goes on until its target ends.
    const bool opened =
        WaitFor([&] { return result.load() != -1 || g_openedWatchWindow.load() != nullptr; }, 20000);
    SetWatchWindowOpenedHook(nullptr);
    EXPECT_TRUE(opened && g_openedWatchWindow.load() != nullptr) << "the watch window did not open";
    EXPECT_EQ(result.load(), -1) << "the run ended before its target";
    const auto killedAt = std::chrono::steady_clock::now();
    target.Kill();
    const bool ended = WaitFor([&] { return result.load() != -1; }, 10000);
    run.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(result.load(), 0);
    const auto elapsed = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(endedAt.load())) -
                         killedAt;
    std::printf("DebugOtherProcess returned %lld ms after its target ended\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    // The delay is a figure, printed above, not a check: a loaded machine or
    // a sanitizer build stretches it at will; the bounded wait above is the check.
}

TEST(WatchWindowGl, ClosingTheWindowAnswersZeroAndLeavesTheTargetRunning)
{
    ASSERT_TRUE(platform::InitVideo()) << "no display (run under xvfb-run): " << platform::LastVideoError();
    TARGET_PROCESS target;
    ASSERT_TRUE(target.Started());
    g_openedWatchWindow.store(nullptr);
    SetWatchWindowOpenedHook(KeepOpenedWatchWindow);
    std::atomic<int32_t> result{-1};
    std::thread run([&] {
        result.store(DebugOtherProcess(static_cast<uint32_t>(target.Pid()),
                                       static_cast<uint32_t>(OwnMemProcInfoOffset()), nullptr));
    });
    MEMORY_WATCH_WINDOW* window = nullptr;
    const bool opened =
        WaitFor([&] { return result.load() != -1 || (window = g_openedWatchWindow.load()) != nullptr; }, 20000);
    if (!opened || !window) {
        SetWatchWindowOpenedHook(nullptr);
        target.Kill();
        WaitFor([&] { return result.load() != -1; }, 10000);
        run.join();
        FAIL() << "the watch window did not open (run answered " << result.load() << ")";
    }
    // What the window manager's close button sends.
    window->Close(0, 0);
    const bool ended = WaitFor([&] { return result.load() != -1; }, 10000);
    if (!ended)
        target.Kill(); // the run then ends with its target
    run.join();
    SetWatchWindowOpenedHook(nullptr);
    ASSERT_TRUE(ended) << "closing the window did not end the run";
    EXPECT_EQ(result.load(), 0);
    // The window went with its copies and viewer; the target was only read.
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; i < list->count; ++i) {
        vMEMORY* object = (*list)[i];
        if (object->GetTypeId() == MEMORY::kTypeId) {
            EXPECT_EQ(static_cast<MEMORY*>(object)->internalFlags & kMemoryNoLock, 0u) << "a copy outlived its window";
        } else if (object->GetTypeId() == MEMORYGUI::kTypeId) {
            EXPECT_NE(static_cast<MEMORYGUI*>(object)->viewer, static_cast<GENERICVIEWER*>(window));
        }
    }
    EXPECT_NE(target.Command("busy 0"), "") << "the target did not outlive the watch";
}

} // namespace
