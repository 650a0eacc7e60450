// Input that comes from the display while the window layer is idle (its
// service thread asleep on the display connection) reaches the window's
// queue whole: a pointer move, a click whose press and release come back to
// back (shorter than any frame) and a key tap. The input is made by xdotool,
// as a user's would be (the test is skipped where xdotool is missing).
#include "platform/gl_window.h"
#include "platform/thread.h"
#include "platform/window_events.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace platform;

// Long enough for the service thread to fall into its idle sleep.
constexpr uint32_t kIdleInputSettleMs = 3000;
constexpr uint32_t kIdleInputBoundMs = 10000;

// The first line a shell command prints; empty when it printed nothing.
std::string IdleInputCommandLine(const std::string& command)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::string text = read ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST(WindowIdleInput, DisplayInputAfterALongIdleReachesTheQueue)
{
    ASSERT_TRUE(InitVideo()) << "no display (run under xvfb-run): " << LastVideoError();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const std::string title = "window_idle_input_" + std::to_string(getpid());
    WINDOW_DESC desc;
    desc.title = title.c_str();
    desc.x = 0;
    desc.y = 0;
    desc.width = 160;
    desc.height = 120;
    desc.flags = WINDOW_VISIBLE;
    NATIVE_WINDOW* window = CreateNativeWindow(desc);
    ASSERT_NE(window, nullptr) << LastVideoError();

    const std::string id = IdleInputCommandLine("timeout 10 xdotool search --sync --onlyvisible --name '^" + title +
                                                "$' 2>/dev/null | head -n 1");
    ASSERT_FALSE(id.empty()) << "the window never showed on the display";
    // The pointer starts away from the window, so that the move below is one.
    ASSERT_EQ(std::system("xdotool mousemove 600 500"), 0);
    // What showing the window queued is taken off while the service settles.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleInputSettleMs);
    while (std::chrono::steady_clock::now() < settle) {
        WINDOW_EVENT ev;
        if (WaitWindowEvent(window, &ev, 50))
            ReleaseWindowEvent(ev);
    }

    const std::string input = "xdotool mousemove --window " + id + " 40 30 click 1 key a";
    ASSERT_EQ(std::system(input.c_str()), 0) << input;
    bool moved = false, pressed = false, released = false, keyDown = false, keyUp = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleInputBoundMs);
    while (!(moved && pressed && released && keyDown && keyUp) && std::chrono::steady_clock::now() < limit) {
        WINDOW_EVENT ev;
        if (!WaitWindowEvent(window, &ev, 50))
            continue;
        INPUT_EVENT in;
        if (TranslateWindowEvent(ev, &in)) {
            moved |= in.kind == INPUT_MOUSE_MOVE;
            pressed |= in.kind == INPUT_BUTTON_DOWN && in.button == INPUT_BUTTON_LEFT;
            released |= in.kind == INPUT_BUTTON_UP && in.button == INPUT_BUTTON_LEFT;
            keyDown |= in.kind == INPUT_KEY_DOWN && in.virtualKey == 'A';
            keyUp |= in.kind == INPUT_KEY_UP && in.virtualKey == 'A';
        }
        ReleaseWindowEvent(ev);
    }
    EXPECT_TRUE(moved) << "the pointer's move was lost";
    EXPECT_TRUE(pressed) << "the click's press was lost";
    EXPECT_TRUE(released) << "the click's release was lost";
    EXPECT_TRUE(keyDown) << "the key's press was lost";
    EXPECT_TRUE(keyUp) << "the key's release was lost";
    DestroyNativeWindow(window);
}

} // namespace
