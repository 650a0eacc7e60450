// The concept graph window with real mouse and key input through the UI
// context (frames built, not rendered): dragging at a zoom, the drag that a
// second node cannot take, Space, F, Delete, the history bar and the link
// feedback of an editable graph.
#include "concept_graph_fixture.h"

#include "memory_ui/graph_add_popup.h"

#include "imgui_internal.h"

#include <string>

namespace {

// Windows virtual-key codes. A letter key has the code of its capital letter, hence 'F' and not
// 'f'.
constexpr int kVkSpace = 0x20;
constexpr int kVkDelete = 0x2E;
constexpr int kVkF = 'F';

} // namespace

class GRAPH_WINDOW_TEST : public CONCEPT_GRAPH_TEST {
protected:
    // Builds the one relation <cat likes milk> and keeps its element and two of its nodes at hand.
    // The nodes lie on a straight line at 75 from the link, so neither the link forces nor the
    // straightening moves them while the automatic layout is still on.
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        cat = Concept("cat");
        likes = Concept("likes");
        milk = Concept("milk");
        relation = Relation(cat, likes, milk);
        graph = Graph("Relations of cat");
        ASSERT_NE(graph, nullptr);
        element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 0);
        ASSERT_NE(element, nullptr);
        subject = CONCEPT_GRAPH::ELEM::GetEndData(element, 0);
        target = CONCEPT_GRAPH::ELEM::GetEndData(element, 2);
        // At rest for the layout step: the link node halfway, 75 from each end.
        subject->position = ImVec2(-75.0f, 0.0f);
        CONCEPT_GRAPH::ELEM::GetEndData(element, 1)->position = ImVec2(0.0f, 0.0f);
        target->position = ImVec2(75.0f, 0.0f);
    }

    // One frame of the graph in the test window; text is what it wrote.
    void GraphFrame(std::string* text = nullptr, bool activeTextField = false)
    {
        viewer->flags &= ~kViewerConceptHover;
        // Drawing happens inside the lambda, between the start and the end of the test window,
        // where ImGui accepts widgets and the log calls.
        WindowFrame([&] {
            if (activeTextField) {
                static char buffer[16] = {};
                ImGui::InputText("##field", buffer, sizeof(buffer));
                // Makes the field the active item without a click, as if the user were typing in
                // it. It is done before Draw, so the graph sees the active field when it handles
                // its keys in the same frame.
                ImGui::SetActiveID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
            }
            if (text)
                ImGui::LogToBuffer();
            CONCEPT_GRAPH::Draw(graph, 1.0f);
            if (text) {
                *text = GImGui->LogBuffer.c_str();
                ImGui::LogFinish();
            }
        });
    }
    // A key pressed in one frame and released in the next.
    void PressKey(int key, bool activeTextField = false)
    {
        // The second frame, with no key held, matters as much as the first: ImGui reports a press
        // when a key goes down, so a key left down would not count as pressed again on the next
        // call.
        HoldKeys({key});
        GraphFrame(nullptr, activeTextField);
        HoldKeys({});
        GraphFrame(nullptr, activeTextField);
    }
    void DeleteOnce(bool readOnly);
    RELATION* other = nullptr;
    // A point of the canvas away from every node.
    ImVec2 EmptyCanvasPoint() const { return ImVec2(graph->canvasMin.x + 5.0f, graph->canvasMin.y + 5.0f); }

    CONCEPT* cat = nullptr;
    CONCEPT* likes = nullptr;
    CONCEPT* milk = nullptr;
    RELATION* relation = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    CONCEPT_GRAPH::ELEM* element = nullptr;
    CONCEPT_GRAPH::C* subject = nullptr;
    CONCEPT_GRAPH::C* target = nullptr;
};

