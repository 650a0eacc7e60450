// The memory window in real viewer windows (run under Xvfb): a viewer whose
// UI draws every memory viewer bound to it through the memory-UI object,
// driven by real key input; and two such windows on two threads, each with
// its own memory, while another thread pushes toasts. The first frame is kept
// as a screenshot (artefacts/memory_ui/ beside the test program).
#include "../shell/viewer_test_helpers.h"
#include "memory_ui_object_access.h"

#include "core/exe_path.h"
#include "core/temp_file.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/memory_lapse_test.h"
#include "memory_ui/memory_ui_object.h"
#include "platform/key_map.h"
#include "private_config_path.h"
#include "viewed_memory.h"
#include "shell/ui/toasts.h"
#include "shell/viewer/video_recorder.h"

#include "imgui_internal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace viewer_test;

// The memory-UI object as a host finds it: through the export.
// A viewer window that draws the memory viewers bound to it.
class MEMORY_TEST_WINDOW : public TEST_VIEWER {
public:
    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        Ui()->DrawAll(this);
        if (drawAfter)
            drawAfter();
    }
    // A window of another tool, drawn after the memory viewers.
    std::function<void()> drawAfter;
};

// A memory with named concepts, and a settings file of the test's own.
struct TEST_MEMORY {
    MEMORY memory;
    TEST_MEMORY(std::initializer_list<const char*> names)
    {
        CreateInheritanceLink(&memory);
        for (const char* name : names)
            memory.CreateConcept(nullptr, name, 0, 1.0f);
    }
    ~TEST_MEMORY() { delete FindMemoryGui(&memory); }
};

class MemoryWindowGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.Made());
        SetMemConfigPath(config.Path());
        ClearToasts();
    }
    void TearDown() override
    {
        SetMemConfigPath(nullptr);
        ClearToasts();
    }

    // Attaches the memory's viewer to the window, on the window's thread.
    static MEMORYGUI* Attach(VIEWER_RUN& run, MEMORY* memory)
    {
        MEMORYGUI* viewer = nullptr;
        EXPECT_TRUE(run.RunOnViewer([&] {
            Ui()->AttachWindow(memory, run.viewer);
            viewer = FindMemoryGui(memory);
        }));
        return viewer;
    }

    // Writes the pixels as artefacts/memory_ui/<name> beside the test program.
    static std::string KeepScreenshot(const char* name, const std::vector<uint8_t>& rgba, int32_t w, int32_t h)
    {
        char dir[kExeDirectoryCapacity];
        if (GetExeDirectory(sizeof(dir), dir) <= 0)
            return "";
        std::string path = std::string(dir) + "/artefacts";
        mkdir(path.c_str(), 0755);
        path += "/memory_ui";
        mkdir(path.c_str(), 0755);
        path += std::string("/") + name;
        return WritePngFile(path.c_str(), rgba.data(), w, h) ? path : "";
    }

    PRIVATE_CONFIG_PATH config;
};

// Share of the pixels of the box (x0, y0)-(x1, y1) that are not black.
double LitShare(const std::vector<uint8_t>& rgba, int32_t width, int x0, int y0, int x1, int y1)
{
    int lit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            ++all;
            if (rgba[i] > 8 || rgba[i + 1] > 8 || rgba[i + 2] > 8)
                ++lit;
        }
    return all ? static_cast<double>(lit) / all : 0.0;
}

// CTRL+SHIFT+key with real key input, each key held over a frame.
// The window gone quiet. A toast on screen keeps it painting for its 300
// draws, which under the sanitizers on a busy machine outlast one wait of
// Settle: the bound is two minutes.
bool SettleBeyondToasts(VIEWER_RUN& run)
{
    for (int attempt = 0; attempt < 12; ++attempt)
        if (run.Settle())
            return true;
    return false;
}

bool PressCtrlShift(VIEWER_RUN& run, uint32_t key)
{
    const uint32_t both = platform::KEYMOD_CTRL | platform::KEYMOD_SHIFT;
    return run.Inject(KeyEvent(true, 0x11, platform::KEYMOD_CTRL)) && run.Inject(KeyEvent(true, 0x10, both)) &&
           run.Inject(KeyEvent(true, key, both)) && run.Sync() && SettleBeyondToasts(run) &&
           run.Inject(KeyEvent(false, key, both)) && run.Inject(KeyEvent(false, 0x10, platform::KEYMOD_CTRL)) &&
           run.Inject(KeyEvent(false, 0x11, 0)) && run.Sync() && SettleBeyondToasts(run);
}

TEST_F(MemoryWindowGl, CtrlShiftMShowsTheMemoryColumnWithTheConcepts)
{
    REQUIRE_VIDEO();
    TEST_MEMORY fixture({"Chat", "Chien", "Oiseau"});
    MEMORY_TEST_WINDOW window;
    window.clearColor[0] = window.clearColor[1] = window.clearColor[2] = 0.0f;
    window.placeWidth = 800;
    window.placeHeight = 600;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&window, "memory window test"));
    ASSERT_TRUE(run.Focus());
    MEMORYGUI* viewer = Attach(run, &fixture.memory);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(run.Settle());

    // CTRL+SHIFT+M with real key input: the column is hidden by default.
    ASSERT_TRUE(PressCtrlShift(run, 'M'));

    struct SHOT {
        bool found = false;
        ImVec2 pos, size;
        int32_t results = 0;
        std::vector<std::string> names;
        uint32_t settings = 0;
        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
    } shot;
    ASSERT_TRUE(run.RunOnViewer([&] {
        ImGuiWindow* column = nullptr;
        for (ImGuiWindow* w : window.gui.context->Windows)
            if (std::string(w->Name) == "Memory")
                column = w;
        shot.found = column && column->Active;
        if (column) {
            shot.pos = column->Pos;
            shot.size = column->Size;
        }
        MEMORY_FILTER_WINDOW* filter = viewer->filterWindow;
        shot.settings = filter->settings;
        shot.results = filter->results.count;
        for (INTERFACEABLE::CLUSTER* cluster : filter->results)
            shot.names.push_back(cluster->name.c_str());
        CaptureViewerFrame(&window, &shot.rgba, &shot.width, &shot.height);
    }));
    int32_t focusNow = -1;
    ASSERT_TRUE(run.RunOnViewer([&] { focusNow = window.hasFocus; }));
    ASSERT_TRUE(shot.settings & kFilterShown) << "CTRL+SHIFT+M showed the memory window; focus " << focusNow;
    ASSERT_TRUE(shot.found);
    EXPECT_EQ(shot.pos.x, 0.0f);
    EXPECT_GT(shot.pos.y, 0.0f) << "below the menu bar's line";
    EXPECT_LT(shot.pos.y, 30.0f);
    EXPECT_EQ(shot.size.x, 300.0f);
    EXPECT_NEAR(shot.pos.y + shot.size.y, 600.0f, 1.0f) << "full remaining height";
    std::sort(shot.names.begin(), shot.names.end());
    EXPECT_EQ(shot.names, (std::vector<std::string>{"Chat", "Chien", "Oiseau", "inheriteAction"}));
    EXPECT_EQ(shot.results, 4) << "Filter:(4)";
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_NE(KeepScreenshot("memory_window.png", shot.rgba, shot.width, shot.height), "");
    // The column is painted; right of it the window's black background shows.
    EXPECT_GT(LitShare(shot.rgba, shot.width, 0, 40, 300, 560), 0.5);
    EXPECT_EQ(LitShare(shot.rgba, shot.width, 302, 40, 790, 560), 0.0);
}

