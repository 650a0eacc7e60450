// Inference records: gathering from the first focus concept, chains kept
// between gatherings, records left out, capsules, predecessor and successor
// lists and the depth that shows them.
#include "concept_graph_fixture.h"

#include "memory/model/riter.h"

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using INFERENCE_ELEM = DEMO_DATA::INFERENCE_ELEM;

// Checks which inference records are gathered for a focus and how they are linked, shown and
// destroyed. SetUp builds one small memory: cat likes milk, cat is linked to animal by the
// inheritance concept, and animal eats food, so the last relation reaches cat only through a
// two-step chain. It opens the graph but gathers nothing, which lets a test add relations or count
// capsules beforehand. Each test then calls GatherInferences, which fills contents->inferences and
// hands back the chains, and finds its records by their relation.
class INFERENCE_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        cat = Concept("cat");
        animal = Concept("animal");
        likes = Concept("likes");
        eats = Concept("eats");
        milk = Concept("milk");
        food = Concept("food");
        isA = memory->FindConceptByName("inheriteAction");
        ASSERT_NE(isA, nullptr);
        // The default filtered walk passes through links of this category.
        isA->conceptFlags |= RITER_FILTERS[0];
        direct = Relation(cat, likes, milk);
        inheritance = Relation(cat, isA, animal);
        inherited = Relation(animal, eats, food);
        graph = ContentsGraph(kGraphInference, cat);
        ASSERT_NE(graph, nullptr);
        contents = graph->contents;
    }

    CONCEPT* cat = nullptr;
    CONCEPT* animal = nullptr;
    CONCEPT* likes = nullptr;
    CONCEPT* eats = nullptr;
    CONCEPT* milk = nullptr;
    CONCEPT* food = nullptr;
    CONCEPT* isA = nullptr;
    RELATION* direct = nullptr;
    RELATION* inheritance = nullptr;
    RELATION* inherited = nullptr;
    CONCEPT_GRAPH* graph = nullptr;
    DEMO_DATA* contents = nullptr;
};

// A chain identifies its record, so a second gathering has to find the existing records instead of
// adding equal ones. The chains must also come back in the same order, as they are compared index
// by index.
TEST_F(INFERENCE_TEST, GatheringTwiceMakesNothingNewAndKeepsEveryChain)
{
    INFERENCE_CHAIN_LIST first;
    DEMO_DATA::GatherInferences(contents, &first);
    const int32_t made = contents->inferences.count;
    ASSERT_GT(made, 0);
    EXPECT_EQ(static_cast<int32_t>(first.size()), made);
    INFERENCE_CHAIN_LIST second;
    DEMO_DATA::GatherInferences(contents, &second);
    EXPECT_EQ(contents->inferences.count, made);
    // Fatal on a mismatch, because the loop below indexes both lists with the size of the first.
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(SameInferenceChain(first[i], second[i])) << "chain " << i;
    // Every chain of the second gathering still has its record.
    for (const INFERENCE_CHAIN& chain : second) {
        bool found = false;
        for (INFERENCE_ELEM* record : contents->inferences)
            found = found || SameInferenceChain(record->chain, chain);
        EXPECT_TRUE(found);
    }
}

TEST_F(INFERENCE_TEST, RecordsOfDirectAndInheritedRelations)
{
    // Made before gathering, so that the walk could meet it. Here cat is the link and not an end,
    // and such a relation gets no record.
    RELATION* asLink = Relation(milk, cat, food);
    INFERENCE_CHAIN_LIST chains;
    DEMO_DATA::GatherInferences(contents, &chains);
    struct CASE {
        const char* what;
        RELATION* relation;
        bool shown;
        size_t chainLength;
    } cases[] = {
        {"direct <cat, likes, milk>", direct, true, 1},
        {"the inheritance itself", inheritance, true, 1},
        {"inherited <animal, eats, food>", inherited, true, 2},
        {"the focus as link", asLink, false, 0},
    };
    for (const CASE& c : cases) {
        INFERENCE_ELEM* record = RecordOf(contents, c.relation);
        // Checks presence and absence alike. It stops the test on a mismatch, so a null record
        // below can only be the expected one, which has nothing more to check.
        ASSERT_EQ(record != nullptr, c.shown) << c.what;
        if (!record)
            continue;
        // A direct relation is a chain of one step. The inherited one has two: the inheritance
        // from cat to animal, then the relation of animal itself.
        EXPECT_EQ(record->chain.size(), c.chainLength) << c.what;
        EXPECT_EQ(record->focusConcept, cat) << c.what;
        EXPECT_EQ(record->contents, contents) << c.what;
        // Four capsules, the fourth of an empty end without a concept.
        ASSERT_EQ(record->capsules.count, 4) << c.what;
        EXPECT_EQ(record->capsules[3]->concept_, nullptr) << c.what;
        EXPECT_EQ(record->capsules[0]->record, record) << c.what;
        EXPECT_EQ(record->capsules[0]->ownerMemory, static_cast<vMEMORY*>(memory.get())) << c.what;
    }
    // The inherited relation is seen from the cat: its subject is the focus.
    INFERENCE_ELEM* record = RecordOf(contents, inherited);
    ASSERT_NE(record, nullptr);
    // The stored relation has animal as its subject, while the record keeps its own relation data
    // with cat put in that place. The capsules follow the record's data, so the first shows cat
    // and the third still shows food.
    EXPECT_EQ(record->relationData.End(0), static_cast<INTERFACEABLE*>(cat));
    EXPECT_EQ(record->capsules[0]->concept_, cat);
    EXPECT_EQ(record->capsules[2]->concept_, food);
}

