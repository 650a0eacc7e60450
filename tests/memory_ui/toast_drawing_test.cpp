// Toast drawing: the stack of 400 x 75 windows in the bottom-right corner,
// fading and expiry counted in draws, clicks, concepts, pictures, and pushes
// from another thread while a window draws.
#include "memory_ui_fixture.h"

#include "memory/model/memory_lock.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/toast_drawing.h"
#include "platform/event.h"
#include "platform/thread.h"

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Pushes toasts and draws them one frame at a time, then reads the outcome from three places: the
// toast list, the ImGui windows found by name, and the vertices or commands those windows
// produced. DrawFrame is the clock of these tests, since a toast's life is counted in draws.
// Clicks are played as a series of mouse states with a draw after each change. The last test draws
// on this thread while another one pushes.
class ToastDrawing : public MEMORY_UI_TEST {
protected:
    int32_t DrawFrame()
    {
        int32_t drawn = 0;
        Frame([&] { drawn = DrawToasts(ctx); });
        return drawn;
    }
    // The suffix is the character whose code is i, not a digit: toast 1 is "Notif##" followed by
    // the byte 1, and toast 0 has no suffix. The name has to equal the drawn one byte for byte, or
    // FindWindowByName returns null.
    static std::string WindowName(int i)
    {
        std::string name = "Notif##";
        if (i > 0)
            name += static_cast<char>(i);
        return name;
    }
    std::string ToastTextAt(int32_t i)
    {
        TOAST_t toast;
        return GetToast(i, &toast) ? toast.text : "<none>";
    }
    // The largest alpha of the window's background vertices (0x1a1a1a).
    int BackgroundAlpha(const std::string& window)
    {
        ImGuiWindow* w = ImGui::FindWindowByName(window.c_str());
        if (!w)
            return -1;
        // Starting from -1 keeps "no background vertex" apart from a background faded to alpha 0.
        int alpha = -1;
        // The top byte of a vertex colour is its alpha; the mask removes it so that the background
        // is recognised at whatever stage of its fade. Its three colour bytes are equal, so their
        // order does not matter.
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if ((v.col & 0x00FFFFFFu) == 0x001A1A1Au)
                alpha = std::max(alpha, static_cast<int>(v.col >> 24));
        return alpha;
    }
};

TEST_F(ToastDrawing, ThreeToastsStackUpFromTheCorner)
{
    EXPECT_EQ(DrawFrame(), 0);
    PushToast("one", nullptr);
    PushToast("two", nullptr);
    PushToast("three", nullptr);
    EXPECT_EQ(DrawFrame(), 3);
    for (int i = 0; i < 3; ++i) {
        ImGuiWindow* window = ImGui::FindWindowByName(WindowName(i).c_str());
        ASSERT_NE(window, nullptr) << "toast " << i;
        EXPECT_EQ(window->Pos.x, 800.0f - 400.0f) << "toast " << i;
        // Toast i has its top at 600 - 75 * (i + 1): 525, 450 and 375 for the three of them.
        EXPECT_EQ(window->Pos.y, 600.0f - 75.0f * (i + 1)) << "toast " << i;
        EXPECT_EQ(window->Size.x, 400.0f) << "toast " << i;
        EXPECT_EQ(window->Size.y, 75.0f) << "toast " << i;
    }
    EXPECT_EQ(ToastTextAt(0), "one") << "the first pushed is at the bottom";
}

TEST_F(ToastDrawing, TheLastTakesTheStackPlaceOfAnExpiredOne)
{
    TOAST_OPTIONS brief;
    // A life of 6.0 lasts 300 draws, so one draw takes 0.02: 0.05 falls to 0.03, 0.01 and then
    // below zero. The fourth draw is therefore the first to count two toasts.
    brief.time = 0.05f; // three draws
    PushToastWith("bottom", nullptr, brief);
    PushToast("middle", nullptr);
    PushToast("top", nullptr);
    std::vector<int32_t> counts;
    for (int draw = 0; draw < 4; ++draw)
        counts.push_back(DrawFrame());
    EXPECT_EQ(counts, (std::vector<int32_t>{3, 3, 3, 2}));
    // The last toast moves into index 0 and "middle" keeps index 1, so push order is not kept
    // after an expiry.
    EXPECT_EQ(ToastTextAt(0), "top");
    EXPECT_EQ(ToastTextAt(1), "middle");
}

