// The viewer's pure rules: key codes, the mouse keys word, the input state
// record, window placement, the title marker, registration and the
// interface list.
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/message_box.h"

#include "platform/key_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected values add up from separate parts: the low byte is the key, Ctrl adds 0x300, Alt
// 0x2000, Shift 0x4C0000 and Win 0xB800000. Ctrl+Alt+Shift+D is therefore 0x4C0000 + 0x2000 +
// 0x300 + 0x44 = 0x4C2344. The parts share no bits, so one integer compare tells every chord in
// the table apart.
TEST(ViewerKeyCode, ChordsAreOneValue)
{
    const uint32_t C = INPUT_MOD_CTRL, S = INPUT_MOD_SHIFT, A = INPUT_MOD_ALT, W = INPUT_MOD_WIN;
    struct { const char* name; uint32_t vk, modifiers, code; } cases[] = {
        {"Ctrl+Shift+S", 'S', C | S, 0x4C0353},
        {"Alt+Enter", 0x0D, A, 0x200D},
        {"Win+Alt+F", 'F', W | A, 0xB802046},
        {"Ctrl+Alt+B", 'B', C | A, 0x2342},
        {"Ctrl+Alt+Shift+D", 'D', C | A | S, 0x4C2344},
        {"Shift+Page Up", 0x21, S, 0x4C0021},
        {"plain F11", 0x7A, 0, 0x7A},
        {"locks do not count", 'G', INPUT_MOD_CAPS_LOCK | INPUT_MOD_NUM_LOCK, 'G'},
        {"only the low byte of the key", 0x1FF, 0, 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeOf(c.vk, c.modifiers), c.code) << c.name;
}

// Shift sets 0x4 and Ctrl 0x8 whichever side is down, and a separate high bit tells the side.
// Windows works alike: bit 28 is common, with bit 27 for left and bit 26 for right. Alt has no low
// bit; it is bit 31 plus bit 30 for left or bit 29 for right, and an Alt whose side is unknown
// counts as left.
TEST(ViewerKeyCode, MouseKeysWordMarksSidesAndAlt)
{
    using namespace platform;
    struct { const char* name; uint32_t buttons, modifiers, sides, keys; } cases[] = {
        {"left button", 0x1, 0, 0, 0x1},
        {"right and middle", 0x6, 0, 0, 0x12},
        {"extra buttons", 0x18, 0, 0, 0x60},
        {"left Ctrl", 0, INPUT_MOD_CTRL, KEYSIDE_LEFT_CTRL, 0x1000008},
        {"right Ctrl", 0, INPUT_MOD_CTRL, KEYSIDE_RIGHT_CTRL, 0x400008},
        {"left Shift", 0, INPUT_MOD_SHIFT, KEYSIDE_LEFT_SHIFT, 0x2000004},
        {"right Shift", 0, INPUT_MOD_SHIFT, KEYSIDE_RIGHT_SHIFT, 0x800004},
        {"left Alt", 0, INPUT_MOD_ALT, KEYSIDE_LEFT_ALT, 0xc0000000},
        {"right Alt", 0, INPUT_MOD_ALT, KEYSIDE_RIGHT_ALT, 0xa0000000},
        {"Alt without side", 0, INPUT_MOD_ALT, 0, 0xc0000000},
        {"left Windows", 0, INPUT_MOD_WIN, KEYSIDE_LEFT_WIN, 0x18000000},
        {"right Windows", 0, INPUT_MOD_WIN, KEYSIDE_RIGHT_WIN, 0x14000000},
    };
    for (const auto& c : cases) {
        const uint32_t keys = MouseKeysWord(c.buttons, c.modifiers, c.sides);
        EXPECT_EQ(keys, c.keys) << c.name;
        // Checked in both directions: the rows without Alt must leave bit 31 clear, so a caller
        // can read Alt from the sign of the word.
        EXPECT_EQ((keys >> 31) != 0, (c.modifiers & INPUT_MOD_ALT) != 0) << c.name << ": bit 31 is Alt";
    }
}

TEST(ViewerInputState, RefreshQueuesPenStatesAndResetForgetsPositions)
{
    INPUT_STATE_t s;
    s.Clear();
    EXPECT_EQ(s.x, INPUT_POSITION_UNKNOWN);
    s.Refresh(0x1, INPUT_MOD_SHIFT);
    EXPECT_EQ(s.buttons, 0x1u);
    EXPECT_EQ(s.leftCount, 0) << "no queue outside pen mode";
    // Pen mode is a bit in the modifiers word itself, so setting it here is what makes the
    // following Refresh calls queue their button states.
    s.modifiers |= INPUT_MOD_PEN;
    // Even turns press the right button and odd turns the left, so the left queue starts 0, 1 and
    // the right queue starts 1. Twelve states are offered to queues of nine. Had the oldest three
    // been shifted out, leftQueue[0] would come from turn 3 and be 1; the 0 expected below shows
    // that the late states are dropped instead.
    for (int i = 0; i < 12; ++i)
        s.Refresh(i % 2 ? 0x1 : 0x2, INPUT_MOD_CTRL);
    EXPECT_EQ(s.leftCount, 9) << "the queue holds at most 9";
    EXPECT_EQ(s.rightCount, 9);
    EXPECT_EQ(s.leftQueue[0], 0);
    EXPECT_EQ(s.leftQueue[1], 1);
    EXPECT_EQ(s.rightQueue[0], 1);
    // Refresh replaces the other modifiers outright: the Shift of the first call is gone and only
    // the Ctrl passed last remains beside the pen bit.
    EXPECT_EQ(s.modifiers, INPUT_MOD_CTRL | INPUT_MOD_PEN) << "refresh keeps pen mode";
    // Gives Reset something to undo; both fields must differ from their cleared values for the
    // checks below to mean anything.
    s.x = 10;
    s.penReleaseCountdown = 2;
    s.Reset();
    EXPECT_EQ(s.x, INPUT_POSITION_UNKNOWN);
    EXPECT_EQ(s.previousY, INPUT_POSITION_UNKNOWN);
    EXPECT_EQ(s.modifiers, 0u) << "focus loss leaves pen mode";
    EXPECT_EQ(s.leftCount, 0);
    EXPECT_EQ(s.penReleaseCountdown, 0);
}

TEST(ViewerPlacement, InitialRectangle)
{
    // A negative width is an inset from the screen edges, not a size: -40 on a 1920 wide screen
    // gives left 40 and right 1920 - 40 = 1880. A height of 0 then borrows the same inset, while
    // -10 sets its own. The last row shows that the inset replaces x, since left is 40 and not 5 +
    // 40.
    struct { const char* name; int32_t x, y, w, h, sw, sh; VIEWER_RECT expected; } cases[] = {
        {"configured", 10, 20, 1280, 720, 1920, 1080, {10, 20, 1290, 740}},
        {"inset 40 on every edge", 0, 0, -40, 0, 1920, 1080, {40, 40, 1880, 1040}},
        {"separate vertical inset", 0, 0, -40, -10, 1920, 1080, {40, 10, 1880, 1070}},
        {"no screen size", 5, 6, -40, 0, 0, 0, {40, 6, 0, 6}},
    };
    for (const auto& c : cases) {
        const VIEWER_RECT r = InitialWindowRect(c.x, c.y, c.w, c.h, c.sw, c.sh);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}

TEST(ViewerPlacement, WindowMovesOntoTheMonitorShowingMostOfIt)
{
    // The second monitor is smaller and starts where the first ends, so a window can straddle both
    // and the two differ in right and bottom limits.
    const VIEWER_RECT two[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    // A move keeps the size and changes only the axis that sticks out: a window 300 high with its
    // top at 900 goes to 1080 - 300 = 780 and keeps x at 100. The 2000 wide window has 1420
    // columns on the first monitor and 580 on the second, so the first wins; as it cannot fit
    // there, its left edge goes to 0.
    struct { const char* name; VIEWER_RECT window; bool moves; int32_t x, y; } cases[] = {
        {"inside stays", {100, 100, 500, 400}, false, 100, 100},
        {"outside every monitor goes to the first's corner", {5000, 5000, 5100, 5100}, true, 0, 0},
        {"wider than its monitor, past its right edge", {500, 10, 2500, 200}, true, 0, 10},
        {"past the bottom", {100, 900, 500, 1200}, true, 100, 780},
        {"mostly on the second, above its top", {2500, -50, 2900, 300}, true, 2500, 0},
        {"before the left edge", {-30, 10, 300, 200}, true, 0, 10},
    };
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        const bool moved = PlaceRectOnMonitors(c.window, two, 2, &x, &y);
        EXPECT_EQ(moved, c.moves) << c.name;
        // The out values are compared only when a move is reported, as they matter to a caller
        // only then.
        if (c.moves) {
            EXPECT_EQ(x, c.x) << c.name;
            EXPECT_EQ(y, c.y) << c.name;
        }
    }
    int32_t x = 0, y = 0;
    // The count decides, not the pointer: the array is still passed, but with a count of 0 it must
    // not be used.
    EXPECT_FALSE(PlaceRectOnMonitors({0, 0, 10, 10}, two, 0, &x, &y)) << "no monitor: no move";
}

// A rectangle read from a layout file is no larger than the monitor that
// shows it and lies on it, whatever int32 corners the file held.
TEST(ViewerPlacement, RectFromAFileFitsTheMonitorShowingMostOfIt)
{
    const VIEWER_RECT two[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    // Unlike plain placement this also cuts the size. The extreme rows guard against int32
    // overflow: INT32_MAX - INT32_MIN is 4294967295, which wraps to -1 and would refuse a valid
    // rectangle, while the reversed corners wrap to a width of 1 and would be accepted. Widths
    // therefore need wider arithmetic. A rectangle off every monitor keeps its size where it fits
    // and goes to the first monitor's corner.
    struct {
        const char* name;
        VIEWER_RECT window;
        bool fits;
        VIEWER_RECT expected;
    } cases[] = {
        {"inside stays", {100, 100, 500, 400}, true, {100, 100, 500, 400}},
        {"two thousand million pixels square", {0, 0, 2000000000, 2000000000}, true, {0, 0, 1920, 1080}},
        {"the whole int32 range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true, {0, 0, 1920, 1080}},
        {"past the bottom", {100, 900, 500, 1200}, true, {100, 780, 500, 1080}},
        {"on the second, taller than it", {2000, -100, 2400, 2000}, true, {2000, 0, 2400, 1024}},
        {"off every monitor", {5000, 5000, 5100, 5100}, true, {0, 0, 100, 100}},
        {"far off, wider than any", {-2147483000, 0, -2147482000, 10}, true, {0, 0, 1000, 10}},
        {"corners the wrong way", {INT32_MAX, 0, INT32_MIN, 10}, false, {}},
        {"no height", {10, 50, 300, 50}, false, {}},
    };
    for (const auto& c : cases) {
        // Four values that no accepted row expects, so a success that fails to fill the rectangle
        // shows up.
        VIEWER_RECT r = {-1, -1, -1, -1};
        EXPECT_EQ(FitRectToMonitors(c.window, two, 2, &r), c.fits) << c.name;
        if (!c.fits)
            continue;
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
    VIEWER_RECT r;
    EXPECT_FALSE(FitRectToMonitors({0, 0, 10, 10}, two, 0, &r)) << "no monitor known";
}

TEST(ViewerTitle, MarkerMovesBackAndForthEverySixFrames)
{
    // Byte escapes keep the expected text independent of the encoding in which the source is read.
    // Each sign takes three bytes, so positions in the title are not character counts.
    const std::string e = "\xE2\x80\xA6", b = "\xE2\x80\xA2";
    const std::string expected[6] = {b + e + e + e, e + b + e + e, e + e + b + e, e + e + e + b, e + e + b + e,
                                     e + b + e + e};
    // Twelve frames are two full rounds. The marker takes places 0, 1, 2, 3, 2, 1 and starts
    // again, so neither end is shown twice in a row and frame 6 equals frame 0.
    for (int k = 0; k < 12; ++k) {
        // The numbers are chosen to round: 59.95 shows as 60.0, and 59.95 times 0.001 is 0.05995,
        // which shows as 6.0%.
        const std::string t = ViewerTitleText("Brevanta", k, 59.95f, 0.001f);
        EXPECT_EQ(t, "Brevanta - [" + expected[k % 6] + "] 60.0 fps - [6.0%]") << "frame " << k;
    }
}

// Boxes shown by the registry go to this hook.
int g_boxes = 0;
std::string g_boxText, g_boxCaption;
// The hook gets nothing but the request, so what it sees has to go to globals. It answers at once,
// so no test waits for a person to press a button.
int32_t CountBox(const MESSAGE_BOX_REQUEST& r)
{
    ++g_boxes;
    g_boxText = r.text;
    g_boxCaption = r.caption;
    return IDOK;
}

class COUNTING_INTERFACE : public VIEWER_INTERFACE {
public:
    int created = 0, destroyed = 0;
    void Create() override { ++created; }
    void Destroy() override { ++destroyed; }
    void GetHelpText(HELP_LINES*) override {}
};

TEST(ViewerRegistry, CreateOnceAndDestroyOnlyWithTheOwnersToken)
{
    SetMessageBoxTestHook(CountBox);
    g_boxes = 0;
    GENERICVIEWER v;
    COUNTING_INTERFACE face;
    v.AddInterface(&face);
    // A value outside the token range 0 to 32767, so an out value that was never written cannot
    // pass for a token.
    int32_t token = -5;
    ASSERT_EQ(v.Create(&token), 1);
    EXPECT_GE(token, 0);
    EXPECT_LE(token, 32767);
    EXPECT_EQ(face.created, 1);
    int32_t second = -5;
    EXPECT_EQ(v.Create(&second), 0) << "a second registration is refused";
    EXPECT_EQ(second, -5) << "and leaves the out value";
    EXPECT_EQ(v.ownerToken, token);
    EXPECT_EQ(face.created, 1) << "and calls no hook";

    // One past the real token is certain to differ from it, even at the top of the range, where it
    // becomes 32768.
    v.Destroy(token + 1);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_boxText, "You are not the owner of the viewer ! Destroy call not allowed...");
    EXPECT_EQ(g_boxCaption, "ERROR : Viewer Destroy");
    EXPECT_EQ(v.ownerToken, token) << "a stranger's destroy changes nothing";
    EXPECT_EQ(face.destroyed, 0);
    v.Destroy(token);
    EXPECT_EQ(v.ownerToken, -1);
    EXPECT_EQ(face.destroyed, 1);
    // A wait of 0 only polls: the event must already be set when Destroy returns.
    EXPECT_TRUE(v.readyEvent.Wait(0)) << "destroy signals ready";
    // The interface is declared after the viewer and so is destroyed first; taking it out of the
    // list keeps the viewer from holding a dead pointer.
    v.RemoveInterface(&face);
    // The hook is global to the program and would otherwise catch the boxes of later tests.
    SetMessageBoxTestHook(nullptr);
}

// The owner check in Destroy compares tokens alone, so two live viewers with equal tokens could
// destroy each other.
TEST(ViewerRegistry, OwnerTokensDiffer)
{
    GENERICVIEWER a, b;
    int32_t ta = -1, tb = -1;
    a.Create(&ta);
    b.Create(&tb);
    EXPECT_NE(ta, tb);
}

TEST(ViewerRegistry, RemovingFromTheMiddleMovesTheLastIntoItsPlace)
{
    GENERICVIEWER v;
    COUNTING_INTERFACE a, b, c;
    v.AddInterface(&a);
    v.AddInterface(&b);
    v.AddInterface(&c);
    ASSERT_EQ(v.interfaces.count, 4) << "the built-in one and three";
    EXPECT_EQ(v.interfaces[0], v.shadowDebug);
    // Focus is set by hand to the interface about to go, so the removal has a stale pointer to
    // clear.
    v.focusedInterface = &a;
    // The list is a, b, c in slots 1 to 3. Removing a puts c in slot 1 and leaves b in slot 2, so
    // the order is not kept, and code that removes while walking upwards must look at the same
    // slot again.
    EXPECT_EQ(v.RemoveInterface(&a), 1);
    ASSERT_EQ(v.interfaces.count, 3);
    EXPECT_EQ(v.interfaces[1], &c) << "the last took the removed one's place";
    EXPECT_EQ(v.interfaces[2], &b);
    EXPECT_EQ(a.viewer, nullptr);
    EXPECT_EQ(v.focusedInterface, nullptr) << "a removed interface loses the focus";
    EXPECT_EQ(v.RemoveInterface(&a), 0) << "not in the list: no change";
    EXPECT_EQ(v.interfaces.count, 3);
    v.RemoveInterface(&b);
    v.RemoveInterface(&c);
}

// A key the UI receives asks for a UI frame even when no mouse position,
// button or modifier changed, so that a chord acts without waiting for the
// next move; plain function keys never reach the UI and ask for none.
TEST(ViewerKeyFrames, KeysTheUiSeesAskForAFrame)
{
    struct KEY_FRAME_CASE {
        uint32_t message;
        uint32_t key;
        int32_t wanted;
    };
    // Each release comes after the press of the same key, because one viewer takes the rows in
    // order. VK_F1 + 4 is F5, here without modifiers.
    const KEY_FRAME_CASE cases[] = {
        {WM_KEYDOWN, 'M', 1}, {WM_KEYUP, 'M', 1}, {WM_SYSKEYDOWN, 'M', 1},
        {WM_KEYDOWN, VK_F1 + 4, 0}, {WM_KEYUP, VK_F1 + 4, 0},
    };
    GENERICVIEWER v;
    for (const KEY_FRAME_CASE& c : cases) {
        v.uiRedrawWanted = 0;
        // The handler is called directly, with no window or message loop, so only its own decision
        // is tested. Without modifiers the key code equals the key, hence the same value twice.
        v.OnKeyMessage(c.message, c.key, 0, c.key);
        EXPECT_EQ(v.uiRedrawWanted, c.wanted) << "message " << c.message << " key " << c.key;
    }
}

// These hold before Create or any window. The run tests lean on several of them, such as the 1280
// by 720 size, the fps title and hash compare being on, and S as the hot key of the built-in
// interface.
TEST(ViewerRegistry, DefaultsOfAFreshViewer)
{
    GENERICVIEWER v;
    EXPECT_EQ(v.windowFlags, 0x19u);
    EXPECT_EQ(v.settings.passFlags, 7u);
    EXPECT_EQ(v.settings.hashCompare, 1);
    EXPECT_EQ(v.settings.fpsTitle, 1);
    EXPECT_EQ(v.placeWidth, 1280);
    EXPECT_EQ(v.placeHeight, 720);
    EXPECT_EQ(v.styleCode, 2);
    EXPECT_EQ(v.lastDispatchedMessage, 1u);
    EXPECT_EQ(v.frameScratchSize, 1048576u);
    EXPECT_FLOAT_EQ(v.clearColor[1], 0.4f);
    EXPECT_EQ(v.shadowDebug->hotKey, static_cast<uint32_t>('S'));
    EXPECT_EQ(v.shadowDebug->viewer, &v);
}

} // namespace
