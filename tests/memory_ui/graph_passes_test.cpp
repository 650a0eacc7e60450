// The passes of memory graphs and inference views: the visibility rule by
// language and nested actions, the transparency colour pass, the depth of
// shown chains, the label reset, the rebuild after relations change, and
// whole frames of both views through the window.
#include "concept_graph_fixture.h"

#include "memory/model/access_names.h"
#include "memory/model/concept_walk.h"
#include "memory/model/riter.h"

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using NETWORK_ELEM = DEMO_DATA::NETWORK_ELEM;
using INFERENCE_ELEM = DEMO_DATA::INFERENCE_ELEM;

class GRAPH_PASSES_TEST : public CONCEPT_GRAPH_TEST {
protected:
    // An action concept standing for the relation, named so that it has a
    // label of its own.
    CONCEPT* ActionOf(RELATION* relation, const char* name)
    {
        // EXPECT_NE with an explicit return is used because GoogleTest's ASSERT macros only work
        // in functions that return void.
        CONCEPT* action = GetOrCreateRelationConcept(relation, nullptr);
        EXPECT_NE(action, nullptr);
        if (!action)
            return nullptr;
        action->conceptFlags |= kConceptAction;
        INTERFACEABLE::SetName(action, name);
        return action;
    }
    void ViewFrame(CONCEPT_GRAPH* graph)
    {
        // The view mode and the hover flag live in the viewer, which outlasts a frame, so both are
        // set again before each one.
        viewer->graphMode = 1;
        viewer->flags &= ~kViewerConceptHover;
        WindowFrame([&] { CONCEPT_GRAPH::Draw(graph, 1.0f); });
    }
};

TEST_F(GRAPH_PASSES_TEST, VisibilityFollowsTheLanguageAndNestedActions)
{
    CONCEPT* meanAction = Concept("meanAction");
    // The visibility rule is about the concept behind AX_meanAction. If the name led to another
    // concept, the hidden cases below would test nothing, so the test stops here.
    ASSERT_EQ(memory->GetAccessConcept(AX_meanAction), meanAction);
    // Created under meanAction rather than through Concept(), which makes "means" a kind of
    // meanAction without being that concept itself.
    CONCEPT* means = memory->CreateConcept(meanAction, "means", 0, 1.0f);
    CONCEPT* word = Concept("dog-word");
    CONCEPT* dog = Concept("dog");
    CONCEPT* eats = Concept("eats");
    CONCEPT* bone = Concept("bone");
    CONCEPT* sees = Concept("sees");
    CONCEPT* boy = Concept("boy");
    RELATION* meaning = Relation(word, means, dog);
    RELATION* plain = Relation(dog, eats, bone);
    CONCEPT* eating = ActionOf(plain, "eating");
    RELATION* seesEating = Relation(boy, sees, eating);
    // The nested relation uses the "means" link, so <boy sees naming> has a plain link of its own
    // and can only be hidden because of what it contains.
    CONCEPT* naming = ActionOf(Relation(dog, means, word), "naming");
    RELATION* seesNaming = Relation(boy, sees, naming);

    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, boy);
    DEMO_DATA* contents = graph->contents;
    // With boy, dog and word all in focus, each relation in the table has an end at a focus and
    // gets an element.
    DEMO_DATA::AddFocus(contents, dog);
    DEMO_DATA::AddFocus(contents, word);
    DEMO_DATA::GatherNetworkElems(contents);
    struct CASE {
        RELATION* relation;
        int32_t language;
        int32_t visible;
        const char* what;
    } cases[] = {
        {meaning, 2, 1, "None: a word meaning is shown"},
        {meaning, 0, 0, "French: a link that is a kind of meanAction is hidden"},
        {meaning, 1, 0, "English: the same"},
        {plain, 0, 1, "French: a plain relation"},
        {seesEating, 0, 1, "French: a nested action that is shown"},
        {seesNaming, 0, 0, "French: a nested action whose relation is hidden"},
        {seesNaming, 2, 1, "None: the same, shown"},
    };
    for (const CASE& c : cases) {
        // The elements are gathered once and only the language changes between cases, so IsVisible
        // has to work from the current language and not from a result stored while gathering.
        contents->language = c.language;
        NETWORK_ELEM* element = ElementOf(graph, c.relation);
        ASSERT_NE(element, nullptr) << c.what;
        EXPECT_EQ(NETWORK_ELEM::IsVisible(element), c.visible) << c.what;
    }
}

