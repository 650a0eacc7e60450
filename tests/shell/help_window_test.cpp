// Help window and shortcut help: the interface header line, the help lines
// of a viewer, the shadow-debug keys, and the help window shown and hidden by
// H in a running viewer (under a display), checked on the frame's pixels.
#include "viewer_test_helpers.h"

#include "shell/viewer/help_window.h"
#include "shell/viewer/video_recorder.h"

#include <cstring>
#include <string>
#include <vector>

using namespace viewer_test;

namespace {

// An interface with a header of its own.
class TITLED_FACE : public VIEWER_INTERFACE {
public:
    const char* title;
    char header[260] = {};
    explicit TITLED_FACE(const char* t, uint32_t key = 0) : title(t) { hotKey = key; }
    void GetHelpText(HELP_LINES* lines) override
    {
        lines->Append(FormatInterfaceHeader(viewer, this, header, sizeof(header), title, hotKey));
        lines->Append("X                   : Something");
    }
};

std::string Repeat(char c, int n)
{
    return std::string(static_cast<size_t>(n), c);
}

TEST(HelpHeader, TheTitleSitsBetweenTwoRules)
{
    GENERICVIEWER viewer;
    TITLED_FACE face("SHADOW DEBUG", 'S');
    const std::string forty(40, 'T');
    const std::string twelve = "SHADOW DEBUG";
    // A title is padded to 40 characters: SHADOW DEBUG has 12, which leaves 28, so 14 on each
    // side. Without the shortcut hint, because there is no hot key or the face has the focus, each
    // side gets 7 more, 21 in all. ODD leaves 37, split into 18 and 19. Focus also changes the
    // rule from '-' to '#'. With a size of 10, nine characters and the terminating zero fit.
    struct {
        const char* name;
        const char* title;
        uint32_t hotKey;
        bool focused;
        int32_t size;
        std::string expected;
    } cases[] = {
        {"hot key, not focused", "SHADOW DEBUG", 'S', false, 260,
         Repeat('-', 14) + " SHADOW DEBUG (CTRL+SHIFT+S) " + Repeat('-', 14)},
        {"hot key, focused", "SHADOW DEBUG", 'S', true, 260, Repeat('#', 21) + " SHADOW DEBUG " + Repeat('#', 21)},
        {"no hot key", "SHADOW DEBUG", 0, false, 260, Repeat('-', 21) + " SHADOW DEBUG " + Repeat('-', 21)},
        {"odd padding: the right side takes the extra", "ODD", 0, false, 260,
         Repeat('-', 18 + 7) + " ODD " + Repeat('-', 19 + 7)},
        {"40 characters: no padding", forty.c_str(), 'K', false, 260, " " + forty + " (CTRL+SHIFT+K) "},
        {"40 characters, focused: 7 each side", forty.c_str(), 'K', true, 260,
         Repeat('#', 7) + " " + forty + " " + Repeat('#', 7)},
        {"bounded by the buffer", "SHADOW DEBUG", 'S', false, 10, Repeat('-', 9)},
    };
    for (const auto& c : cases) {
        face.hotKey = c.hotKey;
        viewer.focusedInterface = c.focused ? &face : nullptr;
        char buffer[260];
        // With the buffer full of 'z', a missing terminating zero would show as extra letters in
        // the comparison.
        std::memset(buffer, 'z', sizeof(buffer));
        FormatInterfaceHeader(&viewer, &face, buffer, c.size, c.title, c.hotKey);
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
    }
    // The face is declared after the viewer and so is destroyed first; the viewer must not be left
    // with a pointer to it.
    viewer.focusedInterface = nullptr;
}

TEST(HelpLines, ViewKeysCommandsThenEachEnabledInterface)
{
    GENERICVIEWER viewer;
    TITLED_FACE enabled("MINE", 'M');
    TITLED_FACE disabled("HIDDEN");
    disabled.enabled = 0;
    viewer.AddInterface(&enabled);
    viewer.AddInterface(&disabled);
    HELP_LINES lines;
    viewer.GetHelpText(&lines);
    ASSERT_EQ(lines.count, 16 + 14 + 11 + 2);
    struct {
        int32_t index;
        const char* line;
    } cases[] = {
        {0, "ESC                 : Quit"},
        {1, "H                   : Help"},
        {15, "CTRL+ALT+I          : Show Global Axis 2D"},
        {16, "CTRL+7              : Toggle Celshading"},
        {29, "Shift+Pg_Up/Down    : Select Next/Previous Floor"},
        {30, "-------------- SHADOW DEBUG (CTRL+SHIFT+S) --------------"},
        {31, "SCROLL_LOCK         : Toggle Lock Shadow Camera Frustum (Dbg)"},
        {40, "O                   : Toggle Projection Frustum Ground Ortho (Dbg)"},
        {41, "------------------ MINE (CTRL+SHIFT+M) ------------------"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(lines.lines[c.index], c.line) << "line " << c.index;
    int32_t total = 0;
    for (int32_t i = 0; i < lines.count; ++i)
        total += static_cast<int32_t>(std::strlen(lines.lines[i]));
    EXPECT_EQ(lines.totalChars, total);
    const std::string text = BuildHelpText(&viewer);
    // totalChars counts the text without line ends, so the joined text is longer by one character
    // per line.
    EXPECT_EQ(text.size(), static_cast<size_t>(lines.totalChars + lines.count)) << "each line ends with a line feed";
    EXPECT_EQ(text.back(), '\n');
    viewer.RemoveInterface(&enabled);
    viewer.RemoveInterface(&disabled);
}

TEST(HelpLines, TheListHoldsAtMost512Lines)
{
    HELP_LINES lines;
    for (int i = 0; i < 600; ++i)
        lines.Append("abc");
    // Lines past the limit are dropped whole: they raise neither count nor totalChars, which
    // therefore stops at three times the limit.
    EXPECT_EQ(lines.count, HELP_MAX_LINES);
    EXPECT_EQ(lines.totalChars, 3 * HELP_MAX_LINES);
    lines.Append(nullptr);
    EXPECT_EQ(lines.count, HELP_MAX_LINES);
}

TEST(ShadowDebug, KeysToggleTheDebugWords)
{
    ShadowDebugInterface face;
    // The rows share one face, so their effects add up: a row that is wrongly accepted could turn
    // a flag back to 0 and fail the checks after the loop. The low byte of keyCode is the key
    // itself and the higher bits hold the modifiers: 0x343 is 0x43, 'C', with Ctrl added.
    struct {
        const char* name;
        uint32_t message;
        uint32_t keyCode;
        bool handled;
    } cases[] = {
        {"C", WM_KEYDOWN, 'C', true},        {"D", WM_KEYDOWN, 'D', true},       {"F", WM_KEYDOWN, 'F', true},
        {"L", WM_KEYDOWN, 'L', true},        {"O", WM_KEYDOWN, 'O', true},       {"T", WM_KEYDOWN, 'T', true},
        {"pad plus", WM_KEYDOWN, 0x6B, true}, {"pad minus", WM_KEYDOWN, 0x6D, true}, {"pad minus", WM_KEYDOWN, 0x6D, true},
        {"Scroll Lock", WM_KEYDOWN, 0x91, true}, {"S", WM_KEYDOWN, 'S', true},
        {"Ctrl+Alt+S", WM_KEYDOWN, 0x2353, false},
        {"key up", WM_KEYUP, 'C', false},    {"unlisted", WM_KEYDOWN, 'Q', false}, {"Ctrl+C", WM_KEYDOWN, 0x343, false},
    };
    for (const auto& c : cases) {
        int32_t handled = 0;
        face.OnKey(nullptr, c.message, c.keyCode & 0xFF, 0, c.keyCode, &handled);
        EXPECT_EQ(handled != 0, c.handled) << c.name;
    }
    EXPECT_EQ(face.showCameraFrustum, 1);
    EXPECT_EQ(face.showShadowDepth, 1);
    EXPECT_EQ(face.showFrustumInfo, 1);
    EXPECT_EQ(face.showLightFrustum, 1);
    EXPECT_EQ(face.groundOrtho, 1);
    EXPECT_EQ(face.showTransformInCube, 1);
    EXPECT_EQ(face.lockShadowCamera, 1);
    EXPECT_EQ(face.saveDepthMap, 1);
    // One pad plus and two pad minus leave half of the starting distance: 1000 goes to 2000, back
    // to 1000 and then to 500.
    EXPECT_DOUBLE_EQ(face.lockedCameraZFar, 500.0) << "doubled once, halved twice";
}

// Share of pixels that differ between two frames in the box (x0, y0)-(x1, y1).
double ChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width, int x0, int y0,
                    int x1, int y1)
{
    // The right and bottom edges are not part of the box, so (0, 0)-(200, 200) covers 40000
    // pixels. One width serves both frames, so they must have the same size, and the box must lie
    // inside them.
    int changed = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            ++all;
            // Only red, green and blue are compared; a difference in alpha alone does not count.
            if (std::memcmp(&a[i], &b[i], 3) != 0)
                ++changed;
        }
    return all ? static_cast<double>(changed) / all : 0.0;
}

TEST(HelpWindow, HShowsAndHidesTheHelpOverTheTopLeftCorner)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    v.clearColor[0] = v.clearColor[1] = v.clearColor[2] = 0.0f; // black: the panel shows against it
    v.placeWidth = 640;
    v.placeHeight = 480;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle());

    struct SHOT {
        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
        int32_t visible = 0;
    };
    auto shoot = [&](SHOT* shot) {
        bool ok = false;
        // Flag and pixels are taken in one call on the viewer, so they describe the same moment.
        // The capture's success comes back through ok, since RunOnViewer has a result of its own.
        EXPECT_TRUE(run.RunOnViewer([&] {
            shot->visible = v.helpVisible;
            ok = CaptureViewerFrame(&v, &shot->rgba, &shot->width, &shot->height);
        }));
        return ok;
    };
    auto pressH = [&] {
        return run.Inject(KeyEvent(true, 'H', 0)) && run.Inject(KeyEvent(false, 'H', 0)) && run.Sync() &&
               run.Settle();
    };
    SHOT before, shown, hidden;
    ASSERT_TRUE(shoot(&before));
    ASSERT_TRUE(pressH());
    ASSERT_TRUE(shoot(&shown));
    ASSERT_TRUE(pressH());
    ASSERT_TRUE(shoot(&hidden));
    WritePngFile("/tmp/brevanta_help_window.png", shown.rgba.data(), shown.width, shown.height);

    EXPECT_EQ(before.visible, 0);
    EXPECT_EQ(shown.visible, 1);
    EXPECT_EQ(hidden.visible, 0);
    // ChangedShare indexes both frames with one width, so a change of size has to stop the test
    // here.
    ASSERT_EQ(shown.width, before.width);
    ASSERT_EQ(shown.height, before.height);
    const int32_t w = shown.width, h = shown.height;
    // The help lines are several hundred pixels wide: the top-left corner
    // holds the translucent panel and its text, the bottom-right corner
    // stays as it was.
    EXPECT_GT(ChangedShare(before.rgba, shown.rgba, w, 0, 0, 200, 200), 0.5) << "the panel covers the corner";
    EXPECT_EQ(ChangedShare(before.rgba, shown.rgba, w, w - 40, h - 40, w, h), 0.0) << "the bottom-right corner";
    // An exact 0.0 over the whole frame: hiding the help must leave no trace. This relies on
    // nothing else in the picture moving between the shots.
    EXPECT_EQ(ChangedShare(before.rgba, hidden.rgba, w, 0, 0, w, h), 0.0) << "hidden again: the first frame";
    // Text is brighter than the translucent background.
    int bright = 0;
    // Only the red byte is tested. The square holds 196 x 196 pixels, 38416, of which more than
    // 100 must be bright.
    for (int y = 4; y < 200; ++y)
        for (int x = 4; x < 200; ++x)
            if (shown.rgba[(static_cast<size_t>(y) * w + x) * 4] > 180)
                ++bright;
    EXPECT_GT(bright, 100) << "the text shows";
    run.viewer->Close(0, 1);
    EXPECT_TRUE(run.Join());
}

