// The behaviour editor opened by its chord in a real viewer window (run under
// Xvfb), driven by real key input: the graph it opens with is laid out over
// the window's width, with its nodes inside the canvas and each label over
// its nodes, as the recentring key (Space) lays it out.
#include "behaviour_vocabulary.h"
#include "glyph_box.h"
#include "memory_viewer_window_test.h"

#include "behaviour/behaviour_editor.h"
#include "behaviour/behaviour_graph.h"
#include "memory/engine/memory_load_save.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/viewer_types.h"
#include "memory_ui/panel_hooks.h"
#include "platform/key_map.h"

#include "imgui_internal.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;

// Virtual-key codes of the keys the tests press.
constexpr uint32_t kKeyShift = 0x10;
constexpr uint32_t kKeyControl = 0x11;
constexpr uint32_t kKeySpace = 0x20;

class BehaviourEditorWindowGl : public MemoryViewerWindowTest {
protected:
    void SetUp() override
    {
        MemoryViewerWindowTest::SetUp();
        InstallBehaviourEditorHooks();
        SetDevelopmentTreeOverride(1); // the editor's chord is a developers' one
    }
    void TearDown() override
    {
        MemoryUiPanelHooks().drawBehaviourEditor = nullptr;
        SetDevelopmentTreeOverride(-1);
        MemoryViewerWindowTest::TearDown();
    }

    // Taps the key with Ctrl and Shift held as the modifier bits say, and
    // waits for the frames it brings.
    void Tap(uint32_t key, uint32_t modifiers)
    {
        const uint32_t ctrl = modifiers & platform::KEYMOD_CTRL;
        const bool shift = (modifiers & platform::KEYMOD_SHIFT) != 0;
        EXPECT_TRUE(!ctrl || run.Inject(KeyEvent(true, kKeyControl, ctrl)));
        EXPECT_TRUE(!shift || run.Inject(KeyEvent(true, kKeyShift, modifiers)));
        ASSERT_TRUE(run.Inject(KeyEvent(true, key, modifiers)));
        ASSERT_TRUE(run.Sync());
        ASSERT_TRUE(run.Settle());
        ASSERT_TRUE(run.Inject(KeyEvent(false, key, modifiers)));
        EXPECT_TRUE(!shift || run.Inject(KeyEvent(false, kKeyShift, ctrl)));
        EXPECT_TRUE(!ctrl || run.Inject(KeyEvent(false, kKeyControl, 0)));
        ASSERT_TRUE(run.Sync());
        ASSERT_TRUE(run.Settle());
    }

    struct LAYOUT {
        bool shown = false;
        ImVec2 windowPos, windowSize, canvasMin, canvasMax;
        std::vector<ImVec2> triggers;
        ImVec2 response;
        std::vector<ImVec2> responseEnds;
        bool respondSelected = false;
        bool triggerLabel = false, responseLabel = false;
        ImVec2 triggerLabelMin, triggerLabelMax, responseLabelMin, responseLabelMax;
    };
    LAYOUT Read()
    {
        LAYOUT layout;
        EXPECT_TRUE(run.RunOnViewer([&] {
            ImGuiWindow* w = nullptr;
            for (ImGuiWindow* candidate : window.gui.context->Windows)
                if (std::string(candidate->Name) == "Behaviour Editor" && candidate->Active)
                    w = candidate;
            BEHAVIOUR_EDITOR_STATE* editor = viewer->behaviourEditor;
            CONCEPT_GRAPH* graph = editor->graph;
            if (!w || !graph || !editor->selectedBehaviour)
                return;
            layout.shown = true;
            layout.windowPos = w->Pos;
            layout.windowSize = w->Size;
            layout.canvasMin = graph->canvasMin;
            layout.canvasMax = graph->canvasMax;
            for (CONCEPT* trigger : editor->selectedBehaviour->triggers)
                layout.triggers.push_back(
                    CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, trigger)));
            layout.response = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, respond));
            for (CONCEPT* end : responseEnds)
                layout.responseEnds.push_back(
                    CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, end)));
            layout.respondSelected = BehaviourConcept(editor->selectedBehaviour) == respond;
            layout.triggerLabel = GlyphBoxOfColour(w, 0xFFCCFF00u, &layout.triggerLabelMin, &layout.triggerLabelMax);
            layout.responseLabel =
                GlyphBoxOfColour(w, 0xFF0099FFu, &layout.responseLabelMin, &layout.responseLabelMax);
        }));
        return layout;
    }

    void Start()
    {
        CreateInheritanceLink(&memory);
        words.reset(new BEHAVIOUR_VOCABULARY(&memory));
        // "respond" stands for its response <Robot, say, Hello>.
        CONCEPT* robot = words->Kind("Robot", words->entity);
        CONCEPT* hello = words->Kind("Hello", words->entity);
        words->StandingRelation("respond", robot, words->Kind("say", words->entity), hello, &respond);
        responseEnds = {robot, hello};
        for (const char* name : {"hear", "see", "touch"})
            words->Fact(respond, words->follow, words->Act(name));
        StartWindow("behaviour editor window test");
        if (!HasFatalFailure()) {
            ASSERT_TRUE(run.Settle());
        }
    }

    TEMP_GRAPHS_FOLDER folder;
    std::unique_ptr<BEHAVIOUR_VOCABULARY> words;
    CONCEPT* respond = nullptr;
    std::vector<CONCEPT*> responseEnds;

