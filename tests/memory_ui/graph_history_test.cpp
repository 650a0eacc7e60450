// The edit history of concept graphs: position snapshots, the replay of each
// step kind, and the editing state.
#include "concept_graph_fixture.h"

#include "core/crc32.h"
#include "memory_ui/graph_add_popup.h"

#include <set>

namespace {

// The relation <subject, inheritance link, parent> of the child, or null.
RELATION* ParentRelation(MEMORY* memory, CONCEPT* child, CONCEPT* parent)
{
    // A memory without a relation table skips the loop and gives null, the same answer as no
    // match.
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_RELATION));
    for (int32_t i = 0; table && i < table->elements.count; ++i) {
        auto* relation = static_cast<RELATION*>(table->elements[i]);
        // Just ends 0 and 2 are compared, so whichever link joins the two concepts is accepted,
        // and the first match in table order is returned.
        if (relation->data.End(0) == child && relation->data.End(2) == parent)
            return relation;
    }
    return nullptr;
}

// A missing table counts as 0. The callers compare a count taken before a step with one taken
// after, so relations that already exist do not matter.
int32_t RelationCount(MEMORY* memory)
{
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_RELATION));
    return table ? table->elements.count : 0;
}

} // namespace

// Builds a graph of two relations, <cat, likes, milk> and <cat, likes, fish>, which share their
// subject. GoogleTest makes a new fixture object for each test, so history, cursor and positions
// changed in one test do not reach the next.
class GRAPH_HISTORY_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the helpers below build on what it prepares.
        CONCEPT_GRAPH_TEST::SetUp();
        cat = Concept("cat");
        likes = Concept("likes");
        milk = Concept("milk");
        fish = Concept("fish");
        catMilk = Relation(cat, likes, milk);
        catFish = Relation(cat, likes, fish);
        graph = Graph("history");
        // A fatal failure during SetUp keeps the test body from running, so the tests can use
        // graph, first and second without checking them for null.
        ASSERT_NE(graph, nullptr);
        // The order of these two calls matters: first sits at index 0 and second at index 1, which
        // the destruction test at the end relies on.
        first = CONCEPT_GRAPH::GetOrAddElem(graph, catMilk, 1);
        second = CONCEPT_GRAPH::GetOrAddElem(graph, catFish, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    CONCEPT_GRAPH::C* Node(CONCEPT* node) { return CONCEPT_GRAPH::GetConceptData(graph, node); }
    // Needs at least one step in the history: with a count of 0 the index would be -1.
    const GRAPH_HISTORY_STEP& Last() const { return graph->history[graph->history.count - 1]; }
    // Valid for kHistoryPositions steps, whose payload is an array of data[1] records. An added
    // concept's step is appended with a text instead, so check the kind before reading records.
    const GRAPH_POSITION_RECORD* Records(const GRAPH_HISTORY_STEP& step) const
    {
        return static_cast<const GRAPH_POSITION_RECORD*>(step.payload);
    }

    CONCEPT* cat = nullptr;
    CONCEPT* likes = nullptr;
    CONCEPT* milk = nullptr;
    CONCEPT* fish = nullptr;
    RELATION* catMilk = nullptr;
    RELATION* catFish = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    CONCEPT_GRAPH::ELEM* first = nullptr;
    CONCEPT_GRAPH::ELEM* second = nullptr;
};

TEST_F(GRAPH_HISTORY_TEST, AFirstSnapshotRecordsEveryNodeOnce)
{
    CONCEPT_GRAPH::PushPositions(graph);
    ASSERT_EQ(graph->history.count, 1);
    EXPECT_EQ(graph->historyCursor, 1) << "a snapshot moves the cursor by one";
    const GRAPH_HISTORY_STEP& step = Last();
    EXPECT_EQ(step.kind, kHistoryPositions);
    // cat (shared), both relations' own nodes, milk and fish.
    ASSERT_EQ(step.data[1], 5);
    // insert() reports false in .second for an id already present, so cat recorded once per
    // relation would fail here. Two relations with subject, own node and target make 6 nodes, less
    // the shared cat: 5.
    std::set<int32_t> ids;
    for (int32_t i = 0; i < step.data[1]; ++i)
        EXPECT_TRUE(ids.insert(Records(step)[i].id).second) << "id " << Records(step)[i].id << " twice";
    // A relation's own node is recorded under the relation's id with the high bit set, which keeps
    // it apart from concept ids. The OR is done unsigned and the result cast back to the signed
    // record type: id 7 becomes 0x80000007, a negative number.
    const int32_t ownNode = static_cast<int32_t>(static_cast<uint32_t>(catMilk->id) | kGraphRelationIdBit);
    for (int32_t id : {cat->id, milk->id, fish->id, ownNode})
        EXPECT_EQ(ids.count(id), 1u) << "id " << id;
    EXPECT_EQ(Records(step)[0].x, Node(cat)->position.x);
    EXPECT_EQ(Records(step)[0].y, Node(cat)->position.y);
}

