// Concept graphs: construction and name, display records (found or made, one
// node per concept per graph), placement of a new element's row, ends of an
// element, the graph transform, recentring and clearing.
#include "concept_graph_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

//-------------------------------------------------------------------------
// Construction and name
//-------------------------------------------------------------------------

TEST_F(CONCEPT_GRAPH_TEST, ConstructionSetsFlagsZoomAndNameBuffer)
{
    // Longer than the edit buffer: the graph's name must keep all 200 characters while the buffer
    // keeps the first 127 and a terminator.
    const std::string longName(200, 'n');
    struct CASE {
        const char* name;
        std::string expectedName;
        std::string expectedBuffer;
    } cases[] = {
        {nullptr, "", ""},
        {"", "", ""},
        {"Relations of cat", "Relations of cat", "Relations of cat"},
        {longName.c_str(), longName, std::string(127, 'n')},
    };
    for (const CASE& c : cases) {
        // Building a std::string from null is undefined, so the null name gets a text of its own.
        // The cut to 20 characters keeps the long name out of failure messages.
        const std::string label = c.name ? std::string(c.name).substr(0, 20) : "(null)";
        CONCEPT_GRAPH* graph = Graph(c.name);
        ASSERT_NE(graph, nullptr) << label;
        // One side is a std::string, so this compares characters and not addresses. Where both
        // sides are C strings, as in the next test, EXPECT_STREQ is needed for that.
        EXPECT_EQ(graph->name.c_str(), c.expectedName) << label;
        EXPECT_EQ(graph->optionsMenu.nameBuffer, c.expectedBuffer) << label;
        // An exact comparison: a new graph that starts with one more or one fewer flag fails here.
        EXPECT_EQ(graph->flags, kGraphLabelledArrows | kGraphRecentre | kGraphAutoLayout) << label;
        EXPECT_EQ(graph->zoom, 1.0f) << label;
        EXPECT_EQ(graph->mode, kGraphPlain) << label;
        EXPECT_EQ(graph->optionsMenu.mouseButton, 1) << label;
        EXPECT_EQ(graph->optionsMenu.menuVisible, 0) << label;
    }
}

TEST_F(CONCEPT_GRAPH_TEST, RenamingKeepsNameAndBufferEqualAndSearchesApart)
{
    CONCEPT_GRAPH* graph = Graph("first");
    ASSERT_NE(graph, nullptr);
    CONCEPT_GRAPH::SetName(graph, "second");
    EXPECT_STREQ(graph->name.c_str(), "second");
    EXPECT_STREQ(graph->optionsMenu.nameBuffer, "second");
    // A null name must empty both copies, not leave "second" in either of them.
    CONCEPT_GRAPH::SetName(graph, nullptr);
    EXPECT_STREQ(graph->name.c_str(), "");
    EXPECT_STREQ(graph->optionsMenu.nameBuffer, "");
    // Each search input's UI identifier holds its own state's address.
    EXPECT_STRNE(graph->optionsMenu.wantedSearch.label, graph->optionsMenu.excludedSearch.label);
}

//-------------------------------------------------------------------------
// Records and placement
//-------------------------------------------------------------------------

