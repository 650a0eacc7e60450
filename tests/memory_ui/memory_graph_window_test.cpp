// The memory graph of a concept through the memory-UI object: the window it
// opens, the state word, a second concept added to the current graph, and
// closing graphs with the viewer's graph-mode flag set.
#include "concept_graph_fixture.h"
#include "memory_ui_object_access.h"

#include "core/memory_gui_plugin.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_ui_object.h"
#include "memory_ui/panel_hooks.h"

#include "memory/model/riter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

} // namespace

class MEMORY_GRAPH_WINDOW_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        // Puts the real drawing function into the panel hook, so that the frames of these tests
        // draw the graph's window and handle the mouse in it.
        MemoryUiPanelHooks().drawMemoryGraphWindow = DrawMemoryGraphWindow;
        // The memory's name becomes part of the window titles that the tests search for, such as
        // "Brain's Memory Graph ##1".
        memory->name.Assign("Brain", -1);
        owner = Concept("Owner");
        // The owner is found through this access object, not by its name. Opening a memory graph
        // without a concept depends on it.
        INTERFACEABLE::Attach(owner, memory->ownerAccess, 1);
        ASSERT_EQ(memory->GetOwnerConcept(), owner);
    }

    int32_t WindowsTitled(const std::string& title) const
    {
        int32_t n = 0;
        // Titles are compared whole, with the "##" part and its number, so two memory graphs of
        // the same memory are counted apart.
        for (MEMORY_SUB_WINDOW* window : viewer->subWindows)
            n += title == window->title.c_str() ? 1 : 0;
        return n;
    }

    CONCEPT* owner = nullptr;
};

TEST_F(MEMORY_GRAPH_WINDOW_TEST, TheOwnersGraphOpensInItsOwnWindow)
{
    CONCEPT* likes = Concept("likes");
    CONCEPT* milk = Concept("milk");
    RELATION* relation = Relation(owner, likes, milk);
    // A null concept stands for the owner, as the focus entry checked below shows.
    Ui()->OpenMemoryGraph(memory.get(), nullptr);
    EXPECT_EQ(viewer->graphMode, 1);
    EXPECT_EQ(viewer->stateWord, 1);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    EXPECT_EQ(WindowsTitled("Brain's Memory Graph ##1"), 1);
    CONCEPT_GRAPH* graph = viewer->memoryGraphs[0];
    EXPECT_EQ(graph->mode, kGraphMemory);
    ASSERT_NE(graph->contents, nullptr);
    EXPECT_EQ(graph->contents->language, 1);
    EXPECT_EQ(graph->contents->focusEntries[0]->concept_, owner);
    EXPECT_NE(graph->flags & kGraphFillWindow, 0u);
    // The graph holds one element for each relation it shows, here the owner's only one.
    ASSERT_EQ(graph->elems.count, 1);
    EXPECT_EQ(RELATION::Cast(graph->elems[0]), relation);
    // The graph is in two lists: the memory graphs and all graphs the viewer has created. Closing
    // has to take it out of both.
    EXPECT_EQ(viewer->createdGraphs.IndexOf(graph), 0);
}

TEST_F(MEMORY_GRAPH_WINDOW_TEST, ClosingTheOwnersGraphSaysItIsNoLongerOpen)
{
    Relation(owner, Concept("likes"), Concept("milk"));
    Ui()->OpenMemoryGraph(memory.get(), nullptr);
    ASSERT_EQ(viewer->stateWord, 1);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    for (MEMORY_SUB_WINDOW* window : viewer->subWindows)
        if (std::string(window->title.c_str()) == "Brain's Memory Graph ##1")
            window->closeRequest = 1;
    Draw();
    EXPECT_EQ(viewer->memoryGraphs.count, 0);
    EXPECT_EQ(viewer->createdGraphs.count, 0);
    // The state word was 1 while the owner's graph was open and has to fall back to 0 with it.
    EXPECT_EQ(viewer->stateWord, 0);
}

