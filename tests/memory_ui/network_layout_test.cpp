// The network layout of memory graphs: ring places around the focus, the
// side of a relation, reflexive relations, placed ends kept; the points of
// loops and curves, the turn of drawn vertices and the overline of a
// negative relation's label.
#include "concept_graph_fixture.h"

#include "memory/model/concept_walk.h"
#include "memory_ui/labelled_link.h"

#include <cmath>
#include <cstdio>

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using NETWORK_ELEM = DEMO_DATA::NETWORK_ELEM;

namespace {

constexpr float kPi = 3.1415926f;
// The focus is placed away from the origin, so a layout that forgot to add the focus position
// would give wrong points in these tests.
const ImVec2 kNetworkFocusAt(400.0f, 300.0f);

} // namespace

// Fixture for layout tests on a graph around one focus concept. A test makes relations, passes
// them to Placed, which finds or adds the element and lays it out, and reads the resulting points
// with End. The order of the calls matters, since the place of an element depends on those laid
// out before it.
class NETWORK_LAYOUT_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        focus = Concept("focus");
        graph = ContentsGraph(kGraphMemory, focus);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use graph
        // and contents without a check.
        ASSERT_NE(graph, nullptr);
        contents = graph->contents;
        // The focus needs its position before the first Layout, because the ring places are
        // measured from it.
        contents->currentFocus->position = kNetworkFocusAt;
    }
    NETWORK_ELEM* Placed(RELATION* relation)
    {
        NETWORK_ELEM* element = DEMO_DATA::GetOrAddNetworkElem(contents, relation, focus, nullptr);
        // ASSERT cannot be used in a function that returns a value, so a missing element is
        // reported here, is not laid out and comes back as null.
        EXPECT_NE(element, nullptr);
        if (element)
            NETWORK_ELEM::Layout(element);
        return element;
    }
    // End 0 is the subject, 1 the link, 2 the target and 3 the fourth end. The point is returned
    // by value, so a copy kept by a test does not change with a later layout.
    ImVec2 End(NETWORK_ELEM* element, int32_t i) { return *CONCEPT_GRAPH::ELEM::GetEndPosition(element, i); }
    // Returns through pointers because its ASSERT checks need a void function. A failed ASSERT
    // leaves just this function, so a caller must look at HasFatalFailure before it uses the two
    // elements.
    void NestAction(NETWORK_ELEM** parent, NETWORK_ELEM** child);

    CONCEPT* focus = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    DEMO_DATA* contents = nullptr;
};

TEST_F(NETWORK_LAYOUT_TEST, ElementsOfAFocusFillRingsOfFiveThenSix)
{
    CONCEPT* likes = Concept("likes");
    std::vector<NETWORK_ELEM*> elements;
    // Seven elements fill the first ring of five and put two into the next. Each has a new target
    // concept, so no target has a place from an earlier relation.
    for (int32_t i = 0; i < 7; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), "thing%d", i);
        elements.push_back(Placed(Relation(focus, likes, Concept(name))));
    }
    // A ring of n places divides the half circle right of the focus into n + 1 parts and leaves
    // out straight up and straight down. Order 3 stands at 3 x 180 / 6 = 90 degrees, directly to
    // the right. Order 7 is place 7 - 5 = 2 of the second ring, at 2 x 180 / 7, about 51.4
    // degrees.
    struct CASE {
        int32_t order;
        float radius;
        float angle;
    } cases[] = {
        {1, 166.6667f, kPi / 6.0f},        {2, 166.6667f, 2.0f * kPi / 6.0f}, {3, 166.6667f, 3.0f * kPi / 6.0f},
        {4, 166.6667f, 4.0f * kPi / 6.0f}, {5, 166.6667f, 5.0f * kPi / 6.0f}, {6, 233.3333f, kPi / 7.0f},
        {7, 233.3333f, 2.0f * kPi / 7.0f},
    };
    std::printf("order    target.x    target.y\n");
    for (const CASE& c : cases) {
        NETWORK_ELEM* element = elements[static_cast<size_t>(c.order - 1)];
        // The order counts from 1, hence the index one lower above. The check is fatal because the
        // expected radius and angle belong to this order.
        ASSERT_EQ(element->order, c.order);
        const ImVec2 subject = End(element, 0);
        const ImVec2 target = End(element, 2);
        std::printf("%5d %11.3f %11.3f\n", c.order, target.x, target.y);
        EXPECT_EQ(subject.x, kNetworkFocusAt.x) << "the focus end sits on the focus, order " << c.order;
        EXPECT_EQ(subject.y, kNetworkFocusAt.y) << c.order;
        const float dx = target.x - kNetworkFocusAt.x;
        const float dy = target.y - kNetworkFocusAt.y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), c.radius, 0.01f) << "order " << c.order;
        // With y growing downwards, atan2(dx, -dy) is the angle clockwise from straight up. A
        // positive angle below pi means the target is on the right.
        EXPECT_NEAR(std::atan2(dx, -dy), c.angle, 1e-4f) << "order " << c.order << ": right of the focus";
    }
}

