// The demonstrations in their note cards, in a real viewer window (run under
// Xvfb) driven through its input queue: what a demonstration draws stays in
// the card's window and below the rows above the card, the card goes on
// below everything the demonstration laid out, the planning demo's two graphs
// stand side by side inside the window and follow its width, and no row of
// the model-matching and inference panels is cut at the window's right edge.
#include "../language/understanding/base_memory.h"
#include "../memory_ui/memory_ui_object_access.h"
#include "../memory_ui/private_memory_settings.h"
#include "../shell/viewer_test_helpers.h"
#include "demo_memory_user.h"

#include "demos/demo_panels_state.h"
#include "demos/learning_demo.h"
#include "demos/learning_demo_state.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/todo_panel.h"

#include "imgui_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace viewer_test;

constexpr const char* kHostName = "Project notes";
constexpr int kRowsAboveTheCard = 3;

// A viewer window whose one window shows a few rows and then a note's card,
// as the notes panel shows an open note among others. It keeps where the card
// began and what the window held when the card ended.
class CARD_WINDOW : public TEST_VIEWER {
public:
    MEMORY* memory = nullptr;
    MEMORYGUI* viewer = nullptr;
    NOTE* note = nullptr;
    ImVec2 hostSize{900.0f, 700.0f};

    ImGuiWindow* host = nullptr;
    float cardTop = 0.0f;
    int32_t cardFirstVertex = 0;
    ImVec2 cursorAfterCard, laidOutAfterCard;

    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        if (!note)
            return;
        ImGui::SetNextWindowPos(ImVec2(40.0f, 30.0f), ImGuiCond_Appearing);
        ImGui::SetNextWindowSize(hostSize, ImGuiCond_Appearing);
        if (ImGui::Begin(kHostName)) {
            for (int i = 0; i < kRowsAboveTheCard; ++i)
                ImGui::Text("Another note %d", i + 1);
            host = ImGui::GetCurrentWindow();
            cardTop = ImGui::GetCursorScreenPos().y;
            cardFirstVertex = host->DrawList->VtxBuffer.Size;
            {
                MEMORY_LOCK lock(memory);
                NOTE::DrawCard(note, &viewer->context, viewer->todoPanel, kSectionInProgress, 0);
            }
            cursorAfterCard = ImGui::GetCursorScreenPos();
            laidOutAfterCard = host->DC.CursorMaxPos;
            ImGui::TextUnformatted("The next note");
        }
        ImGui::End();
    }
};

// The base memory with its viewer bound to a running card window whose note
// runs the demonstration of that name.
struct CARD_SCENE {
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("DemoCards");
    CARD_WINDOW window;
    VIEWER_RUN run;

    bool Start(const char* demo, ImVec2 hostSize)
    {
        window.placeWidth = 1000;
        window.placeHeight = 800;
        window.hostSize = hostSize;
        window.memory = memory.get();
        {
            MEMORY_LOCK lock(memory.get());
            GiveBaseMemoryAUser(memory.get(), "demoUser");
        }
        if (!run.Start(&window, demo) || !run.Focus())
            return false;
        bool found = false;
        const bool ran = run.RunOnViewer([&] {
            Ui()->AttachWindow(memory.get(), run.viewer);
            window.viewer = FindMemoryGui(memory.get());
            if (!window.viewer)
                return;
            NOTE* note = NOTE::Create(window.viewer->todoPanel);
            std::snprintf(note->title, sizeof note->title, "%s", demo);
            found = NOTE::SetDemoFunction(note, demo);
            note->demoShown = 1;
            window.note = note;
        });
        return ran && found && Frames();
    }

    ~CARD_SCENE()
    {
        // The window's thread ends before the viewer and the memory it draws go.
        if (run.thread) {
            run.viewer->Close(0, 1);
            run.Join();
        }
        delete FindMemoryGui(memory.get());
    }

    // Moves the pointer (the frames it brings redraw the card).
    bool MoveTo(float x, float y)
    {
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        move.x = static_cast<int32_t>(x);
        move.y = static_cast<int32_t>(y);
        return run.Inject(move) && run.Sync() && Frames();
    }
    // Waits for the frames that input brings: three, or none more for a
    // while (a graph's layout may keep drawing frames).
    bool Frames()
    {
        const int first = window.uiFrames.load();
        int last = first;
        auto since = std::chrono::steady_clock::now();
        return WaitFor([&] {
            const int now = window.uiFrames.load();
            if (now >= first + 3)
                return true;
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(600);
        }, 20000);
    }
    bool Button(bool down, float x, float y)
    {
        platform::INPUT_EVENT e;
        e.kind = down ? platform::INPUT_BUTTON_DOWN : platform::INPUT_BUTTON_UP;
        e.button = 0;
        e.x = static_cast<int32_t>(x);
        e.y = static_cast<int32_t>(y);
        return run.Inject(e) && run.Sync() && Frames();
    }
};

