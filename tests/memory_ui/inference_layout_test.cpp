// The layout of inference records: direct records on rings around the focus,
// a three-step chain below its root, capsules placed around their link, and
// the drag of a focus capsule.
#include "concept_graph_fixture.h"

#include "memory/model/concept_walk.h"
#include "memory/model/riter.h"

#include <cmath>
#include <cstdio>

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using INFERENCE_ELEM = DEMO_DATA::INFERENCE_ELEM;
using CAPSULE = INFERENCE_ELEM::CAPSULE;

namespace {

// Builds small memories, gathers the inference records around one focus concept and checks where
// the layout puts their capsules. A test makes its relations first, then calls Gather, which opens
// a graph on the focus and fills the record list, and only then lays records out. Layout settles
// the two ends of a record, and the link is checked only after PlaceCapsules has run as well.
// Expected positions are worked out from the fixed focus point and label size below, so they
// depend on neither fonts nor a drawn frame. The drag test then moves laid-out capsules with a
// simulated mouse inside a frame.
constexpr float kDegrees = 3.14159265f / 180.0f;
const ImVec2 kInferenceFocusAt(500.0f, 400.0f);
const ImVec2 kLabel(60.0f, 20.0f);

} // namespace

// The pointers stay null until Gather runs, so a test calls it before touching graph or contents.
// Relations have to exist by then, because the records are made during that call.
class INFERENCE_LAYOUT_TEST : public CONCEPT_GRAPH_TEST {
protected:
    // The view of a focus with the relations made so far, every label the
    // same size (the measure needs a frame), all shown.
    void Gather(CONCEPT* focus)
    {
        graph = ContentsGraph(kGraphInference, focus);
        ASSERT_NE(graph, nullptr);
        contents = graph->contents;
        contents->currentFocus->position = kInferenceFocusAt;
        contents->depth = 5;
        INFERENCE_CHAIN_LIST chains;
        DEMO_DATA::GatherInferences(contents, &chains);
        for (INFERENCE_ELEM* record : contents->inferences)
            for (ImVec2& size : record->labelSizes)
                size = kLabel;
    }
    // Records are laid out in list order, which decides their places on the rings. A test that
    // wants other label sizes must set them between Gather and this call.
    void LayOutAll()
    {
        for (INFERENCE_ELEM* record : contents->inferences) {
            INFERENCE_ELEM::Layout(record);
            INFERENCE_ELEM::PlaceCapsules(record);
        }
    }

    CONCEPT_GRAPH* graph = nullptr;
    DEMO_DATA* contents = nullptr;
};

// A ring of n places splits a 120 degree arc, starting at 30 degrees, into n + 1 equal steps. With
// five places the step is 20, giving 50, 70, 90, 110 and 130 degrees. The sixth record opens a
// ring of six, whose first place is 30 + 120 / 7, about 47.14 degrees.
TEST_F(INFERENCE_LAYOUT_TEST, DirectRecordsFillRingsOfFiveThenSix)
{
    CONCEPT* dog = Concept("dog");
    CONCEPT* likes = Concept("likes");
    std::vector<RELATION*> relations;
    for (int32_t i = 0; i < 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "toy%d", i);
        relations.push_back(Relation(dog, likes, Concept(name)));
    }
    Gather(dog);
    ASSERT_EQ(contents->inferences.count, 6);
    struct CASE {
        int32_t place;
        float radius;
        float degrees;
    } cases[] = {
        {1, 333.3333f, 50.0f},  {2, 333.3333f, 70.0f},  {3, 333.3333f, 90.0f},
        {4, 333.3333f, 110.0f}, {5, 333.3333f, 130.0f}, {6, 466.6667f, 30.0f + 120.0f / 7.0f},
    };
    std::printf("place    target.x    target.y\n");
    // The cases must run in order of place: each Layout call takes the next place from
    // ringCounter, so a skipped or swapped case would shift the ones after it.
    for (const CASE& c : cases) {
        INFERENCE_ELEM* record = contents->inferences[c.place - 1];
        INFERENCE_ELEM::Layout(record);
        EXPECT_EQ(contents->ringCounter, c.place);
        const ImVec2 subject = record->capsules[0]->position;
        const ImVec2 target = record->capsules[2]->position;
        std::printf("%5d %11.3f %11.3f\n", c.place, target.x, target.y);
        EXPECT_EQ(subject.x, kInferenceFocusAt.x) << "the focus keeps its place, record " << c.place;
        EXPECT_EQ(subject.y, kInferenceFocusAt.y) << c.place;
        const float dx = target.x - kInferenceFocusAt.x;
        const float dy = target.y - kInferenceFocusAt.y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), c.radius, 0.01f) << "record " << c.place;
        // Angles run clockwise from straight up, and y grows downwards, hence atan2(dx, -dy).
        // Place 1 at 50 degrees has its target near (755.35, 185.74), right of the focus and above
        // it.
        EXPECT_NEAR(std::atan2(dx, -dy), c.degrees * kDegrees, 1e-4f) << "record " << c.place << ": to the right";
    }
}

