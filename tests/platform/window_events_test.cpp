// Injected events come back through the window's queue as the same input:
// keys with their virtual-key code and modifiers, text, buttons, wheel
// deltas and window events; user messages translate too.
#include "platform/gl_window.h"
#include "platform/key_map.h"
#include "platform/window_events.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform;

// Sends one event of each chosen kind into a real window's queue, then reads the queue back and
// compares the fields that kind carries. Every event takes the path a user's input takes on its
// way out: wait for it, translate it to INPUT_EVENT, then release it. The display mixes in events
// of its own, so the reader walks the list in order and skips what does not match the next
// expected kind. User messages and refused injections follow on the same window, and the focus
// counter is tested apart, without a window.
TEST(WindowEvents, InjectedEventsComeBackTranslated)
{
    ASSERT_TRUE(InitVideo()) << "no display (run under xvfb-run): " << LastVideoError();
    WINDOW_DESC desc;
    desc.title = "window_events_test";
    desc.width = 64;
    desc.height = 48;
    NATIVE_WINDOW* window = CreateNativeWindow(desc);
    ASSERT_NE(window, nullptr) << LastVideoError();

    INPUT_EVENT cases[8];
    cases[0].kind = INPUT_KEY_DOWN;
    cases[0].virtualKey = 'S';
    cases[0].modifiers = KEYMOD_CTRL | KEYMOD_SHIFT;
    // Only the Ctrl side is named, although Shift is held too, so the check below masks the sides
    // down to the two Ctrl bits.
    cases[0].sides = KEYSIDE_RIGHT_CTRL;
    cases[1].kind = INPUT_KEY_UP;
    cases[1].virtualKey = 0x7A; // F11
    cases[2].kind = INPUT_TEXT;
    // UTF-8 for "été": three characters in five bytes, which shows that text outside ASCII comes
    // through whole. The "t" is no hex digit, so it ends the escape before it.
    std::strcpy(cases[2].text, "\xC3\xA9t\xC3\xA9");
    cases[3].kind = INPUT_BUTTON_DOWN;
    cases[3].button = INPUT_BUTTON_RIGHT;
    cases[3].x = 12;
    cases[3].y = 34;
    cases[4].kind = INPUT_WHEEL;
    cases[4].wheelDelta = -240;
    cases[5].kind = INPUT_MOUSE_MOVE;
    cases[5].x = 3;
    cases[5].y = 4;
    cases[5].buttons = 1u << INPUT_BUTTON_LEFT;
    cases[6].kind = INPUT_CLOSE;
    cases[7].kind = INPUT_MOVED;
    cases[7].x = 300;
    cases[7].y = 200;
    for (const INPUT_EVENT& c : cases)
        ASSERT_TRUE(InjectInputEvent(window, c)) << "kind " << c.kind;

    int got = 0;
    // At most 200 tries of 20 ms, about four seconds of empty waiting, so a lost event ends the
    // loop. Skipped display events use up tries as well.
    for (int attempt = 0; attempt < 200 && got < 8; ++attempt) {
        WINDOW_EVENT ev;
        if (!WaitWindowEvent(window, &ev, 20))
            continue;
        INPUT_EVENT in;
        const bool known = TranslateWindowEvent(ev, &in);
        // Released only after translation has read it; the checks below use the translated copy in
        // "in".
        ReleaseWindowEvent(ev);
        // The display adds events of its own (shown, exposed ...): only the
        // injected kinds, in order, are checked.
        if (!known || in.kind != cases[got].kind)
            continue;
        // got is both the count and the index of the next expected event, so order matters: if the
        // third event were lost, got would stay at 2 and the final check would fail.
        const INPUT_EVENT& c = cases[got];
        switch (c.kind) {
        case INPUT_KEY_DOWN:
            EXPECT_EQ(in.virtualKey, static_cast<uint32_t>('S'));
            EXPECT_TRUE(in.hasModifiers);
            EXPECT_EQ(in.modifiers, KEYMOD_CTRL | KEYMOD_SHIFT);
            EXPECT_EQ(in.sides & (KEYSIDE_LEFT_CTRL | KEYSIDE_RIGHT_CTRL), KEYSIDE_RIGHT_CTRL);
            break;
        case INPUT_KEY_UP: EXPECT_EQ(in.virtualKey, 0x7Au); break;
        case INPUT_TEXT: EXPECT_STREQ(in.text, "\xC3\xA9t\xC3\xA9"); break;
        case INPUT_BUTTON_DOWN:
            EXPECT_EQ(in.button, INPUT_BUTTON_RIGHT);
            EXPECT_EQ(in.x, 12);
            EXPECT_EQ(in.y, 34);
            break;
        case INPUT_WHEEL: EXPECT_EQ(in.wheelDelta, -240); break;
        case INPUT_MOUSE_MOVE:
            EXPECT_EQ(in.x, 3);
            EXPECT_EQ(in.buttons, 1u << INPUT_BUTTON_LEFT);
            break;
        case INPUT_MOVED:
            EXPECT_EQ(in.x, 300);
            EXPECT_EQ(in.y, 200);
            break;
        // A close request carries no fields to compare; its arrival in the right place is the
        // whole check.
        default: break;
        }
        ++got;
    }
    EXPECT_EQ(got, 8) << "not every injected event came back";

    ASSERT_TRUE(PostWindowUserEvent(window, 0x406, 7, 9));
    WINDOW_EVENT ev;
    INPUT_EVENT in;
    bool user = false;
    // The order of the conditions matters: ev is filled only when the wait succeeds, and in only
    // when the translation does. Other events pass by until the user message comes.
    for (int attempt = 0; attempt < 50 && !user; ++attempt)
        if (WaitWindowEvent(window, &ev, 20) && TranslateWindowEvent(ev, &in) && in.kind == INPUT_USER)
            user = in.user.code == 0x406 && in.user.a == 7 && in.user.b == 9;
    EXPECT_TRUE(user);

    INPUT_EVENT none;
    none.kind = INPUT_NONE;
    EXPECT_FALSE(InjectInputEvent(window, none));
    EXPECT_FALSE(InjectInputEvent(nullptr, cases[0]));
    DestroyNativeWindow(window);
}

TEST(WindowEvents, FocusCountNeverGoesBelowZero)
{
    // The count is shared by the whole process and may not be zero here, so the test works from
    // whatever it finds.
    const int start = FocusedWindowCount();
    NoteWindowFocus(true);
    EXPECT_EQ(FocusedWindowCount(), start + 1);
    NoteWindowFocus(false);
    // Runs start + 1 times, one more than the count can take: from 1 it goes to 0 and must then
    // stay there.
    for (int i = 0; i <= start; ++i)
        NoteWindowFocus(false);
    EXPECT_EQ(FocusedWindowCount(), 0);
    // Puts the count back to where the test found it, for whatever runs next in this process.
    for (int i = 0; i < start; ++i)
        NoteWindowFocus(true);
}

} // namespace
