// The behaviour editor window rendered on a GL context (run under Xvfb): a
// behaviour with three triggers, its graph and its two labels. The frame is
// kept as a screenshot (artefacts/behaviour/ beside the test program); the
// labels' pixels are found where the frame's draw list put their glyphs.
#include "../memory_ui/private_config_path.h"
#include "../memory_ui/viewed_memory.h"
#include "../shell/gui_gl_test.h"
#include "behaviour_vocabulary.h"
#include "glyph_box.h"

#include "behaviour/behaviour_editor.h"
#include "behaviour/graph_editing.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/viewer_types.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// The glyph box of the vertices of one colour in the editor's window; false
// when there are none.
bool GlyphBoxOfColour(uint32_t colour, ImVec2* min, ImVec2* max)
{
    const ImGuiWindow* window = ImGui::FindWindowByName("Behaviour Editor");
    return window && GlyphBoxOfColour(window, colour, min, max);
}

class BehaviourEditorGl : public GUI_GL_TEST_SIZED<800, 600> {
protected:
    void SetUp() override
    {
        GUI_GL_TEST_SIZED::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(config.Made());
        SetMemConfigPath(config.Path());
        memory.reset(new MEMORY());
        CreateInheritanceLink(memory.get());
        viewer.reset(MakeMemoryViewer(memory.get(), gui.context));
        words.reset(new BEHAVIOUR_VOCABULARY(memory.get()));
        CONCEPT* respond = words->Act("respond");
        for (const char* name : {"hear", "see", "touch"})
            words->Fact(respond, words->follow, words->Act(name));
        InstallGraphEditingHooks();
    }
    void TearDown() override
    {
        g_DrawGraphActionToolbar = nullptr;
        g_DrawGraphOptionsMenu = nullptr;
        viewer.reset();
        words.reset();
        memory.reset();
        SetMemConfigPath(nullptr);
        GUI_GL_TEST_SIZED::TearDown();
    }

    void DrawFrame()
    {
        ASSERT_TRUE(gui.NewFrame(input, kWidth, kHeight));
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight)));
        DrawBehaviourEditor(viewer.get(), gui.context);
        gui.EndFrame();
        DrawAndReadBack();
    }

    // Pixels inside the box (grown by a pixel) whose colour is near rgb.
    int32_t PixelsNear(ImVec2 min, ImVec2 max, uint32_t rgb) const
    {
        int32_t count = 0;
        for (int32_t y = static_cast<int32_t>(min.y) - 1; y <= static_cast<int32_t>(max.y) + 1; ++y)
            for (int32_t x = static_cast<int32_t>(min.x) - 1; x <= static_cast<int32_t>(max.x) + 1; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                const uint32_t p = RgbAtPixel(x, y);
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                            static_cast<int>((rgb >> shift) & 0xFF)) <= 24;
                count += near ? 1 : 0;
            }
        return count;
    }

    PRIVATE_CONFIG_PATH config;
    TEMP_GRAPHS_FOLDER folder;
    std::unique_ptr<MEMORY> memory;
    std::unique_ptr<MEMORYGUI> viewer;
    std::unique_ptr<BEHAVIOUR_VOCABULARY> words;
};

TEST_F(BehaviourEditorGl, AThreeTriggerBehaviourShowsItsLabelsScreenshot)
{
    DrawFrame();
    DrawFrame();
    ASSERT_NE(KeepScreenshot("behaviour", "behaviour_editor_three_triggers.png"), "");
    ASSERT_EQ(viewer->behaviourEditor->behaviours.count, 1);
    // The labels' glyphs, in their colours (0x00BBGGRR for the read-back).
    const struct {
        uint32_t packed;
        uint32_t rgb;
        const char* name;
    } labels[] = {{0xFFCCFF00u, 0xCCFF00u, "TRIGGER EVENT"}, {0xFF0099FFu, 0x0099FFu, "BEHAVIOUR RESPONSE"}};
    for (const auto& label : labels) {
        ImVec2 min, max;
        ASSERT_TRUE(GlyphBoxOfColour(label.packed, &min, &max)) << label.name;
        const int32_t lit = PixelsNear(min, max, label.rgb);
        EXPECT_GT(lit, 20) << label.name << " at " << min.x << "," << min.y;
    }
    // The trigger label sits over the middle of the three trigger nodes.
    CONCEPT_GRAPH* graph = BehaviourEditorGraph(viewer.get());
    float mean = 0.0f;
    for (CONCEPT* trigger : viewer->behaviourEditor->selectedBehaviour->triggers)
        mean += CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, trigger)).x / 3.0f;
    ImVec2 min, max;
    ASSERT_TRUE(GlyphBoxOfColour(0xFFCCFF00u, &min, &max));
    EXPECT_NEAR((min.x + max.x) * 0.5f, mean, 3.0f);
}

} // namespace
