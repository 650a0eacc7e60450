// Memory graph nodes: pass acceptance, the box as grab zone moving the focus
// entry, the box's fill, label measures and the display-text test.
#include "concept_graph_fixture.h"

#include "memory/model/concept_walk.h"

#include "imgui_internal.h"

#include <string>

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;

// Draws a single node directly, without the graph's own drawing around it. NodeFrame() therefore
// sets by hand the state that DrawNode() relies on.
class MEMORY_GRAPH_NODES_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        focus = Concept("chat");
        graph = ContentsGraph(kGraphMemory, focus);
        ASSERT_NE(graph, nullptr);
        node = CONCEPT_GRAPH::GetConceptData(graph, focus);
        // A colour of its own lets NodeFrame() pick the vertices of the node's fill out of
        // everything else that is drawn.
        node->colour = 0xFF336699u;
    }
    // One frame drawing the node as the window would (stamp, walk, canvas hover).
    void NodeFrame(int32_t passId, ImVec2 box = ImVec2(60.0f, 20.0f))
    {
        WindowFrame([&] {
            CONCEPT_GRAPH::StampFrame(graph);
            // With the origin fixed, a node at position (0, 0) has its centre at (100, 100) on
            // screen, which is what the mouse positions in the tests are based on.
            graph->origin = ImVec2(100.0f, 100.0f);
            graph->flags |= kGraphCanvasHovered;
            CONCEPT_WALK walk(0, nullptr, nullptr, nullptr, 0, 0);
            ImDrawList* list = ImGui::GetWindowDrawList();
            // The list already holds the vertices of the window itself, so counting starts behind
            // them.
            const int before = list->VtxBuffer.Size;
            // The result is 1 even when the node is refused by the pass check; whether it was
            // drawn shows only in its drawn field and in the fill.
            EXPECT_EQ(CONCEPT_GRAPH::C::DrawNode(node, &viewer->context, &walk, focus, box, passId, 0), 1);
            fillVertices = 0;
            for (int v = before; v < list->VtxBuffer.Size; ++v)
                fillVertices += list->VtxBuffer[v].col == node->colour ? 1 : 0;
            graph->lastMouse = ImGui::GetIO().MousePos;
        });
    }

    CONCEPT* focus = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    CONCEPT_GRAPH::C* node = nullptr;
    int fillVertices = 0;
};

TEST_F(MEMORY_GRAPH_NODES_TEST, TheFirstPassOfAFrameDrawsTheNode)
{
    // A pass of -1 means that no pass has accepted the node yet. The first to come stores its id
    // and may draw the node again, while another leaves both the stored id and the picture alone:
    // with 2 stored, pass 3 draws nothing.
    struct CASE {
        const char* what;
        int32_t passBefore;
        int32_t passId;
        int32_t drawn;
        int32_t passAfter;
    } cases[] = {
        {"not yet accepted", -1, 3, 1, 3},
        {"accepted by the same pass", 3, 3, 1, 3},
        {"accepted by another pass", 2, 3, 0, 2},
    };
    for (const CASE& c : cases) {
        node->pass = c.passBefore;
        NodeFrame(c.passId);
        EXPECT_EQ(node->drawn, c.drawn) << c.what;
        EXPECT_EQ(node->pass, c.passAfter) << c.what;
        EXPECT_EQ(fillVertices > 0, c.drawn == 1) << c.what;
    }
}

