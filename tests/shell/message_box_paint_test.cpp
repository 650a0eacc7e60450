// The message box as shown: its window laid out with the UI font and painted
// with the device (pixels read back from the painted frame), a replaced text
// growing the box, and the modal loop answering while it paints. Every wait
// is bounded; each box ends by its time-out at the latest.
#include "shell/viewer/message_box.h"

#include "shell/ui/gui_context_lock.h"
#include "ui_lock_holder.h"

#include "platform/thread.h"
#include "platform/window_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The condition is tested before the clock, so one that already holds succeeds at once. The limit
// is looked at only between calls: a condition that blocks can make the wait longer.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A box shown on a helper thread, answered or timed out by the test.
struct PAINTED_BOX {
    MSGBOXPARAMS params;
    uint32_t timeoutMs = 8000;
    platform::EVENT ready{true};
    MESSAGE_BOX* box = nullptr;
    std::atomic<int32_t> result{-1};
    platform::THREAD* thread = nullptr;
    // Owns the characters that params.text points to, so they stay valid while the helper thread
    // shows the box.
    std::string text;

    static uint32_t Main(void* a)
    {
        auto* s = static_cast<PAINTED_BOX*>(a);
        s->result.store(MessageBoxIndirectTimeout(&s->params, s->timeoutMs, &s->ready, &s->box));
        return 0;
    }
    bool Show(const char* t, uint32_t style)
    {
        text = t;
        params.text = text.c_str();
        params.caption = "message box paint test";
        params.style = style;
        thread = platform::CreateThread(Main, this);
        return thread && ready.Wait(10000);
    }
    int32_t Result()
    {
        // The 15 seconds exceed the longest time-out used here, 8 seconds, which leaves the box
        // time to end. Clearing thread makes a second call, such as the destructor's, return the
        // stored result without waiting. The result is -1 while the box still runs.
        if (thread && platform::WaitThread(thread, 15000)) {
            platform::Release(thread);
            thread = nullptr;
        }
        return result.load();
    }
    ~PAINTED_BOX()
    {
        // The thread works on this object's members, so it must be finished before they go. A box
        // still open is answered, which can spare the wait for its time-out.
        if (thread && box)
            MessageBoxPressButton(box, IDOK);
        Result();
    }
};

struct IMAGE {
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    // Packs red into the low byte and leaves out alpha: 255, 0, 0 becomes 0xFF. Coordinates are
    // not checked here; Differing clips its rectangle to the image before calling.
    uint32_t At(int32_t x, int32_t y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    // Pixels of the rectangle whose colour differs from colour.
    int Differing(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) const
    {
        int count = 0;
        for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x)
                count += At(x, y) != colour ? 1 : 0;
        return count;
    }
};

TEST(MessageBoxPaint, TextButtonsAndIconInThePixels)
{
    ASSERT_TRUE(platform::InitVideo()) << platform::LastVideoError();
    SetMessageBoxTestHook(nullptr);
    struct { const char* name; const char* text; uint32_t style; } cases[] = {
        {"exclamation, OK Cancel", "The recording stopped.", MB_OKCANCEL | MB_ICONEXCLAMATION},
        {"no icon, three buttons", "Delete dynamically loaded dlls", MB_YESNOCANCEL},
    };
    for (const auto& c : cases) {
        PAINTED_BOX s;
        ASSERT_TRUE(s.Show(c.text, c.style)) << c.name;
        MESSAGE_BOX_LAYOUT l;
        ASSERT_TRUE(MessageBoxGetLayout(s.box, &l)) << c.name;
        IMAGE image;
        ASSERT_TRUE(MessageBoxCapturePixels(s.box, &image.rgba, &image.width, &image.height))
            << c.name << ": the box has no device under Xvfb";
        EXPECT_EQ(image.width, l.width) << c.name << ": the window has the measured size";
        EXPECT_EQ(image.height, l.height) << c.name;
        // A wrong size is already reported above; an image smaller than the layout must also stop
        // the test, because the samples below would fall outside it.
        ASSERT_GE(image.width, l.width);
        ASSERT_GE(image.height, l.height);
        // The bottom-right margin is background.
        const uint32_t background = image.At(l.width - 3, l.height - 3);
        EXPECT_EQ(image.Differing(0, 0, 4, 4, background), 0) << c.name << ": top-left margin";
        EXPECT_GT(image.Differing(l.textLeft, l.textTop, l.textLeft + l.textWidth, l.textTop + l.textHeight, background),
                  20)
            << c.name << ": text pixels";
        for (int32_t i = 0; i < l.buttonCount; ++i) {
            const int32_t x = l.buttonX[i], y = l.buttonY;
            // The face colour is sampled 4 pixels inside the corner. The label is then searched in
            // a smaller rectangle, 6 and 5 pixels in, so that the button's edge is not counted as
            // text.
            const uint32_t face = image.At(x + 4, y + 4);
            EXPECT_NE(face, background) << c.name << ": button " << i << " has a face";
            EXPECT_GT(image.Differing(x + 6, y + 5, x + l.buttonW - 6, y + l.buttonH - 5, face), 10)
                << c.name << ": label of button " << i;
        }
        if (l.iconSize > 0) {
            EXPECT_GT(image.Differing(l.iconX, l.iconY, l.iconX + l.iconSize, l.iconY + l.iconSize, background), 200)
                << c.name << ": icon";
        }
        EXPECT_TRUE(MessageBoxPressButton(s.box, IDCANCEL)) << c.name;
        EXPECT_EQ(s.Result(), IDCANCEL) << c.name;
    }
}

