// The automatic layout step, wheel zoom, the drag rule and the re-centring
// of labelled links, on plain graphs with positions set by hand.
#include "concept_graph_fixture.h"

#include <cmath>

namespace {

// An element with the nodes at its ends 0, 1 and 2, in that order. The pointers are only borrowed
// from the graph, so the tests that call ClearElems build a new set with Element() before they
// read positions again.
struct ELEMENT_NODES {
    CONCEPT_GRAPH::ELEM* element;
    CONCEPT_GRAPH::C* s;
    CONCEPT_GRAPH::C* l;
    CONCEPT_GRAPH::C* t;
};

} // namespace

class GRAPH_LAYOUT_TEST : public CONCEPT_GRAPH_TEST {
protected:
    // The base SetUp has to run before Graph() is called. A fatal failure here makes GoogleTest
    // skip the test body, which is why the tests use graph without a null check.
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        graph = Graph("layout");
        ASSERT_NE(graph, nullptr);
    }

    // An element of a new relation <name-s, name-l, name-t> with its nodes
    // placed at s, l and t.
    ELEMENT_NODES Element(const char* name, ImVec2 s, ImVec2 l, ImVec2 t)
    {
        // The prefix gives every call with a new name its own three concepts, so placing these
        // nodes does not move those of another element.
        const std::string base(name);
        RELATION* relation = Relation(Concept((base + "-s").c_str()), Concept((base + "-l").c_str()),
                                      Concept((base + "-t").c_str()));
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 0);
        ELEMENT_NODES nodes{element, CONCEPT_GRAPH::ELEM::GetEndData(element, 0),
                            CONCEPT_GRAPH::ELEM::GetEndData(element, 1), CONCEPT_GRAPH::ELEM::GetEndData(element, 2)};
        // Positions are overwritten after the element is added, so the expected numbers do not
        // depend on where the graph first puts a node.
        nodes.s->position = s;
        nodes.l->position = l;
        nodes.t->position = t;
        return nodes;
    }

    CONCEPT_GRAPH* graph = nullptr;
};

TEST_F(GRAPH_LAYOUT_TEST, RepulsionPushesNodesOfTwoElementsApart)
{
    // Only the two subjects are within reach of each other.
    ELEMENT_NODES first = Element("a", {0.0f, 0.0f}, {0.0f, -300.0f}, {0.0f, -600.0f});
    ELEMENT_NODES second = Element("b", {-100.0f, 0.0f}, {-100.0f, 300.0f}, {-100.0f, 600.0f});
    CONCEPT_GRAPH::RelaxRepulsion(graph);
    // The expected push fits 100 divided by the offset on each axis, limited to 3. On x the offset
    // is 100, so the node moves by 1; on y the offset is zero and the limit of 3 applies.
    EXPECT_FLOAT_EQ(first.s->position.x, 1.0f);
    EXPECT_FLOAT_EQ(first.s->position.y, 3.0f);
    EXPECT_FLOAT_EQ(second.s->position.x, -101.0f);
    EXPECT_FLOAT_EQ(second.s->position.y, -3.0f);
    // The link and target nodes are 300 or more from the nodes of the other element, out of reach,
    // and must stay exactly where they were put.
    EXPECT_FLOAT_EQ(first.l->position.y, -300.0f);
    EXPECT_FLOAT_EQ(second.t->position.y, 600.0f);
}

TEST_F(GRAPH_LAYOUT_TEST, RepulsionCases)
{
    // Only the first subject's end position is listed, because the second must mirror it. In the
    // diagonal case the offset is (50, 25): 100 / 50 gives 2, while 100 / 25 gives 4 and is cut to
    // 3.
    struct CASE {
        const char* what;
        ImVec2 p;
        ImVec2 q;
        ImVec2 pAfter;
    } cases[] = {
        {"close, diagonal", {0.0f, 0.0f}, {-50.0f, -25.0f}, {2.0f, 3.0f}},
        {"far apart: no move", {0.0f, 0.0f}, {-200.0f, 0.0f}, {0.0f, 0.0f}},
        {"one on the other: pushed by the clamp", {0.0f, 0.0f}, {0.0f, 0.0f}, {3.0f, 3.0f}},
        {"left of the other", {0.0f, 0.0f}, {150.0f, 0.0f}, {-100.0f / 150.0f, 3.0f}},
    };
    for (const CASE& c : cases) {
        // Elements of the previous case would push on the new ones, so each case starts from an
        // empty graph.
        CONCEPT_GRAPH::ClearElems(graph);
        // The first element extends 2000 upwards and the second 2000 downwards, which leaves the
        // two subjects as the only pair close enough to interact.
        ELEMENT_NODES first = Element(c.what, c.p, {c.p.x, c.p.y - 1000.0f}, {c.p.x, c.p.y - 2000.0f});
        ELEMENT_NODES second =
            Element((std::string(c.what) + "2").c_str(), c.q, {c.q.x, c.q.y + 1000.0f}, {c.q.x, c.q.y + 2000.0f});
        CONCEPT_GRAPH::RelaxRepulsion(graph);
        EXPECT_NEAR(first.s->position.x, c.pAfter.x, 1e-5f) << c.what;
        EXPECT_NEAR(first.s->position.y, c.pAfter.y, 1e-5f) << c.what;
        // The other node moves the opposite way.
        EXPECT_NEAR(second.s->position.x, c.q.x - (c.pAfter.x - c.p.x), 1e-5f) << c.what;
        EXPECT_NEAR(second.s->position.y, c.q.y - (c.pAfter.y - c.p.y), 1e-5f) << c.what;
        EXPECT_FALSE(std::isnan(first.s->position.x)) << c.what;
    }
}

