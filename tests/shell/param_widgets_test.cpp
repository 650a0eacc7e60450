// Parameter-block widgets: sizes, presses, disabled states, colours given or
// left unset, logging, the slider's formats and power curve, the separator's
// height, menu items in popups, and windows that skip their items.
#include "shell/ui/param_widgets.h"

#include "ui_widget_test_context.h"

#include <cstring>

namespace {

// Average height of a set of vertices. Y grows downwards, so a smaller mean lies higher on the
// screen. Comparing the means of two colours tells which one is on top without knowing the exact
// outline. An empty set gives 0 instead of dividing by zero.
float MeanY(const std::vector<ImVec2>& points)
{
    float sum = 0.0f;
    for (const ImVec2& p : points)
        sum += p.y;
    return points.empty() ? 0.0f : sum / points.size();
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

//-------------------------------------------------------------------------
// Button
//-------------------------------------------------------------------------

class ButtonTest : public UI_WIDGET_TEST {};

// The bevel adds 2 pixels only on an axis whose size is left at 0 and so comes from the label.
// With (90, 0) the width stays 90 and just the height grows.
TEST_F(ButtonTest, BevelMakesTheButtonTwoPixelsWiderAndTaller)
{
    struct {
        const char* label;
        ImVec2 size;
        ImVec2 growth;
    } cases[] = {
        {"OK", ImVec2(0, 0), ImVec2(2, 2)},
        {"Re-do votes", ImVec2(0, 0), ImVec2(2, 2)},
        {"##hidden", ImVec2(0, 0), ImVec2(2, 2)},
        {"Fixed", ImVec2(120, 30), ImVec2(0, 0)}, // a given size stays the size
        {"Wide", ImVec2(90, 0), ImVec2(0, 2)},
    };
    for (const auto& c : cases) {
        ImVec2 plain, bevelled;
        Frame([&] {
            BUTTON_DESC_t desc;
            desc.label = c.label;
            desc.size = c.size;
            ButtonFromDesc(nullptr, desc);
            plain = ImGui::GetItemRectSize();
            desc.flags = BUTTON_BEVEL;
            // Both buttons share a label in one window, so the second needs an id text of its own
            // to keep their ids apart.
            desc.idText = "bevelled";
            ButtonFromDesc(nullptr, desc);
            bevelled = ImGui::GetItemRectSize();
        });
        EXPECT_EQ(bevelled.x - plain.x, c.growth.x) << c.label;
        EXPECT_EQ(bevelled.y - plain.y, c.growth.y) << c.label;
    }
}

// The part from "##" on belongs to the id and is not shown, so the expected size is measured from
// the visible "Save graphs" alone.
TEST_F(ButtonTest, FitsTheLabelWithTheButtonPadding)
{
    ImVec2 size, text;
    Frame([&] {
        BUTTON_DESC_t desc;
        desc.label = "Save graphs##cache";
        ButtonFromDesc(nullptr, desc);
        size = ImGui::GetItemRectSize();
        text = ImGui::CalcTextSize("Save graphs");
    });
    EXPECT_EQ(size.x, text.x + 8.0f); // button padding 4 x 3 on each side
    EXPECT_EQ(size.y, text.y + 6.0f);
}

// First compares DrawButton with a button described by hand with the bevel and release flags, then
// follows one click frame by frame.
TEST_F(ButtonTest, DrawButtonIsBevelledAndPressesOnRelease)
{
    ImVec2 drawn, described, min;
    Frame([&] {
        DrawButton(nullptr, "Go");
        drawn = ImGui::GetItemRectSize();
        min = ImGui::GetItemRectMin();
        BUTTON_DESC_t desc;
        desc.label = "Go";
        // Keeps the id different from that of the DrawButton above, which has the same label.
        desc.idText = "other";
        desc.flags = BUTTON_BEVEL | BUTTON_PRESSED_ON_CLICK_RELEASE;
        ButtonFromDesc(nullptr, desc);
        described = ImGui::GetItemRectSize();
    });
    EXPECT_EQ(drawn.x, described.x);
    EXPECT_EQ(drawn.y, described.y);

    // Down then up: pressed once, in the frame of the release.
    std::vector<int> pressedInFrame;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(min.x + 3, min.y + 3);
    // Five frames: pointer over the button, button down, still down, released, idle. Only the
    // fourth may report a press, which gives 0, 0, 0, 1, 0. A press on the way down would show in
    // the second.
    for (bool down : {false, true, true, false, false}) {
        io.MouseDown[0] = down;
        Frame([&] { pressedInFrame.push_back(DrawButton(nullptr, "Go") ? 1 : 0); });
    }
    EXPECT_EQ(pressedInFrame, (std::vector<int>{0, 0, 0, 1, 0}));
}

// The first frame only finds out where the button is. Each row then clicks the same spot, so the
// disabled rows differ from the working ones in nothing but the flag.
TEST_F(ButtonTest, DisabledButtonIsNeverPressed)
{
    ImVec2 min;
    Frame([&] {
        DrawButton(nullptr, "Go");
        min = ImGui::GetItemRectMin();
    });
    struct {
        uint32_t flags;
        int presses;
    } cases[] = {
        {BUTTON_PRESSED_ON_CLICK_RELEASE, 1},
        {BUTTON_PRESSED_ON_CLICK, 1},
        {BUTTON_PRESSED_ON_CLICK_RELEASE | BUTTON_DISABLED, 0},
        {BUTTON_PRESSED_ON_CLICK | BUTTON_DISABLED, 0},
    };
    // Both ways of pressing are tried with and without BUTTON_DISABLED, which has to win over
    // either.
    for (const auto& c : cases) {
        const int presses = Click(ImVec2(min.x + 3, min.y + 3), [&] {
            BUTTON_DESC_t desc;
            desc.label = "Go";
            desc.flags = c.flags;
            return ButtonFromDesc(nullptr, desc);
        });
        EXPECT_EQ(presses, c.presses) << "flags 0x" << std::hex << c.flags;
    }
}

// The colour is passed together with hasButtonColour. Drawn without the pointer, the exact value
// is expected. Once hovered, that value has to be gone from the frame and the lightened one
// present.
TEST_F(ButtonTest, GivenButtonColourIsLightenedWhenHovered)
{
    const uint32_t colour = 0xFF204080;
    ImVec2 min;
    // The same body runs in every frame and records the position each time, so the pointer can be
    // placed after the first frame.
    auto body = [&] {
        BUTTON_DESC_t desc;
        desc.label = "Colour";
        desc.buttonColour = colour;
        desc.hasButtonColour = 1;
        ButtonFromDesc(nullptr, desc);
        min = ImGui::GetItemRectMin();
    };
    Frame(body);
    EXPECT_FALSE(VerticesOf(colour).empty()) << "the frame is drawn in the given colour";
    MoveMouse(ImVec2(min.x + 2, min.y + 2));
    Frame(body);
    Frame(body);
    EXPECT_TRUE(VerticesOf(colour).empty());
    EXPECT_FALSE(VerticesOf(LightenColor(colour, 0.17f)).empty()) << "hovered: lightened by 0.17";
}

// The three style colours are made distinct, so the vertices tell which state was chosen. Not
// hovered, a held-look button keeps the normal colour and only its bevel turns round. Hovered, it
// takes the active colour and not the hovered one, although the mouse button is up.
TEST_F(ButtonTest, HeldLookUsesTheActiveColourOnlyWhenHovered)
{
    ImGui::GetStyle().Colors[ImGuiCol_Button] = ImGui::ColorConvertU32ToFloat4(0xFF101010);
    ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered] = ImGui::ColorConvertU32ToFloat4(0xFF202020);
    ImGui::GetStyle().Colors[ImGuiCol_ButtonActive] = ImGui::ColorConvertU32ToFloat4(0xFF303030);
    ImVec2 min;
    auto body = [&] {
        BUTTON_DESC_t desc;
        desc.label = "Toggle";
        desc.flags = BUTTON_HELD_LOOK | BUTTON_BEVEL;
        ButtonFromDesc(nullptr, desc);
        min = ImGui::GetItemRectMin();
    };
    Frame(body);
    EXPECT_FALSE(VerticesOf(0xFF101010).empty());
    // Counted as held: the bevel's light edge is at the bottom-right.
    EXPECT_GT(MeanY(VerticesOf(kBevelLight)), MeanY(VerticesOf(kBevelDark)));
    MoveMouse(ImVec2(min.x + 2, min.y + 2));
    Frame(body);
    Frame(body);
    EXPECT_FALSE(VerticesOf(0xFF303030).empty());
    EXPECT_TRUE(VerticesOf(0xFF202020).empty());
}

// Compares the mean heights of the light and dark edge colours. At rest, light lies above dark;
// while the mouse button is held on the widget, the order is reversed.
TEST_F(ButtonTest, BevelIsLightOnTopUnlessHeld)
{
    ImVec2 min;
    auto body = [&] {
        DrawButton(nullptr, "Bevel");
        min = ImGui::GetItemRectMin();
    };
    Frame(body);
    EXPECT_LT(MeanY(VerticesOf(kBevelLight)), MeanY(VerticesOf(kBevelDark)));
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(min.x + 3, min.y + 3);
    // A frame with the pointer over the button and the mouse button still up, so that the press in
    // the next one starts on the widget.
    Frame(body);
    io.MouseDown[0] = true;
    Frame(body);
    Frame(body);
    EXPECT_GT(MeanY(VerticesOf(kBevelLight)), MeanY(VerticesOf(kBevelDark))) << "held: the colours swap";
    // Lets go of the mouse button, so that the input is not left held when the test ends.
    io.MouseDown[0] = false;
}

// The percent sign in the tip checks that the text is shown as it is and not taken as a format
// string.
TEST_F(ButtonTest, TooltipShowsAfterHalfASecondOfHover)
{
    ImVec2 min;
    auto body = [&] {
        DrawButton(nullptr, "Tip", ImVec2(0, 0), "100% sure");
        min = ImGui::GetItemRectMin();
    };
    Frame(body);
    MoveMouse(ImVec2(min.x + 2, min.y + 2));
    // With 0.2 s a frame, the hover time runs 0, 0.2, 0.4, 0.6, 0.8, so the half second is first
    // passed in the fourth frame. Another step needs another expected list.
    ImGui::GetIO().DeltaTime = 0.2f;
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        Frame(body);
        shown.push_back(Contains(logged, "100% sure") ? 1 : 0);
    }
    // Hover starts in the first frame; the timer reaches 0.5 s in the fourth.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1}));
}