TEST_F(INFERENCE_LAYOUT_TEST, ARecordWhoseTargetIsTheFocusOpensToTheLeft)
{
    CONCEPT* dog = Concept("dog");
    Relation(Concept("boy"), Concept("walks"), dog);
    Gather(dog);
    ASSERT_EQ(contents->inferences.count, 1);
    INFERENCE_ELEM* record = contents->inferences[0];
    INFERENCE_ELEM::Layout(record);
    EXPECT_EQ(record->capsules[2]->position.x, kInferenceFocusAt.x);
    EXPECT_LT(record->capsules[0]->position.x, kInferenceFocusAt.x);
    // The same first place as on the right, mirrored: 500 - 333.3333 * sin(50 degrees) is about
    // 244.65.
    EXPECT_NEAR(record->capsules[0]->position.x, kInferenceFocusAt.x - 333.3333f * std::sin(50.0f * kDegrees), 0.01f);
}

TEST_F(INFERENCE_LAYOUT_TEST, AThreeStepChainHangsBelowItsRoot)
{
    CONCEPT* cat = Concept("cat");
    CONCEPT* animal = Concept("animal");
    CONCEPT* creature = Concept("creature");
    CONCEPT* isA = memory->FindConceptByName("inheriteAction");
    ASSERT_NE(isA, nullptr);
    // The default filtered walk passes through links of this category. Without the flag it would
    // not get from cat over animal to creature, and the three-step record would be missing.
    isA->conceptFlags |= RITER_FILTERS[0];
    RELATION* first = Relation(cat, isA, animal);
    Relation(animal, isA, creature);
    RELATION* far = Relation(creature, Concept("eats"), Concept("food"));
    Gather(cat);
    INFERENCE_ELEM* root = RecordOf(contents, first);
    INFERENCE_ELEM* record = RecordOf(contents, far);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(record, nullptr);
    // One predecessor for each step of the chain: the root's record comes first and the two-step
    // record lies between.
    ASSERT_EQ(record->predecessors.count, 3);
    ASSERT_EQ(record->predecessors[0], root);
    // The root's anchor label is its target (the focus is its subject).
    record->labelSizes[2] = ImVec2(90.0f, 20.0f);
    // The two widths differ on purpose, so that aligning left edges and aligning centres give
    // different results.
    root->labelSizes[2] = ImVec2(70.0f, 20.0f);
    LayOutAll();
    const ImVec2 anchor = root->capsules[2]->position;
    const ImVec2 placed = record->capsules[2]->position;
    std::printf("anchor (%g, %g) placed (%g, %g)\n", anchor.x, anchor.y, placed.x, placed.y);
    // Positions are label centres, so half the width is taken off to get a left edge: 45 for the
    // 90 wide label, 35 for the 70 wide one. Edges 60 apart therefore put the centres 70 apart.
    EXPECT_FLOAT_EQ(placed.x - 45.0f, anchor.x - 35.0f + 60.0f) << "left edges 60 apart";
    EXPECT_GE(placed.y - anchor.y, 72.0f - 1e-3f) << "its two-step predecessor is a row above it";
    EXPECT_EQ(record->capsules[0]->position.x, kInferenceFocusAt.x) << "the subject is the focus";
    // The link capsule lies between the two ends, the fourth has no concept.
    const ImVec2 link = record->capsules[1]->position;
    EXPECT_GT(link.x, kInferenceFocusAt.x);
    EXPECT_LT(link.x, placed.x);
}