public:
    // The window ends before the layout folder goes.
    ~BehaviourEditorWindowGl() override { StopWindow(); }
};

// The behaviour "respond" (standing for its response <Robot, say, Hello>)
// follows "hear", "see" and "touch": its graph puts the column of the three
// triggers a quarter of the window's width left of the middle and the
// behaviour's node, between the response's ends, a quarter right of it, so
// that they stand half the window's width apart; the labels "TRIGGER EVENT" and
// "BEHAVIOUR RESPONSE" stand over them. All of that shows on opening,
// inside the canvas, and Space (recentre, the pointer over the canvas) then
// moves nothing.
TEST_F(BehaviourEditorWindowGl, TheEditorOpensLaidOutWithItsLabelsOverTheirNodes)
{
    REQUIRE_VIDEO();
    Start();
    Tap('B', platform::KEYMOD_CTRL | platform::KEYMOD_SHIFT);
    const LAYOUT opened = Read();
    ASSERT_TRUE(opened.shown) << "Ctrl+Shift+B shows the editor with the behaviour selected";
    ASSERT_TRUE(opened.respondSelected);
    ASSERT_EQ(opened.triggers.size(), 3u);
    const auto inside = [](ImVec2 p, ImVec2 min, ImVec2 max) {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    };
    const ImVec2 windowMax(opened.windowPos.x + opened.windowSize.x, opened.windowPos.y + opened.windowSize.y);
    for (const ImVec2& node : opened.triggers) {
        EXPECT_TRUE(inside(node, opened.canvasMin, opened.canvasMax))
            << "trigger node at " << node.x << "," << node.y << ", canvas " << opened.canvasMin.x << ","
            << opened.canvasMin.y << " - " << opened.canvasMax.x << "," << opened.canvasMax.y;
        EXPECT_NEAR(node.x, opened.triggers[0].x, 1.0f) << "one column of triggers";
    }
    EXPECT_TRUE(inside(opened.response, opened.canvasMin, opened.canvasMax))
        << "behaviour node at " << opened.response.x << "," << opened.response.y;
    for (const ImVec2& node : opened.responseEnds) {
        EXPECT_TRUE(inside(node, opened.canvasMin, opened.canvasMax))
            << "response end at " << node.x << "," << node.y;
        EXPECT_NEAR(node.x, opened.response.x, 1.0f) << "the response's ends above and below the behaviour";
    }
    EXPECT_NEAR(opened.response.x - opened.triggers[0].x, opened.windowSize.x * 0.5f, 1.0f)
        << "half the window's width (" << opened.windowSize.x << ") between the triggers and the behaviour";

    // Each label over its nodes (centred by a width measured once for the
    // whole run, maybe in another window's font: spanning them is what is
    // asked here), inside the window, the two apart.
    ASSERT_TRUE(opened.triggerLabel);
    ASSERT_TRUE(opened.responseLabel);
    float mean = 0.0f;
    for (const ImVec2& node : opened.triggers)
        mean += node.x / 3.0f;
    EXPECT_TRUE(opened.triggerLabelMin.x < mean && mean < opened.triggerLabelMax.x)
        << "TRIGGER EVENT from " << opened.triggerLabelMin.x << " to " << opened.triggerLabelMax.x
        << ", triggers at " << mean;
    EXPECT_TRUE(opened.responseLabelMin.x < opened.response.x && opened.response.x < opened.responseLabelMax.x)
        << "BEHAVIOUR RESPONSE from " << opened.responseLabelMin.x << " to " << opened.responseLabelMax.x
        << ", behaviour at " << opened.response.x;
    EXPECT_LT(opened.triggerLabelMax.x, opened.responseLabelMin.x) << "the labels do not overlap";
    for (const ImVec2& corner : {opened.triggerLabelMin, opened.triggerLabelMax, opened.responseLabelMin,
                                 opened.responseLabelMax})
        EXPECT_TRUE(inside(corner, opened.windowPos, windowMax)) << "label corner " << corner.x << "," << corner.y;

    // Space over an empty spot of the canvas, its lower left: the view was
    // already centred.
    platform::INPUT_EVENT move;
    move.kind = platform::INPUT_MOUSE_MOVE;
    move.x = static_cast<int32_t>(opened.canvasMin.x) + 12;
    move.y = static_cast<int32_t>(opened.canvasMax.y) - 12;
    ASSERT_TRUE(run.Inject(move));
    ASSERT_TRUE(run.Sync());
    ASSERT_TRUE(run.Settle());
    Tap(kKeySpace, 0);
    const LAYOUT spaced = Read();
    ASSERT_EQ(spaced.triggers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(spaced.triggers[i].x, opened.triggers[i].x, 1.0f);
        EXPECT_NEAR(spaced.triggers[i].y, opened.triggers[i].y, 1.0f);
    }
    EXPECT_NEAR(spaced.response.x, opened.response.x, 1.0f);
    EXPECT_NEAR(spaced.response.y, opened.response.y, 1.0f);
}

} // namespace