// A concept's relation graph ("Show graph"), its random placement seeded,
// made on the window's thread; null when it could not be made.
CONCEPT_GRAPH* ShowSeededGraph(VIEWER_RUN& run, MEMORY_TEST_WINDOW& window, MEMORYGUI* viewer, CONCEPT* shown)
{
    CONCEPT_GRAPH* graph = nullptr;
    const bool ran = run.RunOnViewer([&] {
        GraphSrand(1);
        graph = ShowConceptGraph(viewer, shown);
        // The frame that shows the new window, as after the menu's click.
        window.MarkUiDirty();
    });
    return ran ? graph : nullptr;
}

// The memory {Chat, aime, Lait} with the relation <Chat, aime, Lait>, its
// viewer attached to a running 800 x 600 viewer window.
struct CAT_LIKES_MILK {
    TEST_MEMORY fixture{"Chat", "aime", "Lait"};
    MEMORY_TEST_WINDOW window;
    VIEWER_RUN run; // stops first: declared last
    MEMORYGUI* viewer = nullptr;
    CONCEPT* cat = nullptr;
    CONCEPT* likes = nullptr;
    CONCEPT* milk = nullptr;

    bool Start(const char* title, int32_t width = 800, int32_t height = 600)
    {
        window.placeWidth = width;
        window.placeHeight = height;
        if (!run.Start(&window, title))
            return false;
        cat = fixture.memory.FindConceptByName("Chat");
        likes = fixture.memory.FindConceptByName("aime");
        milk = fixture.memory.FindConceptByName("Lait");
        const bool ran = run.RunOnViewer([&] {
            Ui()->AttachWindow(&fixture.memory, run.viewer);
            viewer = FindMemoryGui(&fixture.memory);
            RELATION_DATA_t record(cat, likes, milk, nullptr, 1.0f, 0);
            fixture.memory.NewRelation(record, 0);
        });
        return ran && viewer;
    }
    // Chat's relation graph ("Show graph"), its random placement seeded,
    // made on the window's thread; null when it could not be made.
    CONCEPT_GRAPH* ShowCatGraph() { return ShowSeededGraph(run, window, viewer, cat); }
};

// A click on the memory window just after a frame that could not draw it
// (its memory was busy) is not given to nothing: the library looks for the
// window under a press among those the last frame drew. The test holds the
// memory while a frame begins, sends a press and a release once it has, and
// lets go once the next frame begins, so the first frame skipped the window
// for sure. The click on the filter's box takes it for typing, which only a
// press seen on the box does.
TEST_F(MemoryWindowGl, AClickJustAfterAFrameThatCouldNotDrawTheWindowStillReachesIt)
{
    REQUIRE_VIDEO();
    CAT_LIKES_MILK scene;
    ASSERT_TRUE(scene.Start("memory window click test"));
    VIEWER_RUN& run = scene.run;
    MEMORY_FILTER_WINDOW* filter = scene.viewer->filterWindow;
    ASSERT_TRUE(run.Focus());
    ASSERT_TRUE(run.RunOnViewer([&] {
        filter->settings |= kFilterShown;
        scene.window.MarkUiDirty();
    }));
    ASSERT_TRUE(run.Settle());
    float box[4] = {};
    bool editing = true;
    ASSERT_TRUE(run.RunOnViewer([&] {
        std::copy(filter->filterBox, filter->filterBox + 4, box);
        editing = filter->filterEditing;
    }));
    ASSERT_LT(box[0], box[2]) << "the filter's box is drawn";
    ASSERT_FALSE(editing);
    const int32_t x = static_cast<int32_t>((box[0] + box[2]) * 0.5f);
    const int32_t y = static_cast<int32_t>((box[1] + box[3]) * 0.5f);
    {
        MEMORY_LOCK busy(&scene.fixture.memory);
        const int before = scene.window.uiFrames.load();
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        move.x = x;
        move.y = y;
        ASSERT_TRUE(run.Inject(move));
        ASSERT_TRUE(WaitFor([&] { return scene.window.uiFrames.load() > before; }, 30000));
        for (bool down : {true, false})
            ASSERT_TRUE(run.Inject(LeftButtonEvent(down, x, y)));
        ASSERT_TRUE(WaitFor([&] { return scene.window.uiFrames.load() > before + 1; }, 30000));
    }
    ASSERT_TRUE(run.Sync());
    EXPECT_TRUE(WaitFor(
        [&] { return run.RunOnViewer([&] { editing = filter->filterEditing; }) && editing; }, 20000))
        << "the click took the filter's box";
}

// Sum of the channel differences of the pixel at (x, y) from a packed colour.
int ColourDistance(const std::vector<uint8_t>& rgba, int32_t width, int x, int y, uint32_t packed)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    const int r = static_cast<int>(packed & 0xFF), g = static_cast<int>((packed >> 8) & 0xFF),
              b = static_cast<int>((packed >> 16) & 0xFF);
    return std::abs(rgba[i] - r) + std::abs(rgba[i + 1] - g) + std::abs(rgba[i + 2] - b);
}

