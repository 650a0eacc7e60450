// The regression tests panel drawn in a real viewer window (run under Xvfb):
// a test that scored 1.0 shows its score in pure green, one that scored 0.0
// in pure red, read back as pixels; the frame is kept as a screenshot
// (artefacts/language/ beside the test program).
#include "../../shell/viewer_test_helpers.h"
#include "gl_frame_probes.h"

#include "language/understanding/nlu_test_panels.h"
#include "language/understanding/nlu_test_records.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"
#include "nlu_tests_fixture.h"

#include <memory>
#include <vector>

namespace {

using namespace viewer_test;

class NLU_PANEL_WINDOW : public TEST_VIEWER {
public:
    MEMORY* memory = nullptr;
    std::unique_ptr<MEMORYGUI> viewer;

    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        MEMORY_LOCK lock(memory);
        if (!viewer)
            viewer.reset(new MEMORYGUI(memory, this));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
        ImGui::Begin("NLU", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        DrawNluTestsPanel(memory);
        ImGui::End();
    }
};

// Mean row of the pixels of that exact colour (-1 when none).
float MeanRow(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int r, int g, int b)
{
    double sum = 0.0;
    int32_t n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            if (rgba[i] == r && rgba[i + 1] == g && rgba[i + 2] == b) {
                sum += y;
                ++n;
            }
        }
    return n ? static_cast<float>(sum / n) : -1.0f;
}

} // namespace

TEST(NluPanelsGl, ScoresAreDrawnGreenToRed)
{
    REQUIRE_VIDEO();
    std::unique_ptr<NLU_TESTS_MEMORY> m = MakeNluTestsMemory("NluPanelsGl");
    {
        MEMORY_LOCK lock(m->memory.get());
        const std::vector<TEST*> tests = LoadFixtureTests(m->memory.get(), R"({"tests": [
            {"sz": "Pierre mange une pomme."}, {"sz": "Marie boit de l'eau."}]})");
        ASSERT_EQ(tests.size(), 2u);
        tests[0]->score = 1.0f;
        tests[1]->score = 0.0f;
    }
    NLU_PANEL_WINDOW window;
    window.memory = m->memory.get();
    window.clearColor[0] = window.clearColor[1] = window.clearColor[2] = 0.0f;
    window.placeWidth = 800;
    window.placeHeight = 600;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&window, "NLU tests panel test"));
    ASSERT_TRUE(run.Settle());
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(run.RunOnViewer([&] { window.RequestRedraw(); }));
        ASSERT_TRUE(run.Settle());
    }
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(run.RunOnViewer([&] { CaptureViewerFrame(&window, &rgba, &width, &height); }));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    EXPECT_NE(KeepLanguageScreenshot("nlu_tests_panel.png", rgba, width, height), "");
    // The glyphs' inner pixels take the text colour exactly.
    const float green = MeanRow(rgba, width, height, 0, 255, 0);
    const float red = MeanRow(rgba, width, height, 255, 0, 0);
    EXPECT_GT(CountNear(rgba, width, 0, 0, 800, 600, 0, 255, 0, 1), 3) << "the 1 in pure green";
    EXPECT_GT(CountNear(rgba, width, 0, 0, 800, 600, 255, 0, 0, 1), 3) << "the 0 in pure red";
    ASSERT_GE(green, 0.0f);
    ASSERT_GE(red, 0.0f);
    EXPECT_LT(green, red) << "the first test's row above the second's";
    EXPECT_LT(red - green, 60.0f) << "on neighbouring rows";
    run.RunOnViewer([&] { window.viewer.reset(); });
}
