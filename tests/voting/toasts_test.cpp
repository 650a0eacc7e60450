// Tests of the toast list: copy and cut of the text, formatting, life time,
// the bound on the list, and the drawing of the list.
#include "vote_panel_fixture.h"
#include "voting/toasts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pushes messages onto the one toast list that the free functions share, then reads it back or
// draws it. The list outlives a test, so it is cleared before and after each one. Time is an
// argument of the calls that count and draw, so expiry is tested without waiting.
struct TOAST_LIST : ::testing::Test {
    void SetUp() override { ClearToasts(); }
    void TearDown() override { ClearToasts(); }
};

TEST_F(TOAST_LIST, TextsAreCopiedAndCut)
{
    char text[16] = "first";
    PushToast(text, nullptr);
    text[0] = 'X'; // the list holds its own copy
    // A null text adds nothing, which is why four pushes leave three toasts.
    PushToast(nullptr, nullptr);
    PushToastF("Quantity of vote simulations canno't be lower than %d", 35);
    const std::string longText(700, 'a');
    PushToast(longText.c_str(), nullptr);
    const double now = ToastClockSeconds();
    ASSERT_EQ(LiveToastCount(now), 3);
    EXPECT_STREQ(ToastText(0), "first");
    EXPECT_STREQ(ToastText(1), "Quantity of vote simulations canno't be lower than 35");
    // 511 characters remain of the 700. An index outside the list gives an empty string, not null.
    EXPECT_EQ(std::string(ToastText(2)), std::string(511, 'a'));
    EXPECT_STREQ(ToastText(3), "");
    EXPECT_STREQ(ToastText(-1), "");
}

TEST_F(TOAST_LIST, LifeTimeAndBound)
{
    PushToast("one", nullptr);
    const double now = ToastClockSeconds();
    struct {
        double after;
        int32_t live;
    } cases[] = {{0.0, 1}, {5.9, 1}, {6.01, 0}};
    for (const auto& c : cases) {
        ClearToasts();
        PushToast("one", nullptr);
        // The clock was read before this push, so the toast is a little younger than the stated
        // age; 6.01 leaves 10 ms for that.
        EXPECT_EQ(LiveToastCount(now + c.after), c.live) << c.after << " s later";
    }
    ClearToasts();
    // Three more than fit, so toasts 0 to 2 are dropped.
    for (int i = 0; i < kToastMaxCount + 3; ++i)
        PushToastF("toast %d", i);
    ASSERT_EQ(LiveToastCount(ToastClockSeconds()), kToastMaxCount);
    EXPECT_STREQ(ToastText(0), "toast 3") << "the oldest go first";
}

TEST_F(TOAST_LIST, DrawnWhileAlive)
{
    PANEL_UI ui;
    int32_t drawn = -1;
    ui.Frame([&] { drawn = DrawToasts(ui.context, ToastClockSeconds()); });
    EXPECT_EQ(drawn, 0);
    PushToast("Maximal number of options : 12 (due to 32bits calculations)", nullptr);
    ui.Frame([&] { drawn = DrawToasts(ui.context, ToastClockSeconds()); });
    EXPECT_EQ(drawn, 1);
    ui.Frame([&] { drawn = DrawToasts(ui.context, ToastClockSeconds() + kToastLifeSeconds + 0.1); });
    EXPECT_EQ(drawn, 0) << "an expired toast is no longer drawn";
}

} // namespace