TEST_F(MemoryWindowGl, ShowGraphDrawsALabelledArrow)
{
    REQUIRE_VIDEO();
    CAT_LIKES_MILK scene;
    ASSERT_TRUE(scene.Start("concept graph test"));
    MEMORY_TEST_WINDOW& window = scene.window;
    VIEWER_RUN& run = scene.run;
    CONCEPT* likes = scene.likes;
    CONCEPT_GRAPH* graph = scene.ShowCatGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(run.Settle());

    struct SHOT {
        ImVec2 s, t, label;
        bool titled = false;
        int32_t labelled = 0;
        uint32_t colour = 0;
        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
    } shot;
    ASSERT_TRUE(run.RunOnViewer([&] {
        for (ImGuiWindow* w : window.gui.context->Windows)
            if (std::string(w->Name) == "Relations of Chat")
                shot.titled = shot.titled || w->Active;
        CONCEPT_GRAPH::ELEM* element = graph->elems[0];
        shot.labelled = element->labelled;
        shot.s = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 0));
        shot.t = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 2));
        shot.label = ImGui::CalcTextSize("aime");
        shot.colour = INTERFACEABLE::GetColor(likes);
        CaptureViewerFrame(&window, &shot.rgba, &shot.width, &shot.height);
    }));
    ASSERT_TRUE(shot.titled) << "the window \"Relations of Chat\"";
    EXPECT_EQ(shot.labelled, 1) << "a relation that is no concept: one labelled arrow";
    ASSERT_EQ(shot.width, 800);
    EXPECT_NE(KeepScreenshot("concept_graph.png", shot.rgba, shot.width, shot.height), "");
    // The arrow head: its centroid lies (50/3) px before the target along the
    // arrow and is filled in the link's colour (tolerance: 3 px box, 60 levels).
    const float dx = shot.t.x - shot.s.x, dy = shot.t.y - shot.s.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    ASSERT_GT(length, 40.0f);
    const int hx = static_cast<int>(shot.t.x - 50.0f / 3.0f * dx / length + 0.5f);
    const int hy = static_cast<int>(shot.t.y - 50.0f / 3.0f * dy / length + 0.5f);
    int best = 1000;
    for (int y = hy - 1; y <= hy + 1; ++y)
        for (int x = hx - 1; x <= hx + 1; ++x)
            best = std::min(best, ColourDistance(shot.rgba, shot.width, x, y, shot.colour));
    EXPECT_LT(best, 60) << "arrow head at " << hx << ", " << hy;
    // 15 px off the arrow's middle, across it: the background, not the link's colour.
    const int mx = static_cast<int>((shot.s.x + shot.t.x) / 2.0f - 15.0f * dy / length);
    const int my = static_cast<int>((shot.s.y + shot.t.y) / 2.0f + 15.0f * dx / length);
    EXPECT_GT(ColourDistance(shot.rgba, shot.width, mx, my, shot.colour), 60);
    // The label above the arrow's middle has pixels of another colour than
    // its own surroundings (the text).
    const int lx0 = static_cast<int>((shot.s.x + shot.t.x - shot.label.x) / 2.0f);
    const int ly0 = static_cast<int>((shot.s.y + shot.t.y - shot.label.y) / 2.0f - shot.label.y);
    const size_t corner = (static_cast<size_t>(ly0) * shot.width + lx0 - 3) * 4;
    const uint32_t background = shot.rgba[corner] | (shot.rgba[corner + 1] << 8) | (shot.rgba[corner + 2] << 16);
    int text = 0;
    for (int y = ly0; y < ly0 + static_cast<int>(shot.label.y); ++y)
        for (int x = lx0; x < lx0 + static_cast<int>(shot.label.x); ++x)
            text += ColourDistance(shot.rgba, shot.width, x, y, background) > 60 ? 1 : 0;
    EXPECT_GT(text, 10) << "label pixels";
}

// Finds the active ImGui window of that name in the viewer's context.
ImGuiWindow* FindGuiWindow(MEMORY_TEST_WINDOW& window, const char* name)
{
    for (ImGuiWindow* w : window.gui.context->Windows)
        if (std::string(w->Name) == name && w->Active)
            return w;
    return nullptr;
}

// The wheel over a graph zooms the graph, on its empty canvas as on a node;
// its window, taller content or not, keeps its scroll.
TEST_F(MemoryWindowGl, TheWheelOverAGraphZoomsTheGraphAndLeavesTheWindowsScroll)
{
    REQUIRE_VIDEO();
    const struct {
        const char* where;
        bool onNode;
        bool lateWindow; // drawn by another tool after the memory viewer
    } cases[] = {{"empty canvas", false, false},
                 {"the concept's node", true, false},
                 {"empty canvas, another tool's window", false, true},
                 {"the concept's node, another tool's window", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const char* windowName = c.lateWindow ? "Another tool" : "Relations of Chat";
        CAT_LIKES_MILK scene;
        ASSERT_TRUE(scene.Start("graph wheel test"));
        MEMORY_TEST_WINDOW& window = scene.window;
        VIEWER_RUN& run = scene.run;
        ASSERT_TRUE(run.Focus());
        CONCEPT_GRAPH* graph = scene.ShowCatGraph();
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(run.Settle());
        if (c.lateWindow) {
            ASSERT_TRUE(run.RunOnViewer([&] {
                // The graph leaves its own window for the other tool's.
                MEMORYGUI* viewer = scene.viewer;
                for (int32_t i = viewer->subWindows.count - 1; i >= 0; --i)
                    if (viewer->subWindows[i]->user == reinterpret_cast<uintptr_t>(graph)) {
                        delete viewer->subWindows[i];
                        viewer->subWindows.RemoveAtSwap(i);
                    }
                window.drawAfter = [graph] {
                    ImGui::SetNextWindowPos(ImVec2(100.0f, 100.0f), ImGuiCond_Appearing);
                    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_Appearing);
                    if (ImGui::Begin("Another tool"))
                        CONCEPT_GRAPH::Draw(graph, 1.0f);
                    ImGui::End();
                };
            }));
        }
        // A canvas far taller than its window: the window can scroll.
        ASSERT_TRUE(run.RunOnViewer([&] {
            graph->flags &= ~(kGraphFillWindow | kGraphAutoLayout);
            graph->extent.y = 2000.0f;
        }));
        struct STATE {
            ImVec2 pointer;
            float scrollY = 0.0f, scrollMaxY = 0.0f, zoom = 0.0f;
        };
        auto read = [&](STATE* state) {
            return run.RunOnViewer([&] {
                ImGuiWindow* w = FindGuiWindow(window, windowName);
                if (!w)
                    return;
                state->pointer = ImVec2(w->Pos.x + w->Size.x / 2.0f, w->Pos.y + w->Size.y / 2.0f);
                if (c.onNode)
                    state->pointer = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(graph->elems[0], 0));
                state->scrollY = w->Scroll.y;
                state->scrollMaxY = w->ScrollMax.y;
                state->zoom = graph->zoom;
            });
        };
        // The pointer to its place (moves until it rests there: the frames
        // they bring measure the new content); then one notch down.
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        STATE before;
        for (int step = 0; step < 3; ++step) {
            ASSERT_TRUE(read(&before));
            move.x = static_cast<int32_t>(before.pointer.x) + (step == 0 ? 1 : 0);
            move.y = static_cast<int32_t>(before.pointer.y);
            ASSERT_TRUE(run.Inject(move));
            ASSERT_TRUE(run.Sync());
            ASSERT_TRUE(run.Settle());
        }
        ASSERT_TRUE(read(&before));
        ASSERT_GT(before.scrollMaxY, 0.0f) << "the window has room to scroll";
        platform::INPUT_EVENT wheel = move;
        wheel.kind = platform::INPUT_WHEEL;
        wheel.wheelDelta = -platform::WHEEL_NOTCH;
        ASSERT_TRUE(run.Inject(wheel));
        ASSERT_TRUE(run.Sync());
        ASSERT_TRUE(run.Settle());
        STATE after;
        ASSERT_TRUE(read(&after));
        EXPECT_NE(after.zoom, before.zoom) << "the graph zoomed";
        EXPECT_EQ(after.scrollY, before.scrollY) << "the window did not scroll";
    }
}