TEST_F(MEMORY_GRAPH_WINDOW_TEST, AnotherConceptJoinsTheCurrentGraph)
{
    CONCEPT* likes = Concept("likes");
    CONCEPT* milk = Concept("milk");
    CONCEPT* cow = Concept("cow");
    Relation(owner, likes, milk);
    // Shares its second and third ends with the owner's relation, but not the first. It is
    // therefore missing from the owner's graph and can only arrive with "cow".
    RELATION* second = Relation(cow, likes, milk);
    Ui()->OpenMemoryGraph(memory.get(), nullptr);
    ASSERT_EQ(viewer->memoryGraphs.count, 1);
    CONCEPT_GRAPH* graph = viewer->memoryGraphs[0];
    // Normally the graph under the mouse while a frame is drawn; set by hand here because no frame
    // is drawn in this test.
    viewer->currentMemoryGraph = graph; // the graph under the mouse
    const int32_t windows = viewer->subWindows.count;
    Ui()->OpenMemoryGraph(memory.get(), cow);
    EXPECT_EQ(viewer->subWindows.count, windows) << "no new window";
    EXPECT_EQ(viewer->memoryGraphs.count, 1);
    ASSERT_EQ(graph->contents->focusEntries.count, 2);
    EXPECT_EQ(graph->contents->currentFocus->concept_, cow);
    EXPECT_EQ(graph->elems.count, 2);
    // The new relation is appended, so the owner's element keeps its index 0.
    EXPECT_EQ(RELATION::Cast(graph->elems[1]), second);

    // Without a current graph, a new graph in a new window.
    viewer->currentMemoryGraph = nullptr;
    Ui()->OpenMemoryGraph(memory.get(), milk);
    EXPECT_EQ(viewer->memoryGraphs.count, 2);
    EXPECT_EQ(WindowsTitled("Brain's Memory Graph ##2"), 1);
}

TEST_F(MEMORY_GRAPH_WINDOW_TEST, ClosingAPlainGraphAfterAMemoryGraphCorruptsNothing)
{
    CONCEPT* likes = Concept("likes");
    CONCEPT* milk = Concept("milk");
    RELATION* relation = Relation(owner, likes, milk);
    CONCEPT_GRAPH* plain = CONCEPT_GRAPH::Create(viewer, "Relations of Owner");
    // A graph made directly is not yet known to the viewer. The test has to enter it in
    // createdGraphs itself, so that closing its window can find and release it.
    ASSERT_NE(plain, nullptr);
    *viewer->createdGraphs.Push() = plain;
    CONCEPT_GRAPH::GetOrAddElem(plain, relation, 1);
    OpenGraphWindow(viewer, plain, 1, "Relations of Owner");
    Ui()->OpenMemoryGraph(memory.get(), nullptr);
    // The flag is still set from the memory graph when the plain one closes, and it must not
    // decide how the plain graph's elements are released.
    ASSERT_EQ(viewer->graphMode, 1);
    // Closing the plain graph's window releases it.
    for (MEMORY_SUB_WINDOW* window : viewer->subWindows)
        if (std::string(window->title.c_str()) == "Relations of Owner")
            window->closeRequest = 1;
    Draw();
    EXPECT_EQ(viewer->createdGraphs.IndexOf(plain), -1);
    // The two kinds of graph keep their elements in separate tables. The plain graph's single
    // element is gone, and the memory graph's single element is untouched; releasing into the
    // wrong table would upset both counts.
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphElem), 0);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableNetworkElem), 1);
    EXPECT_EQ(WindowsTitled("Brain's Memory Graph ##1"), 1);
}