TEST_F(GRAPH_WINDOW_TEST, DraggingAtZoomTwoMovesByHalfTheMouseAndStopsTheLayout)
{
    graph->zoom = 2.0f;
    // The mouse is parked away from the nodes for two frames, so that canvas size and screen
    // positions are settled before a position is read from them.
    SetMouse(ImVec2(200.0f, 200.0f));
    GraphFrame();
    GraphFrame();
    EXPECT_EQ(element->labelled, 1) << "a relation that is no concept: one labelled arrow";
    // The layout must be running at this point, or finding it off after the drag would prove
    // nothing.
    ASSERT_NE(graph->flags & kGraphAutoLayout, 0u);
    const ImVec2 before = subject->position;
    const ImVec2 grab = CONCEPT_GRAPH::C::GetScreenPos(subject);
    SetMouse(grab);
    GraphFrame();
    // The button goes down with the mouse at rest on the node. That frame takes hold of it without
    // moving it, so the whole (20, 10) of the next frame counts as the drag.
    SetMouse(grab, 0, true);
    GraphFrame();
    EXPECT_EQ(graph->selectedNode, subject);
    SetMouse(ImVec2(grab.x + 20.0f, grab.y + 10.0f), 0, true);
    GraphFrame();
    // At zoom 2, 20 pixels across and 10 down are 10 and 5 graph units.
    EXPECT_FLOAT_EQ(subject->position.x, before.x + 10.0f);
    EXPECT_FLOAT_EQ(subject->position.y, before.y + 5.0f);
    EXPECT_EQ(graph->flags & kGraphAutoLayout, 0u);
    // The drag is held under the concept cat, the relation's subject, and not under its node.
    EXPECT_EQ(graph->draggedElement, static_cast<INTERFACEABLE*>(cat));
    // Released: nothing is dragged any more.
    SetMouse(ImVec2(grab.x + 20.0f, grab.y + 10.0f), 0, false);
    GraphFrame();
    EXPECT_EQ(graph->draggedElement, nullptr);
}

TEST_F(GRAPH_WINDOW_TEST, ASecondNodeUnderTheMouseDoesNotStealTheDrag)
{
    // With the layout running, the two nodes placed this close would push each other apart and
    // spoil the exact positions.
    graph->flags &= ~kGraphAutoLayout;
    target->position = ImVec2(-71.0f, 0.0f); // 4 pixels from the subject
    SetMouse(ImVec2(200.0f, 200.0f));
    GraphFrame();
    GraphFrame();
    const ImVec2 subjectAt = subject->position;
    const ImVec2 targetAt = target->position;
    const ImVec2 grab = CONCEPT_GRAPH::C::GetScreenPos(subject);
    SetMouse(grab);
    GraphFrame();
    SetMouse(grab, 0, true);
    GraphFrame();
    // Several small moves instead of one, because the held node is chosen anew in each frame and a
    // second node could take over in any of them. Three steps of 10 pixels at zoom 1 make the 30
    // units expected below.
    for (int step = 1; step <= 3; ++step) {
        SetMouse(ImVec2(grab.x - 10.0f * step, grab.y), 0, true);
        GraphFrame();
    }
    EXPECT_FLOAT_EQ(subject->position.x, subjectAt.x - 30.0f);
    EXPECT_FLOAT_EQ(target->position.x, targetAt.x);
    EXPECT_EQ(graph->selectedNode, subject);
}

TEST_F(GRAPH_WINDOW_TEST, SpaceRecentresAndFTogglesTheLayoutUnlessTypingText)
{
    SetMouse(ImVec2(200.0f, 200.0f));
    GraphFrame();
    graph->flags &= ~kGraphAutoLayout;
    // Shifts the balance of the three nodes away from the origin, so that Space has something to
    // correct.
    subject->position = ImVec2(100.0f, 50.0f);
    SetMouse(EmptyCanvasPoint());
    GraphFrame();
    // No recentring may be pending here; otherwise the next frame would do it anyway and Space
    // would seem to work without being handled.
    ASSERT_EQ(graph->flags & kGraphRecentre, 0u);
    PressKey(kVkSpace);
    const ImVec2 link = CONCEPT_GRAPH::ELEM::GetEndData(element, 1)->position;
    // A sum of zero on each axis means that the mean of the three nodes is at the origin. The
    // tolerance allows for float rounding in the mean.
    EXPECT_NEAR(subject->position.x + link.x + target->position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(subject->position.y + link.y + target->position.y, 0.0f, 1e-3f);

    // The cases build on each other and must stay in order: the layout starts off, the first F
    // turns it on, the second is typed into the text field and leaves it on, the third turns it
    // off.
    struct CASE {
        const char* what;
        bool typing;
        uint32_t layoutAfter;
    } cases[] = {
        {"F switches the layout on", false, kGraphAutoLayout},
        {"F while a text field is active: unchanged", true, kGraphAutoLayout},
        {"F switches it off", false, 0},
    };
    for (const CASE& c : cases) {
        PressKey(kVkF, c.typing);
        EXPECT_EQ(graph->flags & kGraphAutoLayout, c.layoutAfter) << c.what;
        // Takes the keyboard back from the text field, so the F of the next case is not treated as
        // typing.
        GImGui->ActiveId = 0;
    }
}

TEST_F(GRAPH_WINDOW_TEST, DeleteRemovesTheNodeFromTheViewOnly)
{
    // The refused pass goes first because it leaves both elements in the view. After the other
    // pass the cat's relation is gone and there would be no node left to select.
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "a debugger's copy: refused" : "a memory of the program");
        DeleteOnce(readOnly);
        // A failed ASSERT in DeleteOnce returns from that function alone, so the loop has to ask
        // for it before it goes on.
        if (HasFatalFailure())
            return;
    }
}