// One byte above 0x7F becomes two: E9 turns into C3 A9, and C9 into C3 89. When changing these
// strings, mind that a \x escape swallows any hex digits that follow it; here each is followed by
// another letter, another escape or the end.
TEST_F(ButtonTest, Windows1252TextIsShownAsUtf8)
{
    int32_t value = 0;
    Frame([&] {
        DrawButton(nullptr, "Caf\xE9");
        CheckboxEx(nullptr, "\xC9lu", nullptr, &value);
        LabelledSeparator(nullptr, "R\xE9sultats");
    });
    EXPECT_TRUE(Contains(logged, "Caf\xC3\xA9")) << logged;
    EXPECT_TRUE(Contains(logged, "\xC3\x89lu")) << logged;
    EXPECT_TRUE(Contains(logged, "R\xC3\xA9sultats")) << logged;
    EXPECT_FALSE(Contains(logged, "Caf\xE9")) << "no raw Windows-1252 byte reaches the library";
}

// Opens its own window instead of using Frame, because the window has to be collapsed. In the
// second frame each widget has to return false and leave the cursor where it was.
TEST_F(ButtonTest, WindowThatSkipsItemsGetsNoWidget)
{
    int32_t value = 0;
    float lo = 0, hi = 1, f = 0.5f;
    // The first frame of a window lays its items out to measure them; the
    // second one of a collapsed window skips them.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::SetNextWindowCollapsed(true);
        ImGui::Begin("Collapsed");
        if (frame == 1) {
            // Makes sure that the window really skips its items; otherwise the checks below would
            // be testing ordinary drawing.
            EXPECT_TRUE(ImGui::GetCurrentWindow()->SkipItems);
            // Taken before the first widget, so a single comparison at the end covers all of them.
            const ImVec2 cursor = ImGui::GetCursorScreenPos();
            SLIDER_DESC_t slider;
            slider.Init();
            slider.value = &f;
            slider.minimum = &lo;
            slider.maximum = &hi;
            EXPECT_FALSE(DrawButton(nullptr, "B"));
            EXPECT_FALSE(CheckboxEx(nullptr, "C", nullptr, &value));
            EXPECT_FALSE(RadioButton(nullptr, "R", 1));
            EXPECT_FALSE(SliderFromDesc(nullptr, slider));
            EXPECT_FALSE(MenuItemFromDesc(nullptr, MENU_ITEM_DESC_t{"M"}));
            LabelledSeparator(nullptr, "S");
            EXPECT_EQ(ImGui::GetCursorScreenPos().y, cursor.y) << "nothing was laid out";
        }
        // End is needed after Begin in either state, even for a collapsed window, or the library's
        // window stack goes out of balance.
        ImGui::End();
        ImGui::Render();
    }
}