TEST_F(GRAPH_HISTORY_TEST, ASnapshotHoldsOnlyNodesMovedByMoreThanOneUnit)
{
    struct CASE {
        float dx;
        int32_t stepsAdded;
        const char* what;
    } cases[] = {
        {0.0f, 0, "nothing moved"},
        {0.5f, 0, "half a unit"},
        {1.0f, 0, "exactly one unit"},
        {2.0f, 1, "two units"},
    };
    // This first snapshot is the reference for the cases below; without it the first push in the
    // loop would record all five nodes.
    CONCEPT_GRAPH::PushPositions(graph);
    for (const CASE& c : cases) {
        const int32_t before = graph->history.count;
        // The limit is exclusive: a shift of 1.0 adds no step, a shift of 2.0 adds one holding
        // milk alone.
        Node(milk)->position.x += c.dx;
        CONCEPT_GRAPH::PushPositions(graph);
        EXPECT_EQ(graph->history.count - before, c.stepsAdded) << c.what;
        if (c.stepsAdded) {
            ASSERT_EQ(Last().data[1], 1) << c.what;
            EXPECT_EQ(Records(Last())[0].id, milk->id) << c.what;
        }
        Node(milk)->position.x -= c.dx; // back where the reference has it
        // When a step was added, the reference has moved too, so the shift is applied again and
        // milk stays where the newest snapshot has it.
        if (c.stepsAdded)
            Node(milk)->position.x += c.dx;
    }
}

TEST_F(GRAPH_HISTORY_TEST, APositionsStepPutsTheNodesBack)
{
    CONCEPT_GRAPH::PushPositions(graph);
    // Both positions are copied by value before the nodes are moved, so they still hold the
    // recorded places after the replay.
    const ImVec2 milkAt = Node(milk)->position;
    const ImVec2 ownAt = first->ownNode.position;
    Node(milk)->position = ImVec2(500.0f, 500.0f);
    first->ownNode.position = ImVec2(-500.0f, 0.0f);
    // Opening an entry sets the cursor to its index, here from the 1 left by the snapshot down to
    // 0.
    CONCEPT_GRAPH::OpenEntry(graph, 0);
    EXPECT_EQ(Node(milk)->position.x, milkAt.x);
    EXPECT_EQ(Node(milk)->position.y, milkAt.y);
    EXPECT_EQ(first->ownNode.position.x, ownAt.x) << "a relation's own node, by its id with bit 31";
    EXPECT_EQ(first->ownNode.position.y, ownAt.y);
    EXPECT_EQ(graph->historyCursor, 0);
}

TEST_F(GRAPH_HISTORY_TEST, AConceptAddedStepRecreatesAMissingConcept)
{
    CONCEPT* animal = Concept("animal");
    // data[0] carries the CRC32 of the parent's name, not its id, while the new concept's own name
    // travels as the step's text. The parent "animal" must exist before the replay.
    GRAPH_HISTORY_STEP step{kHistoryConceptAdded, 0, {static_cast<int32_t>(Crc32("animal", -1, 0)), 0, 0, 0}};
    CONCEPT_GRAPH::AppendStep(graph, step, "dog");
    // Appending just records the step; the concept appears when the entry is opened.
    ASSERT_EQ(memory->FindConceptByName("dog"), nullptr);

    CONCEPT_GRAPH::OpenEntry(graph, 0);
    CONCEPT* dog = memory->FindConceptByName("dog");
    ASSERT_NE(dog, nullptr) << "made again";
    RELATION* parent = ParentRelation(memory.get(), dog, animal);
    ASSERT_NE(parent, nullptr) << "under its parent";
    EXPECT_EQ(parent->data.fTruth, 1.0f);
    ASSERT_EQ(graph->standaloneNodes.count, 1);
    EXPECT_EQ(CONCEPT::Cast(graph->standaloneNodes[0]), dog);

    // Deleted again and replayed: the same again, and one node only.
    INTERFACEABLE::Destroy(dog);
    // A replayed step stays in the history, so index 0 can be opened again. The concept is then
    // looked up by name, since dog points to a destroyed object.
    CONCEPT_GRAPH::OpenEntry(graph, 0);
    CONCEPT* again = memory->FindConceptByName("dog");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(ParentRelation(memory.get(), again, animal), nullptr);
    EXPECT_EQ(graph->history.count, 1) << "a replay records nothing";
}