TEST_F(ToastDrawing, TimeCountsDrawsAndTheLastFiftyFade)
{
    // The range of one draw allows for the rounding left by many small float steps. A time of 0.0
    // still gets one draw.
    struct {
        float time;
        int minDraws, maxDraws; // draws until the toast is gone (float steps)
    } lives[] = {{6.0f, 300, 301}, {10.0f, 500, 501}, {0.0f, 1, 1}};
    for (const auto& life : lives) {
        ClearToasts();
        TOAST_OPTIONS options;
        options.time = life.time;
        PushToastWith("fading", nullptr, options);
        int draws = 0;
        // The limit of 1000 ends the loop if a toast does not expire; the upper bound below then
        // reports it.
        while (ToastCount() > 0 && draws < 1000) {
            DrawFrame();
            ++draws;
        }
        EXPECT_GE(draws, life.minDraws) << "time " << life.time;
        EXPECT_LE(draws, life.maxDraws) << "time " << life.time;
    }
    // With 300 draws of life, alpha is 255 times the draws left over 50, capped at 255: after 260
    // draws 40 are left, giving 204, and after 290 draws 10 are left, giving 51. After 240 the 60
    // left are still outside the fade.
    struct {
        int drawsBefore;
        int alpha;
    } fades[] = {{0, 255}, {240, 255}, {260, 204}, {280, 102}, {290, 51}};
    for (const auto& f : fades) {
        ClearToasts();
        PushToast("fading", nullptr);
        for (int i = 0; i < f.drawsBefore; ++i)
            DrawFrame();
        // The draw that is measured comes after the counted ones, because the vertices read below
        // are those of the latest frame.
        DrawFrame();
        EXPECT_NEAR(BackgroundAlpha(WindowName(0)), f.alpha, 1) << "after " << f.drawsBefore << " draws";
    }
}