// A node dragged faster than the frames: the press on the node takes it,
// however far the pointer is when the next frame comes, and a drag whose
// press, moves and release all fall between two frames still moves it. The
// node ends where the pointer moved it (release point minus press point);
// the view does not pan and the other node stays.
TEST_F(MemoryWindowGl, AQuickDragOfANodeMovesTheNodeAndNotTheView)
{
    REQUIRE_VIDEO();
    const struct {
        const char* what;
        bool restsOnNode;   // the pointer hovered the node for frames before the press
        bool releaseInside; // the release falls before the frame after the press
    } cases[] = {{"press and move within a frame, pointer resting on the node", true, false},
                 {"press, move and release within a frame", true, true},
                 {"pointer arriving with the press, then the move, within a frame", false, false},
                 {"pointer arriving, press, move and release within a frame", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAT_LIKES_MILK scene;
        ASSERT_TRUE(scene.Start("graph quick drag test"));
        VIEWER_RUN& run = scene.run;
        ASSERT_TRUE(run.Focus());
        CONCEPT_GRAPH* graph = scene.ShowCatGraph();
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(run.RunOnViewer([&] { graph->flags &= ~kGraphAutoLayout; }));
        ASSERT_TRUE(run.Settle());
        struct STATE {
            ImVec2 cat, milk, pan, canvasMin, canvasMax;
        };
        auto read = [&](STATE* state) {
            return run.RunOnViewer([&] {
                CONCEPT_GRAPH::ELEM* element = graph->elems[0];
                state->cat = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 0));
                state->milk = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 2));
                state->pan = graph->panOffset;
                state->canvasMin = graph->canvasMin;
                state->canvasMax = graph->canvasMax;
            });
        };
        STATE before;
        ASSERT_TRUE(read(&before));
        const int32_t pressX = static_cast<int32_t>(std::lround(before.cat.x));
        const int32_t pressY = static_cast<int32_t>(std::lround(before.cat.y));
        // The pointer rests first on the node, or on the canvas 40 px away from it.
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        move.x = c.restsOnNode ? pressX : pressX + 40;
        move.y = c.restsOnNode ? pressY : pressY + 25;
        for (int step = 0; step < 2; ++step) {
            move.x += step == 0 ? 1 : -1;
            ASSERT_TRUE(run.Inject(move));
            ASSERT_TRUE(run.Sync());
            ASSERT_TRUE(run.Settle());
        }
        ASSERT_TRUE(read(&before));
        // The drag goes towards the middle of the canvas, away from the other node.
        const float middleX = (before.canvasMin.x + before.canvasMax.x) * 0.5f;
        const int32_t dx = middleX > before.cat.x ? 60 : -60;
        const int32_t dy = 35;
        platform::INPUT_EVENT press;
        press.kind = platform::INPUT_BUTTON_DOWN;
        press.button = platform::INPUT_BUTTON_LEFT;
        press.x = pressX;
        press.y = pressY;
        platform::INPUT_EVENT arrive = move;
        arrive.x = pressX;
        arrive.y = pressY;
        platform::INPUT_EVENT away = move;
        away.x = pressX + dx;
        away.y = pressY + dy;
        platform::INPUT_EVENT release = press;
        release.kind = platform::INPUT_BUTTON_UP;
        release.x = away.x;
        release.y = away.y;
        // Injected on the viewer's thread: all of them wait for the same frame.
        ASSERT_TRUE(run.RunOnViewer([&] {
            if (!c.restsOnNode)
                run.Inject(arrive);
            run.Inject(press);
            run.Inject(away);
            if (c.releaseInside)
                run.Inject(release);
        }));
        ASSERT_TRUE(run.Sync());
        ASSERT_TRUE(run.Settle());
        if (!c.releaseInside) {
            ASSERT_TRUE(run.Inject(release));
            ASSERT_TRUE(run.Sync());
            ASSERT_TRUE(run.Settle());
        }
        STATE after;
        ASSERT_TRUE(read(&after));
        EXPECT_NEAR(after.cat.x, before.cat.x + static_cast<float>(dx), 1.0f) << "the node followed the pointer";
        EXPECT_NEAR(after.cat.y, before.cat.y + static_cast<float>(dy), 1.0f) << "the node followed the pointer";
        EXPECT_EQ(after.pan.x, before.pan.x) << "the view did not pan";
        EXPECT_EQ(after.pan.y, before.pan.y) << "the view did not pan";
        EXPECT_NEAR(after.milk.x, before.milk.x, 1.0f) << "the other node stayed";
        EXPECT_NEAR(after.milk.y, before.milk.y, 1.0f) << "the other node stayed";
    }
}