TEST_F(CONCEPT_GRAPH_TEST, NewElementLaysItsEndsInARow)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    RELATION* relation = Relation(a, likes, b);
    ASSERT_NE(relation, nullptr);
    CONCEPT_GRAPH* graph = Graph("g");
    ASSERT_NE(graph, nullptr);
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
    ASSERT_NE(element, nullptr);
    // Columns start at 20 and are 120 apart. Positions are compared within 10 units because each
    // row depends on the seeded generator.
    const float columns[3] = {20.0f, 140.0f, 260.0f};
    for (int32_t i = 0; i < 3; ++i) {
        const ImVec2* position = CONCEPT_GRAPH::ELEM::GetEndPosition(element, i);
        ASSERT_NE(position, nullptr) << "end " << i;
        EXPECT_NEAR(position->x, columns[i], 10.0f) << "end " << i;
        EXPECT_NEAR(position->y, 40.0f, 10.0f) << "end " << i;
    }
    // The extent reaches 120 beyond the last column, 260 + 120 = 380, and 40 below the row at y =
    // 40.
    EXPECT_EQ(graph->extent.x, 380.0f);
    EXPECT_EQ(graph->extent.y, 80.0f);
    // Found again, not made twice; placement does not move anything then.
    const ImVec2 before = *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0);
    // The position saved above is a copy, so a second placement would show as a difference; a kept
    // pointer would only compare the node with itself.
    EXPECT_EQ(CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1), element);
    EXPECT_EQ(graph->elems.count, 1);
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0)->x, before.x);

    // The same seed gives the same row.
    CONCEPT_GRAPH* again = Graph("again");
    // Reseeding comes directly before the element is made, because earlier placements have
    // advanced the generator since SetUp seeded it.
    GraphSrand(1);
    CONCEPT_GRAPH::ELEM* repeated = CONCEPT_GRAPH::GetOrAddElem(again, relation, 1);
    ASSERT_NE(repeated, nullptr);
    // Here the seed is set before the graph is created, while for the previous graph it was set
    // after. Equal rows therefore also need graph creation to leave the generator's sequence
    // untouched.
    GraphSrand(1);
    CONCEPT_GRAPH* third = Graph("third");
    CONCEPT_GRAPH::ELEM* thirdElement = CONCEPT_GRAPH::GetOrAddElem(third, relation, 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(repeated, i)->x,
                  CONCEPT_GRAPH::ELEM::GetEndPosition(thirdElement, i)->x) << "end " << i;
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(repeated, i)->y,
                  CONCEPT_GRAPH::ELEM::GetEndPosition(thirdElement, i)->y) << "end " << i;
    }
}

TEST_F(CONCEPT_GRAPH_TEST, LaterElementsTakeLowerRowsAndMoveSharedConcepts)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    CONCEPT* c = Concept("fish");
    CONCEPT_GRAPH* graph = Graph("g");
    CONCEPT_GRAPH::GetOrAddElem(graph, Relation(a, likes, b), 1);
    // Cat, likes and milk occur in both relations, and milk is now the fourth end, so it belongs
    // in the fourth column of the new row.
    CONCEPT_GRAPH::ELEM* second = CONCEPT_GRAPH::GetOrAddElem(graph, Relation(a, likes, c, b), 1);
    ASSERT_NE(second, nullptr);
    // Four ends, second row: the shared cat moved there.
    EXPECT_EQ(graph->extent.x, 500.0f);
    // The second row lies at y = 80, one step of 40 below the first, and the extent again ends 40
    // below it.
    EXPECT_EQ(graph->extent.y, 120.0f);
    // Read through the first element on purpose: it sees the new row only because both elements
    // refer to one node for cat.
    const ImVec2* cat = CONCEPT_GRAPH::ELEM::GetEndPosition(graph->elems[0], 0);
    EXPECT_NEAR(cat->y, 80.0f, 10.0f);
    // The fourth column is 20 + 3 * 120 = 380.
    EXPECT_NEAR(CONCEPT_GRAPH::ELEM::GetEndPosition(second, 3)->x, 380.0f, 10.0f);
}

