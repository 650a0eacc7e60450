// The UI backend on a GL context (run under Xvfb): a panel rendered through
// the backend shows the theme's colours, the draw leaves the device's state
// as it found it, scissor boxes count from the display's bottom, a command
// without texture draws with the texture of unit 0, and a frame without
// windows draws nothing.
#include "gui_gl_test.h"

#include "core/resource_blob.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/gui_font.h"
#include "shell/viewer/shader_program.h"

#include "imgui.h"

#include <GL/gl.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {


// Every glScissor the backend makes, in order.
std::vector<std::array<int32_t, 4>> g_scissors;
// Filled by SetUp from the device's table; null until a set-up has got that far.
decltype(&::glScissor) g_realScissor = nullptr;
// Sits in the device's function table in place of the driver's glScissor. It passes each call on
// after noting it, so the driver still clips and the pixel checks hold. The table takes a plain
// function, which is why its state is global.
void RecordScissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    g_scissors.push_back({x, y, w, h});
    g_realScissor(x, y, w, h);
}

class GuiBackendGl : public GUI_GL_TEST {
protected:
    void SetUp() override
    {
        GUI_GL_TEST::SetUp();
        // A failed ASSERT in the base SetUp ends just that function, so without this check the
        // table of a device that has no context would be read and patched.
        if (HasFatalFailure())
            return;
        g_scissors.clear();
        // Saved before the table entry is replaced: in the other order RecordScissor would call
        // itself without end.
        g_realScissor = device.gl11.glScissor;
        device.gl11.glScissor = RecordScissor;
    }

    void TearDown() override
    {
        // googletest runs TearDown after a failed SetUp too, when there may be no saved pointer.
        // The entry is put back before the base takes the device down.
        if (g_realScissor)
            device.gl11.glScissor = g_realScissor;
        GUI_GL_TEST::TearDown();
    }

    // Builds one frame of ui and draws it into the target cleared to blue;
    // pixels receives the target (rows from the bottom).
    void DrawFrame(const std::function<void()>& ui)
    {
        // A failure here ends DrawFrame but not the test that called it; ui is then not run and
        // pixels keeps what it held.
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ui();
        gui.EndFrame();
        // Comes after EndFrame, which finishes the frame's draw lists; before it there is nothing
        // complete to draw.
        DrawAndReadBack();
    }

