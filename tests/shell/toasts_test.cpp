// The toast list: what a push stores (the text copied and cut to 511
// characters, the optional fields), the removal-free reads, and the drawing
// slot.
#include "shell/ui/toasts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the process-wide toast list through its free functions: the push calls append entries,
// ToastCount and GetToast read them back by index, and DrawToastList passes the drawing to the
// function held in the drawer slot. List and slot outlive a single test, so the fixture empties
// the list before and after each one and clears the slot afterwards. Without that, the counts and
// indices expected here would depend on which tests ran before.
struct ToastList : ::testing::Test {
    void SetUp() override { ClearToasts(); }
    void TearDown() override
    {
        ClearToasts();
        SetToastDrawer(nullptr);
    }
    static TOAST_t At(int32_t i)
    {
        TOAST_t toast{};
        // A non-fatal check, because gtest's ASSERT macros need a function returning void; after a
        // failed read the caller still goes on with whatever toast holds.
        EXPECT_TRUE(GetToast(i, &toast)) << "entry " << i;
        return toast;
    }
};

void Callback(int32_t, int32_t) {}

TEST_F(ToastList, PushesStoreTheirFields)
{
    // Made-up addresses that serve as identities: they are only passed in and compared, never
    // dereferenced by the test.
    auto* leading = reinterpret_cast<CONCEPT*>(0x1000);
    auto* trailing = reinterpret_cast<CONCEPT*>(0x2000);
    auto* note = reinterpret_cast<NOTE*>(0x3000);
    char text[16] = "first";
    PushToast(text, trailing);
    text[0] = 'X'; // the list holds its own copy
    PushToast(nullptr, nullptr);
    PushToastF("Quantity of vote simulations canno't be lower than %d", 35);
    const std::string longText(600, 'a');
    PushToast(longText.c_str(), nullptr);
    PushToast(leading, "has been added to the parents of", trailing);
    PushToastFrom(7, "with a picture");
    PushNoteToast(note, 10.0f);
    TOAST_OPTIONS options;
    options.time = 2.5f;
    options.callback = Callback;
    options.argument1 = 3;
    options.argument2 = 4;
    PushToastWith("every field", nullptr, options);
    // Eight pushes leave seven entries. The check is fatal because the loop below reads entries 0
    // to 6.
    ASSERT_EQ(ToastCount(), 7) << "a null text adds nothing";

    struct {
        const char* text;
        CONCEPT* leading;
        CONCEPT* trailing;
        int32_t picture;
        NOTE* note;
        // Pushes that name no time expect 6. The values 6, 10 and 2.5 are exact in a float, so
        // plain equality holds.
        float remaining;
    } cases[] = {
        {"first", nullptr, trailing, -1, nullptr, 6.0f},
        {"Quantity of vote simulations canno't be lower than 35", nullptr, nullptr, -1, nullptr, 6.0f},
        {nullptr, nullptr, nullptr, -1, nullptr, 6.0f}, // the long text, below
        {"has been added to the parents of", leading, trailing, -1, nullptr, 6.0f},
        {"with a picture", nullptr, nullptr, 7, nullptr, 6.0f},
        {"", nullptr, nullptr, -1, note, 10.0f},
        {"every field", nullptr, nullptr, -1, nullptr, 2.5f},
    };
    for (int32_t i = 0; i < 7; ++i) {
        const TOAST_t toast = At(i);
        if (cases[i].text) {
            EXPECT_STREQ(toast.text, cases[i].text) << "entry " << i;
        }
        EXPECT_EQ(toast.leading, cases[i].leading) << "entry " << i;
        EXPECT_EQ(toast.trailing, cases[i].trailing) << "entry " << i;
        EXPECT_EQ(toast.picture, cases[i].picture) << "entry " << i;
        EXPECT_EQ(toast.note, cases[i].note) << "entry " << i;
        EXPECT_EQ(toast.remaining, cases[i].remaining) << "entry " << i;
    }
    EXPECT_EQ(std::string(At(2).text), std::string(511, 'a')) << "cut to 511 characters";
    const TOAST_t last = At(6);
    EXPECT_EQ(last.callback, Callback);
    EXPECT_EQ(last.argument1, 3);
    EXPECT_EQ(last.argument2, 4);
    EXPECT_EQ(At(0).callback, nullptr);
    TOAST_t none;
    // With seven entries the last index is 6, so 7 is the first one past the end.
    EXPECT_FALSE(GetToast(7, &none));
    EXPECT_FALSE(GetToast(-1, &none));
}

TEST_F(ToastList, DrawnOnlyThroughTheSlot)
{
    PushToast("one", nullptr);
    EXPECT_EQ(DrawToastList(nullptr), 0) << "no drawer installed";
    // Ten times the count lets the value 10 show both that the drawer ran with one entry present
    // and that its result came back.
    SetToastDrawer([](ImGuiContext*) { return ToastCount() * 10; });
    EXPECT_EQ(DrawToastList(nullptr), 10);
    SetToastDrawer(nullptr);
    EXPECT_EQ(DrawToastList(nullptr), 0);
    EXPECT_EQ(ToastCount(), 1) << "nothing drawn, nothing removed";
}

} // namespace