// One round of selecting cat's node and pressing Delete. With readOnly the view must not change;
// otherwise the elements that use cat leave the view while the memory keeps its relations.
void GRAPH_WINDOW_TEST::DeleteOnce(bool readOnly)
{
    if (readOnly)
        memory->internalFlags |= kMemoryNoLock;
    else
        memory->internalFlags &= ~kMemoryNoLock;
    // Made in the first round and kept in a member for the second. The relation <milk likes cow>
    // shares milk but not cat, so it must survive the deletion and shows that only the selected
    // node's relations go.
    if (!other) {
        other = Relation(milk, likes, Concept("cow"));
        CONCEPT_GRAPH::GetOrAddElem(graph, other, 1);
    }
    TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
    const int32_t relationCount = relations->elements.count;
    graph->flags &= ~kGraphAutoLayout;
    SetMouse(ImVec2(200.0f, 200.0f));
    GraphFrame();
    GraphFrame();
    const ImVec2 grab = CONCEPT_GRAPH::C::GetScreenPos(subject);
    SetMouse(grab, 0, true);
    GraphFrame();
    ASSERT_EQ(graph->selectedNode, subject);
    // The button is released and the mouse moved off the node before the key, so Delete has to
    // work from the selection and not from what lies under the mouse.
    SetMouse(EmptyCanvasPoint(), 0, false);
    GraphFrame();
    ASSERT_EQ(graph->selectedNode, subject);
    PressKey(kVkDelete);
    if (readOnly) {
        EXPECT_EQ(graph->elems.count, 2);
        EXPECT_EQ(graph->selectedNode, subject);
        // The flag belongs to the memory, not to this round, so it is cleared again before
        // returning.
        memory->internalFlags &= ~kMemoryNoLock;
        return;
    }
    ASSERT_EQ(graph->elems.count, 1) << "the cat's relation left the view";
    EXPECT_EQ(RELATION::Cast(graph->elems[0]), other);
    // The selection pointed to the removed node and must not outlive it. From here on the test
    // does not use subject or element either.
    EXPECT_EQ(graph->selectedNode, nullptr);
    EXPECT_EQ(relations->elements.count, relationCount) << "the memory keeps its relations";
    EXPECT_EQ(RELATION::Cast(relation), relation);
    // One more frame draws the view after the removal, which would trip over any reference to the
    // deleted element still held by the graph.
    GraphFrame();
}

TEST_F(GRAPH_WINDOW_TEST, TheHistoryBarNeedsTwoSteps)
{
    struct CASE {
        int32_t steps;
        bool bar;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const CASE& c : cases) {
        // Each case starts from an empty history, so the number of steps is that of the case
        // alone.
        graph->history.count = 0;
        for (int32_t i = 0; i < c.steps; ++i)
            *graph->history.Push() = {0, 0, {0, 0, 0, 0}};
        std::string text;
        GraphFrame(&text);
        EXPECT_EQ(text.find("iCurrentAction") != std::string::npos, c.bar) << c.steps << " steps: " << text;
        // Finding the graph's name proves that the log caught the drawing; without it a missing
        // bar could just mean an empty log.
        EXPECT_NE(text.find("Relations of cat"), std::string::npos) << "the graph's name";
    }
}