    // The pixel at UI position (x, y), y growing downwards, as 0xAABBGGRR.
    uint32_t PixelAt(int x, int y) const
    {
        // Turns the UI's downward y into a row counted from the bottom. With a height of 128, y
        // 127 is row 0 and y 0 is row 127; (50, 127) starts at byte 200.
        const uint8_t* p = pixels.data() + ((kHeight - 1 - y) * kWidth + x) * 4;
        // Red goes into the lowest byte, the same packing as the UI's own colours, so theme values
        // compare directly. Opaque blue, bytes 0, 0, 255, 255, gives 0xFFFF0000.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

};

// Colours compared without alpha (the target's alpha is what was cleared).
void ExpectRgb(uint32_t actual, uint32_t expected, const char* what)
{
    // The mask drops the top byte: 0xFFFF0000 and 0x00FF0000 count as equal. The message still
    // prints both values whole.
    EXPECT_EQ(actual & 0xFFFFFF, expected & 0xFFFFFF) << what << std::hex << ": 0x" << actual << " for 0x" << expected;
}

TEST_F(GuiBackendGl, APanelShowsTheThemesColours)
{
    ImVec2 frameMin, frameMax;
    // The check box's rectangle is taken from the library while the panel is built, so the sample
    // point follows the style's padding and font size instead of fixed numbers.
    auto panel = [&] {
        ImGui::SetNextWindowPos(ImVec2(16, 16), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(160, 80), ImGuiCond_Always);
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
        // Unticked in each frame: a tick would cover the centre of the box, where the frame colour
        // is sampled.
        bool on = false;
        ImGui::Checkbox("##box", &on);
        frameMin = ImGui::GetItemRectMin();
        frameMax = ImGui::GetItemRectMax();
        ImGui::End();
    };
    DrawFrame(panel);
    DrawFrame(panel);
    ASSERT_GT(frameMax.x - frameMin.x, 6.0f) << "the check box has a frame";
    // The window covers x 16 to 176 and y 16 to 96. (150, 20) lies 4 pixels below its top edge,
    // (220, 110) past its right and bottom edges, and (4, 50) 12 pixels left of it.
    struct {
        const char* name;
        int x, y;
        uint32_t color;
    } cases[] = {
        {"window background", 120, 70, kThemeColors[THEME_WINDOW_BG]},
        {"window background near its top", 150, 20, kThemeColors[THEME_WINDOW_BG]},
        {"check box frame", int((frameMin.x + frameMax.x) / 2), int((frameMin.y + frameMax.y) / 2),
         kThemeColors[THEME_FRAME_BG]},
        {"outside the window: the clear colour", 220, 110, 0xFFFF0000u},
        {"left of the window", 4, 50, 0xFFFF0000u},
    };
    for (const auto& c : cases)
        ExpectRgb(PixelAt(c.x, c.y), c.color, c.name);
    EXPECT_EQ(gui.drawCount, 2);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GuiBackendGl, DrawLeavesTheDeviceStateAsFound)
{
    // A box that no window of this frame would ask for, so finding it afterwards means it was put
    // back.
    const int32_t scissor[4] = {1, 2, 3, 4};
    device.SetScissor(scissor);
    device.Enable(GL_DEPTH_TEST);
    device.Enable(GL_CULL_FACE);
    device.Disable(GL_BLEND);
    device.Disable(GL_SCISSOR_TEST);
    device.renderState.SetPolygonMode(GL_LINE);
    // A copy taken before the frame and compared byte by byte later, so a matrix that was
    // recomputed to nearly the same values would fail.
    const MAT4D view = device.view;
    DrawFrame([] {
        // A window with a given size shows in its first frame.
        ImGui::SetNextWindowSize(ImVec2(100, 50), ImGuiCond_Always);
        ImGui::Begin("State", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("state");
        ImGui::End();
    });
    EXPECT_EQ(gui.drawCount, 1);
    struct {
        const char* name;
        GLenum cap;
        bool on;
    } caps[] = {{"depth test", GL_DEPTH_TEST, true},
                {"face culling", GL_CULL_FACE, true},
                {"blending", GL_BLEND, false},
                {"scissor test", GL_SCISSOR_TEST, false}};
    // The cache and the driver are asked separately, since a restore that reached just one of them
    // would leave the device believing something the driver does not do.
    for (const auto& c : caps) {
        EXPECT_EQ(device.IsEnabledCached(c.cap), c.on) << c.name << " (cache)";
        EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.on) << c.name << " (driver)";
    }
    EXPECT_EQ(std::memcmp(device.scissor, scissor, sizeof(scissor)), 0) << "the scissor box is restored";
    // back() on an empty vector is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(g_scissors.empty());
    EXPECT_EQ(g_scissors.back(), (std::array<int32_t, 4>{1, 2, 3, 4})) << "and reached the driver last";
    EXPECT_EQ(device.renderState.polygonMode, GLenum(GL_LINE)) << "the pass restores the polygon mode";
    EXPECT_EQ(std::memcmp(&device.view, &view, sizeof(view)), 0) << "the matrices are restored";
    EXPECT_EQ(device.currentProgram, nullptr) << "the program scope ended";
    // The blend function is left set, and the device's cache knows it.
    const GLenum blend[4] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE};
    // Runs parallel to blend and to the cache's blendFuncs: index i must mean the same factor in
    // all three.
    const GLenum names[4] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.renderState.blendFuncs[i], blend[i]) << "cache, factor " << i;
        GLint value = 0;
        glGetIntegerv(names[i], &value);
        EXPECT_EQ(GLenum(value), blend[i]) << "driver, factor " << i;
    }
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GuiBackendGl, ScissorBoxesCountFromTheDisplayBottom)
{
    // The expected box is min.x, height minus max.y, width, height, on a display 128 high. The
    // middle case gives y 128 - 60 = 68 and height 60 - 20 = 40. In the last, 128 - 32.5 = 95.5
    // becomes 95, where truncating max.y first would give 96.
    struct {
        const char* name;
        ImVec2 min, max;
        std::array<int32_t, 4> box;
    } cases[] = {
        {"reaching the bottom: y 0", ImVec2(10, 20), ImVec2(110, 128), {10, 0, 100, 108}},
        {"in the middle", ImVec2(10, 20), ImVec2(110, 60), {10, 68, 100, 40}},
        {"fractions are truncated", ImVec2(0.5f, 0.0f), ImVec2(64.75f, 32.5f), {0, 95, 64, 32}},
    };
    DrawFrame([&] {
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        for (const auto& c : cases) {
            // The clip rectangle is not intersected with the one before it, and each change of it
            // starts a new draw command, so every case gets a scissor call of its own. The fill
            // spans the whole display, leaving the scissor alone to bound what is painted.
            list->PushClipRect(c.min, c.max);
            list->AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), 0xFF00FF00u);
            list->PopClipRect();
        }
    });
    // One more than the cases, for the call that puts the device's box back after the last
    // command. The assert also keeps the indexing below in range.
    ASSERT_GE(g_scissors.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(g_scissors[i], cases[i].box) << cases[i].name;
    // The last one drawn reaches the bottom edge of the target.
    ExpectRgb(PixelAt(50, 127), 0xFF00FF00u, "inside the first box, bottom row");
    ExpectRgb(PixelAt(80, 10), 0xFFFF0000u, "above the first two boxes, right of the third");
    ExpectRgb(PixelAt(200, 100), 0xFFFF0000u, "right of every box");
}