TEST_F(ButtonTest, OutsideAFrameNothingIsDrawn)
{
    // Completes one empty frame, so that the calls below come after a frame has ended and before
    // another begins. They have to return false and leave the value alone.
    Frame([] {});
    int32_t value = 0;
    EXPECT_FALSE(DrawButton(nullptr, "B"));
    EXPECT_FALSE(CheckboxEx(nullptr, "C", nullptr, &value));
    EXPECT_FALSE(RadioButton(nullptr, "R", 1));
    EXPECT_FALSE(MenuItemFromDesc(nullptr, MENU_ITEM_DESC_t{"M"}));
    LabelledSeparator(nullptr, "S");
    EXPECT_EQ(value, 0);
}

//-------------------------------------------------------------------------
// Check box
//-------------------------------------------------------------------------

class CheckboxTest : public UI_WIDGET_TEST {};

// The new value is 0 for anything set and 1 for zero, so 7 becomes 0 and not 6 or -7. A disabled
// box neither changes the value nor reports the press.
TEST_F(CheckboxTest, PressTogglesTheValueUnlessDisabled)
{
    struct {
        int enabled;
        int32_t start;
        int32_t expected;
    } cases[] = {
        {1, 0, 1},
        {1, 1, 0},
        {1, 7, 0}, // any set value counts as 1
        {0, 0, 0},
        {0, 1, 1},
    };
    for (const auto& c : cases) {
        int32_t value = c.start;
        // The position is inside the box of the first item in the window; the same click reaches
        // each row's widget.
        const int presses = Click(ImVec2(10, 12), [&] { return CheckboxEx(nullptr, "Option", nullptr, &value, c.enabled); });
        EXPECT_EQ(value, c.expected) << "enabled " << c.enabled << ", start " << c.start;
        EXPECT_EQ(presses, c.enabled ? 1 : 0) << "enabled " << c.enabled << ", start " << c.start;
    }
}

// The value is set, because a clear box would draw no mark to check. The style's own mark colour
// must not appear beside the disabled one.
TEST_F(CheckboxTest, DisabledBoxAndMarkColours)
{
    int32_t value = 1;
    Frame([&] { CheckboxEx(nullptr, "Locked", nullptr, &value, 0); });
    EXPECT_FALSE(VerticesOf(kDisabledFrameColour).empty());
    EXPECT_FALSE(VerticesOf(kDisabledMarkColour).empty());
    EXPECT_TRUE(VerticesOf(StyleColour(ImGuiCol_CheckMark)).empty());
}

// A flag that asks for a colour does not suffice: while the colour is still COLOR_NONE, the
// style's colour is used, or the fixed disabled colour for a disabled box.
TEST_F(CheckboxTest, ColourLeftAtNoneIsNeverUsed)
{
    // Values that nothing else in the frame is expected to use, so finding them identifies the box
    // and the mark.
    ImGui::GetStyle().Colors[ImGuiCol_FrameBg] = ImGui::ColorConvertU32ToFloat4(0xFF121212);
    ImGui::GetStyle().Colors[ImGuiCol_CheckMark] = ImGui::ColorConvertU32ToFloat4(0xFF343434);
    struct {
        const char* name;
        uint32_t flags;
        uint32_t boxColour;  // expected colour of the box
        uint32_t markColour; // expected colour of the mark
    } cases[] = {
        {"no flags", 0, 0xFF121212, 0xFF343434},
        {"enabled frame flag", CHECKBOX_ENABLED_FRAME_COLOUR, 0xFF121212, 0xFF343434},
        {"check-mark flag", CHECKBOX_CHECK_MARK_COLOUR, 0xFF121212, 0xFF343434},
        {"all colour flags", 0x3BF, 0xFF121212, 0xFF343434},
        {"disabled, frame flag", CHECKBOX_DISABLED | CHECKBOX_DISABLED_FRAME_COLOUR, kDisabledFrameColour,
         kDisabledMarkColour},
    };
    for (const auto& c : cases) {
        int32_t value = 1;
        Frame([&] {
            CHECKBOX_DESC_t desc;
            desc.Init();
            desc.label = "Colours";
            desc.value = &value;
            desc.flags = c.flags;
            // The hovered colour is passed by pointer, so this variable has to live until
            // CheckboxFromDesc has returned.
            const uint32_t none = COLOR_NONE;
            desc.hoveredFrameColour = &none;
            CheckboxFromDesc(nullptr, desc);
        });
        EXPECT_FALSE(VerticesOf(c.boxColour).empty()) << c.name;
        EXPECT_FALSE(VerticesOf(c.markColour).empty()) << c.name;
    }
}