// A memory graph opened through the memory-UI object: the relation of the
// focus goes to its first ring place, its link ends in an arrow head on the
// target's box, and its label box is turned along the link.
TEST_F(MemoryWindowGl, AMemoryGraphDrawsATurnedLabelOnItsLink)
{
    REQUIRE_VIDEO();
    CAT_LIKES_MILK scene;
    ASSERT_TRUE(scene.Start("memory graph test"));
    TEST_MEMORY& fixture = scene.fixture;
    MEMORY_TEST_WINDOW& window = scene.window;
    VIEWER_RUN& run = scene.run;
    MEMORYGUI* viewer = scene.viewer;
    CONCEPT* cat = scene.cat;
    ASSERT_TRUE(run.RunOnViewer([&] { Ui()->OpenMemoryGraph(&fixture.memory, cat); }));
    ASSERT_TRUE(run.Settle());

    struct SHOT {
        bool found = false;
        ImVec2 focus, target, m, a, b, labelSize;
        uint32_t colour = 0;
        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
    } shot;
    // The light pixels around the link node that are not the link's colour:
    // the label's text once a frame has drawn it.
    auto labelPixels = [&shot](auto&& visit) {
        const float reach = shot.labelSize.x * 0.5f;
        for (int y = static_cast<int>(shot.m.y - reach); y <= static_cast<int>(shot.m.y + reach); ++y)
            for (int x = static_cast<int>(shot.m.x - reach); x <= static_cast<int>(shot.m.x + reach); ++x) {
                if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                    continue;
                const size_t i = (static_cast<size_t>(y) * shot.width + x) * 4;
                const bool light = shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 400;
                if (light && ColourDistance(shot.rgba, shot.width, x, y, shot.colour) >= 60)
                    visit(x, y);
            }
    };
    // The element may be laid out before a frame has drawn its label (a
    // loaded machine): capture again, a bounded number of frames, until the
    // label shows.
    for (int attempt = 0; attempt < 50; ++attempt) {
        ASSERT_TRUE(run.RunOnViewer([&] {
            CONCEPT_GRAPH* graph = viewer->memoryGraphs.count ? viewer->memoryGraphs[0] : nullptr;
            auto* element = graph && graph->elems.count
                                ? static_cast<CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM*>(graph->elems[0])
                                : nullptr;
            shot.found = element && element->laidOut;
            if (!shot.found)
                return;
            shot.focus = graph->contents->currentFocus->position;
            shot.target = *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2);
            shot.m = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 1));
            CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM::BorderPoints(element, &shot.a, &shot.b);
            shot.labelSize = element->labelSizes[1];
            shot.colour = element->colour;
            CaptureViewerFrame(&window, &shot.rgba, &shot.width, &shot.height);
        }));
        int shown = 0;
        if (shot.found)
            labelPixels([&shown](int, int) { ++shown; });
        if (shown > 10)
            break;
        window.RequestRedraw();
        ASSERT_TRUE(run.Settle());
    }
    ASSERT_TRUE(shot.found) << "the memory graph's element, laid out";
    ASSERT_EQ(shot.width, 800);
    EXPECT_NE(KeepScreenshot("memory_graph.png", shot.rgba, shot.width, shot.height), "");
    // Ring 0, place 1: pi/6 from the upward direction, 166.67 units away.
    EXPECT_NEAR(shot.target.x - shot.focus.x, 166.6667f * 0.5f, 0.01f);
    EXPECT_NEAR(shot.target.y - shot.focus.y, -166.6667f * 0.8660254f, 0.01f);

    const float dx = shot.b.x - shot.a.x, dy = shot.b.y - shot.a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    ASSERT_GT(length, 40.0f);
    const ImVec2 d(dx / length, dy / length), n(-d.y, d.x);
    // The arrow head's centroid, 20/3 px before the target's border point,
    // in the link's colour (3 px box, 60 levels).
    const int hx = static_cast<int>(shot.b.x - 20.0f / 3.0f * d.x + 0.5f);
    const int hy = static_cast<int>(shot.b.y - 20.0f / 3.0f * d.y + 0.5f);
    int best = 1000;
    for (int y = hy - 1; y <= hy + 1; ++y)
        for (int x = hx - 1; x <= hx + 1; ++x)
            best = std::min(best, ColourDistance(shot.rgba, shot.width, x, y, shot.colour));
    EXPECT_LT(best, 60) << "arrow head at " << hx << ", " << hy;
    // The label's text is turned along the link: the light pixels around
    // the link node spread along the link's direction (principal axis of
    // their positions within 12 degrees of it).
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    int count = 0;
    labelPixels([&](int x, int y) {
        sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
        ++count;
    });
    ASSERT_GT(count, 10) << "text pixels around the link node";
    const double mx = sx / count, my = sy / count;
    const double cxx = sxx / count - mx * mx, cyy = syy / count - my * my, cxy = sxy / count - mx * my;
    const double axis = 0.5 * std::atan2(2.0 * cxy, cxx - cyy);
    double off = std::fabs(axis - std::atan2(d.y, d.x));
    off = std::fmod(off, 3.14159265358979);
    off = std::min(off, 3.14159265358979 - off);
    EXPECT_LT(off, 12.0 * 3.14159265358979 / 180.0) << "text axis " << axis << ", link " << std::atan2(d.y, d.x);
}

TEST_F(MemoryWindowGl, TwoWindowsOnTwoThreadsDrawTheirOwnMemories)
{
    REQUIRE_VIDEO();
    TEST_MEMORY first({"Chat", "Chien"});
    TEST_MEMORY second({"Un", "Deux", "Trois", "Quatre", "Cinq"});
    MEMORY_TEST_WINDOW windowA, windowB;
    windowA.placeWidth = windowB.placeWidth = 640;
    windowA.placeHeight = windowB.placeHeight = 480;
    VIEWER_RUN runA, runB;
    ASSERT_TRUE(runA.Start(&windowA, "memory A"));
    ASSERT_TRUE(runB.Start(&windowB, "memory B"));
    MEMORYGUI* viewerA = Attach(runA, &first.memory);
    MEMORYGUI* viewerB = Attach(runB, &second.memory);
    ASSERT_NE(viewerA, nullptr);
    ASSERT_NE(viewerB, nullptr);
    ASSERT_TRUE(runA.RunOnViewer([&] { viewerA->filterWindow->settings |= kFilterShown; }));
    ASSERT_TRUE(runB.RunOnViewer([&] { viewerB->filterWindow->settings |= kFilterShown; }));

    // Toasts pushed meanwhile from a third thread: both windows draw them.
    std::atomic<bool> stop{false};
    platform::THREAD* pusher = platform::CreateThread(
        [](void* flag) -> uint32_t {
            auto* stopNow = static_cast<std::atomic<bool>*>(flag);
            for (int i = 0; !stopNow->load() && i < 200; ++i) {
                PushToastF("toast %d", i);
                platform::SleepMs(2);
            }
            return 0;
        },
        &stop);
    ASSERT_NE(pusher, nullptr);
    const int framesA = windowA.uiFrames.load(), framesB = windowB.uiFrames.load();
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(runA.RunOnViewer([&] { windowA.MarkUiDirty(); }));
        ASSERT_TRUE(runB.RunOnViewer([&] { windowB.MarkUiDirty(); }));
    }
    EXPECT_TRUE(WaitFor([&] { return windowA.uiFrames.load() >= framesA + 10 && windowB.uiFrames.load() >= framesB + 10; },
                        20000))
        << "both windows kept drawing";
    stop.store(true);
    ASSERT_TRUE(platform::WaitThread(pusher, 10000));
    platform::Release(pusher);

    int32_t countA = -1, countB = -1;
    bool columnA = false, columnB = false;
    auto columnOf = [](GENERICVIEWER& w) {
        ImGuiWindow* column = nullptr;
        for (ImGuiWindow* candidate : w.gui.context->Windows)
            if (std::string(candidate->Name) == "Memory")
                column = candidate;
        return column && column->Active;
    };
    ASSERT_TRUE(runA.RunOnViewer([&] {
        countA = viewerA->filterWindow->results.count;
        columnA = columnOf(windowA);
    }));
    ASSERT_TRUE(runB.RunOnViewer([&] {
        countB = viewerB->filterWindow->results.count;
        columnB = columnOf(windowB);
    }));
    EXPECT_TRUE(columnA);
    EXPECT_TRUE(columnB);
    EXPECT_EQ(countA, 3) << "window A lists its own memory";
    EXPECT_EQ(countB, 6) << "window B lists its own memory";
    windowA.Close(0, 1);
    windowB.Close(0, 1);
    EXPECT_TRUE(runA.Join());
    EXPECT_TRUE(runB.Join());
}

