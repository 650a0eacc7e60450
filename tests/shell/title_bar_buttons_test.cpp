// Title-bar buttons without GL: the layout of the buttons for each kind of
// window, their hit boxes, maximise and restore giving back the exact
// placement, presses driven with the mouse, and the title colour and halo.
#include "shell/ui/title_bar_buttons.h"

#include "shell/ui/ui_theme.h"

#include "gui_backend_fixture.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// ImGui finds a window by its name, so using one title makes successive frames continue the same
// window, with its position, size and collapsed state.
constexpr const char* kTitle = "Titled";

// A backend context without a device (the program's style record exists), one
// titled window per frame placed once, the mouse driven through the input
// record.
class TitleBar : public GUI_BACKEND_TEST {
protected:
    // One frame at the display size with the titled window; the body runs
    // inside it. Returns the window.
    ImGuiWindow* Frame(const std::function<void(ImGuiWindow*)>& body = nullptr, bool* open = nullptr,
                       ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings)
    {
        // On failure this leaves before any window is begun, so neither End nor EndFrame runs
        // without its opening call.
        if (!gui.NewFrame(input, display[0], display[1])) {
            ADD_FAILURE() << "no frame started";
            return nullptr;
        }
        // ImGuiCond_Once applies the placement only the first time. Set on each frame, it would
        // undo a maximise or restore before the test could see it.
        ImGui::SetNextWindowPos(startPos, ImGuiCond_Once);
        ImGui::SetNextWindowSize(startSize, ImGuiCond_Once);
        BeginTitledWindow(kTitle, open, flags);
        // Must be read between begin and End, since End makes another window current. The context
        // owns the window, so the pointer stays usable in later frames of that context.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        if (body)
            body(window);
        ImGui::End();
        gui.EndFrame();
        return window;
    }

    // Moves to pos, presses and releases the left button: four frames.
    ImGuiWindow* Click(ImVec2 pos, bool* open = nullptr, ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings)
    {
        // The cast drops the fraction, so a click at 392.5 lands on pixel 392.
        input.x = static_cast<int32_t>(pos.x);
        input.y = static_cast<int32_t>(pos.y);
        // The first frame moves the mouse with the button up, so the next one is seen as a fresh
        // press over the target. The frame after the release lets a change made by the click show
        // in the returned window.
        input.buttons = 0;
        Frame(nullptr, open, flags);
        input.buttons = 1;
        Frame(nullptr, open, flags);
        input.buttons = 0;
        Frame(nullptr, open, flags);
        return Frame(nullptr, open, flags);
    }

    static ImVec2 Centre(const ImRect& r) { return ImVec2((r.Min.x + r.Max.x) * 0.5f, (r.Min.y + r.Max.y) * 0.5f); }

    // Takes the flags, placement and maximised state from the window as it is now, so a layout
    // goes stale once the window moves or changes size. The caller passes open to say whether its
    // frames were given an open flag, because the window is not asked for that.
    TITLE_BAR_LAYOUT_t LayoutOf(ImGuiWindow* w, bool open)
    {
        return ComputeTitleBarLayout(w->Flags, w->Pos, w->Size, open, IsWindowMaximised(w), ImGui::GetFontSize(),
                                     w->WindowBorderSize, 1);
    }

    int32_t display[2] = {640, 480};
    ImVec2 startPos = ImVec2(100.0f, 50.0f);
    ImVec2 startSize = ImVec2(300.0f, 200.0f);
};

