// The program's message box: button sets, the test hook, the time-out, and
// answers, closing and text replacement from another thread.
#include "shell/viewer/message_box.h"

#include "platform/thread.h"
#include "platform/window_events.h"
#include "shell/gl/gx_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

// Each row gives a style, the ids expected in order and the zero-based default. MB_DEFBUTTON2 on
// three buttons gives index 1, while MB_DEFBUTTON3 on two would point at index 2, past the end, so
// 0 is expected.
TEST(MessageBoxButtons, SetsByStyle)
{
    struct { const char* name; uint32_t style; int32_t count; int32_t ids[5]; int32_t defaultIndex; } cases[] = {
        {"OK", MB_OK, 1, {IDOK}, 0},
        {"OK Cancel, exclamation (49)", 49, 2, {IDOK, IDCANCEL}, 0},
        {"abort retry ignore", MB_ABORTRETRYIGNORE, 3, {IDABORT, IDRETRY, IDIGNORE}, 0},
        {"yes no cancel, second default", MB_YESNOCANCEL | MB_DEFBUTTON2, 3, {IDYES, IDNO, IDCANCEL}, 1},
        {"yes no, third default falls back to the first", MB_YESNO | MB_DEFBUTTON3, 2, {IDYES, IDNO}, 0},
        {"retry cancel", MB_RETRYCANCEL, 2, {IDRETRY, IDCANCEL}, 0},
        {"cancel try continue with help", MB_CANCELTRYCONTINUE | MB_HELP, 4,
         {IDCANCEL, IDTRYAGAIN, IDCONTINUE, IDHELP}, 0},
        {"unknown set is OK", 0xF, 1, {IDOK}, 0},
        {"no buttons", MB_NO_BUTTONS | MB_OKCANCEL, 0, {}, 0},
        {"no table buttons, no help", MB_NO_TABLE_BUTTONS | MB_HELP, 0, {}, 0},
    };
    for (const auto& c : cases) {
        // The default starts at -1, an index no row expects, so a call that leaves it unwritten
        // fails even in the rows without buttons.
        int32_t ids[5] = {}, def = -1;
        const int32_t n = MessageBoxButtons(c.style, ids, &def);
        // An assertion that ends the test, because the loop below uses n as its bound for both
        // five-element arrays.
        ASSERT_EQ(n, c.count) << c.name;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(ids[i], c.ids[i]) << c.name << " button " << i;
        EXPECT_EQ(def, c.defaultIndex) << c.name;
    }
}

// What the hook saw last. Both texts are kept as strings of their own, so the checks made after
// the call do not depend on the request's texts lasting that long.
MESSAGE_BOX_REQUEST g_seen;
std::string g_seenText, g_seenCaption;
// The answer is IDYES whatever buttons were asked for. An OK box that returns IDYES therefore
// proves that the answer came from this hook.
int32_t AnswerYes(const MESSAGE_BOX_REQUEST& r)
{
    g_seen = r;
    g_seenText = r.text;
    g_seenCaption = r.caption;
    return IDYES;
}