// CTRL+SHIFT+R opens the memory lapse test beside the memory column (300
// wide) and a graph window (600 x 400 at 60, 60). Its chart shows every
// column at its width (100, 600, 100, 230, 230, 230), the last one at least
// as wide as its header, and ends in the window's view or where its sideways
// scrollbar reaches. On a display with room for the whole chart beside the
// others the window shows it whole; on one with room for the relation column
// only it covers no other window either; on a smaller one it covers some.
// It always lies on the display.
TEST_F(MemoryWindowGl, TheLapseTestOpensWithItsChartWholeBesideTheOpenWindows)
{
    REQUIRE_VIDEO();
    const struct {
        int32_t width, height;
        bool graph, free, whole;
        float openWidth; // 0: not checked
    } displays[] = {{2500, 900, true, true, true, 0.0f},
                    {1400, 720, true, true, false, 0.0f},
                    // The free room right of the column, beside a toast.
                    {1280, 700, false, true, false, 1280.0f - 300.0f},
                    {800, 600, true, false, false, 0.0f}};
    for (const auto& d : displays) {
        SCOPED_TRACE(std::to_string(d.width) + " x " + std::to_string(d.height));
        CAT_LIKES_MILK scene;
        ASSERT_TRUE(scene.Start("lapse test window", d.width, d.height));
        MEMORY_TEST_WINDOW& window = scene.window;
        VIEWER_RUN& run = scene.run;
        ASSERT_TRUE(run.Focus());
        // The test bench already filled: its chart lists the relations of Chat.
        LAPSE_TEST_STATE& state = LapseTestState();
        struct RESET {
            ~RESET() { ResetLapseTestState(); }
        } reset;
        ASSERT_TRUE(run.RunOnViewer([&] {
            state.owner = scene.cat;
            state.filled = 1;
            *state.words.Push() = scene.milk;
            GraphSrand(1);
            if (d.graph)
                ShowConceptGraph(scene.viewer, scene.cat);
            else
                PushToast("A notice at the lower right", nullptr);
        }));
        // The memory column (its switch is kept in the settings between the cases).
        bool columnShown = false;
        ASSERT_TRUE(run.RunOnViewer([&] { columnShown = (scene.viewer->filterWindow->settings & kFilterShown) != 0; }));
        if (!columnShown) {
            ASSERT_TRUE(PressCtrlShift(run, 'M'));
        }
        ASSERT_TRUE(PressCtrlShift(run, 'R'));

        struct SHOT {
            ImVec2 display;
            ImRect lapse, inner;
            float chartEnd = 0.0f, reach = 0.0f;
            std::vector<std::pair<std::string, ImRect>> others;
            std::vector<float> columns;
            float headerWidth = 0.0f;
        } shot;
        const char* lastHeader = "Words written (in order)";
        ASSERT_TRUE(run.RunOnViewer([&] {
            ImGuiContext& g = *window.gui.context;
            shot.display = g.IO.DisplaySize;
            for (ImGuiWindow* w : g.Windows) {
                // The tool windows: neither the library's fallback window
                // nor the notices.
                const ImGuiWindowFlags passing =
                    ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_NoFocusOnAppearing;
                if (!w->Active || w->IsFallbackWindow || (w->Flags & passing))
                    continue;
                if (std::string(w->Name) != "MemoryLapseTest") {
                    shot.others.emplace_back(w->Name, w->Rect());
                    continue;
                }
                shot.lapse = w->Rect();
                shot.inner = w->InnerClipRect;
                shot.reach = w->ScrollbarX ? w->ScrollMax.x - w->Scroll.x : 0.0f;
                for (ImGuiOldColumns& set : w->ColumnsStorage)
                    if (set.Count == 7) {
                        shot.chartEnd = w->Pos.x + set.OffMaxX;
                        for (int32_t c = 0; c < 7; ++c)
                            shot.columns.push_back((set.Columns[c + 1].OffsetNorm - set.Columns[c].OffsetNorm) *
                                                   (set.OffMaxX - set.OffMinX));
                    }
            }
            // The header's width in the widest of the fonts it may be drawn in.
            for (ImFont* font : g.IO.Fonts->Fonts)
                shot.headerWidth =
                    std::max(shot.headerWidth, font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, lastHeader).x);
        }));
        ASSERT_EQ(shot.display.x, static_cast<float>(d.width));
        ASSERT_GT(shot.lapse.GetWidth(), 0.0f) << "the window is open";
        std::vector<std::string> names;
        for (const auto& [name, rect] : shot.others)
            names.push_back(name);
        EXPECT_NE(std::find(names.begin(), names.end(), "Memory"), names.end());
        EXPECT_EQ(std::find(names.begin(), names.end(), "Relations of Chat") != names.end(), d.graph);
        if (d.openWidth > 0.0f) {
            EXPECT_EQ(shot.lapse.GetWidth(), d.openWidth);
        }
        if (d.free) {
            for (const auto& [name, rect] : shot.others) {
                EXPECT_FALSE(rect.Overlaps(shot.lapse))
                    << "covers " << name << ": " << rect.Min.x << "," << rect.Min.y << " - " << rect.Max.x << ","
                    << rect.Max.y << " under " << shot.lapse.Min.x << "," << shot.lapse.Min.y << " - "
                    << shot.lapse.Max.x << "," << shot.lapse.Max.y;
            }
        }
        EXPECT_GE(shot.lapse.Min.x, 0.0f);
        EXPECT_GE(shot.lapse.Min.y, 0.0f);
        EXPECT_LE(shot.lapse.Max.x, shot.display.x);
        EXPECT_LE(shot.lapse.Max.y, shot.display.y);
        ASSERT_EQ(shot.columns.size(), 7u) << "the chart is drawn";
        const float widths[6] = {100.0f, 600.0f, 100.0f, 230.0f, 230.0f, 230.0f};
        for (int32_t c = 0; c < 6; ++c)
            EXPECT_NEAR(shot.columns[c], widths[c], 1.0f) << "column " << c + 1;
        EXPECT_GE(shot.columns[6], shot.headerWidth) << "the last column holds its header";
        EXPECT_LE(shot.chartEnd, shot.inner.Max.x + (d.whole ? 0.0f : shot.reach) + 1.0f)
            << (d.whole ? "the chart ends in the view" : "the chart ends in the view or where the window scrolls");
    }
}

} // namespace

namespace {

// Chat, the subject of liked things and the target of things that see it,
// its viewer attached to a running 800 x 600 viewer window.
struct BUSY_CAT {
    TEST_MEMORY fixture{"Chat", "aime", "voit"};
    MEMORY_TEST_WINDOW window;
    VIEWER_RUN run; // stops first: declared last
    MEMORYGUI* viewer = nullptr;
    CONCEPT* cat = nullptr;