TEST_F(MEMORY_GRAPH_WINDOW_TEST, ShowGraphGathersDirectAndInheritedRelations)
{
    CONCEPT* cat = Concept("cat");
    CONCEPT* animal = Concept("animal");
    CONCEPT* isA = memory->FindConceptByName("inheriteAction");
    ASSERT_NE(isA, nullptr);
    // Without this flag the walk would stop at "cat", and the relation of "animal" would not be
    // gathered.
    isA->conceptFlags |= RITER_FILTERS[0]; // a link the default walk passes through
    RELATION* direct = Relation(cat, Concept("likes"), Concept("milk"));
    RELATION* inheritance = Relation(cat, isA, animal);
    RELATION* inherited = Relation(animal, Concept("eats"), Concept("food"));
    // Has no link to "cat" by any path, so it must stay out of the graph.
    Relation(Concept("dog"), Concept("sees"), Concept("bird"));
    CONCEPT_GRAPH* graph = ShowConceptGraph(viewer, cat);
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->name.c_str(), "Relations of cat");
    EXPECT_EQ(WindowsTitled("Relations of cat"), 1);
    EXPECT_EQ(graph->mode, kGraphPlain);
    std::vector<RELATION*> shown;
    for (CONCEPT_GRAPH::ELEM* element : graph->elems)
        shown.push_back(RELATION::Cast(element));
    // Both lists are sorted because only the set matters. A relation gathered twice would still
    // fail, as the lengths would differ.
    std::sort(shown.begin(), shown.end());
    std::vector<RELATION*> expected{direct, inheritance, inherited};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}

//-------------------------------------------------------------------------
// Walking a memory graph with the mouse
//-------------------------------------------------------------------------

class MEMORY_GRAPH_WALK_TEST : public MEMORY_GRAPH_WINDOW_TEST {
protected:
    // The owner's graph, drawn until its nodes have places on screen.
    CONCEPT_GRAPH* OpenOwnersGraph()
    {
        // Returns null if there is not exactly one memory graph afterwards, so the tests check the
        // result before using it.
        Ui()->OpenMemoryGraph(memory.get(), nullptr);
        if (viewer->memoryGraphs.count != 1)
            return nullptr;
        // The library takes this position as "no mouse". No node is hovered while the graph
        // settles, and a hover can't disturb the layout.
        SetMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        for (int i = 0; i < 3; ++i)
            Draw();
        return viewer->memoryGraphs[0];
    }
    // Where the node of the concept is drawn.
    ImVec2 NodeOnScreen(CONCEPT_GRAPH* graph, CONCEPT* node)
    {
        // The position holds for the last frame drawn. It is meaningful only after the frames in
        // OpenOwnersGraph().
        return CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, node));
    }
    // Two clicks of the left button at the point, a frame for each change,
    // after a pause longer than a double-click so that no earlier click
    // pairs with the first.
    void DoubleClick(ImVec2 at)
    {
        SetMouse(at);
        const ImGuiIO& io = ImGui::GetIO();
        // The first frame counts as 0 and the loop runs until the pause exceeds the limit: with a
        // limit of 0.25 s and frames of 0.125 s it draws three. The frame time must be above zero,
        // or the loop would not end.
        for (float paused = 0.0f; paused <= io.MouseDoubleClickTime; paused += io.DeltaTime)
            Draw();
        for (int click = 0; click < 2; ++click) {
            // Each change of the button gets its own frame, since the library sees only the state
            // at the start of a frame. The two clicks are four frames in all and have to stay
            // within the double-click time.
            SetMouse(at, 0, true);
            Draw();
            SetMouse(at, 0, false);
            Draw();
        }
    }
    bool IsFocus(CONCEPT_GRAPH* graph, CONCEPT* node)
    {
        return CONCEPT_GRAPH::DEMO_DATA::FindFocus(graph->contents, node) != nullptr;
    }
    bool Shows(CONCEPT_GRAPH* graph, RELATION* relation) { return CONCEPT_GRAPH::FindElem(graph, relation) != nullptr; }
};