TEST_F(NETWORK_LAYOUT_TEST, ARelationTheFocusIsTheTargetOfGoesLeft)
{
    CONCEPT* other = Concept("other");
    // The focus is passed as the target here, so the free end is the subject, and it is end 0 that
    // takes the ring place.
    NETWORK_ELEM* element = Placed(Relation(other, Concept("sees"), focus));
    EXPECT_EQ(End(element, 2).x, kNetworkFocusAt.x);
    EXPECT_EQ(End(element, 2).y, kNetworkFocusAt.y);
    // The first place mirrored to the left: 30 degrees from straight up at 166.6667 gives x = 400
    // - 83.33 = 316.67 and y = 300 - 144.34 = 155.66.
    EXPECT_NEAR(End(element, 0).x, kNetworkFocusAt.x - 166.6667f * std::sin(kPi / 6.0f), 0.01f);
    EXPECT_NEAR(End(element, 0).y, kNetworkFocusAt.y - 166.6667f * std::cos(kPi / 6.0f), 0.01f);
}

TEST_F(NETWORK_LAYOUT_TEST, AReflexiveRelationOfTheFocusPutsItsFourthEndAbove)
{
    // Subject and target are the same concept, so both ends lie on the focus and there is no line
    // along which the fourth end could be placed.
    NETWORK_ELEM* element = Placed(Relation(focus, Concept("knows"), focus, Concept("about")));
    std::printf("subject (%g, %g) fourth (%g, %g)\n", End(element, 0).x, End(element, 0).y, End(element, 3).x,
                End(element, 3).y);
    EXPECT_EQ(End(element, 0).x, kNetworkFocusAt.x);
    EXPECT_EQ(End(element, 0).y, kNetworkFocusAt.y);
    EXPECT_EQ(End(element, 3).x, kNetworkFocusAt.x);
    // The fourth end stands 80 above the focus, at (400, 220).
    EXPECT_EQ(End(element, 3).y, kNetworkFocusAt.y - 80.0f);
}