TEST_F(MEMORY_GRAPH_NODES_TEST, DraggingTheFocusNodeMovesItsEntry)
{
    SetMouse(ImVec2(120.0f, 105.0f)); // inside the 60 x 20 box centred at (100, 100)
    NodeFrame(1);
    SetMouse(ImVec2(120.0f, 105.0f), 0, true);
    NodeFrame(1);
    // The mouse moves by (20, 20) with the button held, so the node goes from (0, 0) to (20, 20).
    // The focus entry has a position of its own and must follow.
    SetMouse(ImVec2(140.0f, 125.0f), 0, true);
    NodeFrame(1);
    EXPECT_EQ(node->position.x, 20.0f);
    EXPECT_EQ(node->position.y, 20.0f);
    EXPECT_EQ(graph->contents->currentFocus->position.x, 20.0f);
    EXPECT_EQ(graph->contents->currentFocus->position.y, 20.0f);
    // Outside the box (on its edge) nothing is grabbed.
    graph->draggedElement = nullptr;
    graph->selectedNode = nullptr;
    SetMouse(ImVec2(150.0f, 120.0f), 0, true); // node now at (120, 120): edge x = 150
    NodeFrame(1);
    SetMouse(ImVec2(160.0f, 120.0f), 0, true);
    NodeFrame(1);
    EXPECT_EQ(node->position.x, 20.0f);
}

TEST_F(MEMORY_GRAPH_NODES_TEST, LabelsMeasureWithTheirPadding)
{
    DEMO_DATA* contents = graph->contents;
    // Padding counts on both sides. The first one, used with the large font, adds 2 x 4 = 8 to the
    // width; the second adds 2 x 2 = 4 to the width and 2 x 1 = 2 to the height.
    contents->firstPadding = ImVec2(4.0f, 3.0f);
    contents->secondPadding = ImVec2(2.0f, 1.0f);
    WindowFrame([&] {
        const ImVec2 text = ImGui::CalcTextSize("chat");
        const ImVec2 own = CONCEPT_GRAPH::MeasureLabel(viewer, "chat", 1, contents);
        const ImVec2 current = CONCEPT_GRAPH::MeasureLabel(viewer, "chat", 0, contents);
        ImFont* ownFont = viewer->largeFont;
        // Without a large font the label is measured in the current one, and the expected width
        // has to follow that.
        const ImVec2 ownText = ownFont ? ImVec2(ownFont->CalcTextSizeA(ownFont->FontSize, FLT_MAX, 0.0f, "chat"))
                                       : text;
        EXPECT_NEAR(own.x, ownText.x + 8.0f, 0.5f);
        EXPECT_NEAR(current.x, text.x + 4.0f, 1e-3f);
        EXPECT_NEAR(current.y, text.y + 2.0f, 1e-3f);
    });
    EXPECT_EQ(CONCEPT_GRAPH::HasDisplayText(memory.get(), focus, contents, 0), 1) << "its name";
    EXPECT_EQ(CONCEPT_GRAPH::HasDisplayText(memory.get(), nullptr, contents, 0), 0);
}

TEST_F(MEMORY_GRAPH_NODES_TEST, TheFirstFrameMeasuresThePaddingsAndPlacesTheFocus)
{
    viewer->graphMode = 1;
    // The extent is set by hand, so the middle is known: a height of 200 puts the focus at y =
    // 100.
    graph->extent = ImVec2(400.0f, 200.0f);
    DEMO_DATA* contents = graph->contents;
    // A padding of zero shows that nothing has been measured yet; otherwise the checks below could
    // pass on old values.
    ASSERT_EQ(contents->secondPadding.x, 0.0f);
    float half = 0.0f;
    WindowFrame([&] {
        // Measured inside the frame, just before the drawing, because text can only be measured
        // with a current font and the result has to come from the same one.
        half = ImGui::CalcTextSize("x").x * 0.5f;
        CONCEPT_GRAPH::Draw(graph, 1.0f);
    });
    EXPECT_GT(half, 0.0f);
    EXPECT_FLOAT_EQ(contents->secondPadding.x, half);
    EXPECT_FLOAT_EQ(contents->secondPadding.y, half);
    EXPECT_GT(contents->firstPadding.x, 0.0f);
    EXPECT_EQ(contents->placed, 1);
    // Not the owner's concept: the focus is placed at the middle of the extent.
    EXPECT_EQ(contents->focusEntries[0]->position.y, graph->extent.y / 2.0f);
    viewer->graphMode = 0;
}