TEST_F(INFERENCE_TEST, ChainsLinkToTheRecordsTheyExtend)
{
    INFERENCE_CHAIN_LIST chains;
    DEMO_DATA::GatherInferences(contents, &chains);
    INFERENCE_ELEM* step = RecordOf(contents, inheritance);
    INFERENCE_ELEM* extended = RecordOf(contents, inherited);
    INFERENCE_ELEM* alone = RecordOf(contents, direct);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(extended, nullptr);
    ASSERT_NE(alone, nullptr);
    // The step has the lower serial, so it was made before the record that extends it.
    EXPECT_LT(step->serial, extended->serial);
    // Predecessors run from the shortest chain to the record itself: first the one-step
    // inheritance record, then the extended record as its own last entry.
    ASSERT_EQ(extended->predecessors.count, 2);
    EXPECT_EQ(extended->predecessors[0], step);
    EXPECT_EQ(extended->predecessors[1], extended);
    // Unlike the predecessors, the successors leave out the record itself. That is why the lone
    // direct record below counts one predecessor but no successor.
    ASSERT_EQ(step->successors.count, 1);
    EXPECT_EQ(step->successors[0], extended);
    EXPECT_EQ(alone->predecessors.count, 1);
    EXPECT_EQ(alone->successors.count, 0);

    struct CASE {
        int32_t depth;
        bool stepShown;
        // Depth counts the steps beyond the first: depth 0 shows the one-step record and hides the
        // two-step one, and depth 1 shows both.
        bool extendedShown;
    } cases[] = {{0, true, false}, {1, true, true}, {5, true, true}};
    for (const CASE& c : cases) {
        contents->depth = c.depth;
        EXPECT_EQ(INFERENCE_ELEM::IsShown(step), c.stepShown) << "depth " << c.depth;
        EXPECT_EQ(INFERENCE_ELEM::IsShown(extended), c.extendedShown) << "depth " << c.depth;
    }
    // Linking successors again adds no duplicate.
    INFERENCE_ELEM::LinkSuccessors(extended);
    EXPECT_EQ(step->successors.count, 1);
}

TEST_F(INFERENCE_TEST, DestroyingRecordsReturnsTheirCapsules)
{
    TYPE_DESC* capsules = StaticType(ST_CONCEPT_GRAPH_CAPSULE);
    ASSERT_NE(capsules, nullptr);
    // A baseline taken before gathering, so the test measures the change and does not rely on the
    // pool being empty.
    const int32_t before = capsules->GetPoolCounts().live;
    INFERENCE_CHAIN_LIST chains;
    DEMO_DATA::GatherInferences(contents, &chains);
    const int32_t records = contents->inferences.count;
    // Four capsules for each record, counting the one for an empty fourth end. Three records, for
    // example, would raise the live count by 12.
    EXPECT_EQ(capsules->GetPoolCounts().live, before + 4 * records);
    // Keeps the loop below from passing on an empty list.
    EXPECT_GT(contents->focusCapsules.count, 0);
    for (void* capsule : contents->focusCapsules)
        EXPECT_EQ(static_cast<INFERENCE_ELEM::CAPSULE*>(capsule)->concept_, cat);
    // Clearing the graph destroys the records with the display records.
    CONCEPT_GRAPH::ClearElems(graph);
    EXPECT_EQ(contents->inferences.count, 0);
    // This list holds plain pointers to capsules owned by the records, so it has to be emptied
    // along with them or it would point at returned capsules.
    EXPECT_EQ(contents->focusCapsules.count, 0);
    EXPECT_EQ(capsules->GetPoolCounts().live, before);
}

TEST_F(INFERENCE_TEST, ChainEquality)
{
    INFERENCE_CHAIN_LIST chains;
    DEMO_DATA::GatherInferences(contents, &chains);
    INFERENCE_ELEM* extended = RecordOf(contents, inherited);
    ASSERT_NE(extended, nullptr);
    // A copy, so the variants below are built without touching the record's own chain.
    const INFERENCE_CHAIN chain = extended->chain;
    // Dropping the last step needs a chain that is not empty; this one has two steps, so one
    // remains. It is a true prefix, which shows that the lengths must match too.
    INFERENCE_CHAIN shorter(chain.begin(), chain.end() - 1);
    // The same two steps in reverse, so length and contents agree and only the order can make the
    // chains unequal.
    INFERENCE_CHAIN swapped(chain.rbegin(), chain.rend());
    struct CASE {
        const char* what;
        INFERENCE_CHAIN other;
        bool equal;
    } cases[] = {
        {"itself", chain, true},
        {"shorter", shorter, false},
        {"steps swapped", swapped, false},
        {"empty", INFERENCE_CHAIN(), false},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(SameInferenceChain(chain, c.other), c.equal) << c.what;
}