TEST_F(CONCEPT_GRAPH_TEST, EndsOfAnElement)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    RELATION* plain = Relation(a, likes, b);
    // The same concepts with the ends swapped, so cat is the subject of one relation and the
    // target of the other.
    RELATION* faced = Relation(b, likes, a);
    // The relation's concept becomes its link.
    CONCEPT* face = GetOrCreateRelationConcept(faced, nullptr);
    ASSERT_NE(face, nullptr);
    CONCEPT_GRAPH* graph = Graph("g");
    CONCEPT_GRAPH::ELEM* plainElement = CONCEPT_GRAPH::GetOrAddElem(graph, plain, 0);
    CONCEPT_GRAPH::ELEM* facedElement = CONCEPT_GRAPH::GetOrAddElem(graph, faced, 0);
    ASSERT_NE(plainElement, nullptr);
    ASSERT_NE(facedElement, nullptr);
    CONCEPT_GRAPH::C* faceNode = CONCEPT_GRAPH::GetConceptData(graph, face);

    // The expected node and concept are separate columns because they can differ: a relation
    // without a concept still has a node for its link, the element's own, but no concept to
    // return. Indices outside 0 to 3 must give null, just as an empty fourth end does.
    struct CASE {
        const char* what;
        CONCEPT_GRAPH::ELEM* element;
        int32_t index;
        CONCEPT_GRAPH::C* expected;
        CONCEPT* concept_;
    } cases[] = {
        {"subject", plainElement, 0, CONCEPT_GRAPH::GetConceptData(graph, a), a},
        {"link of a relation that is no concept", plainElement, 1, &plainElement->ownNode, nullptr},
        {"link of a relation that is a concept", facedElement, 1, faceNode, face},
        {"target", plainElement, 2, CONCEPT_GRAPH::GetConceptData(graph, b), b},
        {"empty fourth end", plainElement, 3, nullptr, nullptr},
        {"index 4", plainElement, 4, nullptr, nullptr},
        {"negative index", plainElement, -1, nullptr, nullptr},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndData(c.element, c.index), c.expected) << c.what;
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndConcept(c.element, c.index), c.concept_) << c.what;
        // A position exists exactly when a node does, so callers can test either one for null.
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(c.element, c.index) != nullptr, c.expected != nullptr) << c.what;
    }
    // Node identifiers: the concept's, or the relation's with bit 31.
    EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(graph, a)->id, a->id);
    // Both sides are compared as unsigned because bit 31 is the sign bit of a 32-bit signed id.
    // The bit keeps a relation's node apart from the node of a concept with the same number, as
    // long as that number is below 2^31.
    EXPECT_EQ(static_cast<uint32_t>(plainElement->ownNode.id),
              static_cast<uint32_t>(plain->id) | kGraphRelationIdBit);
    // One node per concept in a graph, shared by every element.
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndData(facedElement, 2), CONCEPT_GRAPH::ELEM::GetEndData(plainElement, 0));
}

TEST_F(CONCEPT_GRAPH_TEST, TwoGraphsKeepTwoPositionsForOneConcept)
{
    CONCEPT* a = Concept("cat");
    CONCEPT_GRAPH* first = Graph("first");
    CONCEPT_GRAPH* second = Graph("second");
    CONCEPT_GRAPH::C* inFirst = CONCEPT_GRAPH::GetConceptData(first, a);
    CONCEPT_GRAPH::C* inSecond = CONCEPT_GRAPH::GetConceptData(second, a);
    ASSERT_NE(inFirst, nullptr);
    ASSERT_NE(inSecond, nullptr);
    // Distinct records are what let a concept be moved in one graph without moving in the other;
    // the writes and fresh lookups below confirm it.
    EXPECT_NE(inFirst, inSecond);
    inFirst->position = ImVec2(10.0f, 20.0f);
    inSecond->position = ImVec2(-5.0f, 7.0f);
    EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(first, a), inFirst);
    EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(second, a), inSecond);
    EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(first, a)->position.x, 10.0f);
    EXPECT_EQ(CONCEPT_GRAPH::GetConceptData(second, a)->position.x, -5.0f);
    EXPECT_EQ(inFirst->graph, first);
    EXPECT_EQ(inSecond->graph, second);
}

//-------------------------------------------------------------------------
// Transform
//-------------------------------------------------------------------------