TEST_F(INFERENCE_LAYOUT_TEST, DraggingAFocusCapsuleMovesEveryFocusCapsuleAndTheEntry)
{
    CONCEPT* dog = Concept("dog");
    CONCEPT* likes = Concept("likes");
    Relation(dog, likes, Concept("bone"));
    Relation(dog, likes, Concept("ball"));
    Gather(dog);
    LayOutAll();
    ASSERT_EQ(contents->focusCapsules.count, 2);
    // At zoom 2 a mouse move of (10, 6) on the screen is a move of (5, 3) in the graph.
    graph->zoom = 2.0f;
    // Automatic layout is switched on once, before the loop, so that the first drag has something
    // to switch off; the second must leave it off.
    graph->flags |= kGraphCanvasHovered | kGraphAutoLayout;
    struct CASE {
        const char* what;
        CAPSULE* dragged;
        bool focusMoves;
    } cases[] = {
        {"a focus capsule", contents->inferences[0]->capsules[0], true},
        {"a target capsule", contents->inferences[1]->capsules[2], false},
    };
    for (const CASE& c : cases) {
        std::vector<ImVec2> before;
        for (void* capsule : contents->focusCapsules)
            before.push_back(static_cast<CAPSULE*>(capsule)->position);
        const ImVec2 draggedBefore = c.dragged->position;
        // Cleared for each case, so that the capsule found here afterwards was picked up by this
        // drag and not by the previous one.
        contents->draggedCapsule = nullptr;
        contents->selectedCapsule = nullptr;
        WindowFrame([&] {
            graph->origin = ImVec2(0.0f, 0.0f);
            const ImVec2 at = CONCEPT_GRAPH::GraphToScreen(graph, c.dragged->position);
            // The drag is the difference between this remembered point and MousePos, so both are
            // set from the same screen point, taken after origin and zoom are final.
            graph->lastMouse = at;
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = ImVec2(at.x + 10.0f, at.y + 6.0f);
            io.MouseDown[0] = true;
            CONCEPT_WALK walk(0, nullptr, nullptr, nullptr, 0, 0);
            CAPSULE::Draw(c.dragged, &viewer->context, &walk, kLabel, 0, 0, 30.0f);
            // Released before the frame ends, so that the next case does not begin with the button
            // already held.
            io.MouseDown[0] = false;
        });
        EXPECT_EQ(contents->draggedCapsule, c.dragged) << c.what;
        EXPECT_EQ(contents->selectedCapsule, c.dragged) << c.what;
        EXPECT_FLOAT_EQ(c.dragged->position.x, draggedBefore.x + 5.0f) << c.what << ": half the move at zoom 2";
        EXPECT_FLOAT_EQ(c.dragged->position.y, draggedBefore.y + 3.0f) << c.what;
        for (int32_t i = 0; i < contents->focusCapsules.count; ++i) {
            const ImVec2 now = static_cast<CAPSULE*>(contents->focusCapsules[i])->position;
            // Comparing x is enough, since the drag has a horizontal part of 5. Dragging the
            // target must leave the focus capsules of both records where they were.
            EXPECT_EQ(now.x != before[static_cast<size_t>(i)].x, c.focusMoves) << c.what << " focus capsule " << i;
        }
        if (c.focusMoves) {
            EXPECT_EQ(contents->currentFocus->position.x, c.dragged->position.x) << c.what;
            EXPECT_EQ(contents->currentFocus->position.y, c.dragged->position.y) << c.what;
        }
        EXPECT_EQ(graph->flags & kGraphAutoLayout, 0u) << c.what;
    }
}

TEST_F(INFERENCE_LAYOUT_TEST, ARecordOfTheFocusAsFourthEndHangsItsEndsOffTheLink)
{
    CONCEPT* dog = Concept("dog");
    Relation(Concept("boy"), Concept("gives"), Concept("bone"), dog);
    Gather(dog);
    ASSERT_EQ(contents->inferences.count, 1);
    INFERENCE_ELEM* record = contents->inferences[0];
    // Whether the walk gets from a concept to a relation holding it as fourth end is not what this
    // test checks, so it is skipped in that case.
    if (!INFERENCE_ELEM::IsFocusFourthEnd(record))
        GTEST_SKIP() << "the walk does not reach a fourth end from the focus here";
    INFERENCE_ELEM::Layout(record);
    INFERENCE_ELEM::PlaceCapsules(record);
    const ImVec2 link = record->capsules[1]->position;
    EXPECT_EQ(record->capsules[3]->position.x, kInferenceFocusAt.x);
    // With labels 60 wide, centres 100 apart leave a gap of 40 between the label edges: 30 + 40 +
    // 30.
    EXPECT_FLOAT_EQ(record->capsules[0]->position.x, link.x - (60.0f + 40.0f));
    EXPECT_FLOAT_EQ(record->capsules[2]->position.x, link.x + (60.0f + 40.0f));
}