TEST_F(NETWORK_LAYOUT_TEST, APlacedEndIsNeverMoved)
{
    CONCEPT* milk = Concept("milk");
    CONCEPT* likes = Concept("likes");
    RELATION* relation = Relation(focus, likes, milk);
    // The position is given to the concept before its relation is laid out. Layout must then take
    // it as it is, although it lies nowhere near a ring place.
    CONCEPT_GRAPH::GetConceptData(graph, milk)->position = ImVec2(5.0f, 7.0f);
    NETWORK_ELEM* element = Placed(relation);
    EXPECT_EQ(End(element, 2).x, 5.0f);
    EXPECT_EQ(End(element, 2).y, 7.0f);
    // A fourth end placed already stays too; an unplaced one goes a quarter
    // of the way back from the target, 40 lower.
    RELATION* withFourth = Relation(focus, likes, Concept("water"), Concept("jar"));
    NETWORK_ELEM* fourth = Placed(withFourth);
    const ImVec2 s = End(fourth, 0);
    const ImVec2 t = End(fourth, 2);
    // Three parts target and one part subject: with a subject at x 400 and a target at x 480, the
    // fourth end is at (400 + 1440) / 4 = 460.
    EXPECT_FLOAT_EQ(End(fourth, 3).x, (s.x + 3.0f * t.x) / 4.0f);
    EXPECT_FLOAT_EQ(End(fourth, 3).y, (s.y + 3.0f * t.y) / 4.0f + 40.0f);
}

TEST_F(NETWORK_LAYOUT_TEST, LoopAndCurvePoints)
{
    // A loop's label sits 0.75 (k + 2) rows above the subject, turned by -angle.
    struct LOOP {
        // The expected points fix the row height at 30: for k 0 the distance is 0.75 x 2 x 30 =
        // 45, for k 2 it is 0.75 x 4 x 30 = 90. In the third case the point straight above turns a
        // quarter to the left.
        int32_t k;
        float angle;
        ImVec2 expected;
    } loops[] = {
        {0, 0.0f, ImVec2(0.0f, -45.0f)},
        {2, 0.0f, ImVec2(0.0f, -90.0f)},
        {0, kPi / 2.0f, ImVec2(-45.0f, 0.0f)},
    };
    for (const LOOP& c : loops) {
        const ImVec2 p = DEMO_DATA::LoopPoint(contents, ImVec2(0.0f, 0.0f), c.k, c.angle);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << "k " << c.k << " angle " << c.angle;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << "k " << c.k << " angle " << c.angle;
    }

    // A second link between the same concepts (parallels 1) bends by
    // (2 pi/2)/7; its label is three quarters of the way from the chord's
    // middle to the control points' middle.
    graph->zoom = 1.0f;
    // With zoom 1 and the origin at 0, graph units and screen units are the same, so the points
    // can be compared without converting them.
    graph->origin = ImVec2(0.0f, 0.0f);
    const float bend = 2.0f * (kPi / 2.0f) / 7.0f;
    EXPECT_NEAR(CurveBend(1), bend, 1e-6f);
    ImVec2 c1, c2;
    CurveControlPoints(ImVec2(0.0f, 0.0f), ImVec2(300.0f, 0.0f), 1, &c1, &c2);
    // Each control point is a third of the chord, 100 of 300, from its end, turned by the bend of
    // pi/7. With cosine 0.901 and sine 0.434 they are about (90.1, 43.4) and (209.9, 43.4),
    // symmetric about the middle.
    EXPECT_NEAR(c1.x, 100.0f * std::cos(bend), 1e-3f);
    EXPECT_NEAR(c1.y, 100.0f * std::sin(bend), 1e-3f);
    EXPECT_NEAR(c2.x, 300.0f - 100.0f * std::cos(bend), 1e-3f);
    EXPECT_NEAR(c2.y, 100.0f * std::sin(bend), 1e-3f);
    // This is the point halfway along the cubic curve, where the two ends weigh 1/8 each and the
    // two control points 3/8 each. Here y is 0.75 x 43.4, about 32.5, so the label sits on the
    // drawn line.
    const ImVec2 label = DEMO_DATA::CurvePoint(contents, ImVec2(0.0f, 0.0f), ImVec2(300.0f, 0.0f), 1);
    EXPECT_NEAR(label.x, 150.0f, 1e-3f);
    EXPECT_NEAR(label.y, 0.75f * 100.0f * std::sin(bend), 1e-3f);
}

