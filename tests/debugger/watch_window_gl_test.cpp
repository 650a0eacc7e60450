// The watch window in a real viewer window (run under Xvfb): the layout file
// of memory windows, written only once the window has read it and read back
// to the same rectangle; DebugOtherProcess ending with its target, or with
// its window closed while the target runs on; and the window's paints: none
// while its target idles, and a change of the target shown by the next ones.
#include "../shell/viewer_test_helpers.h"

#include "core/json_reader.h"
#include "debugger/memory_watch_window.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/memory_window_base.h"
#include "drawn_text.h"
#include "platform/gl_window.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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
    // A second name of the same file: a save that replaces the file whole
    // (under a temporary name, then renamed) leaves it as it was, where a
    // save in place would cut it and write it again.
    const std::string previous = path + ".previous";
    std::remove(previous.c_str());
    ASSERT_EQ(::link(path.c_str(), previous.c_str()), 0);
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
        EXPECT_EQ(FileText(previous), "{\nOther:1,\nWndRect:[40, 50, 440, 350],\n}\n") << "saved in place";
        window->Close(0, 1);
        EXPECT_TRUE(run.Join());
    }
    delete window;
    std::remove(path.c_str());
    std::remove(previous.c_str());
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

// A watch window that keeps the text each of its paints showed (read back
// from the frame's draw lists). It stays unmapped, as the shell's test
// windows do: no pointer, exposure or focus of the shared display reaches
// it, only the watch thread and the test.
class RECORDING_WATCH_WINDOW : public MEMORY_WATCH_WINDOW {
public:
    RECORDING_WATCH_WINDOW(REMOTE_PROCESS* process, uintptr_t memProcInfoOffset)
        : MEMORY_WATCH_WINDOW(process, memProcInfoOffset)
    {
        styleCode = 0;
    }
    // No layout file: the window stays where the test made it.
    const char* GetLayoutFileName() override { return ""; }
    void OnRender() override
    {
        MEMORY_WATCH_WINDOW::OnRender();
        ImGuiContext* current = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(GetViewerUiContext(this));
        std::string text = DrawnText();
        ImGui::SetCurrentContext(current);
        std::lock_guard<std::mutex> guard(paintedLock);
        painted.push_back(std::move(text));
        paints.fetch_add(1);
    }
    // The first paint from the first-th on whose text passes shows, or -1.
    int FindPainted(int first, const std::function<bool(const std::string&)>& shows)
    {
        std::lock_guard<std::mutex> guard(paintedLock);
        for (size_t i = first > 0 ? static_cast<size_t>(first) : 0; i < painted.size(); ++i)
            if (shows(painted[i]))
                return static_cast<int>(i);
        return -1;
    }
    // The text of the last paint, for the failure messages.
    std::string LastPainted()
    {
        std::lock_guard<std::mutex> guard(paintedLock);
        return painted.empty() ? "(no paint)" : painted.back();
    }

    std::atomic<int> paints{0};

private:
    std::mutex paintedLock;
    std::vector<std::string> painted;
};

// Whether a frame's text shows the watch row of the array at address with
// that count and capacity: its "X", the start of its address (the column
// clips the rest), then "%d/%d", which ends the row.
std::function<bool(const std::string&)> ShowsArrayRow(uintptr_t address, uintptr_t count, uintptr_t capacity)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016zx", address);
    const std::string addressText = text;
    const std::string countText = std::to_string(count) + "/" + std::to_string(capacity);
    return [=](const std::string& frame) {
        for (size_t at = frame.find(countText); at != std::string::npos; at = frame.find(countText, at + 1)) {
            const size_t row = frame.rfind("X0x", at);
            const size_t end = at + countText.size();
            if (row != std::string::npos && addressText.rfind(frame.substr(row + 1, at - row - 1), 0) == 0 &&
                (end == frame.size() || !std::isdigit(static_cast<unsigned char>(frame[end]))))
                return true;
        }
        return false;
    };
}

bool ShowsLoadingNotice(const std::string& frame)
{
    return frame.find("-Loading...-") != std::string::npos;
}

// Waits (bounded, generously: polls come slowly under the sanitizers on a
// loaded machine) until the watch thread has made count polls.
bool WaitForPolls(MEMORY_WATCH_WINDOW* window, uint32_t count)
{
    return WaitFor([&] { return window->watchPolls.load() >= count; }, 120000);
}