TEST_F(GRAPH_LAYOUT_TEST, LinksPullLongEndsAndPushShortOnes)
{
    // The numbers show three ranges. Beyond 80 the end comes closer by a hundredth of its offset,
    // at most 3 per axis: 200 gives 2, while 1000 and 500 give 10 and 5, both cut to 3. Between 70
    // and 80 nothing moves. Below 70 the end is pushed away by 100 over the offset: 50 gives 2.
    struct CASE {
        const char* what;
        ImVec2 end;        // subject; the link node sits at (0, 0)
        ImVec2 endAfter;
    } cases[] = {
        {"long: pulled by a hundredth", {-200.0f, 0.0f}, {-198.0f, 0.0f}},
        {"very long: clamped", {-1000.0f, -500.0f}, {-997.0f, -497.0f}},
        {"between 70 and 80: kept", {-75.0f, 0.0f}, {-75.0f, 0.0f}},
        {"short: pushed (no vertical offset: the clamp)", {-50.0f, 0.0f}, {-52.0f, 3.0f}},
    };
    for (const CASE& c : cases) {
        CONCEPT_GRAPH::ClearElems(graph);
        // The target at exactly 75 from the link neither pulls nor pushes.
        ELEMENT_NODES nodes = Element(c.what, c.end, {0.0f, 0.0f}, {75.0f, 0.0f});
        CONCEPT_GRAPH::RelaxLinks(graph);
        EXPECT_NEAR(nodes.s->position.x, c.endAfter.x, 1e-4f) << c.what;
        EXPECT_NEAR(nodes.s->position.y, c.endAfter.y, 1e-4f) << c.what;
        EXPECT_NEAR(nodes.t->position.x, 75.0f, 1e-4f) << c.what;
    }
}

TEST_F(GRAPH_LAYOUT_TEST, StraighteningPullsEndsOntoALineThroughTheLink)
{
    ELEMENT_NODES straight = Element("straight", {-100.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 0.0f});
    ELEMENT_NODES bent = Element("bent", {-100.0f, 1000.0f}, {0.0f, 1000.0f}, {0.0f, 1100.0f});
    CONCEPT_GRAPH::RelaxStraightening(graph);
    // The mirror of (100, 0) through the link at the origin is (-100, 0), where the subject
    // already is. Nothing should be added, so the comparison is exact.
    EXPECT_EQ(straight.s->position.x, -100.0f);
    EXPECT_EQ(straight.t->position.x, 100.0f);
    // The subject goes towards the mirror of the target through the link,
    // (0, 900): a hundredth of (100, -100).
    EXPECT_NEAR(bent.s->position.x, -99.0f, 1e-4f);
    EXPECT_NEAR(bent.s->position.y, 999.0f, 1e-4f);
    // Then the target towards the mirror of the moved subject, (99, 1001).
    EXPECT_NEAR(bent.t->position.x, 0.99f, 1e-4f);
    EXPECT_NEAR(bent.t->position.y, 1100.0f - 0.99f, 1e-4f);
}

TEST_F(GRAPH_LAYOUT_TEST, PushAsideMovesAShortArrowsEndSideways)
{
    ImVec2 end(10.0f, 0.0f);
    CONCEPT_GRAPH::PushAside(&end, ImVec2(0.0f, 0.0f), ImVec2(20.0f, 0.0f));
    // The NaN checks come before the inequality because NaN also differs from 0.0f and would pass
    // EXPECT_NE on its own.
    EXPECT_FALSE(std::isnan(end.x));
    EXPECT_FALSE(std::isnan(end.y));
    EXPECT_NE(end.y, 0.0f);
    ImVec2 far(0.0f, 0.0f);
    CONCEPT_GRAPH::PushAside(&far, ImVec2(0.0f, 0.0f), ImVec2(20.0f, 0.0f));
    EXPECT_FALSE(std::isnan(far.x)); // a zero vector turns to zero: pushed by the clamp, not NaN
}

TEST_F(GRAPH_LAYOUT_TEST, WheelZoomsByAFixedFactorPerNotch)
{
    // The factors follow 1 / (1 - wheel / 10), with the divisor kept at 0.1 or more. A wheel of
    // 1.2 gives 1 / 0.88 and 9 gives 1 / 0.1 = 10; 20 would make the divisor -1, so it stops at 10
    // too. Without that floor the zoom would turn negative.
    struct CASE {
        float wheel;
        float factor;
    } cases[] = {
        {1.2f, 1.0f / 0.88f}, {-1.2f, 1.0f / 1.12f}, {0.0f, 1.0f}, {9.0f, 10.0f}, {20.0f, 10.0f},
    };
    for (const CASE& c : cases)
        EXPECT_NEAR(CONCEPT_GRAPH::ZoomAfterWheel(2.0f, c.wheel), 2.0f * c.factor, 1e-4f) << "wheel " << c.wheel;
}