TEST_F(GRAPH_PASSES_TEST, TransparencyFadesRelationsAwayFromTheFocus)
{
    CONCEPT* a = Concept("A");
    CONCEPT* b = Concept("B");
    CONCEPT* c = Concept("C");
    CONCEPT* d = Concept("D");
    CONCEPT* likes = Concept("likes");
    RELATION* ab = Relation(a, likes, b);
    RELATION* bc = Relation(b, likes, c);
    RELATION* inner = Relation(c, Concept("eats"), d);
    RELATION* outer = Relation(a, Concept("sees"), ActionOf(inner, "eating"));
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, a);
    DEMO_DATA* contents = graph->contents;
    contents->language = 2;
    DEMO_DATA::AddFocus(contents, b);
    DEMO_DATA::GatherNetworkElems(contents);
    // Adding B as a focus must leave A as the current one. The expected colours below are all
    // worked out from A, so a switch to B would make them meaningless.
    ASSERT_EQ(contents->currentFocus->concept_, a);
    // The touches field means that the element keeps its full colour. For the nested relation it
    // is true although neither C nor D is the focus, since the relation containing it touches A.
    struct ELEMENT_CASE {
        RELATION* relation;
        bool touches;
        const char* what;
    } elements[] = {
        {ab, true, "<A likes B> touches A"},
        {bc, false, "<B likes C> does not"},
        {outer, true, "<A sees eating> touches A"},
        {inner, true, "its nested <C eats D> keeps the full colour"},
    };
    // Transparency goes on first and off second, so the second pass also proves that faded colours
    // are restored and not just left alone.
    for (int32_t transparency : {1, 0}) {
        contents->transparency = transparency;
        DEMO_DATA::RecolourAll(contents);
        for (const ELEMENT_CASE& e : elements) {
            NETWORK_ELEM* element = ElementOf(graph, e.relation);
            ASSERT_NE(element, nullptr) << e.what;
            // An element takes its colour from its link concept, end 1, and not from the subject
            // or target.
            const uint32_t full = INTERFACEABLE::GetColor(e.relation->data.End(1));
            const bool faded = transparency && !e.touches;
            EXPECT_EQ(element->colour, faded ? FadedColour(full) : full)
                << e.what << ", transparency " << transparency;
            // The highest byte is the alpha: 0x5F when faded, otherwise that of the link's own
            // colour. It is checked apart from the whole value so that a mistake shared with
            // FadedColour still shows.
            EXPECT_EQ(element->colour >> 24, faded ? 0x5Fu : full >> 24) << e.what;
        }
        // C only belongs to <B likes C> and the nested relation: the nested
        // relation's full colour wins.
        EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(graph, c)->colour, INTERFACEABLE::GetColor(c));
        EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(graph, b)->colour, INTERFACEABLE::GetColor(b))
            << "B is an end of <A likes B>";
    }
}

TEST_F(GRAPH_PASSES_TEST, DestroyingANestedElementLeavesItsParentWithoutChildren)
{
    CONCEPT* boy = Concept("boy");
    RELATION* inner = Relation(Concept("dog"), Concept("eats"), Concept("bone"));
    RELATION* outer = Relation(boy, Concept("sees"), ActionOf(inner, "eating"));
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, boy);
    DEMO_DATA::GatherNetworkElems(graph->contents);
    NETWORK_ELEM* parent = ElementOf(graph, outer);
    NETWORK_ELEM* child = ElementOf(graph, inner);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    // The starting state has to be proven, or the zero expected after the deletion could simply be
    // the value from before.
    ASSERT_EQ(parent->hasChildren, 1);
    const int32_t before = graph->elems.count;
    // The child goes through the memory's own deletion, not through a call on the graph. Both the
    // parent's link to it and the graph's element list must be updated by that path alone.
    vMEMORY::DeleteElement(graph->memory, child, graph->networkElemType);
    EXPECT_EQ(parent->hasChildren, 0);
    // The action concept is the target of the outer relation, so the nested element hangs at index
    // 2.
    EXPECT_EQ(parent->children[2], nullptr);
    EXPECT_EQ(graph->elems.count, before - 1) << "the element left the list";
}

