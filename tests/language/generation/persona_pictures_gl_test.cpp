// The persona's pictures on a GL context (run under Xvfb): the four pictures
// compiled into the program decode to their sizes, each persona decodes its
// own once, and the "Pemrod" window shows the face 20 px from its lower right
// corner with the open or the closed eyes laid on it. The frames are kept as
// screenshots (artefacts/language/ beside the test program).
#include "../../shell/gui_gl_test.h"

#include "dialog_fixture.h"

#include "language/generation/persona.h"
#include "language/generation/persona_panel.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"

#include "imgui.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t kPersonaWindowWidth = 600;
constexpr int32_t kPersonaWindowHeight = 400;
// The face's upper left corner on screen: 20 px from the window's lower
// right corner, 77 x 100.
constexpr int32_t kFaceLeft = kPersonaWindowWidth - 20 - 77;
constexpr int32_t kFaceTop = kPersonaWindowHeight - 20 - 100;
// A point of the left eye's white (the eyes' overlay sits at (22, 18) on
// the face; the eye is centred at (8, 20) in the overlay).
constexpr int32_t kEyeWhiteX = kFaceLeft + 22 + 8;
constexpr int32_t kEyeWhiteY = kFaceTop + 18 + 16;
// A point of the cheek, below the eyes.
constexpr int32_t kCheekX = kFaceLeft + 38;
constexpr int32_t kCheekY = kFaceTop + 64;
constexpr int kColourTolerance = 8;

bool NearRgb(uint32_t rgb, int r, int g, int b)
{
    return std::abs(static_cast<int>(rgb & 0xFF) - r) <= kColourTolerance &&
           std::abs(static_cast<int>((rgb >> 8) & 0xFF) - g) <= kColourTolerance &&
           std::abs(static_cast<int>((rgb >> 16) & 0xFF) - b) <= kColourTolerance;
}

class PersonaPicturesGl : public GUI_GL_TEST_SIZED<640, 480> {
protected:
    void SetUp() override
    {
        GUI_GL_TEST_SIZED::SetUp();
        if (HasFatalFailure())
            return;
        dialog.reset(new DIALOG_MEMORY("PersonaPictures"));
        viewer.reset(new MEMORYGUI(dialog->memory, nullptr));
        viewer->context.ui = gui.context;
        persona.reset(new PEMROD(dialog->memory));
    }
    void TearDown() override
    {
        persona.reset();
        viewer.reset();
        dialog.reset();
        GUI_GL_TEST_SIZED::TearDown();
    }

    void DrawPersonaFrame()
    {
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(kPersonaWindowWidth, kPersonaWindowHeight));
        {
            MEMORY_LOCK lock(dialog->memory);
            DrawPersonaPanel(persona.get());
        }
        gui.EndFrame();
        DrawAndReadBack();
    }

    std::unique_ptr<DIALOG_MEMORY> dialog;
    std::unique_ptr<MEMORYGUI> viewer;
    std::unique_ptr<PEMROD> persona;
};

} // namespace

TEST_F(PersonaPicturesGl, TheFourPicturesDecodeToTheirSizesOncePerPersona)
{
    EXPECT_EQ(persona->picturesPending, 1);
    persona->LoadImages(&device);
    EXPECT_EQ(persona->picturesPending, 0) << "the questions may start";
    const struct {
        const char* name;
        const PERSONA_PICTURE* picture;
        float width;
        float height;
    } cases[] = {
        {"face", &persona->picture, 77.0f, 100.0f},
        {"icon", &persona->icon, 64.0f, 64.0f},
        {"eyes open", &persona->overlays[0], 32.0f, 39.0f},
        {"eyes closed", &persona->overlays[1], 32.0f, 39.0f},
    };
    for (const auto& c : cases) {
        EXPECT_GT(c.picture->texture, 0) << c.name;
        EXPECT_EQ(c.picture->width, c.width) << c.name;
        EXPECT_EQ(c.picture->height, c.height) << c.name;
    }
    EXPECT_NE(persona->overlays[0].texture, persona->overlays[1].texture);

    const int32_t face = persona->picture.texture;
    persona->LoadImages(&device);
    EXPECT_EQ(persona->picture.texture, face) << "a persona decodes its pictures once";

    // A second persona (the viewer of another memory) decodes its own.
    PEMROD other(dialog->memory);
    EXPECT_EQ(other.picturesPending, 1);
    other.LoadImages(&device);
    EXPECT_GT(other.picture.texture, 0);
    EXPECT_NE(other.picture.texture, face);
}

TEST_F(PersonaPicturesGl, PemrodShowsItsFaceInTheCornerWithOpenThenClosedEyesScreenshot)
{
    persona->LoadImages(&device);
    DrawPersonaFrame(); // a new window shows from its second frame
    persona->overlayIndex = 0;
    DrawPersonaFrame();
    EXPECT_FALSE(KeepScreenshot("language", "pemrod_eyes_open.png").empty());
    const uint32_t cheek = RgbAtPixel(kCheekX, kCheekY);
    EXPECT_TRUE(NearRgb(cheek, 245, 204, 168)) << std::hex << "the face's skin: " << cheek;
    const uint32_t open = RgbAtPixel(kEyeWhiteX, kEyeWhiteY);
    EXPECT_TRUE(NearRgb(open, 250, 250, 250)) << std::hex << "the eye's white: " << open;
    const uint32_t outside = RgbAtPixel(kFaceLeft - 10, kFaceTop + 50);
    EXPECT_FALSE(NearRgb(outside, 245, 204, 168)) << std::hex << "left of the face: " << outside;

    persona->overlayIndex = 1;
    DrawPersonaFrame();
    EXPECT_FALSE(KeepScreenshot("language", "pemrod_eyes_closed.png").empty());
    const uint32_t closed = RgbAtPixel(kEyeWhiteX, kEyeWhiteY);
    EXPECT_TRUE(NearRgb(closed, 245, 204, 168)) << std::hex << "the closed eye shows the face: " << closed;
}