TEST_F(CONCEPT_GRAPH_TEST, ScreenToGraphAndBackRoundTrips)
{
    CONCEPT_GRAPH* graph = Graph("g");
    struct CASE {
        float zoom;
        ImVec2 origin;
        ImVec2 point; // graph units
        ImVec2 screen;
    } cases[] = {
        {1.0f, {0.0f, 0.0f}, {10.0f, -20.0f}, {10.0f, -20.0f}},
        {2.0f, {100.0f, 50.0f}, {10.0f, -20.0f}, {120.0f, 10.0f}},
        {0.5f, {-30.0f, 400.0f}, {64.0f, 8.0f}, {2.0f, 404.0f}},
        {1.0f / 0.88f, {7.0f, 9.0f}, {-44.0f, 13.0f}, {7.0f - 50.0f, 9.0f + 14.772727f}},
    };
    // The screen point is origin + point * zoom. In the second case 100 + 10 * 2 = 120 and 50 - 20
    // * 2 = 10; in the last, -44 / 0.88 = -50 and 13 / 0.88 = 14.7727.
    for (const CASE& c : cases) {
        graph->zoom = c.zoom;
        graph->origin = c.origin;
        const ImVec2 screen = CONCEPT_GRAPH::GraphToScreen(graph, c.point);
        EXPECT_NEAR(screen.x, c.screen.x, 1e-3f) << "zoom " << c.zoom;
        EXPECT_NEAR(screen.y, c.screen.y, 1e-3f) << "zoom " << c.zoom;
        const ImVec2 back = CONCEPT_GRAPH::ScreenToGraph(graph, screen);
        EXPECT_NEAR(back.x, c.point.x, 1e-3f) << "zoom " << c.zoom;
        EXPECT_NEAR(back.y, c.point.y, 1e-3f) << "zoom " << c.zoom;
    }
    CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::GetConceptData(graph, Concept("cat"));
    node->position = ImVec2(3.0f, 4.0f);
    graph->zoom = 2.0f;
    graph->origin = ImVec2(10.0f, 20.0f);
    // The node goes through the same transform as a bare point: 10 + 3 * 2 = 16 and 20 + 4 * 2 =
    // 28. These values are exact in float, so no tolerance is needed.
    const ImVec2 screen = CONCEPT_GRAPH::C::GetScreenPos(node);
    EXPECT_EQ(screen.x, 16.0f);
    EXPECT_EQ(screen.y, 28.0f);
}

//-------------------------------------------------------------------------
// Recentring and clearing
//-------------------------------------------------------------------------

TEST_F(CONCEPT_GRAPH_TEST, RecentringMovesEachSharedNodeOnceAndCentresTheMean)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    CONCEPT* c = Concept("fish");
    CONCEPT_GRAPH* graph = Graph("g");
    CONCEPT_GRAPH::ELEM* first = CONCEPT_GRAPH::GetOrAddElem(graph, Relation(a, likes, b), 0);
    CONCEPT_GRAPH::ELEM* second = CONCEPT_GRAPH::GetOrAddElem(graph, Relation(a, likes, c), 0);
    // Dog is an end of neither relation, so it is entered in standaloneNodes below, where the
    // recentring has to reach it as well.
    CONCEPT_GRAPH::C* standalone = CONCEPT_GRAPH::GetConceptData(graph, Concept("dog"));
    *graph->standaloneNodes.Push() = standalone;
    // Distinct nodes: cat, the two own link nodes, milk, fish, dog.
    struct NODE_AT {
        // The table keeps the starting position, so the expected shift can still be worked out
        // after the node itself has moved.
        CONCEPT_GRAPH::C* node;
        ImVec2 position;
    } nodes[] = {
        {CONCEPT_GRAPH::ELEM::GetEndData(first, 0), {0.0f, 0.0f}},
        {CONCEPT_GRAPH::ELEM::GetEndData(first, 1), {60.0f, 0.0f}},
        {CONCEPT_GRAPH::ELEM::GetEndData(first, 2), {120.0f, 0.0f}},
        {CONCEPT_GRAPH::ELEM::GetEndData(second, 1), {60.0f, 60.0f}},
        {CONCEPT_GRAPH::ELEM::GetEndData(second, 2), {120.0f, 60.0f}},
        {standalone, {-60.0f, 120.0f}},
    };
    for (NODE_AT& n : nodes) {
        ASSERT_NE(n.node, nullptr);
        n.node->position = n.position;
    }
    // This sharing is what the test depends on. The mean is (50, 40), so cat must end at (-50,
    // -40); moved once per element it would end at (-100, -80), and counted twice it would pull
    // the mean x down to 300 / 7.
    ASSERT_EQ(CONCEPT_GRAPH::ELEM::GetEndData(second, 0), nodes[0].node); // cat is shared
    graph->extent = ImVec2(400.0f, 300.0f);
    // Raised explicitly so that the check below shows the call itself lowers it.
    graph->flags |= kGraphRecentre;
    CONCEPT_GRAPH::Recentre(graph);

    const float meanX = (0.0f + 60.0f + 120.0f + 60.0f + 120.0f - 60.0f) / 6.0f;
    const float meanY = (0.0f + 0.0f + 0.0f + 60.0f + 60.0f + 120.0f) / 6.0f;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (const NODE_AT& n : nodes) {
        EXPECT_NEAR(n.node->position.x, n.position.x - meanX, 1e-4f) << "node at " << n.position.x;
        EXPECT_NEAR(n.node->position.y, n.position.y - meanY, 1e-4f) << "node at " << n.position.x;
        sumX += n.node->position.x;
        sumY += n.node->position.y;
    }
    EXPECT_NEAR(sumX, 0.0f, 1e-3f);
    EXPECT_NEAR(sumY, 0.0f, 1e-3f);
    // With the mean at the graph's zero point, a pan of half the extent, 400 by 300, puts it in
    // the middle.
    EXPECT_EQ(graph->panOffset.x, 200.0f);
    EXPECT_EQ(graph->panOffset.y, 150.0f);
    EXPECT_EQ(graph->flags & kGraphRecentre, 0u);
    // The walks restored the concepts' marks.
    const uint32_t zero[3] = {0, 0, 0};
    // The marks sit on the concept, which other walks share, so one left behind could make a later
    // walk take cat for already visited.
    EXPECT_EQ(std::memcmp(a->visitMark, zero, sizeof(zero)), 0);
}