TEST_F(GRAPH_HISTORY_TEST, ReplayOfEachKindAndOfUnknownIds)
{
    const int32_t unknown = 0x7FFFFF0;
    CONCEPT* fishCopy = Concept("fish2");
    struct CASE {
        GRAPH_HISTORY_STEP step;
        int32_t relationsAfter; // change of the relation count
        bool fishGone;
        const char* what;
    } cases[] = {
        {{kHistoryLinkAdded, 0, {cat->id, likes->id, milk->id, 0}}, 0, false, "a link step changes nothing"},
        {{kHistoryMerge, 0, {unknown, fishCopy->id, 0, 0}}, 0, false, "a merge with an unknown id"},
        {{kHistoryDestroy, 0, {unknown, 0, 0, 0}}, 0, false, "a destroy of an unknown id"},
        {{kHistoryDestroy, 0, {fish->id, 0, 0, 0}}, -1, true, "a destroy takes the concept and its relation"},
    };
    // The order of the cases matters. The last one really destroys fish, and catFish goes with it,
    // giving the change of -1; a case placed after it could no longer count on either.
    for (const CASE& c : cases) {
        const int32_t relations = RelationCount(memory.get());
        const ImVec2 milkAt = Node(milk)->position;
        CONCEPT_GRAPH::AppendStep(graph, c.step, nullptr);
        // Counted after the append, so a replay that recorded a step of its own would show up as a
        // difference.
        const int32_t steps = graph->history.count;
        CONCEPT_GRAPH::OpenEntry(graph, steps - 1);
        EXPECT_EQ(RelationCount(memory.get()) - relations, c.relationsAfter) << c.what;
        EXPECT_EQ(memory->FindConceptByName("fish") == nullptr, c.fishGone) << c.what;
        EXPECT_EQ(Node(milk)->position.x, milkAt.x) << c.what;
        EXPECT_EQ(graph->history.count, steps) << c.what;
        // The flag has to be clear after every replay, including those that find no element and
        // change nothing.
        EXPECT_EQ(graph->flags & kGraphNoHistory, 0u) << c.what;
    }
}

// A merge or a destroy touches only what the graph shows: a step naming
// another element of the memory is refused, and the element stays.
TEST_F(GRAPH_HISTORY_TEST, StepsNamingElementsTheGraphDoesNotShowAreRefused)
{
    CONCEPT* person = Concept("person");
    CONCEPT* dog = Concept("dog");
    // dog, person and this relation live in the memory but get no element in the graph. The shared
    // link "likes" does not make them shown.
    RELATION* unshown = Relation(dog, likes, person);
    const int32_t unshownId = static_cast<int32_t>(static_cast<uint32_t>(unshown->id) | kGraphRelationIdBit);
    struct {
        GRAPH_HISTORY_STEP step;
        const char* what;
    } cases[] = {
        {{kHistoryDestroy, 0, {person->id, 0, 0, 0}}, "a destroy of a concept the graph does not show"},
        {{kHistoryDestroy, 0, {unshownId, 0, 0, 0}}, "a destroy of a relation the graph does not show"},
        {{kHistoryMerge, 0, {milk->id, person->id, 0, 0}}, "a merge taking in a concept the graph does not show"},
        {{kHistoryMerge, 0, {dog->id, fish->id, 0, 0}}, "a merge into a concept the graph does not show"},
    };
    // Each merge case pairs one shown concept with one that is not, so the receiving id in data[0]
    // and the absorbed id in data[1] are checked separately.
    for (const auto& c : cases) {
        const int32_t relations = RelationCount(memory.get());
        CONCEPT_GRAPH::AppendStep(graph, c.step, nullptr);
        CONCEPT_GRAPH::OpenEntry(graph, graph->history.count - 1);
        EXPECT_EQ(RelationCount(memory.get()), relations) << c.what;
        // Comparing pointers, not just names, also catches a concept that was destroyed and made
        // again under the same name.
        EXPECT_EQ(memory->FindConceptByName("person"), person) << c.what;
        EXPECT_EQ(memory->FindConceptByName("dog"), dog) << c.what;
        EXPECT_EQ(memory->FindConceptByName("fish"), fish) << c.what;
        EXPECT_FALSE(IsDestroyedElement(unshown)) << c.what;
    }
}