// The counterpart of the test before: with both the colour and its flag given, box, mark and label
// each take their own. Three different colours show that none is used in another's place.
TEST_F(CheckboxTest, GivenColoursAreUsedWithTheirFlags)
{
    int32_t value = 1;
    Frame([&] {
        CHECKBOX_DESC_t desc;
        desc.Init();
        desc.label = "Given";
        desc.value = &value;
        desc.enabledFrameColour = 0xFF0000AA;
        desc.checkMarkColour = 0xFF00AA00;
        desc.enabledTextColour = 0xFFAA0000;
        desc.flags = CHECKBOX_ENABLED_FRAME_COLOUR | CHECKBOX_CHECK_MARK_COLOUR | CHECKBOX_ENABLED_TEXT_COLOUR;
        CheckboxFromDesc(nullptr, desc);
    });
    EXPECT_FALSE(VerticesOf(0xFF0000AA).empty());
    EXPECT_FALSE(VerticesOf(0xFF00AA00).empty());
    EXPECT_FALSE(VerticesOf(0xFFAA0000).empty());
}

// Init clears the low 13 bits (0x1FFF) and keeps the rest, so 0xFFFFFFFF becomes 0xFFFFE000. It
// also resets scale, colours and box size, so callers have to run it before they fill in the
// fields.
TEST_F(CheckboxTest, InitClearsTheLowFlagBitsOnly)
{
    CHECKBOX_DESC_t desc;
    desc.flags = 0xFFFFFFFF;
    desc.scale = 3.0f;
    desc.enabledTextColour = 0xFF000000;
    desc.Init();
    EXPECT_EQ(desc.flags, 0xFFFFE000u);
    EXPECT_EQ(desc.scale, 1.0f);
    EXPECT_EQ(desc.enabledTextColour, COLOR_NONE);
    EXPECT_EQ(desc.boxWidth, -1.0f);
    EXPECT_EQ(desc.boxHeight, -1.0f);
}

// -1 means not given. The scale widens the box without raising it: 13 x 2 = 26 wide, still 13
// high. A given height also sets the width, so 20 gives 20 x 20, while a given width of 40 leaves
// the height at 13.
TEST_F(CheckboxTest, BoxSizeFromScaleOrGiven)
{
    struct {
        float scale, width, height;
        float expectedWidth; // of the item, without a label
        float expectedHeight;
    } cases[] = {
        {1.0f, -1.0f, -1.0f, 13.0f, 13.0f}, // the default font's line is 13 px
        {2.0f, -1.0f, -1.0f, 26.0f, 13.0f},
        {1.0f, 40.0f, -1.0f, 40.0f, 13.0f},
        {1.0f, -1.0f, 20.0f, 20.0f, 20.0f},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        ImVec2 size;
        Frame([&] {
            CHECKBOX_DESC_t desc;
            desc.Init();
            // The label has no visible part, so the item's rectangle is the box alone.
            desc.label = "##box";
            desc.value = &value;
            desc.scale = c.scale;
            desc.boxWidth = c.width;
            desc.boxHeight = c.height;
            CheckboxFromDesc(nullptr, desc);
            size = ImGui::GetItemRectSize();
        });
        EXPECT_EQ(size.x, c.expectedWidth) << "scale " << c.scale << " width " << c.width << " height " << c.height;
        EXPECT_EQ(size.y, c.expectedHeight) << "scale " << c.scale << " width " << c.width << " height " << c.height;
    }
}

// The state is logged as text in front of the label, so a set and a clear box can be told apart in
// the log.
TEST_F(CheckboxTest, LogsTheStateBeforeTheLabel)
{
    int32_t on = 1, off = 0;
    Frame([&] {
        CheckboxEx(nullptr, "First", nullptr, &on);
        CheckboxEx(nullptr, "Second", nullptr, &off);
    });
    EXPECT_TRUE(Contains(logged, "[x] First")) << logged;
    EXPECT_TRUE(Contains(logged, "[ ] Second")) << logged;
}