TEST_F(MEMORY_GRAPH_WALK_TEST, ADoubleClickOnANodeBringsItsRelationsIntoTheGraph)
{
    CONCEPT* likes = Concept("likes");
    CONCEPT* milk = Concept("milk");
    Relation(owner, likes, milk);
    // Starts at "milk", which the owner's graph shows only as the far end of another relation, so
    // it is not part of the graph until "milk" becomes a focus.
    RELATION* further = Relation(milk, Concept("comesFrom"), Concept("cow"));
    CONCEPT_GRAPH* graph = OpenOwnersGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_FALSE(IsFocus(graph, milk));
    ASSERT_FALSE(Shows(graph, further)) << "only the owner's relations at first";
    const int32_t windows = viewer->subWindows.count;

    // The place is worked out once, before the clicks, so both land on the same point even if the
    // graph moves its nodes in between.
    DoubleClick(NodeOnScreen(graph, milk));

    EXPECT_EQ(viewer->currentMemoryGraph, graph) << "the graph under the mouse is the current one";
    EXPECT_TRUE(IsFocus(graph, milk)) << "milk joins the graph it was clicked in";
    EXPECT_TRUE(Shows(graph, further)) << "with its own relations";
    EXPECT_EQ(viewer->memoryGraphs.count, 1);
    EXPECT_EQ(viewer->subWindows.count, windows) << "no new window";
}

TEST_F(MEMORY_GRAPH_WALK_TEST, AnActionNodeIsNotWalkedAndCtrlLeavesTheMouseToTheGraph)
{
    // An action concept: the face of its defining relation.
    CONCEPT* eat = GetOrCreateRelationConcept(Relation(Concept("person"), Concept("eats"), Concept("food")), nullptr);
    ASSERT_NE(eat, nullptr);
    // The flag is set here by the test, and the next check confirms that the concept then counts
    // as an action with a relation behind it.
    eat->conceptFlags |= kConceptAction;
    ASSERT_NE(CONCEPT::GetActionRelation(eat), nullptr);
    CONCEPT* milk = Concept("milk");
    Relation(owner, Concept("wants"), eat);
    Relation(owner, Concept("likes"), milk);
    CONCEPT_GRAPH* graph = OpenOwnersGraph();
    ASSERT_NE(graph, nullptr);

    DoubleClick(NodeOnScreen(graph, eat));
    EXPECT_FALSE(IsFocus(graph, eat)) << "an action's node is not walked";

    // Set directly in the library's input state and cleared right after, so that it covers both
    // clicks and nothing later.
    ImGui::GetIO().KeyCtrl = true;
    DoubleClick(NodeOnScreen(graph, milk));
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_FALSE(IsFocus(graph, milk)) << "Ctrl held: the graph's own selection";

    // The same double-click without Ctrl works, which shows that the key, and not a missed node,
    // held back the one before.
    DoubleClick(NodeOnScreen(graph, milk));
    EXPECT_TRUE(IsFocus(graph, milk));
}

TEST_F(MEMORY_GRAPH_WALK_TEST, AnEditableGraphKeepsWhereItsNodeWasPressed)
{
    CONCEPT* milk = Concept("milk");
    Relation(owner, Concept("likes"), milk);
    CONCEPT_GRAPH* graph = OpenOwnersGraph();
    ASSERT_NE(graph, nullptr);
    // The editing popup exists only once the graph is editable, and the press position is stored
    // in it.
    CONCEPT_GRAPH::SetEditable(graph, 1);
    ASSERT_NE(graph->editingPopup, nullptr);
    const ImVec2 at = NodeOnScreen(graph, milk);
    SetMouse(at);
    Draw();
    SetMouse(at, 1, true);
    Draw();
    // Only the input state changes here. The checks below still see the result of the frame with
    // the press, and the last Draw() then hands the release to the window.
    SetMouse(at, 1, false);
    // The node's centre in graph units: its own position.
    const ImVec2 expected = CONCEPT_GRAPH::GetConceptData(graph, milk)->position;
    // The point went from graph units to the screen and back again, so the comparison allows for
    // rounding.
    EXPECT_NEAR(graph->editingPopup->pressPosition.x, expected.x, 1e-3f);
    EXPECT_NEAR(graph->editingPopup->pressPosition.y, expected.y, 1e-3f);
    EXPECT_EQ(viewer->menu->target, milk) << "the right press targets the element menu";
    EXPECT_EQ(viewer->menu->showRelations, 0) << "a memory graph's node keeps no actions";
    Draw();
}