TEST(TitleBarLayout, ButtonsShownAndPlacedByWindowKind)
{
    // Font 13: r = 6.5; window from x 100, 300 wide: right edge 400, bar
    // centre y = 50 + 6.5 + 1.
    struct {
        // A hidden button still gets a centre, which is checked too. With close shown, the centres
        // run leftwards 392.5, 380.5, 367.5. Without it, maximise moves to 393.5 and minimise to
        // 380.5. When maximise is hidden, minimise takes its place, so both have the same x.
        const char* name;
        ImGuiWindowFlags flags;
        bool open;
        bool maximised;
        int32_t close, maximise, minimise;
        float closeX, maximiseX, minimiseX;
    } cases[] = {
        {"all three", 0, true, false, 1, 1, 1, 392.5f, 380.5f, 367.5f},
        {"no open flag: maximise at the right end", 0, false, false, 0, 1, 1, 392.5f, 393.5f, 380.5f},
        {"no collapse: no minimise", ImGuiWindowFlags_NoCollapse, true, false, 1, 1, 0, 392.5f, 380.5f, 367.5f},
        {"maximised: no minimise", 0, true, true, 1, 1, 0, 392.5f, 380.5f, 367.5f},
        {"no resize: no maximise", ImGuiWindowFlags_NoResize, true, false, 1, 0, 1, 392.5f, 380.5f, 380.5f},
        {"auto-sized: no maximise", ImGuiWindowFlags_AlwaysAutoResize, false, false, 0, 0, 1, 392.5f, 393.5f,
         393.5f},
    };
    for (const auto& c : cases) {
        const TITLE_BAR_LAYOUT_t l = ComputeTitleBarLayout(c.flags, ImVec2(100.0f, 50.0f), ImVec2(300.0f, 200.0f),
                                                           c.open, c.maximised, 13.0f, 1.0f, 1);
        EXPECT_EQ(l.showClose, c.close) << c.name;
        EXPECT_EQ(l.showMaximise, c.maximise) << c.name;
        EXPECT_EQ(l.showMinimise, c.minimise) << c.name;
        EXPECT_FLOAT_EQ(l.closeCentre.x, c.closeX) << c.name;
        EXPECT_FLOAT_EQ(l.maximiseCentre.x, c.maximiseX) << c.name;
        EXPECT_FLOAT_EQ(l.minimiseCentre.x, c.minimiseX) << c.name;
        // The bar centre and both radii depend on neither the flags nor the states in the table,
        // so one expected value serves all rows.
        EXPECT_FLOAT_EQ(l.closeCentre.y, 57.5f) << c.name;
        EXPECT_FLOAT_EQ(l.closeRadius, 5.5f) << c.name;
        EXPECT_FLOAT_EQ(l.buttonRadius, 4.5f) << c.name;
    }
}

TEST(TitleBarLayout, OutsideTheBorderEveryCentreMovesLeftAndDown)
{
    // The two calls differ only in the last argument. With a border of 4, passing 0 instead of 1
    // should shift each centre by exactly that border, 4 left and 4 down.
    const TITLE_BAR_LAYOUT_t in =
        ComputeTitleBarLayout(0, ImVec2(0.0f, 0.0f), ImVec2(200.0f, 100.0f), true, false, 13.0f, 4.0f, 1);
    const TITLE_BAR_LAYOUT_t out =
        ComputeTitleBarLayout(0, ImVec2(0.0f, 0.0f), ImVec2(200.0f, 100.0f), true, false, 13.0f, 4.0f, 0);
    const ImVec2 pairs[3][2] = {{in.closeCentre, out.closeCentre},
                                {in.maximiseCentre, out.maximiseCentre},
                                {in.minimiseCentre, out.minimiseCentre}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(pairs[i][1].x, pairs[i][0].x - 4.0f) << "button " << i;
        EXPECT_FLOAT_EQ(pairs[i][1].y, pairs[i][0].y + 4.0f) << "button " << i;
    }
}

TEST(TitleBarLayout, HitBoxesAroundTheTruncatedCentre)
{
    // The centre is truncated first and the radius reaches out rounded up. Close: 392.5 becomes
    // 392 and 5.5 reaches 6, giving 386 to 398. Maximise: 380 with a reach of 5 would be 375 to
    // 385, and the shift of one makes it 374 to 384. Minimise: 367.9 becomes 367, giving 362 to
    // 372, and only its bottom edge goes one further, to 63.
    struct {
        const char* name;
        TITLE_BUTTON_KIND kind;
        ImVec2 centre;
        float radius;
        ImRect expected;
    } cases[] = {
        {"close", TITLE_BUTTON_CLOSE, ImVec2(392.5f, 57.5f), 5.5f, ImRect(386.0f, 51.0f, 398.0f, 63.0f)},
        {"maximise moves left and down", TITLE_BUTTON_MAXIMISE, ImVec2(380.5f, 57.5f), 4.5f,
         ImRect(374.0f, 53.0f, 384.0f, 63.0f)},
        {"minimise reaches lower", TITLE_BUTTON_MINIMISE, ImVec2(367.9f, 57.9f), 4.5f,
         ImRect(362.0f, 52.0f, 372.0f, 63.0f)},
        {"stretch, whole radius", TITLE_BUTTON_STRETCH, ImVec2(10.0f, 10.0f), 4.0f, ImRect(6.0f, 6.0f, 14.0f, 14.0f)},
    };
    for (const auto& c : cases) {
        const ImRect box = TitleButtonHitBox(c.kind, c.centre, c.radius);
        EXPECT_EQ(box.Min.x, c.expected.Min.x) << c.name;
        EXPECT_EQ(box.Min.y, c.expected.Min.y) << c.name;
        EXPECT_EQ(box.Max.x, c.expected.Max.x) << c.name;
        EXPECT_EQ(box.Max.y, c.expected.Max.y) << c.name;
    }
}