TEST(MessageBoxPaint, ReplacedTextGrowsTheBoxNeverShrinks)
{
    ASSERT_TRUE(platform::InitVideo()) << platform::LastVideoError();
    SetMessageBoxTestHook(nullptr);
    PAINTED_BOX s;
    ASSERT_TRUE(s.Show("short", MB_OK));
    MESSAGE_BOX_LAYOUT before;
    ASSERT_TRUE(MessageBoxGetLayout(s.box, &before));
    const std::string longer(120, 'w');
    ASSERT_TRUE(MessageBoxSetText(s.box, longer.c_str(), -1));
    MESSAGE_BOX_LAYOUT after;
    // The new text may take effect only after the call has returned, so the layout is polled. The
    // layout that ended the wait stays in after and is the measure for the checks below.
    EXPECT_TRUE(WaitUntil([&] { return MessageBoxGetLayout(s.box, &after) && after.width > before.width; }))
        << "the box did not grow for a longer text";
    IMAGE image;
    EXPECT_TRUE(WaitUntil([&] {
        return MessageBoxCapturePixels(s.box, &image.rgba, &image.width, &image.height) && image.width == after.width;
    })) << "the window was not resized to the grown box";
    ASSERT_TRUE(MessageBoxSetText(s.box, "x", -1));
    // There is no event to wait for when nothing is expected to change, so a fixed pause gives a
    // shrinking box time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    MESSAGE_BOX_LAYOUT shrunk;
    ASSERT_TRUE(MessageBoxGetLayout(s.box, &shrunk));
    EXPECT_EQ(shrunk.width, after.width) << "a shorter text shrank the box";
    EXPECT_EQ(shrunk.height, after.height);
    // A click on the (moved) OK button answers the box.
    platform::INPUT_EVENT click;
    // Only the release is injected: it alone answers the box. The point is the centre of the
    // button in the latest layout, since growing the box moved it.
    click.kind = platform::INPUT_BUTTON_UP;
    click.button = platform::INPUT_BUTTON_LEFT;
    click.x = shrunk.buttonX[0] + shrunk.buttonW / 2;
    click.y = shrunk.buttonY + shrunk.buttonH / 2;
    ASSERT_TRUE(platform::InjectInputEvent(MessageBoxWindow(s.box), click));
    EXPECT_EQ(s.Result(), IDOK);
}