    bool Start(const char* title, int liked, int seenBy)
    {
        window.placeWidth = 800;
        window.placeHeight = 600;
        if (!run.Start(&window, title))
            return false;
        cat = fixture.memory.FindConceptByName("Chat");
        CONCEPT* likes = fixture.memory.FindConceptByName("aime");
        CONCEPT* sees = fixture.memory.FindConceptByName("voit");
        const bool ran = run.RunOnViewer([&] {
            Ui()->AttachWindow(&fixture.memory, run.viewer);
            viewer = FindMemoryGui(&fixture.memory);
            for (int i = 0; i < liked + seenBy; ++i) {
                char name[32];
                std::snprintf(name, sizeof(name), "Chose %d", i);
                CONCEPT* other = fixture.memory.CreateConcept(nullptr, name, 0, 1.0f);
                fixture.memory.NewRelation(i < liked ? RELATION_DATA_t(cat, likes, other, nullptr, 1.0f, 0)
                                                     : RELATION_DATA_t(other, sees, cat, nullptr, 1.0f, 0),
                                           0);
            }
        });
        return ran && viewer;
    }

    // Asks for count frames, one after the other, and waits for each.
    bool Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int frames = window.uiFrames.load();
            if (!run.RunOnViewer([&] { window.MarkUiDirty(); }) ||
                !WaitFor([&] { return window.uiFrames.load() > frames; }, 30000))
                return false;
        }
        return true;
    }
};

} // namespace

// "Show graph" on a concept: the window opens with the concept's node in the
// middle of what it shows, however many relations the graph lays out in
// rows; the automatic layout that runs on keeps it in view.
TEST_F(MemoryWindowGl, ARelationGraphOpensCentredOnItsConcept)
{
    REQUIRE_VIDEO();
    const struct {
        const char* what;
        int liked, seenBy;
    } cases[] = {{"one relation", 1, 0},
                 {"twenty as subject, twenty as target", 20, 20},
                 {"forty as target", 0, 40},
                 {"forty as subject", 40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BUSY_CAT scene;
        ASSERT_TRUE(scene.Start("relation graph centre test", c.liked, c.seenBy));
        VIEWER_RUN& run = scene.run;
        CONCEPT_GRAPH* graph = ShowSeededGraph(run, scene.window, scene.viewer, scene.cat);
        ASSERT_NE(graph, nullptr);
        struct {
            bool found = false;
            ImRect inside;
            ImVec2 node;
        } shot;
        auto read = [&] {
            return run.RunOnViewer([&] {
                ImGuiWindow* w = FindGuiWindow(scene.window, "Relations of Chat");
                shot.found = w != nullptr;
                if (!w) {
                    scene.window.MarkUiDirty();
                    return;
                }
                shot.inside = w->InnerRect;
                shot.node = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, scene.cat));
            });
        };
        // The first frame that shows the window.
        ASSERT_TRUE(WaitFor([&] { return read() && shot.found; }, 30000));
        const ImVec2 centre = shot.inside.GetCenter();
        const ImVec2 size = shot.inside.GetSize();
        EXPECT_LT(std::fabs(shot.node.x - centre.x), size.x / 4.0f)
            << "node at x " << shot.node.x << ", window inside " << shot.inside.Min.x << " to " << shot.inside.Max.x;
        EXPECT_LT(std::fabs(shot.node.y - centre.y), size.y / 4.0f)
            << "node at y " << shot.node.y << ", window inside " << shot.inside.Min.y << " to " << shot.inside.Max.y;
        for (int step = 0; step < 10; ++step) {
            ASSERT_TRUE(scene.Frames(3));
            ASSERT_TRUE(read());
            EXPECT_TRUE(shot.inside.Contains(shot.node))
                << "frame " << 3 * (step + 1) << ": node at " << shot.node.x << ", " << shot.node.y;
        }
    }
}

// A graph taller than its window, scrolled down by the wheel over the title
// bar: a node moved onto the title bar or the scrollbar is not drawn there,
// nor is its label above the window. Each row of the place is compared with
// the same row further along the bar or the scrollbar's track.
TEST_F(MemoryWindowGl, AScrolledGraphDrawsItsNodesOnlyInsideItsWindow)
{
    REQUIRE_VIDEO();
    const struct {
        const char* where;
        bool titleBar; // else the vertical scrollbar
    } cases[] = {{"the title bar", true}, {"the scrollbar", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        CAT_LIKES_MILK scene;
        scene.window.clearColor[0] = scene.window.clearColor[1] = scene.window.clearColor[2] = 0.0f;
        ASSERT_TRUE(scene.Start("graph clip test"));
        MEMORY_TEST_WINDOW& window = scene.window;
        VIEWER_RUN& run = scene.run;
        ASSERT_TRUE(run.Focus());
        CONCEPT_GRAPH* graph = scene.ShowCatGraph();
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(run.Settle());
        ASSERT_TRUE(run.RunOnViewer([&] {
            graph->flags &= ~(kGraphFillWindow | kGraphAutoLayout);
            graph->extent.y = 2000.0f;
        }));
        struct STATE {
            bool found = false;
            ImVec2 pos, size;
            float titleHeight = 0.0f, scrollbar = 0.0f, scrollY = 0.0f;
        } state;
        auto read = [&] {
            return run.RunOnViewer([&] {
                ImGuiWindow* w = FindGuiWindow(window, "Relations of Chat");
                state.found = w != nullptr;
                if (!w)
                    return;
                state.pos = w->Pos;
                state.size = w->Size;
                state.titleHeight = w->TitleBarHeight();
                state.scrollbar = w->ScrollbarSizes.x;
                state.scrollY = w->Scroll.y;
            });
        };
        ASSERT_TRUE(read());
        ASSERT_TRUE(state.found);
        // The pointer over the title bar, right of its text; one notch down.
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        move.x = static_cast<int32_t>(state.pos.x + state.size.x * 0.5f);
        move.y = static_cast<int32_t>(state.pos.y + state.titleHeight * 0.5f);
        for (int step = 0; step < 2; ++step) {
            move.x += step;
            ASSERT_TRUE(run.Inject(move));
            ASSERT_TRUE(run.Sync());
            ASSERT_TRUE(run.Settle());
        }
        platform::INPUT_EVENT wheel = move;
        wheel.kind = platform::INPUT_WHEEL;
        wheel.wheelDelta = -platform::WHEEL_NOTCH;
        ASSERT_TRUE(run.Inject(wheel));
        ASSERT_TRUE(run.Sync());
        ASSERT_TRUE(run.Settle());
        ASSERT_TRUE(read());
        ASSERT_GT(state.scrollY, state.titleHeight) << "the window scrolled by more than its title bar";
        ASSERT_GT(state.scrollbar, 0.0f) << "the window shows its scrollbar";

        // The node of Chat moved onto the place; the reference column of
        // the same rows lies 120 px left of it on the title bar, 100 px
        // below it on the scrollbar's track.
        const ImVec2 at = c.titleBar ? ImVec2(state.pos.x + state.size.x * 0.6f, state.pos.y + state.titleHeight * 0.5f)
                                     : ImVec2(state.pos.x + state.size.x - state.scrollbar * 0.5f,
                                              state.pos.y + state.size.y * 0.6f);
        struct SHOT {
            ImVec2 node;
            uint32_t colour = 0;
            std::vector<uint8_t> rgba;
            int32_t width = 0, height = 0;
        } shot;
        ASSERT_TRUE(run.RunOnViewer([&] {
            CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::GetConceptData(graph, scene.cat);
            node->position = CONCEPT_GRAPH::ScreenToGraph(graph, at);
            window.MarkUiDirty();
        }));
        ASSERT_TRUE(run.Settle());
        ASSERT_TRUE(run.RunOnViewer([&] {
            shot.node = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, scene.cat));
            shot.colour = INTERFACEABLE::GetColor(scene.cat);
            CaptureViewerFrame(&window, &shot.rgba, &shot.width, &shot.height);
        }));
        ASSERT_EQ(shot.width, 800);
        EXPECT_NEAR(shot.node.x, at.x, 1.0f);
        EXPECT_NEAR(shot.node.y, at.y, 1.0f);
        const int nx = static_cast<int>(at.x), ny = static_cast<int>(at.y);
        int x0, x1, y0, y1, refDx, refDy;
        if (c.titleBar) {
            x0 = nx - 6, x1 = nx + 6;
            y0 = static_cast<int>(state.pos.y) + 2, y1 = static_cast<int>(state.pos.y + state.titleHeight) - 2;
            refDx = -120, refDy = 0;
        } else {
            x0 = static_cast<int>(state.pos.x + state.size.x - state.scrollbar) + 2;
            x1 = static_cast<int>(state.pos.x + state.size.x) - 3;
            y0 = ny - 6, y1 = ny + 6;
            refDx = 0, refDy = 100;
        }
        int drawn = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t r = (static_cast<size_t>(y + refDy) * shot.width + x + refDx) * 4;
                const uint32_t reference = shot.rgba[r] | (shot.rgba[r + 1] << 8) | (shot.rgba[r + 2] << 16);
                drawn += ColourDistance(shot.rgba, shot.width, x, y, reference) > 24 ? 1 : 0;
            }
        EXPECT_NE(KeepScreenshot(c.titleBar ? "graph_clip_title.png" : "graph_clip_scrollbar.png", shot.rgba,
                                 shot.width, shot.height),
                  "");
        EXPECT_EQ(drawn, 0) << "pixels of the node on " << c.where;
        // Above the window (the label of a node on the title bar) the
        // viewer's black background shows.
        if (c.titleBar) {
            EXPECT_EQ(LitShare(shot.rgba, shot.width, nx - 20, static_cast<int>(state.pos.y) - 30, nx + 60,
                               static_cast<int>(state.pos.y) - 1),
                      0.0);
        }
    }
}