TEST_F(NETWORK_LAYOUT_TEST, TheSecondOfTwoParallelRelationsIsCurved)
{
    CONCEPT* milk = Concept("milk");
    CONCEPT* likes = Concept("likes");
    NETWORK_ELEM* first = Placed(Relation(focus, likes, milk));
    // The link concept differs, but subject and target are those of the first relation. That is
    // what makes the second one parallel to it.
    NETWORK_ELEM* second = Placed(Relation(focus, Concept("drinks"), milk));
    EXPECT_EQ(first->parallels, 0);
    // Fatal, because the curve point computed below is for parallels 1.
    ASSERT_EQ(second->parallels, 1);
    graph->origin = ImVec2(0.0f, 0.0f);
    ImVec2 a, b, screen;
    // The curve runs between the border points, not between the end positions, so the same a and b
    // have to go into both calculations that are compared.
    NETWORK_ELEM::BorderPoints(second, &a, &b);
    const ImVec2 point = NETWORK_ELEM::LinkNodePoint(second, a, b, 0, second->parallels, 0.0f, &screen);
    const ImVec2 expected = DEMO_DATA::CurvePoint(contents, a, b, 1);
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
    // The same two points with parallels 0 give the plain middle of the chord. The call also shows
    // that the screen point may be left out by passing null.
    const ImVec2 straight = NETWORK_ELEM::LinkNodePoint(first, a, b, 0, 0, 0.0f, nullptr);
    EXPECT_NEAR(straight.x, (a.x + b.x) * 0.5f, 1e-3f) << "the first stays straight";
}

TEST(ROTATION_TEST, PointsTurnAboutTheirCentre)
{
    const ImVec2 centre(10.0f, 10.0f);
    // The point is 10 to the right of the centre. A quarter turn puts it 10 below, since y grows
    // downwards, and a half turn puts it 10 to the left.
    struct CASE {
        float angle;
        ImVec2 point;
        ImVec2 expected;
    } cases[] = {
        {0.0f, ImVec2(20.0f, 10.0f), ImVec2(20.0f, 10.0f)},
        {kPi / 2.0f, ImVec2(20.0f, 10.0f), ImVec2(10.0f, 20.0f)}, // clockwise on screen
        {kPi, ImVec2(20.0f, 10.0f), ImVec2(0.0f, 10.0f)},
    };
    for (const CASE& c : cases) {
        ImVec2 p = c.point;
        ROTATION2D(&centre, c.angle).ApplyToPoint(&p);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.angle;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.angle;
    }
    // The pair holds the cosine in x and the sine in y.
    const ImVec2 pair = ROTATION2D::FromAngle(kPi / 2.0f);
    EXPECT_NEAR(pair.x, 0.0f, 1e-6f);
    EXPECT_NEAR(pair.y, 1.0f, 1e-6f);
}