TEST(MessageBoxPaint, FocusMovesTheRingAndTimesOutWhilePainting)
{
    ASSERT_TRUE(platform::InitVideo()) << platform::LastVideoError();
    SetMessageBoxTestHook(nullptr);
    PAINTED_BOX s;
    // Short, because this box is meant to run out; the capture and the ring checks have to fit
    // into the 1.5 seconds.
    s.timeoutMs = 1500;
    ASSERT_TRUE(s.Show("focus", MB_YESNO));
    MESSAGE_BOX_LAYOUT l;
    ASSERT_TRUE(MessageBoxGetLayout(s.box, &l));
    ASSERT_EQ(l.buttonCount, 2);
    IMAGE first, second;
    ASSERT_TRUE(MessageBoxCapturePixels(s.box, &first.rgba, &first.width, &first.height));
    platform::INPUT_EVENT right;
    right.kind = platform::INPUT_KEY_DOWN;
    right.virtualKey = 0x27;
    ASSERT_TRUE(platform::InjectInputEvent(MessageBoxWindow(s.box), right));
    // The ring sits just outside the button: compare a band around each one.
    auto ring = [&](const IMAGE& im, int32_t i) {
        // Counts the two pixel rows directly above the button, from 2 pixels left of it to 2
        // pixels right. Only the counts of the two buttons are compared, so the ring's exact
        // colour does not matter.
        const int32_t x = l.buttonX[i], y = l.buttonY;
        return im.Differing(x - 2, y - 2, x + l.buttonW + 2, y, im.At(l.width - 3, l.height - 3));
    };
    EXPECT_TRUE(WaitUntil([&] {
        return MessageBoxCapturePixels(s.box, &second.rgba, &second.width, &second.height) && ring(second, 1) > ring(second, 0);
    })) << "the focus ring did not move to the second button";
    EXPECT_GT(ring(first, 0), ring(first, 1)) << "the default button carries the ring at first";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.Result(), IDTIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(MessageBoxCapturePixels(s.box, &first.rgba, &first.width, &first.height)) << "a finished box paints";
}

// Another thread's UI frame keeps the process-wide UI lock from the box's
// painter until the painter has missed it once: a capture asked for meanwhile
// is answered with a frame painted after the lock came free, never with the
// pixels of an older capture.
TEST(MessageBoxPaint, ACaptureThatMissedTheUiLockIsPaintedOnceTheLockIsFree)
{
    ASSERT_TRUE(platform::InitVideo()) << platform::LastVideoError();
    SetMessageBoxTestHook(nullptr);
    PAINTED_BOX s;
    ASSERT_TRUE(s.Show("the first text of the box", MB_OK));
    IMAGE first;
    ASSERT_TRUE(MessageBoxCapturePixels(s.box, &first.rgba, &first.width, &first.height));
    ASSERT_TRUE(MessageBoxSetText(s.box, "second", -1)); // shorter: the box keeps its size
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Read before the lock is held, so that even the first miss counts. Earlier tests may have
    // raised the counter, so only its growth tells anything.
    const uint64_t missesBefore = GuiContextLockMisses();
    UI_LOCK_HOLDER holder;
    ASSERT_TRUE(holder.Hold()) << "the other thread could not begin its UI frame";
    IMAGE second;
    std::atomic<int> captured{0}; // 1 true, -1 false
    // The capture waits for the painter, which waits for the lock held for this test. Called
    // directly, it would block the very thread that has to release the lock.
    std::thread capture([&] {
        captured.store(MessageBoxCapturePixels(s.box, &second.rgba, &second.width, &second.height) ? 1 : -1);
    });
    // A capture that ends early also ends the wait, which saves the full 10 seconds; the next
    // check then tells the two outcomes apart. Both are EXPECT and not ASSERT, since returning
    // here would destroy a joinable std::thread, and that terminates the process.
    EXPECT_TRUE(WaitUntil([&] { return GuiContextLockMisses() > missesBefore || captured.load() != 0; }, 10000));
    EXPECT_GT(GuiContextLockMisses(), missesBefore) << "the painter never tried the held lock";
    // Released before the join, or the join would wait for a capture that itself waits for the
    // lock.
    holder.Release();
    capture.join();
    ASSERT_EQ(captured.load(), 1) << "no capture once the lock was free";
    // With equal sizes, a difference between the two vectors can only come from the pixels.
    ASSERT_EQ(second.width, first.width);
    ASSERT_EQ(second.height, first.height);
    EXPECT_NE(second.rgba, first.rgba) << "the capture gave the pixels of the older frame";
    EXPECT_TRUE(MessageBoxPressButton(s.box, IDOK));
    EXPECT_EQ(s.Result(), IDOK);
}

} // namespace