TEST(TitleBarLayout, ANullWindowHasNoState)
{
    EXPECT_EQ(GetTitleBarState(nullptr).maximised, 0);
    ToggleMaximise(nullptr, ImVec2(10.0f, 10.0f)); // nothing to do, no crash
}

TEST_F(TitleBar, MaximiseAndRestoreGiveBackTheExactPlacement)
{
    struct {
        const char* name;
        ImVec2 pos, size;
        int32_t display[2];
    } cases[] = {
        {"ordinary", ImVec2(100.0f, 50.0f), ImVec2(300.0f, 200.0f), {640, 480}},
        {"at the origin", ImVec2(0.0f, 0.0f), ImVec2(120.0f, 90.0f), {800, 600}},
        {"partly off the display", ImVec2(500.0f, 400.0f), ImVec2(250.0f, 150.0f), {640, 480}},
        {"larger than the display", ImVec2(20.0f, 30.0f), ImVec2(900.0f, 700.0f), {640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already been set up once, so each case tears down first and then starts
        // a new context. In a kept context, ImGuiCond_Once would ignore the placement of the
        // second and later cases.
        TearDown();
        SetUp();
        startPos = c.pos;
        startSize = c.size;
        display[0] = c.display[0];
        display[1] = c.display[1];
        ImGuiWindow* w = Frame();
        Frame();
        // Taken from the window after two frames rather than from the table, so the comparison is
        // with the placement the window really had. SizeFull is the size that collapsing does not
        // change.
        const ImVec2 pos = w->Pos, size = w->SizeFull;
        ToggleMaximise(w, ImVec2(static_cast<float>(display[0]), static_cast<float>(display[1])));
        // The toggle is called between frames, so frames are run before the window is checked.
        Frame();
        w = Frame();
        EXPECT_TRUE(IsWindowMaximised(w));
        EXPECT_EQ(w->Pos.x, 0.0f);
        EXPECT_EQ(w->Pos.y, 0.0f);
        EXPECT_EQ(w->SizeFull.x, static_cast<float>(display[0]));
        EXPECT_EQ(w->SizeFull.y, static_cast<float>(display[1]));
        // A later change of the display leaves the maximised window alone.
        display[0] += 100;
        w = Frame();
        // In the ordinary case the display grows from 640 to 740 while the window must stay 640
        // wide.
        EXPECT_EQ(w->SizeFull.x, static_cast<float>(display[0] - 100));
        // This call gets the new display size, yet the window must return to its saved placement,
        // so the size passed in must not matter when restoring.
        ToggleMaximise(w, ImVec2(static_cast<float>(display[0]), static_cast<float>(display[1])));
        Frame();
        w = Frame();
        EXPECT_FALSE(IsWindowMaximised(w));
        EXPECT_EQ(w->Pos.x, pos.x);
        EXPECT_EQ(w->Pos.y, pos.y);
        EXPECT_EQ(w->SizeFull.x, size.x);
        EXPECT_EQ(w->SizeFull.y, size.y);
    }
}

TEST_F(TitleBar, PressesOfTheButtonsAct)
{
    bool open = true;
    ImGuiWindow* w = Frame(nullptr, &open);
    Frame(nullptr, &open);
    TITLE_BAR_LAYOUT_t l = LayoutOf(w, true);
    // ASSERT, because the clicks below aim at these centres and would mean nothing if a button
    // were not shown.
    ASSERT_TRUE(l.showMaximise && l.showMinimise && l.showClose);

    // Maximise, then restore with the same button (now drawn as restore).
    w = Click(Centre(TitleButtonHitBox(TITLE_BUTTON_MAXIMISE, l.maximiseCentre, l.buttonRadius)), &open);
    ASSERT_TRUE(IsWindowMaximised(w));
    EXPECT_EQ(w->Pos.x, 0.0f);
    EXPECT_EQ(w->SizeFull.x, 640.0f);
    // The window now starts at x 0 and is 640 wide, so its buttons have moved with the right edge
    // and the old centres no longer fit.
    l = LayoutOf(w, true);
    EXPECT_EQ(l.showMinimise, 0) << "a maximised window shows no minimise";
    w = Click(Centre(TitleButtonHitBox(TITLE_BUTTON_MAXIMISE, l.maximiseCentre, l.buttonRadius)), &open);
    EXPECT_FALSE(IsWindowMaximised(w));
    EXPECT_EQ(w->Pos.x, startPos.x);
    EXPECT_EQ(w->Pos.y, startPos.y);
    EXPECT_EQ(w->SizeFull.x, startSize.x);
    EXPECT_EQ(w->SizeFull.y, startSize.y);

    // Minimise collapses, and again expands.
    l = LayoutOf(w, true);
    // One point serves both clicks, because collapsing keeps the title bar where it was. The
    // middle of the hit box is used since the box is not centred on the drawn button.
    const ImVec2 minimise = Centre(TitleButtonHitBox(TITLE_BUTTON_MINIMISE, l.minimiseCentre, l.buttonRadius));
    w = Click(minimise, &open);
    EXPECT_TRUE(w->Collapsed);
    w = Click(minimise, &open);
    EXPECT_FALSE(w->Collapsed);

    // Close clears the open flag.
    l = LayoutOf(w, true);
    // The close box is symmetric about the truncated centre, so the drawn centre can be clicked
    // directly.
    Click(l.closeCentre, &open);
    EXPECT_FALSE(open);
}

TEST_F(TitleBar, NoCollapseWindowTakesNoMinimisePress)
{
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
    ImGuiWindow* w = Frame(nullptr, nullptr, flags);
    // Where minimise would be without the flag.
    const TITLE_BAR_LAYOUT_t l =
        ComputeTitleBarLayout(0, w->Pos, w->Size, false, false, ImGui::GetFontSize(), w->WindowBorderSize, 1);
    // The layout above was computed with flags 0, but the click runs its frames with NoCollapse,
    // so the press falls on the spot where minimise is absent.
    w = Click(Centre(TitleButtonHitBox(TITLE_BUTTON_MINIMISE, l.minimiseCentre, l.buttonRadius)), nullptr, flags);
    EXPECT_FALSE(w->Collapsed);
}

// Vertices of the window's draw list with the colour given.
int CountVertices(ImGuiWindow* w, ImU32 colour)
{
    // Compares the whole packed colour, alpha included, so the same hue at another opacity is not
    // counted. The draw list holds the window's latest frame only.
    int n = 0;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        n += v.col == colour ? 1 : 0;
    return n;
}

TEST_F(TitleBar, TitleInTheTitleColourWithHaloOnOlderSystems)
{
    ImGuiWindow* w = Frame();
    w = Frame();
    const ImU32 title = GetThemeColor(THEME_TITLE_TEXT);
    EXPECT_GT(CountVertices(w, title), 0) << "title in theme slot 15";
    EXPECT_EQ(CountVertices(w, 0x40FFFFFFu), 0) << "no halo on a recent system";
    struct {
        const char* name;
        int32_t older;
        float border;
        bool halo;
    } cases[] = {
        {"recent system", 0, 4.0f, false},
        {"older system, thin border", 1, 2.0f, false},
        {"older system, 3 px border", 1, 3.0f, true},
    };
    // The first row shows that a wide border alone gives no halo. The other two sit on either side
    // of the point where it starts, 2 without and 3 with.
    for (const auto& c : cases) {
        gui.Data()->style.olderSystemFrame = c.older;
        // GetStyle works on the current context, so the fixture's context is made current before
        // its border is changed.
        ImGui::SetCurrentContext(gui.context);
        ImGui::GetStyle().WindowBorderSize = c.border;
        // A window takes its border size from the style when it begins, so the change shows only
        // in frames run afterwards.
        Frame();
        w = Frame();
        const int halo = CountVertices(w, 0x40FFFFFFu);
        EXPECT_EQ(halo > 0, c.halo) << c.name;
        if (c.halo) {
            // Each glyph is a quad of four vertices. Six letters give 24 in the title colour, and
            // four copies of them give 96 in the halo colour.
            EXPECT_EQ(halo, 4 * CountVertices(w, title)) << c.name << ": four copies under the text";
        }
    }
}

TEST_F(TitleBar, HoveredButtonDrawsInButtonActiveColour)
{
    ImGuiWindow* w = Frame();
    const TITLE_BAR_LAYOUT_t l = LayoutOf(w, false);
    const ImU32 active = ImGui::GetColorU32(ImGuiCol_ButtonActive);
    // Counted before the mouse moves, because the next frame refills the draw list. The later
    // check asks for more than this number, so other parts drawn in the same colour do no harm.
    const int before = CountVertices(w, active);
    input.x = static_cast<int32_t>(l.maximiseCentre.x);
    input.y = static_cast<int32_t>(l.maximiseCentre.y);
    // The mouse only hovers, with no button down. The second frame is the one counted, once the
    // hover has had a frame to take effect.
    Frame();
    w = Frame();
    EXPECT_GT(CountVertices(w, active), before);
}

} // namespace