class DemoCardsGl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(settings.Made()); }
    PRIVATE_MEMORY_SETTINGS settings;
};

// The windows that show the card's window's content: that window and the
// child windows drawn in it.
std::vector<ImGuiWindow*> ContentWindows(ImGuiWindow* host)
{
    std::vector<ImGuiWindow*> windows;
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active && w->RootWindow == host && !(w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)))
            windows.push_back(w);
    return windows;
}

// The box of what a draw list shows from its vertex first on: each command's
// vertices within its clip rectangle.
ImRect DrawnBox(const ImDrawList* list, int32_t first)
{
    ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback)
            continue;
        ImRect shown(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (unsigned int i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            const unsigned int vertex = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(i)];
            if (static_cast<int32_t>(vertex) < first)
                continue;
            shown.Add(list->VtxBuffer[static_cast<int>(vertex)].pos);
        }
        shown.ClipWithFull(ImRect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w));
        if (shown.Min.x < shown.Max.x && shown.Min.y < shown.Max.y)
            box.Add(shown);
    }
    return box;
}

// What the card's windows drew lies in the card's window's view and below the
// rows above the card.
void ExpectDrawnInside(const std::vector<std::pair<std::string, ImRect>>& drawn, const ImRect& inner, float cardTop)
{
    for (const auto& [name, box] : drawn) {
        SCOPED_TRACE(name);
        if (box.Min.x > box.Max.x)
            continue; // nothing drawn there
        EXPECT_GE(box.Min.y, cardTop) << "nothing of the card over the rows above it";
        EXPECT_GE(box.Min.x, inner.Min.x);
        EXPECT_LE(box.Max.x, inner.Max.x);
        EXPECT_LE(box.Max.y, inner.Max.y);
    }
}

TEST_F(DemoCardsGl, ThePlanningGraphsStandSideBySideInsideTheWindowAndFollowItsWidth)
{
    REQUIRE_VIDEO();
    CARD_SCENE scene;
    ASSERT_TRUE(scene.Start("MY_LITTLE_PLANIF_Demo", ImVec2(900.0f, 420.0f)));
    struct SHOT {
        ImRect inner, plan, realisation, window;
        float cardTop = 0.0f;
        std::vector<std::pair<std::string, ImRect>> drawn;
    };
    auto read = [&](SHOT* shot) {
        return scene.run.RunOnViewer([&] {
            DEMO_PANELS_STATE* state = GetDemoPanelsState(scene.window.viewer);
            ImGuiWindow* host = scene.window.host;
            if (!state || !state->planGraph || !host)
                return;
            shot->window = host->Rect();
            shot->inner = host->InnerClipRect;
            shot->plan = ImRect(state->planGraph->canvasMin, state->planGraph->canvasMax);
            shot->realisation = ImRect(state->realisationGraph->canvasMin, state->realisationGraph->canvasMax);
            shot->cardTop = scene.window.cardTop;
            shot->drawn.clear();
            for (ImGuiWindow* w : ContentWindows(host))
                shot->drawn.emplace_back(w->Name, DrawnBox(w->DrawList, w == host ? scene.window.cardFirstVertex : 0));
        });
    };
    auto check = [](const SHOT& shot, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_GT(shot.plan.GetWidth(), 0.0f) << "the plan is drawn";
        EXPECT_GE(shot.plan.Min.x, shot.inner.Min.x) << "the plan starts inside the window";
        EXPECT_LE(shot.plan.Max.x, shot.realisation.Min.x) << "the plan ends before the realisation begins";
        EXPECT_LE(shot.realisation.Max.x, shot.inner.Max.x) << "the realisation ends inside the window";
        EXPECT_EQ(shot.plan.Min.y, shot.realisation.Min.y) << "side by side";
        EXPECT_GE(shot.plan.Min.y, shot.cardTop) << "below the rows above the card";
        EXPECT_NEAR(shot.plan.GetWidth(), shot.realisation.GetWidth(), 1.0f) << "each half of the room";
        ExpectDrawnInside(shot.drawn, shot.inner, shot.cardTop);
    };
    SHOT wide;
    ASSERT_TRUE(read(&wide));
    check(wide, "as the window opened");

    // The window's resize grip (its lower right corner) dragged 300 to the left.
    const ImVec2 grip(wide.window.Max.x - 4.0f, wide.window.Max.y - 4.0f);
    ASSERT_TRUE(scene.MoveTo(grip.x, grip.y));
    ASSERT_TRUE(scene.Button(true, grip.x, grip.y));
    for (int step = 1; step <= 3; ++step)
        ASSERT_TRUE(scene.MoveTo(grip.x - 100.0f * step, grip.y));
    ASSERT_TRUE(scene.Button(false, grip.x - 300.0f, grip.y));
    ASSERT_TRUE(scene.MoveTo(10.0f, 10.0f));
    SHOT narrow;
    ASSERT_TRUE(read(&narrow));
    ASSERT_NEAR(narrow.window.GetWidth(), wide.window.GetWidth() - 300.0f, 1.0f) << "the window was narrowed";
    check(narrow, "after the window was narrowed");
    // Each graph gives up half of the width the window's view lost (the
    // window's width, and its scrollbar when the narrower rows made it taller).
    const float lost = wide.inner.GetWidth() - narrow.inner.GetWidth();
    EXPECT_GE(lost, 300.0f);
    EXPECT_NEAR(narrow.plan.GetWidth(), wide.plan.GetWidth() - lost / 2.0f, 1.0f);
    EXPECT_NEAR(narrow.realisation.GetWidth(), wide.realisation.GetWidth() - lost / 2.0f, 1.0f);
}