// Counts the clicks that reach the interfaces.
class CLICK_COUNTER : public VIEWER_INTERFACE {
public:
    // Atomic because the viewer raises it while handling input and the test body reads it.
    std::atomic<int> clicks{0};
    // Adds no help lines, so the text keeps the 16 + 14 + 11 = 41 lines of the viewer itself.
    void GetHelpText(HELP_LINES*) override {}
    void OnMouseButton(GENERICVIEWER*, uint32_t message, uint32_t, int32_t, int32_t, int32_t*) override
    {
        if (message == WM_LBUTTONDOWN)
            clicks.fetch_add(1);
    }
};

TEST(HelpWindow, TheWheelScrollsATallHelpAndClicksPassThrough)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    v.placeWidth = 640;
    v.placeHeight = 300; // lower than the 41 lines of text plus 60
    CLICK_COUNTER counter;
    v.AddInterface(&counter);
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.Settle());
    ASSERT_TRUE(run.Inject(KeyEvent(true, 'H', 0)) && run.Inject(KeyEvent(false, 'H', 0)) && run.Sync() && run.Settle());
    float maximum = 0.0f, scroll = -1.0f;
    ASSERT_TRUE(run.RunOnViewer([&] { scroll = HelpWindowScroll(&v, &maximum); }));
    EXPECT_EQ(scroll, 0.0f);
    ASSERT_GT(maximum, 200.0f) << "the text is taller than the window: it scrolls";

    auto wheel = [&](int32_t x, int32_t y, int32_t delta) {
        platform::INPUT_EVENT e;
        // The event carries its own position, which decides whether the help or the viewer gets
        // the wheel. A result of -1 means that the scroll position could not be read.
        e.kind = platform::INPUT_WHEEL;
        e.x = x;
        e.y = y;
        e.wheelDelta = delta;
        float now = -1.0f;
        EXPECT_TRUE(run.Inject(e) && run.Sync());
        EXPECT_TRUE(run.RunOnViewer([&] { now = HelpWindowScroll(&v, nullptr); }));
        return now;
    };
    // Each step starts from the scroll position the previous one left: 0, 120, 240, 120. The notch
    // outside the help leaves 120 unchanged. The two long turns go far past the ends and are held
    // at the maximum and at 0.
    struct {
        const char* name;
        int32_t x, y, delta;
        float expected; // -1: the maximum
    } steps[] = {
        {"one notch down", 50, 50, -120, 120.0f},
        {"another", 50, 50, -120, 240.0f},
        {"one notch up", 50, 50, 120, 120.0f},
        {"outside the help: the viewer's", 630, 290, -120, 120.0f},
        {"far down: stops at the end", 50, 50, -12000, -1.0f},
        {"far up: stops at the top", 50, 50, 12000, 0.0f},
    };
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ(wheel(s.x, s.y, s.delta), s.expected < 0.0f ? maximum : s.expected) << s.name;

    // A click on the help text reaches the interfaces.
    platform::INPUT_EVENT move;
    // The pointer is first brought over the help and the viewer given time to settle, so the press
    // arrives when the help has had the chance to claim the mouse.
    move.kind = platform::INPUT_MOUSE_MOVE;
    move.x = 60;
    move.y = 60;
    ASSERT_TRUE(run.Inject(move) && run.Sync() && run.Settle());
    platform::INPUT_EVENT press;
    press.kind = platform::INPUT_BUTTON_DOWN;
    press.button = platform::INPUT_BUTTON_LEFT;
    press.clicks = 1;
    press.x = 60;
    press.y = 60;
    platform::INPUT_EVENT release = press;
    release.kind = platform::INPUT_BUTTON_UP;
    ASSERT_TRUE(run.Inject(press) && run.Inject(release) && run.Sync());
    EXPECT_EQ(counter.clicks.load(), 1) << "the help takes no click";
    run.viewer->Close(0, 1);
    EXPECT_TRUE(run.Join());
    // Removed only after Join, when the viewer no longer runs, and before counter is destroyed,
    // which happens ahead of v.
    v.RemoveInterface(&counter);
}

} // namespace