// A double-click on a node of a relation graph walks its concept as a
// double-click on a memory graph's node does: the viewer's memory graph
// opens on it. On the arrow's label it walks the link concept.
TEST_F(MemoryWindowGl, ADoubleClickOnARelationGraphNodeOpensTheMemoryGraphOfItsConcept)
{
    REQUIRE_VIDEO();
    const struct {
        const char* what;
        const char* concept_;
        bool label; // the arrow's label, else the node of the concept
    } cases[] = {{"the target's node", "Lait", false},
                 {"the subject's node", "Chat", false},
                 {"the arrow's label", "aime", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAT_LIKES_MILK scene;
        ASSERT_TRUE(scene.Start("graph double-click test"));
        TEST_MEMORY& fixture = scene.fixture;
        MEMORY_TEST_WINDOW& window = scene.window;
        VIEWER_RUN& run = scene.run;
        ASSERT_TRUE(run.Focus());
        CONCEPT* walked = fixture.memory.FindConceptByName(c.concept_);
        ASSERT_NE(walked, nullptr);
        CONCEPT_GRAPH* graph = scene.ShowCatGraph();
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(run.Settle());
        // The middle of the label the node shows above its dot, or of the
        // arrow's label above the arrow's middle.
        ImVec2 at;
        ASSERT_TRUE(run.RunOnViewer([&] {
            graph->flags &= ~kGraphAutoLayout;
            // Two clicks a loaded machine's slow frames keep apart still
            // make a double-click.
            ImGui::GetIO().MouseDoubleClickTime = 10.0f;
            const ImGuiStyle& style = ImGui::GetStyle();
            const float font = ImGui::GetFontSize();
            CONCEPT_GRAPH::ELEM* element = graph->elems[0];
            if (c.label) {
                const ImVec2 s = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 0));
                const ImVec2 t = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::ELEM::GetEndData(element, 2));
                const ImVec2 text = ImGui::CalcTextSize(c.concept_);
                at = ImVec2((s.x + t.x) * 0.5f, (s.y + t.y - text.y) * 0.5f - text.y + style.FramePadding.y + font * 0.5f);
            } else {
                const ImVec2 p = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, walked));
                const ImVec2 text = ImGui::CalcTextSize(c.concept_);
                at = ImVec2(p.x + style.FramePadding.x + text.x * 0.5f,
                            p.y - (font + 12.0f) + style.FramePadding.y + font * 0.5f);
            }
        }));
        const int32_t x = static_cast<int32_t>(at.x), y = static_cast<int32_t>(at.y);
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        for (int step = 0; step < 2; ++step) {
            move.x = x + 1 - step;
            move.y = y;
            ASSERT_TRUE(run.Inject(move));
            ASSERT_TRUE(run.Sync());
            ASSERT_TRUE(run.Settle());
        }
        for (int click = 0; click < 2; ++click)
            for (bool down : {true, false}) {
                ASSERT_TRUE(run.Inject(LeftButtonEvent(down, x, y)));
                ASSERT_TRUE(run.Sync());
            }
        // A memory graph may go on placing its nodes: the window is waited
        // for, not a rest.
        struct {
            int32_t graphs = 0;
            CONCEPT* focus = nullptr;
            bool windowShown = false;
        } after;
        auto read = [&] {
            return run.RunOnViewer([&] {
                MEMORYGUI* viewer = scene.viewer;
                after.graphs = viewer->memoryGraphs.count;
                CONCEPT_GRAPH* memoryGraph = after.graphs ? viewer->memoryGraphs[0] : nullptr;
                if (memoryGraph && memoryGraph->contents && memoryGraph->contents->currentFocus)
                    after.focus = memoryGraph->contents->currentFocus->concept_;
                for (ImGuiWindow* w : window.gui.context->Windows)
                    if (std::string(w->Name).find("Memory Graph ##1") != std::string::npos && w->Active)
                        after.windowShown = true;
            });
        };
        EXPECT_TRUE(WaitFor([&] { return read() && after.windowShown; }, 20000));
        EXPECT_EQ(after.graphs, 1) << "one memory graph";
        EXPECT_EQ(after.focus, walked) << "focused on " << c.concept_;
        EXPECT_TRUE(after.windowShown) << "its window shows";
    }
}
