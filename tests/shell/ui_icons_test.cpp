// The UI icon set: its pictures, their glyphs in a UI context's atlas (found
// again, and painted at every build of the atlas), and the menu item's icon
// callback on a context that carries no icons.
#include "shell/ui/ui_icons.h"

#include "gui_backend_fixture.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

const int32_t kSet[] = {UI_ICON_GRAPH, UI_ICON_NOTE,     UI_ICON_LINK,  UI_ICON_ABSORB,
                        UI_ICON_SUPPRESS, UI_ICON_USER, UI_ICON_ITS_ME};

TEST(UiIconSet, EachIconIsASquareOfItsOwnAndOtherNumbersAreNone)
{
    std::set<std::string> pictures;
    for (int32_t icon : kSet) {
        const char* const* rows = UiIconRows(icon);
        ASSERT_NE(rows, nullptr) << icon;
        std::string picture;
        int ink = 0;
        for (int32_t y = 0; y < UI_ICON_PIXELS; ++y) {
            ASSERT_EQ(std::strlen(rows[y]), static_cast<size_t>(UI_ICON_PIXELS)) << icon << " row " << y;
            EXPECT_EQ(std::strspn(rows[y], "#."), static_cast<size_t>(UI_ICON_PIXELS)) << icon << " row " << y;
            ink += static_cast<int>(std::count(rows[y], rows[y] + UI_ICON_PIXELS, '#'));
            picture += rows[y];
        }
        EXPECT_GT(ink, 10) << icon;
        EXPECT_LT(ink, UI_ICON_PIXELS * UI_ICON_PIXELS / 2) << icon << ": a picture, not a block";
        EXPECT_TRUE(pictures.insert(picture).second) << icon << " looks like another icon";
    }
    for (int32_t none : {0, 49, 51, 55, 62, -1, static_cast<int32_t>(UI_ICON_FIRST_CODE + UI_ICON_GRAPH)})
        EXPECT_EQ(UiIconRows(none), nullptr) << none;
}

// A UI context made by the backend, without a device: its atlas is built.
class UiIconAtlas : public GUI_BACKEND_TEST {
protected:
    // What differs between the atlas's uploaded pixels (RGBA) at the icon's
    // place and its picture: white ink, transparent elsewhere; "" when they
    // agree.
    std::string Mismatch(int32_t icon)
    {
        ImFontAtlas* atlas = gui.context->IO.Fonts;
        UI_ICON_GLYPH glyph;
        if (!FindUiIconGlyph(atlas, icon, &glyph))
            return "not found";
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
        const char* const* rows = UiIconRows(icon);
        std::ostringstream out;
        for (int32_t y = 0; y < UI_ICON_PIXELS; ++y)
            for (int32_t x = 0; x < UI_ICON_PIXELS; ++x) {
                const unsigned char* p = pixels + (static_cast<size_t>(glyph.y + y) * width + glyph.x + x) * 4;
                const bool ink = rows[y][x] == '#';
                if (p[3] != (ink ? 255 : 0) || (ink && (p[0] != 255 || p[1] != 255 || p[2] != 255)))
                    out << " (" << x << ", " << y << ") alpha " << int(p[3]);
            }
        return out.str();
    }

    int32_t IconRects() const
    {
        int32_t n = 0;
        for (const ImFontAtlasCustomRect& r : gui.context->IO.Fonts->CustomRects)
            n += r.GlyphID >= UI_ICON_FIRST_CODE && r.Font == nullptr ? 1 : 0;
        return n;
    }
};

TEST_F(UiIconAtlas, TheBackendsAtlasCarriesEveryIconPainted)
{
    ImFontAtlas* atlas = gui.context->IO.Fonts;
    for (int32_t icon : kSet) {
        UI_ICON_GLYPH glyph;
        ASSERT_TRUE(FindUiIconGlyph(atlas, icon, &glyph)) << icon;
        EXPECT_EQ(glyph.width, UI_ICON_PIXELS) << icon;
        EXPECT_EQ(glyph.height, UI_ICON_PIXELS) << icon;
        EXPECT_FLOAT_EQ(glyph.u1 - glyph.u0, static_cast<float>(UI_ICON_PIXELS) / atlas->TexWidth) << icon;
        EXPECT_FLOAT_EQ(glyph.v1 - glyph.v0, static_cast<float>(UI_ICON_PIXELS) / atlas->TexHeight) << icon;
        EXPECT_EQ(Mismatch(icon), "") << icon;
    }
    for (int32_t none : {49, 51, 55, 62})
        EXPECT_FALSE(FindUiIconGlyph(atlas, none, nullptr)) << none;
    EXPECT_EQ(IconRects(), 7);
}

// A font added later makes the next frame rebuild the atlas, which clears
// its texture: the icons are painted again, once each.
TEST_F(UiIconAtlas, ARebuildForANewFontPaintsTheIconsAgain)
{
    ImFontAtlas* atlas = gui.context->IO.Fonts;
    ImFontConfig config;
    config.SizePixels = 20.0f;
    atlas->AddFontDefault(&config);
    EXPECT_FALSE(FindUiIconGlyph(atlas, UI_ICON_ABSORB, nullptr)) << "not found in an atlas waiting for its build";
    ASSERT_TRUE(gui.NewFrame(input, 320, 200));
    gui.EndFrame();
    for (int32_t icon : kSet)
        EXPECT_EQ(Mismatch(icon), "") << icon;
    EXPECT_TRUE(AddUiIconGlyphs(atlas));
    EXPECT_EQ(IconRects(), 7) << "added once";
    EXPECT_TRUE(atlas->IsBuilt()) << "adding them again leaves the atlas as it is";
}

TEST_F(UiIconAtlas, TheMenuCallbackMeasuresKnownIconsOnly)
{
    ImVec2 size(0.0f, 0.0f);
    EXPECT_EQ(UiIconMenuCallback(gui.context, &size, 1, UI_ICON_ABSORB), 1);
    EXPECT_EQ(size.x, UI_ICON_PIXELS);
    EXPECT_EQ(size.y, UI_ICON_PIXELS);
    EXPECT_EQ(UiIconMenuCallback(gui.context, &size, 1, 49), 0) << "no such icon";
    // A context whose atlas never received the icons: the item keeps its
    // text alone.
    ImGuiContext* bare = ImGui::CreateContext();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    bare->IO.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    EXPECT_EQ(UiIconMenuCallback(bare, &size, 1, UI_ICON_ABSORB), 0);
    ImGui::DestroyContext(bare);
    ImGui::SetCurrentContext(gui.context);
}

} // namespace