TEST_F(ToastDrawing, AnEmptyToastShowsAnEmptyWindowUntilItExpires)
{
    PushToast("", nullptr);
    EXPECT_EQ(DrawFrame(), 1);
    ImGuiWindow* window = ImGui::FindWindowByName(WindowName(0).c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    // The draw checked above already counts towards the toast's life.
    int draws = 1;
    while (ToastCount() > 0 && draws < 400) {
        DrawFrame();
        ++draws;
    }
    EXPECT_LE(draws, 301);
    // ImGui clears Active when the next frame begins, so one more frame without the toast is
    // needed before the window reads as inactive.
    DrawFrame();
    EXPECT_FALSE(window->Active);
}

// The callback is a plain function pointer and cannot capture, so its results go through these
// globals. The test resets the call count before use.
int g_drawCalls = 0;
int g_argument = 0;
void PushingCallback(int32_t a, int32_t b)
{
    ++g_drawCalls;
    // The two arguments stay apart in one number: 4 and 2 give 402, and swapped they would give
    // 204.
    g_argument = a * 100 + b;
    PushToast("pushed by a callback", nullptr); // the list is unlocked by now
}

TEST_F(ToastDrawing, AClickOnAToastCallsItsCallbackOnce)
{
    g_drawCalls = 0;
    TOAST_OPTIONS options;
    options.callback = PushingCallback;
    options.argument1 = 4;
    options.argument2 = 2;
    PushToastWith("click me", nullptr, options);
    // The point (600, 570) lies inside the lowest toast, which spans x 400 to 800 and y 525 to
    // 600.
    const ImVec2 inside(800.0f - 200.0f, 600.0f - 30.0f);
    // ImGui works out the hovered window from windows it already knows, so the toast is drawn with
    // the mouse over it before the press. Press and release then get a frame each.
    SetMouse(inside, 0, false);
    DrawFrame();
    DrawFrame();
    SetMouse(inside, 0, true);
    DrawFrame();
    EXPECT_EQ(g_drawCalls, 0) << "called on release";
    SetMouse(inside, 0, false);
    DrawFrame();
    EXPECT_EQ(g_drawCalls, 1);
    EXPECT_EQ(g_argument, 402);
    // The clicked toast stays in the list, next to the one its callback pushed.
    EXPECT_EQ(ToastCount(), 2);
    DrawFrame();
    EXPECT_EQ(g_drawCalls, 1);
}

TEST_F(ToastDrawing, APictureIsDrawnBeforeTheText)
{
    PushToastFrom(42, "with a picture");
    DrawFrame();
    ImGuiWindow* window = ImGui::FindWindowByName(WindowName(0).c_str());
    ASSERT_NE(window, nullptr);
    bool found = false;
    // The number given to PushToastFrom comes back as the texture of a draw command, so the test
    // needs no real texture.
    for (const ImDrawCmd& cmd : window->DrawList->CmdBuffer)
        found = found || cmd.TextureId == reinterpret_cast<ImTextureID>(static_cast<intptr_t>(42));
    EXPECT_TRUE(found) << "a draw command with the picture's texture";
}

TEST_F(ToastDrawing, AConceptShowsWhenItsMemoryIsFree)
{
    CONCEPT* chat = Concept("Chat");
    PushToast(chat, "has been added", nullptr);
    // How far the toast's contents reach.
    auto drawn = [&] {
        DrawFrame();
        ImGuiWindow* window = ImGui::FindWindowByName(WindowName(0).c_str());
        return window ? window->DC.CursorMaxPos.x : 0.0f;
    };
    const float freeWidth = drawn();
    // Another thread holds the memory: the toast shows "..." in its place.
    float lockedWidth = 0.0f;
    {
        // The block ends the hold before the button is tried below, because opening the
        // description needs the memory free again.
        MEMORY_HOLDER holder(memory.get());
        ASSERT_TRUE(holder.Held());
        lockedWidth = drawn();
    }
    EXPECT_LT(lockedWidth, freeWidth) << "\"...\" is narrower than \"Chat\"";
    // The button opens the concept's description.
    const ImVec2 button(800.0f - 400.0f + ImGui::GetStyle().WindowPadding.x + 8.0f,
                        600.0f - 75.0f + ImGui::GetStyle().WindowPadding.y + 6.0f);
    SetMouse(button, 0, false);
    DrawFrame();
    DrawFrame();
    SetMouse(button, 0, true);
    DrawFrame();
    SetMouse(button, 0, false);
    DrawFrame();
    EXPECT_NE(IM_DESC_WINDOW::GetInterface(chat), nullptr);
}

TEST_F(ToastDrawing, PushesFromAnotherThreadWhileDrawingLoseNothing)
{
    // Being a constant expression, it can be read in the thread's lambda without a capture; a
    // lambda with captures would not convert to the function pointer CreateThread takes.
    constexpr int kPushes = 400;
    std::atomic<bool> started{false};
    struct ARGS {
        std::atomic<bool>* started;
    } args{&started};
    platform::THREAD* pusher = platform::CreateThread(
        [](void* a) -> uint32_t {
            auto* p = static_cast<ARGS*>(a);
            p->started->store(true);
            TOAST_OPTIONS longLived;
            longLived.time = 1000.0f; // none expires during the test
            for (int i = 0; i < kPushes; ++i) {
                char text[32];
                std::snprintf(text, sizeof(text), "toast %d", i);
                PushToastWith(text, nullptr, longLived);
                // Giving up the processor at every sixteenth push lets draws fall between pushes,
                // which is the overlap under test.
                if (i % 16 == 0)
                    platform::YieldThread();
            }
            return 0;
        },
        &args);
    ASSERT_NE(pusher, nullptr);
    int frames = 0;
    // A wait of 0 only polls, so this thread keeps drawing until the pusher ends. The frame limit
    // keeps a stuck pusher from hanging the loop, and the longer wait below then decides.
    while (!platform::WaitThread(pusher, 0) && frames < 100000) {
        DrawFrame();
        ++frames;
    }
    ASSERT_TRUE(platform::WaitThread(pusher, 10000));
    platform::Release(pusher);
    EXPECT_TRUE(started.load());
    DrawFrame();
    ASSERT_EQ(ToastCount(), kPushes);
    // A set drops duplicates, so 400 distinct texts from 400 toasts mean that none was overwritten
    // or repeated.
    std::set<std::string> texts;
    for (int i = 0; i < kPushes; ++i)
        texts.insert(ToastTextAt(i));
    EXPECT_EQ(texts.size(), static_cast<size_t>(kPushes)) << "each toast once";
    EXPECT_EQ(texts.count("toast 0"), 1u);
    EXPECT_EQ(texts.count("toast 399"), 1u);
}

} // namespace
