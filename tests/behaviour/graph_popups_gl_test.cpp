// The pop-ups of an editable concept graph in a real viewer window (run under
// Xvfb), driven by real mouse input: the graph's options menu and its add
// popup are never open together.
#include "memory_viewer_window_test.h"

#include "behaviour/graph_editing.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/toasts.h"

#include "imgui_internal.h"

#include <string>

namespace {

using namespace viewer_test;

class GraphPopupsGl : public MemoryViewerWindowTest {
protected:
    // Starts the window with the editable graph of Chat's relations.
    void Start()
    {
        CreateInheritanceLink(&memory);
        for (const char* name : {"Chat", "aime", "Lait"})
            memory.CreateConcept(nullptr, name, 0, 1.0f);
        CONCEPT* cat = memory.FindConceptByName("Chat");
        StartWindow("graph popups test", [&] {
            RELATION_DATA_t record(cat, memory.FindConceptByName("aime"), memory.FindConceptByName("Lait"), nullptr,
                                   1.0f, 0);
            memory.NewRelation(record, 0);
            GraphSrand(1);
            graph = ShowConceptGraph(viewer, cat);
            if (graph) {
                graph->flags &= ~kGraphAutoLayout;
                CONCEPT_GRAPH::SetEditable(graph, 1);
            }
        });
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(graph->editingPopup, nullptr);
        // Showing the graph asks the window for no frame: the canvas is
        // where a frame drew it, and the start-up's frames may all have come
        // before the graph was made.
        ASSERT_TRUE(run.SettleFrames());
    }

    // Moves the pointer and waits for a frame drawn after it.
    void MoveTo(int32_t x, int32_t y)
    {
        platform::INPUT_EVENT move;
        move.kind = platform::INPUT_MOUSE_MOVE;
        move.x = x;
        move.y = y;
        const int frames = window.uiFrames.load();
        ASSERT_TRUE(run.Inject(move));
        ASSERT_TRUE(run.Sync());
        ASSERT_TRUE(WaitFor([&] { return window.uiFrames.load() > frames; }, 20000));
    }

    void Click(int32_t x, int32_t y, int32_t button)
    {
        MoveTo(x, y);
        for (bool down : {true, false}) {
            platform::INPUT_EVENT e;
            e.kind = down ? platform::INPUT_BUTTON_DOWN : platform::INPUT_BUTTON_UP;
            e.button = button;
            e.x = x;
            e.y = y;
            ASSERT_TRUE(run.Inject(e));
            ASSERT_TRUE(run.Sync());
        }
        // The press and the release are shown by frames of their own, the
        // menu opening at the release's.
        ASSERT_TRUE(run.SettleFrames());
    }

    struct STATE {
        bool menuShown = false;
        ImVec2 menuPos, menuSize;
        int32_t popupMode = -1;
        ImVec2 canvas;
    };
    STATE Read()
    {
        STATE state;
        EXPECT_TRUE(run.RunOnViewer([&] {
            for (ImGuiWindow* w : window.gui.context->Windows)
                if (std::string(w->Name) == "Graph options" && w->Active) {
                    state.menuShown = graph->optionsMenu.menuVisible != 0;
                    state.menuPos = w->Pos;
                    state.menuSize = w->Size;
                }
            state.popupMode = graph->editingPopup ? graph->editingPopup->mode : -1;
            // A point of the canvas away from its nodes: the lower left.
            state.canvas = ImVec2(graph->canvasMin.x + 20.0f, graph->canvasMax.y - 20.0f);
        }));
        return state;
    }

    // Finds the options menu's "Add node" row by hovering the menu's rows.
    bool FindAddNode(const STATE& state, ImVec2* at)
    {
        for (float y = state.menuPos.y + 4.0f; y < state.menuPos.y + state.menuSize.y; y += 6.0f) {
            const ImVec2 point(state.menuPos.x + 30.0f, y);
            MoveTo(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
            bool found = false;
            EXPECT_TRUE(run.RunOnViewer([&] {
                ImGuiContext& g = *window.gui.context;
                ImGuiWindow* menu = nullptr;
                for (ImGuiWindow* w : g.Windows)
                    if (std::string(w->Name) == "Graph options")
                        menu = w;
                if (!menu)
                    return;
                const ImGuiID item = ImHashStr("", 0, ImHashStr("Add node", 0, menu->ID));
                found = g.HoveredId == item;
            }));
            if (found) {
                *at = point;
                return true;
            }
        }
        return false;
    }

    CONCEPT_GRAPH* graph = nullptr;
};

TEST_F(GraphPopupsGl, OpeningTheAddPopupFromTheOptionsMenuClosesTheMenu)
{
    REQUIRE_VIDEO();
    Start();
    const STATE first = Read();
    Click(static_cast<int32_t>(first.canvas.x), static_cast<int32_t>(first.canvas.y), platform::INPUT_BUTTON_RIGHT);
    // Two more frames: the menu fits its size to its rows.
    MoveTo(static_cast<int32_t>(first.canvas.x) + 1, static_cast<int32_t>(first.canvas.y));
    MoveTo(static_cast<int32_t>(first.canvas.x), static_cast<int32_t>(first.canvas.y));
    const STATE opened = Read();
    ASSERT_TRUE(opened.menuShown) << "a right click on the canvas opens the options menu";
    EXPECT_EQ(opened.popupMode, kAddPopupClosed);
    ImVec2 addNode;
    ASSERT_TRUE(FindAddNode(opened, &addNode)) << "the menu offers \"Add node\"";
    Click(static_cast<int32_t>(addNode.x), static_cast<int32_t>(addNode.y), platform::INPUT_BUTTON_LEFT);
    const STATE after = Read();
    EXPECT_EQ(after.popupMode, kAddPopupNodeType) << "the add popup is open";
    EXPECT_FALSE(after.menuShown) << "the options menu closed";
}

TEST_F(GraphPopupsGl, OpeningTheOptionsMenuClosesTheAddPopup)
{
    REQUIRE_VIDEO();
    Start();
    ASSERT_TRUE(run.RunOnViewer([&] { GRAPH_ADD_POPUP::Open(graph->editingPopup, kAddPopupNodeType); }));
    ASSERT_TRUE(run.SettleFrames());
    const STATE first = Read();
    ASSERT_EQ(first.popupMode, kAddPopupNodeType);
    Click(static_cast<int32_t>(first.canvas.x), static_cast<int32_t>(first.canvas.y), platform::INPUT_BUTTON_RIGHT);
    const STATE after = Read();
    EXPECT_TRUE(after.menuShown) << "the options menu is open";
    EXPECT_EQ(after.popupMode, kAddPopupClosed) << "the add popup closed";
}

} // namespace