TEST_F(GRAPH_WINDOW_TEST, DraggingTheEmptyCanvasPansAndWheelZooms)
{
    graph->flags &= ~kGraphAutoLayout;
    SetMouse(ImVec2(200.0f, 200.0f));
    GraphFrame();
    GraphFrame();
    const ImVec2 pan = graph->panOffset;
    const ImVec2 subjectAt = subject->position;
    // Read after two frames, because the canvas corner it is based on is set by drawing.
    const ImVec2 start = EmptyCanvasPoint();
    SetMouse(start);
    GraphFrame();
    SetMouse(start, 0, true);
    GraphFrame();
    SetMouse(ImVec2(start.x + 12.0f, start.y + 7.0f), 0, true);
    GraphFrame();
    // Panning shifts the view by the plain mouse distance, while the nodes keep their own
    // coordinates.
    EXPECT_EQ(graph->panOffset.x, pan.x + 12.0f);
    EXPECT_EQ(graph->panOffset.y, pan.y + 7.0f);
    EXPECT_EQ(subject->position.x, subjectAt.x);
    SetMouse(ImVec2(start.x + 12.0f, start.y + 7.0f), 0, false);
    GraphFrame();
    // The wheel comes after the release so that zooming is tested apart from panning. Starting
    // from zoom 1, a wheel of 1.2 gives 1 / (1 - 0.12) = 1 / 0.88, about 1.136.
    ImGui::GetIO().MouseWheel = 1.2f;
    GraphFrame();
    EXPECT_NEAR(graph->zoom, 1.0f / 0.88f, 1e-5f);
}

TEST_F(GRAPH_WINDOW_TEST, TheHeightGripResizesTheCanvasAndALinkedGraphFollows)
{
    // The height set by hand only holds if the graph does not fill the window, so that flag goes
    // as well as the layout.
    graph->flags &= ~(kGraphAutoLayout | kGraphFillWindow);
    graph->extent.y = 100.0f;
    SetMouse(ImVec2(390.0f, 290.0f));
    GraphFrame();
    GraphFrame();
    // The grip's lines start a line below the canvas bottom, under the middle
    // of the 400-pixel window (the graph takes its whole width).
    const ImVec2 grip(200.0f, graph->canvasMax.y + ImGui::GetFontSize() + 5.0f);
    // The heights add up from case to case, starting at 100: 100 + 30 = 130, then 130 - 50 = 80,
    // then 80 - 500, which stops at the smallest height of 10. That minimum leaves the grip within
    // reach to pull the canvas open again.
    const struct {
        const char* what;
        float drag;
        float height;
    } cases[] = {
        {"dragged down", 30.0f, 130.0f},
        {"dragged up", -50.0f, 80.0f},
        {"dragged far up: a few pixels stay", -500.0f, 10.0f},
    };
    for (const auto& c : cases) {
        // The grip moves with the canvas bottom, so its height on screen is worked out again for
        // each drag; only x stays the same.
        const ImVec2 at(grip.x, graph->canvasMax.y + ImGui::GetFontSize() + 5.0f);
        SetMouse(at);
        GraphFrame();
        SetMouse(at, 0, true);
        GraphFrame();
        SetMouse(ImVec2(at.x, at.y + c.drag), 0, true);
        GraphFrame();
        SetMouse(ImVec2(at.x, at.y + c.drag), 0, false);
        GraphFrame();
        EXPECT_FLOAT_EQ(graph->extent.y, c.height) << c.what;
    }
    // A graph linked to another takes its height, grip or not.
    CONCEPT_GRAPH* leader = Graph("leader");
    ASSERT_NE(leader, nullptr);
    leader->extent.y = 123.0f;
    // The linked height of 123 replaces the 10 left by the last drag, without any mouse input.
    graph->linkedGraph = leader;
    GraphFrame();
    EXPECT_FLOAT_EQ(graph->extent.y, 123.0f);
    graph->linkedGraph = nullptr;
}

TEST_F(GRAPH_WINDOW_TEST, AnInferenceViewDropsTheCapsuleOfADestroyedRecord)
{
    CONCEPT_GRAPH* view = ContentsGraph(kGraphInference, cat);
    ASSERT_NE(view, nullptr);
    CONCEPT_GRAPH::DEMO_DATA* contents = view->contents;
    INFERENCE_CHAIN_LIST chains;
    // Gathers the records directly, without drawing, so that a capsule exists before the first
    // frame of this view.
    CONCEPT_GRAPH::DEMO_DATA::GatherInferences(contents, &chains);
    ASSERT_GT(contents->inferences.count, 0);
    auto* capsule = contents->inferences[0]->capsules[0];
    struct CASE {
        const char* what;
        bool destroy;
        bool kept;
    } cases[] = {{"live record", false, true}, {"destroyed record", true, false}};
    // The live record has to come first, since the second case destroys the records for good. The
    // capsule is selected before ClearElems runs, so the view is left with a selection whose
    // record is gone, and the next frame has to let go of it.
    for (const CASE& c : cases) {
        contents->selectedCapsule = capsule;
        if (c.destroy)
            CONCEPT_GRAPH::ClearElems(view); // destroys the records, marks their capsules
        WindowFrame([&] { CONCEPT_GRAPH::Draw(view, 1.0f); });
        EXPECT_EQ(contents->selectedCapsule != nullptr, c.kept) << c.what;
    }
}

