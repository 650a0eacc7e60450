// The kept UI picture on a GL context (run under Xvfb): after each kind of
// change between two frames (a caret shown or hidden, a number that changes,
// a window that moves, nothing), the picture drawn again only inside the
// damage reads back the same, byte for byte, as the second frame drawn whole
// on a cleared target; a caret's change redraws only a few pixels around it.
// A frame that draws a texture other than a font atlas is left to the plain
// drawing.
#include "gui_gl_test.h"

#include "shell/ui/gui_kept_frame.h"

#include "imgui.h"

#include <cstdio>

namespace {

struct UI_STATE {
    bool caretShown;
    int counter;
    float windowX;
    bool image;
};

class KeptUiPicture : public GUI_GL_TEST_SIZED<320, 160> {
protected:
    static constexpr float kCaretX = 61.0f, kCaretTop = 40.0f, kCaretBottom = 54.0f;

    // One UI frame: a window of text and a text box, the caret a line in it.
    void Frame(const UI_STATE& state)
    {
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(state.windowX, 0), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(240, 150), ImGuiCond_Always);
        ImGui::Begin("Kept", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("Filter:(17378)");
        char box[32] = "chaise";
        ImGui::InputText("##filter", box, sizeof box);
        ImGui::Text("Elements: %d", state.counter);
        ImGui::TextUnformatted("Action  resultAction  timeAction");
        if (state.image)
            ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(0x7FFF0)), ImVec2(16, 16));
        if (state.caretShown)
            ImGui::GetWindowDrawList()->AddLine(ImVec2(state.windowX + kCaretX, kCaretTop),
                                                ImVec2(state.windowX + kCaretX, kCaretBottom),
                                                IM_COL32(255, 255, 255, 255));
        ImGui::End();
        gui.EndFrame();
    }

    // The last frame through the kept picture onto the target, read back.
    bool DrawKept(GUI_KEPT_FRAME* kept)
    {
        const GLenum previous = gui.ResetPolygonMode(&device);
        const bool drawn = kept->Draw(&device, &gui, kWidth, kHeight, kBlue, static_cast<uint32_t>(target.framebuffer));
        device.renderState.SetPolygonMode(previous);
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        pixels.assign(kWidth * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return drawn;
    }

    static constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // DrawAndReadBack's
};

TEST_F(KeptUiPicture, DrawsAgainOnlyWhatChangedAndShowsWhatAWholeDrawingShows)
{
    struct CASE {
        const char* name;
        UI_STATE before, after;
        bool small; // only the caret's few pixels are drawn again
        bool empty; // nothing is drawn again
    } cases[] = {
        {"the caret hides", {true, 7, 0, false}, {false, 7, 0, false}, true, false},
        {"the caret shows", {false, 7, 0, false}, {true, 7, 0, false}, true, false},
        {"a number changes", {true, 7, 0, false}, {true, 8, 0, false}, false, false},
        {"the window moves", {true, 7, 0, false}, {true, 7, 30, false}, false, false},
        {"nothing changes", {true, 7, 0, false}, {true, 7, 0, false}, false, true},
    };
    for (const CASE& c : cases) {
        GUI_KEPT_FRAME kept;
        // A new window shows from its second frame.
        Frame(c.before);
        Frame(c.before);
        ASSERT_TRUE(DrawKept(&kept)) << c.name;
        Frame(c.after);
        ASSERT_TRUE(DrawKept(&kept)) << c.name;
        const std::vector<uint8_t> keptPixels = pixels;
        EXPECT_EQ(kept.wholeFrames.load(), 1) << c.name;
        EXPECT_EQ(kept.partFrames.load(), 1) << c.name;
        EXPECT_EQ(kept.lastDamage.Empty(), c.empty) << c.name;
        if (c.small) {
            // The line's box, a pixel of its width and a pixel each side.
            EXPECT_LE(kept.lastDamage.x1 - kept.lastDamage.x0, 6) << c.name;
            EXPECT_LE(kept.lastDamage.y1 - kept.lastDamage.y0, static_cast<int>(kCaretBottom - kCaretTop) + 6)
                << c.name;
        }
        DrawAndReadBack();
        EXPECT_TRUE(keptPixels == pixels) << c.name << ": the kept picture differs from the frame drawn whole";
        if (keptPixels != pixels) {
            pixels = keptPixels;
            KeepScreenshot("kept_ui_picture", (std::string(c.name) + ".png").c_str());
        }
        kept.Release(&device);
    }

}

TEST_F(KeptUiPicture, AFrameWithAnotherTextureIsLeftToThePlainDrawing)
{
    GUI_KEPT_FRAME kept;
    Frame({true, 7, 0, false});
    EXPECT_TRUE(DrawKept(&kept));
    Frame({true, 7, 0, true});
    EXPECT_FALSE(DrawKept(&kept));
    // And the next frame without it is drawn whole: the picture missed one.
    Frame({true, 7, 0, false});
    EXPECT_TRUE(DrawKept(&kept));
    EXPECT_EQ(kept.wholeFrames.load(), 2);
    EXPECT_EQ(kept.partFrames.load(), 0);
    kept.Release(&device);
}

} // namespace