TEST_F(GRAPH_HISTORY_TEST, SetEditableBuildsTheStateOnce)
{
    CONCEPT_GRAPH::SetEditable(graph, 0);
    EXPECT_EQ(graph->editingPopup, nullptr) << "Set Uneditable on a graph that is not editable";
    CONCEPT_GRAPH::SetEditable(graph, 1);
    GRAPH_ADD_POPUP* popup = graph->editingPopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->graph, graph);
    EXPECT_STREQ(popup->title, "Concept type Edition");
    EXPECT_EQ(popup->mode, kAddPopupClosed);
    EXPECT_EQ(popup->truth, 1.0f);
    EXPECT_EQ(popup->recentLinks.count, 0);
    CONCEPT_GRAPH::SetEditable(graph, 1);
    EXPECT_EQ(graph->editingPopup, popup) << "Set Editable twice keeps the first state";
    CONCEPT_GRAPH::SetEditable(graph, 0);
    EXPECT_EQ(graph->editingPopup, nullptr);
}

TEST_F(GRAPH_HISTORY_TEST, OpeningAModeSetsWhetherItNeedsATarget)
{
    CONCEPT_GRAPH::SetEditable(graph, 1);
    GRAPH_ADD_POPUP* popup = graph->editingPopup;
    for (int32_t mode = 0; mode <= kAddPopupNodeType; ++mode) {
        // Both texts are refilled for every mode, so an empty one is the work of this Open call
        // and not left over from the previous round.
        std::strcpy(popup->search.text, "leftover");
        std::strcpy(popup->newNodeName, "name");
        Frame([&] { GRAPH_ADD_POPUP::Open(popup, mode); });
        // The modes are written as plain numbers, so reordering the mode constants means updating
        // this list as well.
        const bool target = mode == 3 || mode == 5 || mode == 6 || mode == 7 || mode == 8;
        EXPECT_EQ(popup->needsTarget, target ? 1 : 0) << "mode " << mode;
        EXPECT_EQ(popup->search.text[0], 0) << "mode " << mode;
        EXPECT_EQ(popup->newNodeName[0] == 0, mode == 0) << "mode " << mode << ": only closing empties the name";
    }
    popup->linkStart = cat;
    popup->truth = 0.5f;
    GRAPH_ADD_POPUP::Reset(popup);
    EXPECT_EQ(popup->mode, 0);
    EXPECT_EQ(popup->linkStart, nullptr);
    EXPECT_EQ(popup->truth, 1.0f);
}

TEST_F(GRAPH_HISTORY_TEST, ElementsLeaveTheListWhenDestroyed)
{
    ASSERT_EQ(graph->elems.count, 2);
    EXPECT_EQ(CONCEPT_GRAPH::FindElemByOwnNode(graph, &second->ownNode), second);
    // cat's node belongs to a concept shared by both relations and is no relation's own node, so
    // no element is found for it.
    EXPECT_EQ(CONCEPT_GRAPH::FindElemByOwnNode(graph, Node(cat)), nullptr);
    // From here on first and catMilk must not be used. The list closes the gap, moving second from
    // index 1 to 0.
    INTERFACEABLE::Destroy(catMilk);
    ASSERT_EQ(graph->elems.count, 1) << "the relation took its element, which left the list";
    EXPECT_EQ(graph->elems[0], second);
}
