// The lexicon's editors drawn in a real viewer window (run under Xvfb): the
// word-type editor unfolded, a yellow creation note and the meaning popup's
// red refusal, read back as pixels; the frame is kept as a screenshot
// (artefacts/language/ beside the test program).
#include "../../shell/viewer_test_helpers.h"
#include "gl_frame_probes.h"

#include "core/exe_path.h"
#include "language/understanding/word_editors.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"
#include "shell/viewer/video_recorder.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;

class EDITOR_WINDOW : public TEST_VIEWER {
public:
    MEMORY memory;
    std::unique_ptr<MEMORYGUI> viewer;
    WORD_FLAGS_t mask = bNoun.Or(bGenderF).Or(bQtyMul);
    bool expanded = true;
    CONCEPT* word = nullptr;

    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        MEMORY_LOCK lock(&memory);
        if (!viewer) {
            viewer.reset(new MEMORYGUI(&memory, this));
            word = memory.CreateConcept(nullptr, "bidule", 0, 1.0f);
            CONCEPT* chosen = memory.CreateConcept(nullptr, "chose", 0, 1.0f);
            // A choice the typed text no longer names: the red refusal.
            OpenWordContextPopup(kWordPopupMeaning, word);
            GetWordPopupState().chosen = chosen;
            std::snprintf(GetWordPopupState().meaning.text, sizeof GetWordPopupState().meaning.text, "autre");
        }
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(300.0f, 600.0f));
        ImGui::Begin("Word type", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ValidateRootText(&memory, "rechant", "la racine");
        DrawWordTypeEditor(&mask, &expanded, &memory, kWordTypeKeepUnnormalised);
        ImGui::End();
        DrawWordContextMenu(viewer.get());
    }
};

} // namespace

TEST(WordEditorsGl, TheEditorsNotesAndRefusalAreDrawn)
{
    REQUIRE_VIDEO();
    EDITOR_WINDOW window;
    window.clearColor[0] = window.clearColor[1] = window.clearColor[2] = 0.0f;
    window.placeWidth = 800;
    window.placeHeight = 600;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&window, "word editors test"));
    ASSERT_TRUE(run.Settle());
    // The popup's window fits itself to its contents in its first frame,
    // which the library does not show: a few more frames are drawn.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(run.RunOnViewer([&] { window.RequestRedraw(); }));
        ASSERT_TRUE(run.Settle());
    }
    ASSERT_GE(window.uiFrames.load(), 4);
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(run.RunOnViewer([&] { CaptureViewerFrame(&window, &rgba, &width, &height); }));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    EXPECT_NE(KeepLanguageScreenshot("word_editors.png", rgba, width, height), "");
    // The yellow note is in the editor's window (left), the red refusal in
    // the centred popup; neither colour is anywhere else.
    EXPECT_GT(CountNear(rgba, width, 0, 0, 300, 600, 255, 255, 0), 20) << "the yellow note";
    EXPECT_EQ(CountNear(rgba, width, 300, 0, 800, 600, 255, 255, 0), 0);
    EXPECT_GT(CountNear(rgba, width, 0, 0, 800, 600, 255, 0, 0), 20) << "the red refusal";
    EXPECT_EQ(CountNear(rgba, width, 0, 0, 300, 100, 255, 0, 0), 0) << "no red in the editor's first lines";
    OpenWordContextPopup(kWordPopupNone, nullptr);
    GetWordPopupState().chosen = nullptr;
    GetWordPopupState().meaning.text[0] = 0;
}
