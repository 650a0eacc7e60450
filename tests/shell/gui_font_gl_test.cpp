// The font cache on a GL context (under Xvfb): a cached font's atlas is
// uploaded to a texture of its own, a cached request uploads nothing, and
// text drawn with the font shows.
#include "gui_gl_test.h"

#include "shell/ui/gui_font.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cstring>

namespace {

class GuiFontCacheGl : public GUI_GL_TEST {};

TEST_F(GuiFontCacheGl, TheCachedAtlasIsUploadedOnceAndDraws)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("DejaVu Sans", path, sizeof(path)));
    ImFont* font = GetOrLoadFont(path, gui.context, 13.0f, &device);
    ASSERT_NE(font, nullptr);
    GUI_FONT_CACHE* record = GetFontCache(gui.context, false);
    ASSERT_NE(record, nullptr);
    const intptr_t texture = reinterpret_cast<intptr_t>(record->atlas->TexID);
    EXPECT_GT(texture, 0) << "the atlas has its texture";
    EXPECT_NE(texture, reinterpret_cast<intptr_t>(gui.context->IO.Fonts->TexID)) << "not the context's own";
    device.BindTextureIfChanged(0, static_cast<int32_t>(texture), GL_TEXTURE_2D);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, record->atlas->TexWidth);

    // Cached: same font, same texture, nothing rebuilt.
    EXPECT_EQ(GetOrLoadFont(path, gui.context, 13.0f, &device), font);
    EXPECT_EQ(reinterpret_cast<intptr_t>(record->atlas->TexID), texture);
    // Another size: the same atlas and texture name, built again.
    ImFont* nine = GetOrLoadFont(path, gui.context, 9.0f, &device);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(record->atlas->TexID), texture) << "the texture name is reused";

    ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->PushTextureID(font->ContainerAtlas->TexID); // the cache's atlas, not the context's
    list->AddText(font, font->FontSize, ImVec2(10, 10), 0xFFFFFFFFu, "MMMM");
    list->PopTextureID();
    gui.EndFrame();
    DrawAndReadBack();
    int white = 0;
    for (int y = 8; y < 30; ++y)
        for (int x = 8; x < 80; ++x)
            if (RgbAtPixel(x, y) == 0xFFFFFFu)
                ++white;
    EXPECT_GT(white, 40) << "the text shows in white";
    EXPECT_EQ(RgbAtPixel(200, 100), 0xFF0000u) << "the rest is the blue clear";
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

// A font added to the context's own atlas is uploaded into the texture the
// atlas already had (the library's build forgets the id; a new name each
// time would leak the old texture).
TEST_F(GuiFontCacheGl, TheContextsAtlasKeepsItsTextureNameAcrossRebuilds)
{
    ImFontAtlas* atlas = gui.context->IO.Fonts;
    const intptr_t before = reinterpret_cast<intptr_t>(atlas->TexID);
    ASSERT_GT(before, 0) << "set-up uploaded the default font";
    char path[512];
    ASSERT_TRUE(FindFontFile("Arial", path, sizeof(path)));
    ASSERT_NE(AddFontFromFile(atlas, path, 12.0f), nullptr);
    ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), 0xFFFFFFFFu);
    gui.EndFrame();
    DrawAndReadBack();
    EXPECT_TRUE(atlas->IsBuilt());
    EXPECT_EQ(gui.fontUploadPending, 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(atlas->TexID), before) << "the same texture name";
    device.BindTextureIfChanged(0, static_cast<int32_t>(before), GL_TEXTURE_2D);
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(height, atlas->TexHeight) << "holding the rebuilt atlas";
}

} // namespace