TEST_F(NETWORK_LAYOUT_TEST, DrawnVerticesTurnAndANegativeLabelIsOverlined)
{
    CONCEPT* likes = Concept("likes");
    const ImVec2 centre(200.0f, 150.0f);
    const ImVec2 size(60.0f, 20.0f);
    // A window's draw list can be used between the begin and end of a frame, so drawing and
    // measuring both happen inside this callback.
    WindowFrame([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // A block turned by a quarter turn: a horizontal rectangle becomes upright.
        const int32_t first = list->VtxBuffer.Size;
        {
            // The braces end the block before its vertices are read, so the loop below measures
            // them after the turn. The centre is also the middle of the rectangle, so the shape
            // turns in place.
            ROTATED_DRAW_BLOCK block(list, kPi / 2.0f, centre);
            list->AddRectFilled(ImVec2(170.0f, 145.0f), ImVec2(230.0f, 155.0f), 0xFFFFFFFFu);
        }
        // The limits start at the wrong extremes, so the first vertex replaces all four. If
        // nothing was drawn, the widths would be hugely negative and the checks would fail.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int32_t i = first; i < list->VtxBuffer.Size; ++i) {
            const ImVec2 p = list->VtxBuffer[i].pos;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // The rectangle was 60 wide and 10 high, so a quarter turn swaps the two.
        EXPECT_NEAR(maxX - minX, 10.0f, 1.5f) << "narrow after the turn";
        EXPECT_NEAR(maxY - minY, 60.0f, 1.5f) << "tall after the turn";

        // A horizontal link without a label box: the overline is the only
        // drawing around the label.
        for (int overline : {0, 1}) {
            uint32_t colour = 0xFF00FF00u;
            LABELLED_LINK_ARGS args;
            args.colour = &colour;
            args.graph = graph;
            args.label = likes;
            args.labelSize = size;
            args.labelCentre = &centre;
            args.labelBox = 0;
            args.overline = overline;
            // Vertices are appended to the list, so counting from this index leaves out the turned
            // block and the link of the previous pass.
            const int32_t before = list->VtxBuffer.Size;
            CONCEPT_GRAPH::DrawLabelledLink(&viewer->context, ImVec2(100.0f, 150.0f), ImVec2(300.0f, 150.0f), args);
            int32_t above = 0;
            for (int32_t i = before; i < list->VtxBuffer.Size; ++i) {
                const ImVec2 p = list->VtxBuffer[i].pos;
                // The label is 20 high around y 150, so its top edge is at 140, and vertices
                // between 137 and 143 count. The link line at 150 is outside this band. In x the
                // band is the label's 170 to 230 with 5 more on each side.
                if (std::fabs(p.y - (centre.y - 0.5f * size.y)) < 3.0f && p.x > 165.0f && p.x < 235.0f)
                    above += 1;
            }
            EXPECT_EQ(above > 0, overline == 1) << "overline " << overline;
        }
    });
}

// A nested action hangs its subject left of its link label, which stands at
// the parent's end, and its target as far to the right.
// <focus, sees, eating> where eating is the link of the action <dog, eating,
// bone> it stands for: the element of the first is the parent of the second's.
void NETWORK_LAYOUT_TEST::NestAction(NETWORK_ELEM** parent, NETWORK_ELEM** child)
{
    CONCEPT* eating = Concept("eating");
    RELATION* inner = Relation(Concept("dog"), eating, Concept("bone"));
    INTERFACEABLE::Attach(inner, eating, 0); // the link stands for its relation
    eating->conceptFlags |= kConceptAction;
    // The nesting below depends on this: from the concept alone the graph must be able to find the
    // relation it stands for.
    ASSERT_EQ(CONCEPT::GetActionRelation(eating), inner);
    // The target of the outer relation is the link concept of the inner one, so that single
    // concept is end 2 of the parent and end 1 of the child.
    RELATION* outer = Relation(focus, Concept("sees"), eating);
    *parent = DEMO_DATA::GetOrAddNetworkElem(contents, outer, focus, nullptr);
    *child = ElementOf(graph, inner);
    // Just the outer relation was added to the graph. The child is merely looked up, so finding it
    // shows that adding the parent brought in the nested element too.
    ASSERT_NE(*parent, nullptr);
    ASSERT_NE(*child, nullptr);
    ASSERT_EQ((*child)->parent, *parent);
    EXPECT_EQ((*child)->linkIsRelation, 1);
}