TEST_F(CONCEPT_GRAPH_TEST, RecentringAnEmptyGraphYieldsNoNaN)
{
    CONCEPT_GRAPH* graph = Graph("g");
    graph->extent = ImVec2(100.0f, 80.0f);
    CONCEPT_GRAPH::Recentre(graph);
    // With no nodes the mean would be zero divided by zero. The pan must still be half the extent,
    // 50 and 40.
    EXPECT_FALSE(std::isnan(graph->panOffset.x));
    EXPECT_EQ(graph->panOffset.x, 50.0f);
    EXPECT_EQ(graph->panOffset.y, 40.0f);
}

TEST_F(CONCEPT_GRAPH_TEST, ClearingDestroysDisplayRecordsOnly)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    RELATION* relation = Relation(a, likes, b);
    // Counted after the relation is made and before the graph exists, so any change found later
    // comes from the graph's work.
    const int32_t relationsBefore = memory->GetTableFor(StaticType(ST_RELATION))->elements.count;
    CONCEPT_GRAPH* graph = Graph("g");
    CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
    *graph->standaloneNodes.Push() = CONCEPT_GRAPH::GetConceptData(graph, Concept("dog"));
    *graph->history.Push() = {0, 0, {0, 0, 0, 0}};
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphElem), 1);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphConcept), 3); // cat, milk, dog (likes: own node)

    CONCEPT_GRAPH::ClearElems(graph);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphElem), 0);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphConcept), 0);
    EXPECT_EQ(graph->elems.count, 0);
    EXPECT_EQ(graph->standaloneNodes.count, 0);
    EXPECT_EQ(graph->history.count, 0);
    // The memory's side must be untouched: as many relations as before, and this one still
    // recognised as a live relation.
    EXPECT_EQ(memory->GetTableFor(StaticType(ST_RELATION))->elements.count, relationsBefore);
    EXPECT_EQ(RELATION::Cast(relation), relation);
    // The concept outlives its display record, so it must no longer carry a facet of this graph's
    // type that would lead to the destroyed node.
    EXPECT_EQ(GetFacet(a, graph->conceptDataType), nullptr);
}

TEST_F(CONCEPT_GRAPH_TEST, ClearingAPlainGraphIgnoresTheViewersGraphMode)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    RELATION* relation = Relation(a, likes, b);
    CONCEPT_GRAPH* plain = Graph("plain");
    // A second graph of another mode on the same viewer, with a record for the same relation,
    // shows whether clearing one graph reaches into the other.
    CONCEPT_GRAPH* contents = ContentsGraph(kGraphMemory, a);
    CONCEPT_GRAPH::GetOrAddElem(plain, relation, 1);
    ASSERT_NE(CONCEPT_GRAPH::DEMO_DATA::GetOrAddNetworkElem(contents->contents, relation, a, nullptr), nullptr);
    // A memory graph opened through the memory-UI object sets the flag.
    viewer->graphMode = 1;
    // Although the viewer's flag says memory graph, this must empty the plain graph's own element
    // table and leave the network element of the other graph alone.
    CONCEPT_GRAPH::ClearElems(plain);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphElem), 0);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableNetworkElem), 1);
    viewer->graphMode = 0;
    // The reverse case: the flag is off, yet the contents graph must still clear its network
    // elements. The graph's own mode decides, not the viewer's flag.
    CONCEPT_GRAPH::ClearElems(contents);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableNetworkElem), 0);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphConcept), 0);
}