TEST_F(DemoCardsGl, TheLearningCardDrawsInsideItsWindowWhileItRuns)
{
    REQUIRE_VIDEO();
    CARD_SCENE scene;
    ASSERT_TRUE(scene.Start("GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo", ImVec2(700.0f, 500.0f)));
    // A run started as "Let's go!" starts it: its first sentence is read and
    // its words are shown for review, with STOP.
    ASSERT_TRUE(scene.run.RunOnViewer([&] {
        MEMORY_LOCK lock(scene.memory.get());
        LEARNING_DEMO_STATE* state = GetLearningDemoState(scene.memory.get());
        std::snprintf(state->text, sizeof state->text, "%s", "Pierre mange une pomme.");
        state->running = 1;
        state->cursor = state->text;
        state->step = kLearningReadSentence;
    }));
    ASSERT_TRUE(scene.MoveTo(5.0f, 5.0f));
    ASSERT_TRUE(scene.MoveTo(6.0f, 5.0f));
    struct SHOT {
        int32_t step = -1;
        ImRect inner;
        float cardTop = 0.0f;
        ImVec2 cursorAfterCard, laidOutAfterCard;
        std::vector<std::pair<std::string, ImRect>> drawn;
    } shot;
    ASSERT_TRUE(scene.run.RunOnViewer([&] {
        ImGuiWindow* host = scene.window.host;
        shot.step = GetLearningDemoState(scene.memory.get())->step;
        shot.inner = host->InnerClipRect;
        shot.cardTop = scene.window.cardTop;
        shot.cursorAfterCard = scene.window.cursorAfterCard;
        shot.laidOutAfterCard = scene.window.laidOutAfterCard;
        for (ImGuiWindow* w : ContentWindows(host))
            shot.drawn.emplace_back(w->Name, DrawnBox(w->DrawList, w == host ? scene.window.cardFirstVertex : 0));
    }));
    ASSERT_EQ(shot.step, kLearningReviewWords) << "the run shows its first sentence's words";
    ExpectDrawnInside(shot.drawn, shot.inner, shot.cardTop);
    EXPECT_GE(shot.cursorAfterCard.y, shot.laidOutAfterCard.y)
        << "what follows the card starts below everything the card laid out";
}

// The rows of a panel whose relations are wider than the window: each row
// ends inside its window's view, or its window shows a sideways scrollbar
// that reaches its end.
TEST_F(DemoCardsGl, NoRowOfTheMatchModelAndInferencePanelsIsCutAtTheRightEdge)
{
    REQUIRE_VIDEO();
    for (const char* demo : {"DemoMatchModel", "DrawNewInferenceSystemDemo"}) {
        SCOPED_TRACE(demo);
        CARD_SCENE scene;
        ASSERT_TRUE(scene.Start(demo, ImVec2(420.0f, 700.0f)));
        ASSERT_TRUE(scene.MoveTo(5.0f, 5.0f));
        struct ROWS {
            std::string name;
            float end = 0.0f, viewEnd = 0.0f, reach = 0.0f;
        };
        std::vector<ROWS> windows;
        ASSERT_TRUE(scene.run.RunOnViewer([&] {
            for (ImGuiWindow* w : ContentWindows(scene.window.host))
                windows.push_back({w->Name, w->DC.CursorMaxPos.x, w->InnerClipRect.Max.x,
                                   w->ScrollbarX ? w->ScrollMax.x - w->Scroll.x : 0.0f});
        }));
        ASSERT_FALSE(windows.empty());
        float widest = 0.0f;
        for (const ROWS& w : windows) {
            EXPECT_LE(w.end, w.viewEnd + w.reach + 0.5f)
                << w.name << ": rows end at " << w.end << ", the view at " << w.viewEnd << " and scrolls " << w.reach;
            widest = std::max(widest, w.end - w.viewEnd);
        }
        EXPECT_GT(widest, 0.0f) << "the panel has rows wider than the window (else the case shows nothing)";
    }
}

} // namespace