// " >> " goes on through every step recorded with the merged flag.
TEST_F(GRAPH_WINDOW_TEST, ForwardAppliesAChainOfFlaggedStepsInOneClick)
{
    // Steps 1 to 3 moved milk; 2 and 3 carry the flag; 4 does not.
    const float xs[] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
    const int32_t flags[] = {0, 0, 1, 1, 0};
    for (int32_t i = 0; i < 5; ++i) {
        // Each step gets its own one-entry array, which is handed over with the step and not freed
        // by the test. The entry names milk by its id, not by its node.
        auto* record = new GRAPH_POSITION_RECORD[1]{{xs[i], 0.0f, milk->id}};
        *graph->history.Push() = {kHistoryPositions, flags[i], {0, 1, 0, 0}, record};
    }
    // The cursor stands on step 0, where milk's x is 10, so the first forward move applies step 1.
    graph->historyCursor = 0;
    graph->flags &= ~kGraphAutoLayout;
    // The last item a frame of the graph draws is the " >> " button.
    ImRect button;
    const auto frame = [&] {
        viewer->flags &= ~kViewerConceptHover;
        WindowFrame([&] {
            // The rectangle is read straight after Draw, because ImGui only remembers the last
            // item submitted. Taking it from there spares the test any knowledge of the bar's
            // layout.
            CONCEPT_GRAPH::Draw(graph, 1.0f);
            button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        });
    };
    frame();
    frame();
    const ImVec2 at = button.GetCenter();
    // An ImGui button acts on release, so one click takes a frame with the button down and another
    // with it up, both at the same place.
    SetMouse(at, 0, true);
    frame();
    SetMouse(at, 0, false);
    frame();
    // Step 1 is applied by the click itself, steps 2 and 3 follow because of their flag, and step
    // 4 has none and ends the run. Milk is left at the x of step 3, which is 40.
    EXPECT_EQ(graph->historyCursor, 3) << "steps 1, 2 and 3 in one click";
    EXPECT_EQ(target->position.x, 40.0f);
}

TEST_F(GRAPH_WINDOW_TEST, LinkModeDrawsTheLinkBeingMadeInRed)
{
    CONCEPT_GRAPH::SetEditable(graph, 1);
    // Read after SetEditable, as the popup belongs to an editable graph.
    GRAPH_ADD_POPUP* popup = graph->editingPopup;
    graph->flags &= ~kGraphAutoLayout;
    struct CASE {
        int32_t mode;
        bool start;
        bool red;
        const char* what;
    } cases[] = {
        {kAddPopupLinkType, false, false, "link mode without a first end"},
        {kAddPopupLinkType, true, true, "link mode from cat to the selected milk"},
        {kAddPopupClosed, true, false, "closed, Ctrl up"},
    };
    for (const CASE& c : cases) {
        popup->mode = c.mode;
        popup->linkStart = c.start ? cat : nullptr;
        int32_t red = 0;
        viewer->flags &= ~kViewerConceptHover;
        WindowFrame([&] {
            // The selected node is the second end of the link. It is set right before Draw in each
            // case, so an earlier frame cannot have changed it.
            graph->selectedNode = target;
            CONCEPT_GRAPH::Draw(graph, 1.0f);
            // Counts the corner points drawn in opaque red, which ImGui's default packing stores
            // as 0xFF0000FF with alpha in the highest byte. Only whether there are any matters, as
            // their number depends on how the line is built. The draw list is that of the current
            // window, so it is read before the frame closes.
            for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer)
                red += v.col == 0xFF0000FFu ? 1 : 0;
        });
        EXPECT_EQ(red > 0, c.red) << c.what;
    }
}