TEST_F(NETWORK_LAYOUT_TEST, ANestedActionHangsItsEndsAroundItsLabel)
{
    NETWORK_ELEM* parent = nullptr;
    NETWORK_ELEM* child = nullptr;
    NestAction(&parent, &child);
    if (HasFatalFailure())
        return;
    // The label widths enter the distance between the ends, so they are set by hand to make the
    // numbers below known. Index 0 is the subject's label and index 1 the link's.
    child->labelSizes[0] = ImVec2(50.0f, 20.0f);
    child->labelSizes[1] = ImVec2(70.0f, 20.0f);
    // The parent goes first: its target place is the point around which the child then hangs its
    // own ends.
    NETWORK_ELEM::Layout(parent);
    parent->laidOut = 1;
    const ImVec2 label = End(parent, 2);
    EXPECT_NE(label.x, 0.0f) << "the action's label took the parent's ring place";
    NETWORK_ELEM::Layout(child);
    EXPECT_EQ(End(child, 1).x, label.x) << "the child's link is the parent's end";
    // Half of both label widths plus a gap of 40: (70 + 50) / 2 + 40 = 100 to the left of the link
    // label.
    EXPECT_FLOAT_EQ(End(child, 0).x, label.x - (70.0f + 50.0f) / 2.0f - 40.0f);
    EXPECT_FLOAT_EQ(End(child, 0).y, label.y);
    // The target is the mirror image of the subject about the label, so it stands 100 to the
    // right.
    EXPECT_FLOAT_EQ(End(child, 2).x, 2.0f * label.x - End(child, 0).x);
    // Laid out again with both ends placed, the parent's end goes to the
    // middle of the border points, and the placed ends stay.
    graph->origin = ImVec2(0.0f, 0.0f);
    // The copy is taken before the second layout, to compare the placed end with it afterwards.
    const ImVec2 subject = End(child, 0);
    NETWORK_ELEM::Layout(child);
    EXPECT_EQ(End(child, 0).x, subject.x);
    ImVec2 a, b;
    NETWORK_ELEM::BorderPoints(child, &a, &b);
    EXPECT_FLOAT_EQ(End(parent, 2).x, (a.x + b.x) * 0.5f);
}

// Dragging an end of a nested action takes the parent's end that stands for
// it (the action's link label) to the middle of the action's link.
TEST_F(NETWORK_LAYOUT_TEST, TheParentsEndFollowsADraggedEndOfItsNestedAction)
{
    NETWORK_ELEM* parent = nullptr;
    NETWORK_ELEM* child = nullptr;
    NestAction(&parent, &child);
    if (HasFatalFailure())
        return;
    // Both elements are laid out before the drawing, parent first, so the frames below start with
    // placed ends and what moves is due to the drag.
    NETWORK_ELEM::Layout(parent);
    NETWORK_ELEM::Layout(child);
    // The dragged thing is named by its concept, here the subject of the nested relation, and not
    // by a graph element.
    CONCEPT* dog = AsConcept(RELATION::Cast(child)->data.End(0));
    // A point far from the layout, put into the parent's end before each case, so an end that did
    // not follow is easy to tell from one that did.
    const ImVec2 away(999.0f, 999.0f);
    struct CASE {
        bool dragging;
        bool follows;
        const char* what;
    } cases[] = {{false, false, "nothing dragged"}, {true, true, "the dog's node dragged"}};
    // Both cases make the same Draw call. The difference is whether draggedElement names an end of
    // the nested action.
    for (const CASE& c : cases) {
        *CONCEPT_GRAPH::ELEM::GetEndPosition(parent, 2) = away;
        WindowFrame([&] {
            graph->origin = ImVec2(0.0f, 0.0f);
            graph->draggedElement = c.dragging ? dog : nullptr;
            CONCEPT_WALK walk(0, nullptr, nullptr, nullptr, 0, 0);
            NETWORK_ELEM::Draw(child, &viewer->context, &walk, 1);
        });
        // The middle is worked out from the child's own border points after the frame, so it is
        // the point its link has at that time.
        ImVec2 a, b;
        NETWORK_ELEM::BorderPoints(child, &a, &b);
        const ImVec2 end = End(parent, 2);
        if (c.follows) {
            EXPECT_FLOAT_EQ(end.x, (a.x + b.x) * 0.5f) << c.what;
            EXPECT_FLOAT_EQ(end.y, (a.y + b.y) * 0.5f) << c.what;
        } else {
            // The comparison is exact because the end must keep the value written before the
            // frame, not one close to it.
            EXPECT_EQ(end.x, away.x) << c.what << ": a nested element does not move its own link node";
        }
    }
}