// The last argument turns the row mode on. The rows are 13 + 2 x 4 = 21 pixels high and touch, so
// there is no gap between them in which a click would be lost.
TEST_F(CheckboxTest, RowModeRowsTouchAndTheWholeRowToggles)
{
    int32_t a = 0, b = 0;
    ImRect first, second;
    Frame([&] {
        CheckboxEx(nullptr, "Row A", nullptr, &a, 1, 1.0f, 1);
        // Read straight after the widget, since the next item overwrites the last item's data.
        first = GImGui->LastItemData.Rect;
        CheckboxEx(nullptr, "Row B", nullptr, &b, 1, 1.0f, 1);
        second = GImGui->LastItemData.Rect;
    });
    EXPECT_EQ(second.Min.y, first.Max.y) << "no spacing between rows";
    EXPECT_EQ(first.GetHeight(), 13.0f + 2 * 4.0f) << "item spacing as vertical padding";
    EXPECT_EQ(first.Max.x, windowSize.x) << "the hit box reaches the window's right edge";
    // A click far right of the label toggles the row.
    Click(ImVec2(windowSize.x - 5, second.GetCenter().y), [&] {
        CheckboxEx(nullptr, "Row A", nullptr, &a, 1, 1.0f, 1);
        // Only the second row's result is returned, but both rows are submitted, so a click that
        // wrongly reached the first one would still show in a.
        return CheckboxEx(nullptr, "Row B", nullptr, &b, 1, 1.0f, 1);
    });
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

// With explicitId set, the id is made from the address of the value and not from the label, so
// boxes with equal labels keep different ids as long as their values are different variables.
TEST_F(CheckboxTest, ExplicitIdFollowsTheValuePointer)
{
    int32_t value = 0;
    ImGuiID id = 0, expected = 0;
    Frame([&] {
        CHECKBOX_DESC_t desc;
        desc.Init();
        desc.label = "Same label";
        desc.value = &value;
        desc.explicitId = 1;
        CheckboxFromDesc(nullptr, desc);
        id = ImGui::GetItemID();
        // Asked for in the same window as the widget, because the library mixes the current id
        // stack into every id.
        expected = ImGui::GetID(static_cast<const void*>(&value));
    });
    EXPECT_EQ(id, expected);
}

// keepPopupOpen counts only together with CHECKBOX_KEEP_POPUP_OPEN. With the flag, 0 closes the
// popup and 1 keeps it. Without the flag, the 0 is ignored and the popup stays open.
TEST_F(CheckboxTest, PressInAPopupClosesItUnlessKeptOpen)
{
    struct {
        uint32_t flags;
        int32_t keep;
        bool open;
    } cases[] = {
        {CHECKBOX_KEEP_POPUP_OPEN, 0, false},
        {CHECKBOX_KEEP_POPUP_OPEN, 1, true},
        {0, 0, true}, // the style keeps popups open after set-up
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        ImVec2 boxPos(0, 0);
        bool openAfter = false;
        auto body = [&] {
            // Opens the popup only until the box has been drawn once and boxPos is set. Opening it
            // again later would undo the close that the test looks for.
            if (!ImGui::IsPopupOpen("menu") && boxPos.x == 0)
                ImGui::OpenPopup("menu");
            // A fixed place for the popup, so that the box stays where the earlier frame found it.
            ImGui::SetNextWindowPos(ImVec2(100, 100));
            if (ImGui::BeginPopup("menu")) {
                CHECKBOX_DESC_t desc;
                desc.Init();
                desc.label = "In popup";
                desc.value = &value;
                desc.keepPopupOpen = c.keep;
                desc.flags = c.flags;
                CheckboxFromDesc(nullptr, desc);
                boxPos = ImGui::GetItemRectMin();
                ImGui::EndPopup();
            }
            // Taken in every frame, so after the click it holds the state of the last one.
            openAfter = ImGui::IsPopupOpen("menu");
            return false;
        };
        // Two frames before the click, so the popup is open and laid out and boxPos holds a
        // position that can be clicked.
        Frame([&] { body(); });
        Frame([&] { body(); });
        Click(ImVec2(boxPos.x + 3, boxPos.y + 3), body);
        EXPECT_EQ(value, 1) << "flags " << c.flags << " keep " << c.keep;
        EXPECT_EQ(openAfter, c.open) << "flags " << c.flags << " keep " << c.keep;
    }
}

//-------------------------------------------------------------------------
// Radio button
//-------------------------------------------------------------------------

class RadioButtonTest : public UI_WIDGET_TEST {};

// When a pointer to the current value is given, the comparison with the button's own value decides
// and the active flag is ignored: current is 2, so value 3 shows no dot even with active set to 1.
TEST_F(RadioButtonTest, DotShowsWhenSelected)
{
    // A colour of its own for the dot, so any vertex that has it means that a dot was drawn.
    ImGui::GetStyle().Colors[ImGuiCol_CheckMark] = ImGui::ColorConvertU32ToFloat4(0xFF00C0C0);
    int32_t current = 2;
    // The descriptions are filled by position, so a member added in the middle of RADIO_DESC_t
    // shifts the values in these rows.
    struct {
        const char* name;
        RADIO_DESC_t desc;
        bool dot;
        const char* log;
    } cases[] = {
        {"active flag", {"A", nullptr, nullptr, 1, nullptr, 0, 0}, true, "(x) A"},
        {"inactive", {"B", nullptr, nullptr, 0, nullptr, 0, 0}, false, "( ) B"},
        {"pointer equal", {"C", nullptr, nullptr, 0, &current, 2, 0}, true, "(x) C"},
        {"pointer differs, active ignored", {"D", nullptr, nullptr, 1, &current, 3, 0}, false, "( ) D"},
    };
    for (const auto& c : cases) {
        Frame([&] { RadioButtonFromDesc(nullptr, c.desc); });
        EXPECT_EQ(!VerticesOf(0xFF00C0C0).empty(), c.dot) << c.name;
        EXPECT_TRUE(Contains(logged, c.log)) << c.name << ": " << logged;
    }
    Frame([&] { RadioButton(nullptr, "Plain", 1); });
    EXPECT_FALSE(VerticesOf(0xFF00C0C0).empty()) << "RadioButton with the active flag";
}

// A press writes the button's value, 5, into the current one. Disabled, the current value stays 1,
// no press is reported, and the disabled frame colour is drawn, which an enabled button must not
// show.
TEST_F(RadioButtonTest, PressSetsTheValueUnlessDisabled)
{
    struct {
        int32_t disabled;
        int32_t expected;
    } cases[] = {{0, 5}, {1, 1}};
    for (const auto& c : cases) {
        int32_t current = 1;
        const int presses = Click(ImVec2(12, 12), [&] {
            RADIO_DESC_t desc;
            desc.label = "Five";
            desc.currentValue = &current;
            desc.value = 5;
            desc.disabled = c.disabled;
            return RadioButtonFromDesc(nullptr, desc);
        });
        EXPECT_EQ(current, c.expected) << "disabled " << c.disabled;
        EXPECT_EQ(presses, c.disabled ? 0 : 1) << "disabled " << c.disabled;
        EXPECT_EQ(!VerticesOf(kDisabledFrameColour).empty(), c.disabled != 0) << "disabled " << c.disabled;
    }
}

// The id comes from idText when it is given, so the label shown can change without the widget
// becoming another one to the library.
TEST_F(RadioButtonTest, IdFromTheIdText)
{
    ImGuiID id = 0, expected = 0;
    Frame([&] {
        RADIO_DESC_t desc;
        desc.label = "Shown";
        desc.idText = "rule-0";
        RadioButtonFromDesc(nullptr, desc);
        id = ImGui::GetItemID();
        expected = ImGui::GetID("rule-0");
    });
    EXPECT_EQ(id, expected);
}

//-------------------------------------------------------------------------
// Separator
//-------------------------------------------------------------------------

class LabelledSeparatorTest : public UI_WIDGET_TEST {};

// A thick line adds one pixel, from 1 to 2 without a label and from 11 to 12 with one. An empty
// label counts as none.
TEST_F(LabelledSeparatorTest, HeightFromThicknessAndLabel)
{
    struct {
        const char* label;
        int thick;
        float height;
    } cases[] = {
        {nullptr, 0, 1.0f},
        {nullptr, 1, 2.0f},
        {"", 1, 2.0f},
        {"Results", 0, 11.0f},
        {"Results", 1, 12.0f},
    };
    for (const auto& c : cases) {
        float advance = 0.0f;
        Frame([&] {
            const float before = ImGui::GetCursorPosY();
            LabelledSeparator(nullptr, c.label, 0, c.thick);
            // The library moves the cursor by the item's height plus the item spacing; taking the
            // spacing off leaves the separator's own height.
            advance = ImGui::GetCursorPosY() - before - ImGui::GetStyle().ItemSpacing.y;
        });
        EXPECT_EQ(advance, c.height) << (c.label ? c.label : "(none)") << " thick " << c.thick;
    }
}

// The percent sign has to come through unchanged, which it would not if the label were used as a
// format string.
TEST_F(LabelledSeparatorTest, LabelIsDrawnAsItIsInTextDisabled)
{
    Frame([&] { LabelledSeparator(nullptr, "50% done", 0, 1); });
    EXPECT_TRUE(Contains(logged, "50% done")) << logged;
    EXPECT_FALSE(VerticesOf(StyleColour(ImGuiCol_TextDisabled)).empty());
}

//-------------------------------------------------------------------------
// Menu item
//-------------------------------------------------------------------------

class MenuItemTest : public UI_WIDGET_TEST {};

// An enabled item reports its press in either case, and closesPopup decides only what becomes of
// the popup. A disabled item reports nothing and leaves the popup open even with closesPopup set.
TEST_F(MenuItemTest, ClickClosesThePopupUnlessAsked)
{
    struct {
        int32_t enabled;
        int32_t closes;
        int presses;
        bool open;
    } cases[] = {
        {1, 1, 1, false},
        {1, 0, 1, true},
        {0, 1, 0, true},
    };
    for (const auto& c : cases) {
        ImVec2 itemPos(0, 0);
        bool openAfter = false;
        bool opened = false;
        auto body = [&] {
            // Opens the popup once per row. Doing so in every frame would reopen it after the
            // click and hide that it was closed.
            if (!opened) {
                ImGui::OpenPopup("items");
                opened = true;
            }
            bool pressed = false;
            ImGui::SetNextWindowPos(ImVec2(100, 100));
            if (ImGui::BeginPopup("items")) {
                MENU_ITEM_DESC_t desc;
                desc.label = "Load data set";
                desc.shortcut = "Ctrl+L";
                desc.enabled = c.enabled;
                desc.closesPopup = c.closes;
                pressed = MenuItemFromDesc(nullptr, desc);
                itemPos = ImGui::GetItemRectMin();
                ImGui::EndPopup();
            }
            openAfter = ImGui::IsPopupOpen("items");
            return pressed;
        };
        Frame([&] { body(); });
        Frame([&] { body(); });
        // The offset puts the pointer inside the item's row, away from its edge.
        const int presses = Click(ImVec2(itemPos.x + 20, itemPos.y + 4), body);
        // One more frame after the click, so that openAfter shows the state once the close has
        // taken effect.
        Frame([&] { body(); });
        EXPECT_EQ(presses, c.presses) << "enabled " << c.enabled << " closes " << c.closes;
        EXPECT_EQ(openAfter, c.open) << "enabled " << c.enabled << " closes " << c.closes;
    }
}

// The icon callback is called in two passes, first to ask for the size and then to draw. One frame
// with one such item has to give exactly one call of each.
TEST_F(MenuItemTest, ShortcutInTextDisabledAndIconCallbackMeasuredThenDrawn)
{
    struct CALLS {
        int measure = 0;
        int draw = 0;
    } calls;
    // The lambda captures nothing, so it can be passed as a plain function; its counters arrive
    // through the user value instead. In the measuring pass the second argument is where the size
    // is returned.
    auto icon = [](ImGuiContext*, ImVec2* sizeOrPos, int measure, uintptr_t user) -> int {
        CALLS* c = reinterpret_cast<CALLS*>(user);
        if (measure) {
            ++c->measure;
            *sizeOrPos = ImVec2(16, 16);
        } else {
            ++c->draw;
        }
        return 1;
    };
    float withIcon = 0, without = 0;
    Frame([&] {
        ImGui::BeginGroup();
        MENU_ITEM_DESC_t desc;
        desc.label = "Plain";
        desc.shortcut = "F5";
        MenuItemFromDesc(nullptr, desc);
        without = ImGui::GetItemRectSize().y;
        // The same description is reused, so the shortcut stays and the icon is what makes the
        // second row differ from the first.
        desc.label = "Iconic";
        desc.icon = icon;
        desc.iconUser = reinterpret_cast<uintptr_t>(&calls);
        MenuItemFromDesc(nullptr, desc);
        withIcon = ImGui::GetItemRectSize().y;
        ImGui::EndGroup();
    });
    EXPECT_EQ(calls.measure, 1);
    EXPECT_EQ(calls.draw, 1);
    // The 16 pixel icon is taller than the 13 pixel text line, so the row has to grow to hold it.
    EXPECT_GE(withIcon, 16.0f);
    EXPECT_LT(without, withIcon);
    EXPECT_TRUE(Contains(logged, "F5")) << logged;
}

//-------------------------------------------------------------------------
// Slider
//-------------------------------------------------------------------------

class SliderTest : public UI_WIDGET_TEST {};

// The fields are given other values first, so that Init is seen to set each of them and not merely
// to leave a default in place.
TEST_F(SliderTest, InitDefaults)
{
    SLIDER_DESC_t desc;
    desc.dataType = SLIDER_S32;
    desc.flags = 0;
    desc.power = 3.0f;
    desc.componentCount = 4;
    desc.Init();
    EXPECT_EQ(desc.dataType, SLIDER_FLOAT);
    EXPECT_EQ(desc.flags, SLIDER_BEVEL);
    EXPECT_EQ(desc.power, 1.0f);
    EXPECT_EQ(desc.width, -1.0f);
    EXPECT_EQ(desc.componentCount, 1);
    EXPECT_EQ(desc.value, nullptr);
    EXPECT_EQ(desc.format, nullptr);
}

// A format whose conversion does not fit the type must not reach the printf functions as it is,
// since they would read the argument wrongly. "%.2f" for an integer still shows 42, and "%d" for a
// 64-bit value shows all its digits. Fitting formats keep their text: "n=%3d%%" gives "n= 42%".
TEST_F(SliderTest, ValueTextMatchesTheTypeWhateverTheFormat)
{
    int32_t s32 = 42;
    uint32_t u32 = 7;
    // Outside the 32-bit range, and the unsigned value below is beyond what a signed 64-bit one
    // can hold, so a wrong width or sign would change the digits.
    int64_t s64 = -5000000000LL;
    uint64_t u64 = 18000000000000000000ULL;
    float f = 2.5f;
    double d = 0.125;
    int32_t s32min = -100, s32max = 100;
    uint32_t u32min = 0, u32max = 10;
    int64_t s64min = -6000000000LL, s64max = 0;
    uint64_t u64min = 0, u64max = 18446744073709551615ULL;
    float fmin = 0, fmax = 10;
    double dmin = 0, dmax = 1;
    struct {
        // The type tells the slider how to read the three untyped pointers, so the value and both
        // limits in a row have to be of that type.
        int32_t type;
        void* value;
        const void* minimum;
        const void* maximum;
        const char* format;
        const char* expected;
    } cases[] = {
        {SLIDER_S32, &s32, &s32min, &s32max, nullptr, "{ 42 }"},
        {SLIDER_S32, &s32, &s32min, &s32max, "%.2f", "{ 42 }"},
        {SLIDER_S32, &s32, &s32min, &s32max, "n=%3d%%", "{ n= 42% }"},
        {SLIDER_U32, &u32, &u32min, &u32max, "%.0f", "{ 7 }"},
        {SLIDER_S64, &s64, &s64min, &s64max, "%.0f", "{ -5000000000 }"},
        {SLIDER_S64, &s64, &s64min, &s64max, "%d", "{ -5000000000 }"},
        {SLIDER_U64, &u64, &u64min, &u64max, nullptr, "{ 18000000000000000000 }"},
        {SLIDER_FLOAT, &f, &fmin, &fmax, nullptr, "{ 2.500 }"},
        {SLIDER_FLOAT, &f, &fmin, &fmax, "%d", "{ 2 }"},
        {SLIDER_FLOAT, &f, &fmin, &fmax, "%s", "{ 2.500 }"},
        {SLIDER_FLOAT, &f, &fmin, &fmax, "%.1f % of 10", "{ 2.5 % of 10 }"},
        {SLIDER_DOUBLE, &d, &dmin, &dmax, "%.3f", "{ 0.125 }"},
        {SLIDER_S32, &s32, &s32min, &s32max, "%999999999d", "{ 42 }"},
        {SLIDER_FLOAT, &f, &fmin, &fmax, "%.99999f", "{ 2.500 }"},
        {SLIDER_S32, &s32, &s32min, &s32max, "%*d", "{ 42 }"},
    };
    // The log puts the value between braces, and the expected texts include them, so extra
    // characters on either side of the number would fail the check.
    for (const auto& c : cases) {
        Frame([&] {
            SLIDER_DESC_t desc;
            desc.Init();
            desc.label = "##v";
            desc.dataType = c.type;
            desc.value = c.value;
            desc.minimum = c.minimum;
            desc.maximum = c.maximum;
            desc.format = c.format;
            SliderFromDesc(nullptr, desc);
        });
        EXPECT_TRUE(Contains(logged, c.expected))
            << "type " << c.type << " format " << (c.format ? c.format : "(default)") << ": " << logged;
    }
}

// The value is the minimum plus the range times the share raised to the power: half-way with power
// 2 gives 10 x 0.25 = 2.5, and with power 3 on 0 to 8 it gives 8 x 0.125 = 1. The middle has a
// tolerance for pixel steps and the grab's width; the ends have to be exact.
TEST_F(SliderTest, ClickMovesTheValueAlongThePowerCurve)
{
    struct {
        float power;
        float minimum, maximum;
        float where; // share of the frame's width clicked
        float expected;
        float tolerance;
    } cases[] = {
        {1.0f, 0.0f, 10.0f, 0.5f, 5.0f, 0.3f},
        {2.0f, 0.0f, 10.0f, 0.5f, 2.5f, 0.3f},
        {3.0f, 0.0f, 8.0f, 0.5f, 1.0f, 0.2f},
        {1.0f, 0.0f, 10.0f, 1.0f, 10.0f, 0.0f},
        {2.0f, 0.0f, 10.0f, 1.0f, 10.0f, 0.0f},
        {2.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Starts at 7.5, or at 6 for the range up to 8, which is not an expected result in any
        // row, so a slider that does not move fails.
        float value = (c.minimum + c.maximum) * 0.75f;
        ImRect frame;
        auto body = [&] {
            SLIDER_DESC_t desc;
            desc.Init();
            desc.label = "##power";
            desc.value = &value;
            desc.minimum = &c.minimum;
            desc.maximum = &c.maximum;
            desc.power = c.power;
            desc.width = 200.0f;
            desc.format = "%.3f";
            const bool changed = SliderFromDesc(nullptr, desc);
            frame = GImGui->LastItemData.Rect;
            return changed;
        };
        Frame([&] { body(); });
        // For the two ends, the target lies 10 pixels outside the frame, so the value has to be
        // held at its limit.
        const float x = frame.Min.x + c.where * frame.GetWidth() + (c.where >= 1.0f ? 10.0f : 0.0f) -
                        (c.where <= 0.0f ? 10.0f : 0.0f);
        // Press inside the frame, then drag to the target and release.
        ImGuiIO& io = ImGui::GetIO();
        // The press has to begin inside the frame to take hold of the slider; the end targets are
        // outside it and could not start a drag themselves.
        io.MousePos = ImVec2(frame.GetCenter().x, frame.GetCenter().y);
        Frame([&] { body(); });
        io.MouseDown[0] = true;
        Frame([&] { body(); });
        io.MousePos = ImVec2(x, frame.GetCenter().y);
        Frame([&] { body(); });
        Frame([&] { body(); });
        io.MouseDown[0] = false;
        Frame([&] { body(); });
        EXPECT_NEAR(value, c.expected, c.tolerance) << "power " << c.power << " at " << c.where;
    }
}

// Finds the grab by a colour of its own and measures the rectangle around its vertices, once for
// each combination of flags. The value 5 in 0 to 10 also puts it in the middle of the frame.
TEST_F(SliderTest, GrabShapes)
{
    ImGui::GetStyle().Colors[ImGuiCol_SliderGrab] = ImGui::ColorConvertU32ToFloat4(0xFF0A0B0C);
    float value = 5.0f, lo = 0.0f, hi = 10.0f;
    struct {
        uint8_t flags;
        bool thin;          // 2 px wide
        float extraHeight;  // beyond the plain grab's height
    } cases[] = {
        {SLIDER_BEVEL, false, 0.0f},
        {0, false, 0.0f},
        {SLIDER_BEVEL | SLIDER_THIN_GRAB, true, 0.0f},
        {SLIDER_TALL_GRAB | SLIDER_BEVEL, false, 8.0f},
        {SLIDER_THIN_GRAB | SLIDER_TALL_GRAB, true, 8.0f},
    };
    // Taken from the first row, which therefore has to be one without SLIDER_TALL_GRAB; the extra
    // heights of the later rows are measured against it.
    float plainHeight = 0.0f;
    for (const auto& c : cases) {
        ImRect frame;
        Frame([&] {
            SLIDER_DESC_t desc;
            desc.Init();
            desc.label = "##grab";
            desc.value = &value;
            desc.minimum = &lo;
            desc.maximum = &hi;
            desc.flags = c.flags;
            desc.width = 200.0f;
            SliderFromDesc(nullptr, desc);
            frame = GImGui->LastItemData.Rect;
        });
        // The filled grab's solid vertices (its anti-aliased fringe fades to
        // alpha 0 and is left out): the grab inset by half a pixel.
        const std::vector<ImVec2> grab = VerticesOf(0xFF0A0B0C);
        ASSERT_FALSE(grab.empty()) << "flags " << int(c.flags);
        // Starts from the first vertex; an empty rectangle at the origin would stretch the box to
        // the window's corner.
        ImRect box(grab[0], grab[0]);
        for (const ImVec2& p : grab)
            box.Add(p);
        if (plainHeight == 0.0f)
            plainHeight = box.GetHeight();
        // The tolerance of just over a pixel covers the half pixel by which the solid vertices are
        // inset on each side.
        if (c.thin)
            EXPECT_NEAR(box.GetWidth(), 2.0f, 1.01f) << "flags " << int(c.flags);
        else
            EXPECT_GT(box.GetWidth(), 4.0f) << "flags " << int(c.flags);
        EXPECT_NEAR(box.GetHeight() - plainHeight, c.extraHeight, 0.01f) << "flags " << int(c.flags);
        EXPECT_NEAR(box.GetCenter().x, frame.GetCenter().x, 3.0f) << "the value is half-way";
        const bool bevel = (c.flags & SLIDER_BEVEL) != 0;
        EXPECT_EQ(!VerticesOf(kBevelLight).empty(), bevel) << "flags " << int(c.flags);
    }
}

// One missing limit is enough for the slider to be left out: no change is reported and the cursor
// does not move.
TEST_F(SliderTest, MissingPointersDrawNothing)
{
    float value = 1.0f, lo = 0.0f;
    // Starts as true, so the false checked below has to come from the call.
    bool changed = true;
    float before = 0, after = 0;
    Frame([&] {
        SLIDER_DESC_t desc;
        desc.Init();
        desc.label = "Broken";
        desc.value = &value;
        desc.minimum = &lo; // no maximum
        before = ImGui::GetCursorPosY();
        changed = SliderFromDesc(nullptr, desc);
        after = ImGui::GetCursorPosY();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(before, after);
}

// One description draws three sliders side by side from consecutive elements of the array, all
// with the same limits. Together they count as one item, so its rectangle spans all three.
TEST_F(SliderTest, ComponentsShareTheWidth)
{
    int32_t values[3] = {1, 2, 3};
    int32_t lo = 0, hi = 10;
    float total = 0;
    Frame([&] {
        // The description's width stays at the -1 that Init gives it, so the sliders take the
        // pushed item width. 308 is chosen to divide evenly once the two gaps are taken off.
        ImGui::PushItemWidth(308.0f);
        SLIDER_DESC_t desc;
        desc.Init();
        desc.label = "##three";
        desc.dataType = SLIDER_S32;
        desc.value = values;
        desc.minimum = &lo;
        desc.maximum = &hi;
        desc.componentCount = 3;
        SliderFromDesc(nullptr, desc);
        total = ImGui::GetItemRectSize().x;
        ImGui::PopItemWidth();
    });
    // (308 - 2 x 4) / 3 = 100 each, 4 px of inner spacing between them.
    EXPECT_EQ(total, 3 * 100.0f + 2 * 4.0f);
    // Each component logs its own value, which shows that the slider moves on through the array
    // and does not repeat the first element.
    EXPECT_TRUE(Contains(logged, "{ 1 }") && Contains(logged, "{ 2 }") && Contains(logged, "{ 3 }")) << logged;
}