TEST_F(GRAPH_PASSES_TEST, ALanguageChangeEmptiesTheLabelCacheAndMeasuresAgain)
{
    CONCEPT* a = Concept("A");
    RELATION* ab = Relation(a, Concept("likes"), Concept("B"));
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, a);
    DEMO_DATA* contents = graph->contents;
    DEMO_DATA::GatherNetworkElems(contents);
    NETWORK_ELEM* element = ElementOf(graph, ab);
    ASSERT_NE(element, nullptr);
    // Text can only be measured inside a UI frame. An ASSERT that fails in the lambda leaves just
    // the lambda; the test goes on after the frame.
    Frame([&] {
        // Paddings are measured before any element is prepared, the same order as in the depth
        // test below.
        DEMO_DATA::MeasurePaddings(contents, viewer);
        ASSERT_EQ(DEMO_DATA::PrepareNetworkElem(contents, element), element);
        EXPECT_EQ(element->laidOut, 1);
        EXPECT_GT(element->labelSizes[1].x, 0.0f);
        EXPECT_GT(contents->labelCache.size(), 0u);
        // The size is wiped by hand so that a positive value after ResetLabels can only come from
        // a new measurement.
        element->labelSizes[1] = ImVec2(0.0f, 0.0f);
        contents->language = 1;
        DEMO_DATA::ResetLabels(contents);
        EXPECT_EQ(contents->labelCache.size(), 0u);
        EXPECT_GT(element->labelSizes[1].x, 0.0f) << "measured again";
        EXPECT_EQ(contents->rebuildRequested, 0);
    });
    // Outside a frame the measure waits for the window's next frame.
    DEMO_DATA::LabelText(contents, a);
    DEMO_DATA::ResetLabels(contents);
    EXPECT_EQ(contents->labelCache.size(), 0u);
    EXPECT_EQ(contents->rebuildRequested, 1);
}

class INFERENCE_PASSES_TEST : public GRAPH_PASSES_TEST {
protected:
    // Builds a small inheritance: cat likes milk, cat is an animal, an animal eats food. Seen from
    // cat, the first two are reached directly and the third only through animal. The closing
    // Rebuild fills the records that the tests look up with RecordOf.
    void SetUp() override
    {
        GRAPH_PASSES_TEST::SetUp();
        cat = Concept("cat");
        CONCEPT* isA = memory->FindConceptByName("inheriteAction");
        ASSERT_NE(isA, nullptr);
        // The flag bits go on the link concept before the graph gathers anything, because Rebuild
        // is what reads the relations.
        isA->conceptFlags |= RITER_FILTERS[0];
        direct = Relation(cat, Concept("likes"), Concept("milk"));
        inheritance = Relation(cat, isA, Concept("animal"));
        // The concept "animal" is created by the line above, so these two statements cannot change
        // places.
        inherited = Relation(memory->FindConceptByName("animal"), Concept("eats"), Concept("food"));
        graph = ContentsGraph(kGraphInference, cat);
        ASSERT_NE(graph, nullptr);
        contents = graph->contents;
        DEMO_DATA::Rebuild(contents);
    }
    CONCEPT* cat = nullptr;
    RELATION* direct = nullptr;
    RELATION* inheritance = nullptr;
    RELATION* inherited = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    DEMO_DATA* contents = nullptr;
};

TEST_F(INFERENCE_PASSES_TEST, TheDepthSliderShowsAndHidesChainsWithoutDestroyingThem)
{
    // The chain to <animal eats food> depends on two earlier records, and at depth 0 it exists
    // without being shown. The test follows that one record from hidden to shown and back.
    INFERENCE_ELEM* chain = RecordOf(contents, inherited);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->predecessors.count, 2);
    const int32_t records = contents->inferences.count;
    Frame([&] {
        DEMO_DATA::MeasurePaddings(contents, viewer);
        // Every record is offered for preparation, including the deeper chain. It must be turned
        // down at depth 0, and laidOut staying 0 shows that no measuring was spent on it.
        for (INFERENCE_ELEM* record : contents->inferences)
            DEMO_DATA::PrepareRecord(contents, record);
        EXPECT_EQ(chain->laidOut, 0) << "depth 0 does not show it";
        contents->depth = 1;
        DEMO_DATA::PlaceChainsForDepth(contents);
        EXPECT_EQ(chain->laidOut, 1) << "measured and placed on first show";
        EXPECT_GT(chain->labelSizes[2].x, 0.0f);
        EXPECT_NE(chain->capsules[2]->position.y, 0.0f);
    });
    contents->depth = 0;
    // No pass runs between setting the depth and asking: whether a record is shown follows from
    // the current depth at once.
    EXPECT_FALSE(INFERENCE_ELEM::IsShown(chain));
    EXPECT_EQ(contents->inferences.count, records) << "hidden, not destroyed";
}

