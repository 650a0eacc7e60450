// The memory windows' theme: the colour arithmetic, the table derived from
// the three colours, its installation in a UI context (slots 13-15 in the
// program's own record), and the "Style" menu, which leaves the theme as it
// was while it is open.
#include "memory_ui/memory_window_base.h"

#include "shell/ui/gui_backend.h"
#include "shell/ui/ui_theme.h"
#include "target_window_fixture.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <memory>
#include <thread>

namespace {

TEST(MemoryWindowTheme, ScaleAndBlendWorkPerChannel)
{
    struct {
        uint32_t colour;
        float factor;
        uint32_t expected;
    } scales[] = {
        {0xFF333333u, 0.9f, 0xFF2D2D2Du},
        {0xFF000000u, 0.9f, 0xFF191919u}, // black darkened: 255 x 0.1
        {0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0x80FF0010u, 0.5f, 0x807F7F08u}, // alpha kept
        {0xFF555555u, 0.8f, 0xFF444444u},
    };
    for (const auto& c : scales)
        EXPECT_EQ(ScaleColor(c.colour, c.factor), c.expected) << std::hex << c.colour << " x " << c.factor;
    struct {
        uint32_t a, b;
        float t;
        uint32_t expected;
    } blends[] = {
        {0x12345678u, 0x9ABCDEF0u, 0.0f, 0x12345678u},
        {0x12345678u, 0x9ABCDEF0u, 1.0f, 0x9ABCDEF0u},
        {0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF7F7F7Fu},
    };
    for (const auto& c : blends)
        EXPECT_EQ(BlendColor(c.a, c.b, c.t), c.expected) << std::hex << c.a << " to " << c.b << " at " << c.t;
}

TEST(MemoryWindowTheme, TheTableFollowsTheThreeColours)
{
    constexpr uint32_t kUntouched = 0x12345678u;
    uint32_t entries[THEME_SLOT_COUNT];
    for (uint32_t& entry : entries)
        entry = kUntouched;
    ComputeThemeEntries(0xFFFFFFFFu, 0xFF333333u, 0xFF555555u, entries);
    struct {
        int32_t slot;
        uint32_t expected;
    } cases[] = {
        {0, 0xFFFFFFFFu}, {4, 0xFF2D2D2Du}, {6, 0u}, {12, 0xFF333333u}, {2, 0xFF333333u},
        {24, 0xFF555555u}, {25, 0xFF444444u}, {37, 0xFF444444u}, {47, 0xFF444444u},
        {23, kUntouched}, {42, kUntouched}, {43, kUntouched}, {44, kUntouched},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entries[c.slot], c.expected) << "slot " << c.slot;
    ComputeThemeEntries(0xFFFFFFFFu, 0xFF333333u, 0xFF000000u, entries);
    EXPECT_EQ(entries[7], 0xFF191919u);
}

class THEMED_WINDOW : public MEMORY_WINDOW {
public:
    const char* GetLayoutFileName() override { return ""; }
};

class MEMORY_WINDOW_THEME_TEST : public testing::Test {
protected:
    void SetUp() override
    {
        gui = MakeUiForFrames(ImVec2(800.0f, 600.0f));
        ASSERT_TRUE(gui);
        ctx = gui->context;
    }
    void TearDown() override
    {
        gui.reset();
        ImGui::SetCurrentContext(nullptr);
    }

    // One frame with a menu bar holding the style menu; the menu's label
    // rectangle is kept.
    void Frame()
    {
        ImGui::NewFrame();
        if (ImGui::BeginMainMenuBar()) {
            window.DrawStyleMenu(ctx);
            labelMin = ImGui::GetItemRectMin();
            labelMax = ImGui::GetItemRectMax();
            ImGui::EndMainMenuBar();
        }
        ImGui::Render();
    }

    // Clicks the menu's label: the menu opens. Its window, or null.
    ImGuiWindow* OpenStyleMenu()
    {
        Frame();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((labelMin.x + labelMax.x) / 2, (labelMin.y + labelMax.y) / 2);
        Click();
        Frame();
        return ImGui::FindWindowByName("##Menu_00");
    }
    // A press and a release of the left button where the mouse is.
    void Click()
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }

    std::unique_ptr<GUI> gui;
    ImGuiContext* ctx = nullptr;
    THEMED_WINDOW window;
    ImVec2 labelMin, labelMax;
};