TEST(MessageBoxHook, AnswersInPlaceOfShowing)
{
    // The hook is global and stays until the reset at the end of the test. The checks in between
    // are EXPECT ones, which do not leave the test early and so cannot skip that reset.
    SetMessageBoxTestHook(AnswerYes);
    // Longer than the limit, with one character that grows in UTF-8. The cut counts characters
    // before the conversion: 2047 are kept, 2046 of one byte and one of two, which makes 2048
    // bytes.
    std::string longText(3000, 'x');
    longText[10] = '\xE9'; // Windows-1252 e acute
    EXPECT_EQ(MessageBoxAnsi(nullptr, longText.c_str(), "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(g_seenCaption, "Question");
    EXPECT_EQ(g_seenText.size(), 2047u + 1u) << "cut to 2047 characters (one of them two bytes in UTF-8)";
    EXPECT_EQ(g_seenText.substr(10, 2), "\xC3\xA9");
    EXPECT_EQ(g_seen.timeoutMs, MESSAGE_BOX_NO_TIMEOUT);
    EXPECT_EQ(g_seen.buttonCount, 2);

    EXPECT_EQ(MessageBoxAnsi(nullptr, nullptr, nullptr, MB_OK), IDYES);
    EXPECT_EQ(g_seenCaption, "Error") << "a missing caption is the error caption";
    EXPECT_EQ(g_seenText, "");

    // The device's boxes come here once the viewer installed its boxes.
    InstallViewerMessageBoxes();
    ShowGlMessageBox("OpenGL Version: x", kGlContextFailedCaption, GX_MB_ICONERROR, 10000);
    EXPECT_EQ(g_seenCaption, "Failed creating OpenGL Context.\nPlease update your GPU drivers.");
    EXPECT_EQ(g_seen.timeoutMs, 10000u);
    // Once removed, the device's boxes go back to its log line.
    RemoveViewerMessageBoxes();
    // Cleared first, since the caption of the box before would otherwise still be there and look
    // like a new call.
    g_seenCaption.clear();
    ShowGlMessageBox("logged", "not a box", GX_MB_OK, GX_MB_WAIT);
    EXPECT_EQ(g_seenCaption, "") << "a removed installation still showed a box";
    SetMessageBoxTestHook(nullptr);
}

// Shows a real box on a helper thread (so that the test thread can answer it).
struct SHOWN_BOX {
    // The box's thread reads these while the box is up, so they are filled in before the thread
    // starts and left alone until it ends.
    MSGBOXPARAMS params;
    uint32_t timeoutMs = 5000;
    platform::EVENT ready{true};
    // Written by the box's thread through the address given in Main. The test thread reads it once
    // Show has seen the ready event, and again after Result has waited for the thread.
    MESSAGE_BOX* box = nullptr;
    // Stays -1 until the box has returned, which lets a test see that a box is still open. Atomic
    // because one thread stores it while another may load it.
    std::atomic<int32_t> result{-1};
    platform::THREAD* thread = nullptr;
    std::string text, caption;

    // Thread entry. It works directly on the SHOWN_BOX passed in, so that object has to stay in
    // place until the box returns.
    static uint32_t Main(void* a)
    {
        auto* s = static_cast<SHOWN_BOX*>(a);
        s->result.store(MessageBoxIndirectTimeout(&s->params, s->timeoutMs, &s->ready, &s->box));
        return 0;
    }
    bool Show(const char* t, uint32_t style)
    {
        // The strings are copied into members before their pointers are taken, so the parameters
        // do not depend on the caller's text.
        text = t;
        caption = "message box test";
        params.text = text.c_str();
        params.caption = caption.c_str();
        params.style = style;
        thread = platform::CreateThread(Main, this);
        // True only if the thread was created and the box reported ready within 10 s. Only then
        // may the caller use the handle.
        return thread && ready.Wait(10000);
    }
    // The first call waits up to 15 s for the thread and releases it. The pointer is then null, so
    // later calls, the destructor's among them, just return the stored answer.
    int32_t Result()
    {
        if (thread && platform::WaitThread(thread, 15000)) {
            platform::Release(thread);
            thread = nullptr;
        }
        return result.load();
    }
    // Waits for a box that a failed assertion left open. Unanswered, it ends by its time-out, 5 s
    // by default, which is well within the 15 s of the wait.
    ~SHOWN_BOX() { Result(); }
};

bool VideoUp()
{
    return platform::InitVideo();
}

TEST(MessageBoxShown, TimesOut)
{
    ASSERT_TRUE(VideoUp()) << platform::LastVideoError();
    SetMessageBoxTestHook(nullptr);
    MSGBOXPARAMS p;
    p.text = "This box goes away by itself.";
    p.caption = "time-out";
    p.style = MB_OK;
    const auto start = std::chrono::steady_clock::now();
    // Runs on the test thread with neither event nor handle, so nothing but the time-out can
    // answer it.
    EXPECT_EQ(MessageBoxIndirectTimeout(&p, 300, nullptr, nullptr), IDTIMEOUT);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Allows 10 ms less than the 300 asked for, to leave room for the difference between clocks.
    EXPECT_GE(ms, 290);
    // A box that ignored its time-out would wait for an answer for ever; the
    // bound leaves room for the window's making and teardown, which took
    // over 5 s under the sanitizers on a loaded machine.
    EXPECT_LT(ms, 30000);
}

TEST(MessageBoxShown, AnsweredFromAnotherThread)
{
    ASSERT_TRUE(VideoUp());
    SetMessageBoxTestHook(nullptr);
    struct { const char* name; uint32_t style; int32_t press; int32_t expected; } cases[] = {
        {"yes", MB_YESNO, IDYES, IDYES},
        {"no", MB_YESNO, IDNO, IDNO},
        {"cancel", MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL, IDCANCEL},
        {"retry", MB_RETRYCANCEL, IDRETRY, IDRETRY},
    };
    for (const auto& c : cases) {
        SHOWN_BOX s;
        ASSERT_TRUE(s.Show(c.name, c.style)) << c.name;
        ASSERT_NE(s.box, nullptr) << c.name;
        EXPECT_TRUE(MessageBoxPressButton(s.box, c.press)) << c.name;
        // Result has to come before the handle is checked: it waits for the thread that clears the
        // handle.
        EXPECT_EQ(s.Result(), c.expected) << c.name;
        EXPECT_EQ(s.box, nullptr) << c.name << ": the handle is cleared when the box ends";
    }
}

TEST(MessageBoxShown, KeysAnswerTheBox)
{
    ASSERT_TRUE(VideoUp());
    SetMessageBoxTestHook(nullptr);
    // Keys are Windows virtual-key codes. In the second row the focus starts on OK, Right moves it
    // to Cancel, and Enter presses the button that has the focus.
    struct { const char* name; uint32_t style; uint32_t keys[3]; int n; int32_t expected; } cases[] = {
        {"Enter presses the default", MB_YESNOCANCEL | MB_DEFBUTTON2, {0x0D}, 1, IDNO},
        {"Right then Enter", MB_OKCANCEL, {0x27, 0x0D}, 2, IDCANCEL},
        {"Esc cancels", MB_OKCANCEL, {0x1B}, 1, IDCANCEL},
    };
    for (const auto& c : cases) {
        SHOWN_BOX s;
        ASSERT_TRUE(s.Show(c.name, c.style)) << c.name;
        for (int i = 0; i < c.n; ++i) {
            platform::INPUT_EVENT e;
            e.kind = platform::INPUT_KEY_DOWN;
            e.virtualKey = c.keys[i];
            // The window belongs to the box until it returns.
            ASSERT_TRUE(platform::InjectInputEvent(MessageBoxWindow(s.box), e))
                << c.name;
        }
        EXPECT_EQ(s.Result(), c.expected) << c.name;
    }
}

TEST(MessageBoxShown, CloseRulesAndTextReplacement)
{
    ASSERT_TRUE(VideoUp());
    SetMessageBoxTestHook(nullptr);
    {
        // Yes/No: the close box does not answer it.
        SHOWN_BOX s;
        ASSERT_TRUE(s.Show("first text", MB_YESNO));
        // Kept apart from s.box, which is cleared when the box ends. The last check of this block
        // needs the old handle.
        MESSAGE_BOX* box = s.box;
        // A length of -1 takes the whole string. The 8 used further down keeps just the first
        // eight bytes, "cut here".
        EXPECT_TRUE(MessageBoxSetText(box, "second text, longer than the first one", -1));
        char text[64] = {};
        EXPECT_TRUE(MessageBoxGetText(box, text, sizeof(text)));
        EXPECT_STREQ(text, "second text, longer than the first one");
        EXPECT_TRUE(MessageBoxSetText(box, "cut here|not this", 8));
        EXPECT_TRUE(MessageBoxGetText(box, text, sizeof(text)));
        EXPECT_STREQ(text, "cut here");
        // True here means that the request was accepted, not that the box ended.
        EXPECT_TRUE(MessageBoxClose(box));
        // Gives the box's thread time to act on the close request. Without the pause, the result
        // could still be -1 merely because the request had not been handled yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(s.result.load(), -1) << "closing a yes/no box ended it";
        EXPECT_TRUE(MessageBoxPressButton(box, IDYES));
        EXPECT_EQ(s.Result(), IDYES);
        EXPECT_FALSE(MessageBoxSetText(box, "gone", -1)) << "a finished box takes no text";
    }
    {
        // OK/Cancel: the close box cancels.
        SHOWN_BOX s;
        ASSERT_TRUE(s.Show("close me", MB_OKCANCEL));
        EXPECT_TRUE(MessageBoxClose(s.box));
        EXPECT_EQ(s.Result(), IDCANCEL);
    }
    {
        // Not dismissable: neither Cancel nor close end it; the time-out does.
        SHOWN_BOX s;
        // Set before Show, because the thread reads it as soon as it runs. It is short since this
        // box can end in no other way.
        s.timeoutMs = 600;
        ASSERT_TRUE(s.Show("stay", MB_OKCANCEL | MB_NOT_DISMISSABLE));
        EXPECT_TRUE(MessageBoxPressButton(s.box, IDCANCEL));
        EXPECT_TRUE(MessageBoxClose(s.box));
        EXPECT_EQ(s.Result(), IDTIMEOUT);
    }
}

} // namespace