TEST_F(INFERENCE_PASSES_TEST, ARebuildDropsRecordsNoLongerReachedWithTheirSuccessors)
{
    TYPE_DESC* capsules = StaticType(ST_CONCEPT_GRAPH_CAPSULE);
    // The baseline is taken after SetUp has built the records, so the difference at the end counts
    // just the capsules freed by the rebuild.
    const int32_t live = capsules->GetPoolCounts().live;
    ASSERT_NE(RecordOf(contents, inheritance), nullptr);
    ASSERT_NE(RecordOf(contents, inherited), nullptr);
    INFERENCE_ELEM* kept = RecordOf(contents, direct);
    ASSERT_NE(kept, nullptr);
    const int32_t records = contents->inferences.count;

    // A rebuild with unchanged relations must find the existing records again and neither drop nor
    // duplicate one.
    DEMO_DATA::Rebuild(contents);
    EXPECT_EQ(contents->inferences.count, records) << "nothing changed, nothing goes";

    // The relation <animal eats food> itself stays in the memory. Only the step from cat to animal
    // goes, and with it the way by which that relation was reached.
    INTERFACEABLE::Destroy(inheritance);
    DEMO_DATA::Rebuild(contents);
    // Two records go: that of the destroyed inheritance and that of the chain built on it.
    EXPECT_EQ(contents->inferences.count, records - 2);
    EXPECT_EQ(RecordOf(contents, inherited), nullptr) << "its successor went with it";
    // Pointer equality is the point here. A record that was destroyed and made anew would lose its
    // position, and the view would jump at each rebuild.
    EXPECT_EQ(RecordOf(contents, direct), kept) << "the direct record stays, with its place";
    // Two records with four capsules each, 2 * 4 = 8.
    EXPECT_EQ(capsules->GetPoolCounts().live, live - 8);
}

TEST_F(INFERENCE_PASSES_TEST, WindowFramesLayOutAndDrawBothViews)
{
    // Depth 1 shows the inherited chain too, so the loop below can expect every record to be laid
    // out.
    contents->depth = 1;
    ViewFrame(graph);
    ViewFrame(graph);
    for (INFERENCE_ELEM* record : contents->inferences) {
        EXPECT_EQ(record->laidOut, 1);
        EXPECT_EQ(record->labelCount, 4);
    }
    INFERENCE_ELEM* record = RecordOf(contents, direct);
    ASSERT_NE(record, nullptr);
    // The positions are copied as values, after the frames that place the capsules.
    const ImVec2 s = record->capsules[0]->position;
    const ImVec2 t = record->capsules[2]->position;
    EXPECT_NE(s.x, t.x) << "the target went to its ring place";

    // A memory graph of the same concept: its elements laid out around it, and
    // a relation added later gathered by the next frame.
    CONCEPT_GRAPH* network = ContentsGraph(kGraphMemory, cat);
    network->contents->language = 2;
    ViewFrame(network);
    RELATION* later = Relation(cat, Concept("chases"), Concept("mouse"));
    ViewFrame(network);
    ViewFrame(network);
    // The element is looked up only after the frames, since it does not exist before one of them
    // gathers the new relation.
    NETWORK_ELEM* element = ElementOf(network, later);
    ASSERT_NE(element, nullptr) << "gathered after the relation table changed";
    EXPECT_EQ(element->laidOut, 1);
    EXPECT_NE(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2)->x, 0.0f);
    EXPECT_EQ(element->labelled, 1) << "drawn";
}