TEST_F(MEMORY_WINDOW_THEME_TEST, ComputeThemeWritesTheContextAndTheProgramsSlots)
{
    window.ComputeTheme(ctx);
    EXPECT_EQ(GetThemeEntry(ctx, THEME_POPUP_BG), 0xFF2D2D2Du);
    EXPECT_EQ(GetThemeEntry(ctx, THEME_BORDER_SHADOW), 0u);
    EXPECT_EQ(GetThemeEntry(ctx, THEME_TITLE_BG_COLLAPSED), 0xFF333333u);
    // Slots 13-15 have no place in the library: the program's record holds them.
    GUI_STYLE_EXTRA* extra = GetGuiStyleExtra(ctx);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->titleBarColors[0], ScaleColor(0xFF333333u, 0.5f));
    EXPECT_EQ(extra->titleBarColors[1], ScaleColor(ScaleColor(0xFF333333u, 0.5f), 0.9f));
    EXPECT_EQ(extra->titleTextColor, 0xFFFFFFFFu);
}

TEST_F(MEMORY_WINDOW_THEME_TEST, AnOpenStyleMenuLeavesTheThemeAsItWas)
{
    window.ComputeTheme(ctx);
    // A sentinel that a recomputation would overwrite.
    SetThemeEntry(ctx, THEME_TITLE_BG_COLLAPSED, 0xFF010203u);
    const uint32_t before[3] = {GetThemeEntry(ctx, 0), GetThemeEntry(ctx, 4), GetThemeEntry(ctx, 7)};
    ImGuiWindow* menu = OpenStyleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Active || menu->WasActive);
    EXPECT_EQ(GetThemeEntry(ctx, 0), before[0]);
    EXPECT_EQ(GetThemeEntry(ctx, 4), before[1]);
    EXPECT_EQ(GetThemeEntry(ctx, 7), before[2]);
    EXPECT_EQ(GetThemeEntry(ctx, THEME_TITLE_BG_COLLAPSED), 0xFF010203u);
}

TEST_F(MEMORY_WINDOW_THEME_TEST, TheContrastSliderAloneRecomputesNothing)
{
    window.ComputeTheme(ctx);
    SetThemeEntry(ctx, THEME_TITLE_BG_COLLAPSED, 0xFF010203u);
    const float savedContrast = g_InterfaceableDefaultContrast;
    g_InterfaceableDefaultContrast = 0.0f;
    ImGuiWindow* menu = OpenStyleMenu();
    ASSERT_NE(menu, nullptr);
    // The slider is the menu's last item: a click near its left end sets
    // the contrast near its lowest, -1.
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::GetIO().MousePos = ImVec2(menu->Pos.x + style.WindowPadding.x + 4.0f,
                                     menu->Pos.y + menu->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() / 2);
    Click();
    Frame();
    const float moved = g_InterfaceableDefaultContrast;
    g_InterfaceableDefaultContrast = savedContrast;
    EXPECT_LT(moved, -0.5f) << "the click missed the slider";
    EXPECT_EQ(GetThemeEntry(ctx, THEME_TITLE_BG_COLLAPSED), 0xFF010203u) << "the theme was recomputed";
}

} // namespace

// Each viewer window has its UI context on a thread of its own, and the
// library's current context is one for the whole process: a window ending
// its context sets it to none. The theme of one context is read and written
// while another thread does that, and each entry reads back what was set.
TEST_F(MEMORY_WINDOW_THEME_TEST, TheThemeOfOneContextIgnoresTheCurrentContextOfOtherThreads)
{
    // The slots that hold a colour, found before the other thread runs; the
    // others read 0.
    bool holds[THEME_SLOT_COUNT];
    for (int32_t slot = 0; slot < THEME_SLOT_COUNT; ++slot) {
        SetThemeEntry(ctx, slot, 0xFF123456u);
        holds[slot] = GetThemeEntry(ctx, slot) == 0xFF123456u;
    }
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop.load())
            ImGui::SetCurrentContext(nullptr);
    });
    constexpr int32_t kRounds = 4000;
    int32_t wrong = 0;
    for (int32_t round = 0; round < kRounds && wrong == 0; ++round)
        for (int32_t slot = 0; slot < THEME_SLOT_COUNT; ++slot) {
            const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(round * THEME_SLOT_COUNT + slot);
            SetThemeEntry(ctx, slot, colour);
            const uint32_t read = GetThemeEntry(ctx, slot);
            if (read != (holds[slot] ? colour : 0u))
                ++wrong;
        }
    stop.store(true);
    other.join();
    EXPECT_EQ(wrong, 0);
}