TEST_F(CONCEPT_GRAPH_TEST, RecordsOfADeletedRelationAreSkipped)
{
    CONCEPT* a = Concept("cat");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("milk");
    RELATION* gone = Relation(a, likes, b);
    RELATION* kept = Relation(b, likes, a);
    CONCEPT_GRAPH* graph = Graph("g");
    CONCEPT_GRAPH::GetOrAddElem(graph, gone, 1);
    CONCEPT_GRAPH::GetOrAddElem(graph, kept, 1);
    // The graph's element is not removed along with the relation. It stays at index 0, but its
    // relation and its ends read as null, and the code that walks the elements has to pass over
    // it.
    memory->DeleteRelation(gone);
    EXPECT_EQ(RELATION::GetInterface(graph->elems[0]), nullptr);
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndData(graph->elems[0], 0), nullptr);
    // The lookup has to get past the dead element and find the second one, not stop at it or add a
    // third.
    EXPECT_EQ(CONCEPT_GRAPH::GetOrAddElem(graph, kept, 1), graph->elems[1]);
    graph->extent = ImVec2(100.0f, 100.0f);
    // The dead element has no end nodes to average or move, so this call checks that the walk
    // copes with null ends.
    CONCEPT_GRAPH::Recentre(graph);
    // The element of the deleted relation goes too: it is the graph's record
    // and no list would hold it any more.
    CONCEPT_GRAPH::ClearElems(graph);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphElem), 0);
    EXPECT_EQ(TableCount(MEMORYGUI::kTableGraphConcept), 0);
}

TEST_F(CONCEPT_GRAPH_TEST, MergingTwoConceptsAveragesTheirNodes)
{
    CONCEPT_GRAPH* graph = Graph("g");
    CONCEPT* kept = Concept("cat");
    CONCEPT* absorbed = Concept("kitty");
    CONCEPT_GRAPH::C* keptNode = CONCEPT_GRAPH::GetConceptData(graph, kept);
    CONCEPT_GRAPH::C* absorbedNode = CONCEPT_GRAPH::GetConceptData(graph, absorbed);
    keptNode->position = ImVec2(0.0f, 10.0f);
    absorbedNode->position = ImVec2(100.0f, 30.0f);
    // The kept node moves to the midpoint, (0 + 100) / 2 = 50 and (10 + 30) / 2 = 20.
    keptNode->MergeFrom(absorbed);
    EXPECT_EQ(keptNode->position.x, 50.0f);
    EXPECT_EQ(keptNode->position.y, 20.0f);
    ASSERT_EQ(graph->history.count, 1);
    EXPECT_EQ(graph->history[0].kind, kHistoryMerge);
    // The entry stores whether the graph was already marked as merged before this merge: 0 now,
    // and 1 for the next one.
    EXPECT_EQ(graph->history[0].flag, 0);
    // The order matters to a reader of the history: the surviving concept comes first, the
    // absorbed one second.
    EXPECT_EQ(graph->history[0].data[0], kept->id);
    EXPECT_EQ(graph->history[0].data[1], absorbed->id);
    EXPECT_NE(graph->flags & kGraphMerged, 0u);
    // A second merge records the flag as set; with no history nothing is recorded.
    keptNode->MergeFrom(absorbed);
    EXPECT_EQ(graph->history[1].flag, 1);
    // With two entries the cursor is 1, the index of the newest one.
    EXPECT_EQ(graph->historyCursor, 1);
    graph->flags |= kGraphNoHistory;
    keptNode->MergeFrom(absorbed);
    // The third merge ran with kGraphNoHistory set, so the count stays at two.
    EXPECT_EQ(graph->history.count, 2);
}