TEST(WatchWindowGl, AnIdleTargetsWindowIsNotPaintedAndItsChangeShowsInTheNextPaints)
{
    ASSERT_TRUE(platform::InitVideo()) << "no display (run under xvfb-run): " << platform::LastVideoError();
    TARGET_PROCESS target;
    ASSERT_TRUE(target.Started());
    REMOTE_PROCESS process;
    ASSERT_EQ(process.Open(static_cast<uint32_t>(target.Pid())), platform::REMOTE_OPEN::Opened);
    // A row on the target's concept table, which a new concept grows.
    const uintptr_t concepts = target.At("concepts");
    const uintptr_t room = target.At("conceptRoom");
    ASSERT_NE(target.At("conceptTable"), 0u);
    ASSERT_GT(room, concepts) << "the table has no room for another concept: the row would show another form";
    // Ended after the run (which closes the window when a check stops the
    // test early): its destructor stops the watch thread.
    std::unique_ptr<RECORDING_WATCH_WINDOW> window(new RECORDING_WATCH_WINDOW(&process, OwnMemProcInfoOffset()));
    window->AddWatchRow(target.At("conceptTable"));
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(window.get(), "watch window paints"));
    // Focused, as the window of a user who watches it (a paint in the
    // background first waits 100 ms, which the figures below would show).
    platform::INPUT_EVENT focus;
    focus.kind = platform::INPUT_FOCUS_GAINED;
    ASSERT_TRUE(run.Inject(focus));
    ASSERT_TRUE(WaitFor([] { return platform::FocusedWindowCount() > 0; }, 30000)) << "the window never took the focus";
    const uintptr_t table = target.At("conceptTable");
    ASSERT_TRUE(WaitFor([&] { return window->FindPainted(0, ShowsArrayRow(table, concepts, room)) >= 0; }, 60000))
        << "the row of the concept table was never shown; the last paint showed:\n" << window->LastPainted();

    // The first frames settle (the panels' layout takes a few): ten
    // polls in a row without a paint, ten rounds at most.
    for (int round = 0; round < 10; ++round) {
        const int paints = window->paints.load();
        ASSERT_TRUE(WaitForPolls(window.get(), window->watchPolls.load() + 10)) << "the watch thread stopped polling";
        if (window->paints.load() == paints)
            break;
    }
    // Forty polls of an idle target: twenty requests for a frame, and
    // nothing new to show.
    const int idlePaints = window->paints.load();
    ASSERT_TRUE(WaitForPolls(window.get(), window->watchPolls.load() + 40)) << "the watch thread stopped polling";
    EXPECT_EQ(window->paints.load() - idlePaints, 0) << "paints while the target did nothing";
    EXPECT_EQ(window->reloadCount.load(), 0) << "an idle target was reloaded";

    // A real change: the target makes a concept. The reload's notice and
    // the row's new count reach the screen.
    const int before = window->paints.load();
    const auto changedAt = std::chrono::steady_clock::now();
    ASSERT_FALSE(target.Command("concept armoire").empty());
    ASSERT_EQ(target.At("concepts"), concepts + 1);
    ASSERT_GT(target.At("conceptRoom"), concepts + 1);
    const auto grown = ShowsArrayRow(table, concepts + 1, target.At("conceptRoom"));
    auto reloadedAt = changedAt;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (reloadedAt == changedAt && window->reloadCount.load() > 0)
                reloadedAt = std::chrono::steady_clock::now();
            return window->FindPainted(before, grown) >= 0;
        },
        60000))
        << "the new count was never painted; the last paint showed:\n" << window->LastPainted();
    const auto shownAt = std::chrono::steady_clock::now();
    EXPECT_GE(window->FindPainted(before, ShowsLoadingNotice), 0)
        << "the loading notice was never painted";
    // Figures, not checks: a loaded machine stretches them at will.
    const auto ms = [](std::chrono::steady_clock::duration d) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("the target's change was reloaded %lld ms and painted %lld ms after it was made (%d paints, "
                "%d reloads)\n",
                ms(reloadedAt - changedAt), ms(shownAt - changedAt), window->paints.load() - before,
                window->reloadCount.load());
    window->Close(0, 1);
    EXPECT_TRUE(run.Join());
}

} // namespace