TEST_F(GRAPH_LAYOUT_TEST, DraggingMovesByTheMouseOverTheZoomAndHoldsTheNode)
{
    ELEMENT_NODES nodes = Element("drag", {0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, 0.0f});
    // The drag is held in the name of the relation's end, not of its node: draggedElement is
    // compared with this pointer, while selectedNode refers to the node.
    INTERFACEABLE* subject = RELATION::Cast(nodes.element)->data.End(0);
    INTERFACEABLE* target = RELATION::Cast(nodes.element)->data.End(2);
    graph->zoom = 2.0f;
    graph->lastMouse = ImVec2(100.0f, 100.0f);
    // The mouse went from (100, 100) to (110, 94), a move of (10, -6) in pixels. Divided by the
    // zoom of 2, that is (5, -3) in graph units. The result 1 says that the node was moved.
    EXPECT_EQ(CONCEPT_GRAPH::ApplyDragRule(graph, nodes.s, subject, true, ImVec2(110.0f, 94.0f)), 1);
    EXPECT_FLOAT_EQ(nodes.s->position.x, 5.0f);
    EXPECT_FLOAT_EQ(nodes.s->position.y, -3.0f);
    EXPECT_EQ(graph->draggedElement, subject);
    EXPECT_EQ(graph->selectedNode, nodes.s);
    // Taking hold of a node also switches the automatic layout off; otherwise the next layout step
    // would pull the node away from where the user puts it.
    EXPECT_EQ(graph->flags & kGraphAutoLayout, 0u);
    // A second node under the mouse does not take the drag over.
    EXPECT_EQ(CONCEPT_GRAPH::ApplyDragRule(graph, nodes.t, target, true, ImVec2(110.0f, 94.0f)), 0);
    EXPECT_FLOAT_EQ(nodes.t->position.x, 200.0f);
    EXPECT_EQ(graph->selectedNode, nodes.s);
    // The held node follows even outside its grab zone.
    graph->lastMouse = ImVec2(110.0f, 94.0f);
    EXPECT_EQ(CONCEPT_GRAPH::ApplyDragRule(graph, nodes.s, subject, false, ImVec2(130.0f, 94.0f)), 1);
    EXPECT_FLOAT_EQ(nodes.s->position.x, 15.0f);
    // Released: a node outside its zone drops its selection.
    graph->draggedElement = nullptr;
    EXPECT_EQ(CONCEPT_GRAPH::ApplyDragRule(graph, nodes.s, subject, false, ImVec2(500.0f, 500.0f)), 0);
    EXPECT_EQ(graph->selectedNode, nullptr);
}

TEST_F(GRAPH_LAYOUT_TEST, LabelledLinksAreCentredAfterADrag)
{
    ELEMENT_NODES labelled = Element("labelled", {0.0f, 0.0f}, {7.0f, 7.0f}, {100.0f, 50.0f});
    ELEMENT_NODES plain = Element("plain", {0.0f, 100.0f}, {7.0f, 7.0f}, {100.0f, 50.0f});
    labelled.element->labelled = 1;
    plain.element->labelled = 0;
    INTERFACEABLE* subject = RELATION::Cast(labelled.element)->data.End(0);
    CONCEPT_GRAPH::CentreLinkNodes(graph, subject);
    // The middle of (0, 0) and (100, 50). The unlabelled element's link node keeps its hand-set 7.
    EXPECT_EQ(labelled.l->position.x, 50.0f);
    EXPECT_EQ(labelled.l->position.y, 25.0f);
    EXPECT_EQ(plain.l->position.x, 7.0f);
}

TEST_F(GRAPH_LAYOUT_TEST, ALayoutStepOfSharedNodesStaysFinite)
{
    // All twenty relations share the same subject and link concepts, so the forces of many
    // elements add up on two nodes. Fifty steps give a division by a tiny offset or a runaway sum
    // time to show up as infinity or NaN.
    CONCEPT* hub = Concept("hub");
    CONCEPT* likes = Concept("likes");
    for (int32_t i = 0; i < 20; ++i)
        CONCEPT_GRAPH::GetOrAddElem(graph, Relation(hub, likes, Concept(("leaf" + std::to_string(i)).c_str())), 1);
    for (int32_t step = 0; step < 50; ++step)
        CONCEPT_GRAPH::RelaxLayout(graph);
    for (CONCEPT_GRAPH::ELEM* element : graph->elems)
        for (int32_t i = 0; i < 3; ++i) {
            const ImVec2* p = CONCEPT_GRAPH::ELEM::GetEndPosition(element, i);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y)) << "end " << i;
        }
}