TEST_F(GuiBackendGl, ACommandWithoutTextureUsesTheTextureOfUnitZero)
{
    // A single green texel gives green at any texture coordinate, and the image's default white
    // tint leaves it unchanged.
    const uint8_t green[4] = {0, 255, 0, 255};
    int32_t texture = device.NewTextureName();
    // The texture has to be bound first: AllocRGBA8 is given a unit and no texture name.
    device.BindTextureIfChanged(0, texture, GL_TEXTURE_2D);
    device.textureUnits.AllocRGBA8(GL_TEXTURE0, 1, 1, green);
    DrawFrame([] {
        ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(GUI_NO_TEXTURE), ImVec2(20, 20),
                                                 ImVec2(60, 60));
    });
    EXPECT_EQ(device.textureUnits.units[0].name, texture) << "unit 0 kept its texture";
    ExpectRgb(PixelAt(40, 40), 0xFF00FF00u, "the quad shows the texture of unit 0");
    ExpectRgb(PixelAt(80, 40), 0xFFFF0000u, "beside the quad");
    // Deleted after the frame has been drawn and read back, as the quad samples it until then.
    device.DeleteTexture(&texture);
}

TEST_F(GuiBackendGl, AFrameWithoutWindowsTouchesNothing)
{
    DrawFrame([] {});
    // The vertex array is made by the first draw that has something to show; -1 means there is
    // none yet.
    EXPECT_EQ(gui.vertexArray, -1) << "no GL object was made";
    EXPECT_EQ(gui.drawCount, 0);
    EXPECT_TRUE(g_scissors.empty());
    ExpectRgb(PixelAt(10, 10), 0xFFFF0000u, "the clear colour stays");
    // A later frame with a window makes the objects once and keeps them.
    auto window = [] {
        ImGui::SetNextWindowSize(ImVec2(100, 50), ImGuiCond_Always);
        ImGui::Begin("Late", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
    };
    DrawFrame(window);
    const int32_t vao = gui.vertexArray;
    EXPECT_NE(vao, -1);
    DrawFrame(window);
    EXPECT_EQ(gui.vertexArray, vao) << "the vertex array is made once";
    // The empty first frame is not counted, just the two with a window.
    EXPECT_EQ(gui.drawCount, 2);
}

TEST_F(GuiBackendGl, TheFontAtlasIsUploadedAsWhiteWithCoverage)
{
    // GetIO answers for the current context, so the UI's is made current for this read and the
    // previous one is put back.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(gui.context);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const int32_t name = static_cast<int32_t>(reinterpret_cast<intptr_t>(atlas->TexID));
    ImGui::SetCurrentContext(previous);
    // Name 0 is no texture of its own in GL, and the queries below would then describe the default
    // one.
    ASSERT_GT(name, 0) << "the atlas's texture id is the GL name";
    // The GL queries below take no texture name; they answer for whichever is bound.
    device.BindTextureIfChanged(0, name, GL_TEXTURE_2D);
    GLint filter = 0, wrap = 0, width = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_GT(width, 0);
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // glGetTexImage writes the whole level, so the room is sized from what the driver reports.
    // Rows of four-byte texels need no padding under GL's default pack alignment.
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    size_t covered = 0, notWhite = 0;
    // Each texel is red, green, blue, alpha. Even texels with alpha 0 must be white: the glyph's
    // colour comes from the vertices, and its shape from alpha alone.
    for (size_t i = 0; i < texels.size(); i += 4) {
        if (texels[i + 3])
            ++covered;
        if (texels[i] != 255 || texels[i + 1] != 255 || texels[i + 2] != 255)
            ++notWhite;
    }
    EXPECT_GT(covered, 0u) << "glyphs are there";
    EXPECT_EQ(notWhite, 0u) << "coverage is alpha over white";
}

TEST_F(GuiBackendGl, AFontAddedLaterIsBuiltAndUploaded)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("Arial", path, sizeof(path)));
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(gui.context);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ImGui::SetCurrentContext(previous);
    // Done between frames, because the library refuses changes to an atlas while a frame is
    // running.
    ImFont* font = AddFontFromFile(atlas, path, 12.0f);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(atlas->IsBuilt()) << "adding a font leaves the atlas to be built";
    DrawFrame([&] {
        ImGui::SetNextWindowSize(ImVec2(120, 60), ImGuiCond_Always);
        ImGui::Begin("Fonts", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::PushFont(font);
        // The byte 0xE9 is an e acute in Windows-1252; UiText turns it into the two UTF-8 bytes
        // the library expects.
        ImGui::TextUnformatted(UiText("Caf\xE9"));
        ImGui::PopFont();
        ImGui::End();
    });
    EXPECT_TRUE(atlas->IsBuilt());
    EXPECT_EQ(gui.fontUploadPending, 0) << "the draw uploaded the rebuilt atlas";
    // Read after the draw, so that it names the texture holding the rebuilt atlas.
    const int32_t name = static_cast<int32_t>(reinterpret_cast<intptr_t>(atlas->TexID));
    device.BindTextureIfChanged(0, name, GL_TEXTURE_2D);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, atlas->TexWidth);
    EXPECT_EQ(height, atlas->TexHeight) << "the texture holds the new atlas";
    EXPECT_EQ(gui.drawCount, 1);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

// The test program holds tests/shell/data/tiny_rgba_2x2.png as blob 256/9101.
TEST_F(GuiBackendGl, PngTexturesShareOneResultRecord)
{
    size_t size = 0;
    const uint8_t* png = FindResourceBlob(GX_PNG_RESOURCE_TYPE, 9101, &size);
    ASSERT_NE(png, nullptr);
    const GUI_PNG_TEXTURE& first = LoadPngTexture(&device, png, size);
    EXPECT_GT(first.texture, 0);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.height, 2);
    // Copied out because first refers to the shared record: the failing loads below set its
    // texture to 0, and the name would be lost before it could be deleted.
    int32_t texture = first.texture;
    const uint8_t notPng[16] = {1, 2, 3};
    // The last two rows each spoil one argument: a null pointer with a length of 10, then valid
    // PNG bytes with a length of 0. Either alone must make the load fail.
    struct {
        const char* name;
        const void* data;
        size_t length;
    } failures[] = {{"not a PNG", notPng, sizeof(notPng)}, {"no data", nullptr, 10}, {"no length", png, 0}};
    for (const auto& c : failures) {
        const GUI_PNG_TEXTURE& r = LoadPngTexture(&device, c.data, c.length);
        EXPECT_EQ(&r, &first) << c.name << ": one process-wide record";
        // A failed load clears the record, so nothing of the earlier 2 x 2 image shows through it.
        EXPECT_EQ(r.texture, 0) << c.name;
        EXPECT_EQ(r.width, 0) << c.name;
    }
    device.DeleteTexture(&texture);
}

} // namespace
