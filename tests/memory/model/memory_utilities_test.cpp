// Tests of the memory's small utilities: the timed pipeline step (budget,
// stop, skipped and destroyed entries, hand-over to the next element), the
// matching of cluster members with the first parent's, the concept that
// stands for a relation, and the concept pass steps.
#include "memory/model/memory_utilities.h"

#include "graph_fixture.h"
#include "memory/model/element_create.h"
#include "memory/model/pipeline.h"
#include "memory/model/update_deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both a null element and a null name become "(null)", so no std::string is built from a null
// pointer and failures print readable names. The two cases cannot be told apart in the result.
std::string N(INTERFACEABLE* element)
{
    const char* text = element ? INTERFACEABLE::GetName(element) : nullptr;
    return text ? text : "(null)";
}

//-------------------------------------------------------------------------
// PIPELINE_ELEM::Step
//-------------------------------------------------------------------------

// An element that records what it processes; chosen entries sleep past the
// budget, move to another element, or stop the memory.
struct STEP_PROBE : PIPELINE_ELEM {
    std::vector<std::string> processed;
    // Handed back by Begin: 1 lets the step run, 0 makes it refuse the cycle.
    int32_t begin = 1;
    // Counts End calls, which tells a budget stop (one call) from a stopping memory (none).
    int ends = 0;
    INTERFACEABLE* sleepOn = nullptr;
    int sleepMs = 0;
    INTERFACEABLE* moveOn = nullptr;
    PIPELINE_ELEM* moveTo = nullptr;
    INTERFACEABLE* stopOn = nullptr;
    // Must be set for stopOn to have an effect; the fixture sets it on the first probe only.
    MEMORY* memory = nullptr;

    STEP_PROBE() : PIPELINE_ELEM("probe") {}
    int32_t Begin() override { return begin; }
    void Process(INTERFACEABLE* queued) override
    {
        // Recorded before the special actions, so the entry that sleeps, moves or stops the memory
        // is itself among the processed ones.
        processed.push_back(N(queued));
        if (queued == sleepOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        // The move happens while the entry is still being processed by this element, so Step has
        // to notice the new stage afterwards and not hand the entry on as well.
        if (queued == moveOn && moveTo)
            moveTo->Enqueue(queued, 1);
        // Raised from inside Process, so Step first meets the flag after this entry returns.
        if (queued == stopOn && memory)
            memory->internalFlags |= kMemoryStopping;
    }
    void End(TIME_BUDGET* budget) override
    {
        (void)budget;
        ++ends;
    }
};

// Names come in work list order, so comparing two results checks the order as well as the content.
std::vector<std::string> Names(const PIPELINE_ELEM& element)
{
    std::vector<std::string> names;
    for (INTERFACEABLE* e : element.workList)
        names.push_back(N(e));
    return names;
}

// Three probes are chained as first, second, other, giving them stages 0, 1 and 2. The graph is
// declared first and so destroyed last, after the pipeline and the probes that refer to its
// memory.
struct STEP_FIXTURE {
    GRAPH g;
    PIPELINE pipeline;
    STEP_PROBE first, second, other;
    std::vector<CONCEPT*> queued;

    explicit STEP_FIXTURE(int count)
    {
        pipeline.memory = &g.memory;
        pipeline.Append(&first, nullptr);
        pipeline.Append(&second, &first);
        pipeline.Append(&other, &second);
        first.memory = &g.memory;
        for (int i = 0; i < count; ++i) {
            CONCEPT* c = g.Make(("c" + std::to_string(i)).c_str(), 4);
            first.Enqueue(c, 0);
            queued.push_back(c);
        }
    }
    // The destructor body runs before the members are destroyed, so the graph is torn down with
    // its memory no longer marked as stopping.
    ~STEP_FIXTURE() { g.memory.internalFlags &= ~kMemoryStopping; }

    // The range is half open: Range(0, 3) gives c0, c1 and c2.
    std::vector<std::string> Range(int from, int to) const
    {
        std::vector<std::string> names;
        for (int i = from; i < to; ++i)
            names.push_back(N(queued[i]));
        return names;
    }
};

TEST(PipelineStep, AWholeWorkListIsProcessedAndHandedToTheNextElement)
{
    STEP_FIXTURE f(4);
    // Step answers 0 when it ran through the list and 1 when it was cut short with entries left.
    EXPECT_EQ(f.first.Step(10000), 0);
    EXPECT_EQ(f.first.processed, f.Range(0, 4));
    EXPECT_EQ(f.first.workList.count, 0);
    EXPECT_EQ(Names(f.second), f.Range(0, 4));
    for (CONCEPT* c : f.queued)
        EXPECT_EQ(c->GetStage(), 1u) << "staged on the next element: " << N(c);
    EXPECT_EQ(f.first.ends, 1);

    EXPECT_EQ(f.second.Step(10000), 0);
    EXPECT_EQ(f.second.processed, f.Range(0, 4));
    EXPECT_EQ(Names(f.other), f.Range(0, 4)) << "the last element in the chain here is 'other'";
}

TEST(PipelineStep, ABudgetRunOutAfterTheThirdOfTenLeavesSevenInOrder)
{
    STEP_FIXTURE f(10);
    // The first two entries finish quickly, then c2 sleeps 150 ms against a budget of 100. The
    // entry in progress is completed, so three are processed and c3 to c9 remain.
    f.first.sleepOn = f.queued[2];
    f.first.sleepMs = 150;
    f.first.moveOn = f.queued[1];
    f.first.moveTo = &f.other;
    EXPECT_EQ(f.first.Step(100), 1);
    EXPECT_EQ(f.first.processed, f.Range(0, 3));
    EXPECT_EQ(Names(f.first), f.Range(3, 10)) << "the rest keeps its order";
    // Processed entries are handed on even when the budget ends the step, except for c1, whose
    // stage had already become that of another element.
    EXPECT_EQ(Names(f.second), (std::vector<std::string>{"c0", "c2"})) << "c1 was moved by Process";
    EXPECT_EQ(Names(f.other), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(f.queued[1]->GetStage(), 2u);
    EXPECT_EQ(f.first.ends, 1) << "End runs after a budget stop";
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(f.queued[i]->GetStage(), 0u) << "still staged here: " << i;
}

TEST(PipelineStep, AStoppingMemoryEndsTheStepAtOnceKeepingEveryEntry)
{
    STEP_FIXTURE f(5);
    // c1 raises the stopping flag, so c0 and c1 are processed while c2 to c4 are never reached.
    // Unlike a budget stop, this one leaves the processed entries in the list too.
    f.first.stopOn = f.queued[1];
    EXPECT_EQ(f.first.Step(10000), 1);
    EXPECT_EQ(f.first.processed, f.Range(0, 2));
    EXPECT_EQ(Names(f.first), f.Range(0, 5)) << "no entry leaves the list";
    EXPECT_EQ(f.first.ends, 0) << "End is not called";

    f.first.processed.clear();
    // The flag was set before this call, so the answer is 0 and not the 1 given when the stop
    // comes midway.
    EXPECT_EQ(f.first.Step(10000), 0) << "a memory already stopping answers 0 at once";
    EXPECT_TRUE(f.first.processed.empty());
    // Cleared so that the next 0 can only come from Begin refusing.
    f.g.memory.internalFlags &= ~kMemoryStopping;

    f.first.begin = 0;
    EXPECT_EQ(f.first.Step(10000), 0) << "Begin refused the cycle";
    EXPECT_TRUE(f.first.processed.empty());
    EXPECT_EQ(f.first.workList.count, 5);
}

TEST(PipelineStep, DestroyedForeignAndRestagedEntriesAreDroppedWithoutProcessing)
{
    STEP_FIXTURE f(4);
    GRAPH elsewhere;
    CONCEPT* foreign = elsewhere.Make("foreign", 4);
    // This concept belongs to another graph's memory. The list now holds c0, c1, c2, c3 and the
    // foreign one, of which only c0 and c3 may be processed.
    f.first.Enqueue(foreign, 1);
    // c1 is queued on 'other' since: this element no longer handles it.
    f.other.Enqueue(f.queued[1], 1);
    // c2 is destroyed while queued: its cell keeps the destroyed mark.
    CONCEPT* destroyed = f.queued[2];
    f.g.memory.DeleteConcept(destroyed);

    EXPECT_EQ(f.first.Step(10000), 0);
    EXPECT_EQ(f.first.processed, (std::vector<std::string>{"c0", "c3"}));
    // All five cells are removed, so a skipped entry does not come back in the next step.
    EXPECT_EQ(f.first.workList.count, 0) << "skipped entries go with the processed ones";
    EXPECT_EQ(Names(f.second), (std::vector<std::string>{"c0", "c3"}));
    EXPECT_EQ(foreign->GetStage(), 0u) << "the foreign concept was not touched";
}

//-------------------------------------------------------------------------
// Cluster members and the first parent
//-------------------------------------------------------------------------

struct MATCH_PROBE : INTERFACEABLE {
    // Filled only through OnParentMatched, so an empty vector means the member was never matched.
    std::vector<INTERFACEABLE*> matched;

    explicit MATCH_PROBE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    static TYPE_DESC* Type()
    {
        // The function's static makes registration run once, on the first call; later calls return
        // the same descriptor, which is what lets two probes count as members of one type.
        static TYPE_DESC* desc =
            RegisterType(nullptr, {"TEST_MATCH_PROBE", TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(MATCH_PROBE)),
                                   DestroyPooled<MATCH_PROBE>, ConstructInStorage<MATCH_PROBE>, nullptr, nullptr, nullptr});
        return desc;
    }
    static MATCH_PROBE* Make(vMEMORY* memory) { return CreateElement<MATCH_PROBE>(Type(), memory); }
    TYPE_DESC* GetType() const override { return Type(); }
    // Called on the child's member with the parent's member as the argument, so the record shows
    // the direction of the match as well.
    void OnParentMatched(INTERFACEABLE* counterpart) override { matched.push_back(counterpart); }
};

TEST(MatchMembersWithParent, EachVisibleMemberMeetsItsCounterpartInTheParent)
{
    GRAPH g;
    CONCEPT* parent = g.Make("parent", 2);
    CONCEPT* child = g.Make("child", 4);
    CONCEPT* hiddenChild = g.Make("hiddenChild", 4);
    CONCEPT* lonely = g.Make("lonely", 4);
    CONCEPT* bare = g.Make("bare", 4);
    MATCH_PROBE* inParent = MATCH_PROBE::Make(nullptr);
    MATCH_PROBE* inChild = MATCH_PROBE::Make(nullptr);
    MATCH_PROBE* hidden = MATCH_PROBE::Make(nullptr);
    MATCH_PROBE* alone = MATCH_PROBE::Make(nullptr);
    INTERFACEABLE::Attach(parent, inParent, 0);
    INTERFACEABLE::Attach(child, inChild, 0);
    INTERFACEABLE::Attach(hiddenChild, hidden, 0);
    // The flag is set on the member itself, not on its concept, and before the matching below,
    // which would otherwise pair it with inParent.
    hidden->flags |= kElementHidden;
    INTERFACEABLE::Attach(lonely, alone, 0);

    CONCEPT::MatchMembersWithParent(child, parent);
    CONCEPT::MatchMembersWithParent(hiddenChild, parent);
    CONCEPT::MatchMembersWithParent(lonely, bare);      // the parent has no counterpart of that type
    CONCEPT::MatchMembersWithParent(bare, parent);      // no cluster: nothing
    CONCEPT::MatchMembersWithParent(child, nullptr);

    struct {
        MATCH_PROBE* probe;
        std::vector<INTERFACEABLE*> expected;
        const char* why;
    } cases[] = {
        {inChild, {inParent}, "the member of the child meets the parent's member of its type"},
        {hidden, {}, "a hidden member is skipped"},
        {alone, {}, "no counterpart"},
        {inParent, {}, "the parent's member is only the counterpart"},
    };
    // The vectors hold pointers, so this checks the exact counterpart and that it was reported
    // once.
    for (const auto& c : cases)
        EXPECT_EQ(c.probe->matched, c.expected) << c.why;
}

//-------------------------------------------------------------------------
// The concept that stands for a relation
//-------------------------------------------------------------------------

struct END_GRAPH {
    // A small vocabulary for PickRelationEnd: an Entity and Action tree, link concepts below
    // Action, and defining relations that say which kinds of ends a situation or a result link
    // joins.
    GRAPH g;
    CONCEPT* entity;
    CONCEPT* action;
    CONCEPT* situationAction;
    CONCEPT* resultAction;
    CONCEPT* useAction;
    CONCEPT* placeLink;

    END_GRAPH()
    {
        // Ids above the base vocabulary's, which carry built-in categories.
        ID_INDEX* index = g.memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex();
        // The next id is only ever raised, so ids already handed out are not issued again. It has
        // to happen before the first Plain call, which creates concepts.
        if (index->nextFree < 5000)
            index->nextFree = 5000;
        entity = Plain("Entity", 0, nullptr);
        action = Plain("Action", 1, entity);
        // Set before the kinds of Action are made, because Plain copies this flag from the parent
        // at creation and does not update children later.
        action->conceptFlags |= kConceptAction;
        situationAction = Plain("situationAction", 2, action);
        resultAction = Plain("resultAction", 2, action);
        useAction = Plain("useAction", 2, action);
        placeLink = Plain("placeLink", 2, action);
        // Added after Plain returns, since Plain clears the category flags of the concept it
        // makes.
        placeLink->conceptFlags |= kConceptPositionLink;
        // The two definitions run in opposite directions: a situation goes from an Entity to an
        // Action, a result from an Action to an Entity.
        Define(situationAction, entity, action);
        Define(resultAction, action, entity);
    }

    CONCEPT* Plain(const char* name, uint16_t level, CONCEPT* parent)
    {
        CONCEPT* c = g.Make(name, level);
        if (parent)
            g.Parent(c, parent);
        // Categories as the test means them: only kinds of Action are actions.
        c->conceptFlags &= ~kConceptCategories;
        // Looking one level up is enough because parents are made first: useHammer takes the flag
        // from useAction, which took it from Action.
        if (parent && (parent->conceptFlags & kConceptAction))
            c->conceptFlags |= kConceptAction;
        return c;
    }

    // The defining relation uses the link as its own link and is then attached to it. That
    // attachment is what sets it apart from the ordinary relations built by Rel.
    void Define(CONCEPT* link, CONCEPT* s, CONCEPT* t)
    {
        RELATION* definition = g.memory.NewRelation(RELATION_DATA_t(s, link, t, nullptr, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(link, definition, 1);
    }

    RELATION* Rel(CONCEPT* s, CONCEPT* l, CONCEPT* t)
    {
        return g.memory.NewRelation(RELATION_DATA_t(s, l, t, nullptr, 1.0f, 0), 0x80);
    }
};

TEST(PickRelationEnd, TheSubjectOrTheTargetStandsForTheRelationByItsKind)
{
    END_GRAPH e;
    CONCEPT* walk = e.Plain("walk", 4, e.action);
    CONCEPT* thing = e.Plain("thing", 4, e.entity);
    // This one is below useAction, while otherAction is directly below Action. Both are actions,
    // so the two situation cases differ only in whether the target is a use.
    CONCEPT* hammer = e.Plain("useHammer", 4, e.useAction);
    CONCEPT* other = e.Plain("otherAction", 4, e.action);
    // Placed below Entity and given no definition, so neither the position flag nor a defining
    // relation can apply to it.
    CONCEPT* unrelatedLink = e.Plain("unrelatedLink", 2, e.entity);

    struct {
        const char* name;
        RELATION* relation;
        CONCEPT* expected;
    } cases[] = {
        {"a position link with an action subject: the subject", e.Rel(walk, e.placeLink, thing), walk},
        {"a position link without an action subject: no answer", e.Rel(thing, e.placeLink, thing), nullptr},
        {"a situation whose target is a use: the subject", e.Rel(thing, e.situationAction, hammer), thing},
        {"a situation whose target is no use: no answer", e.Rel(thing, e.situationAction, other), nullptr},
        {"a result: the target", e.Rel(walk, e.resultAction, thing), thing},
        {"matches neither definition: null", e.Rel(thing, unrelatedLink, thing), nullptr},
    };
    for (const auto& c : cases) {
        // Checked first because a null relation also answers null, which would let the cases
        // expecting no answer pass without testing anything.
        ASSERT_NE(c.relation, nullptr) << c.name;
        EXPECT_EQ(N(e.g.memory.PickRelationEnd(c.relation)), N(c.expected)) << c.name;
    }
    EXPECT_EQ(e.g.memory.PickRelationEnd(nullptr), nullptr);
}

//-------------------------------------------------------------------------
// Concept pass steps
//-------------------------------------------------------------------------

TEST(ConceptPassSteps, TheStepsForwardToTheirConceptOperations)
{
    GRAPH g;
    CONCEPT* parent = g.Make("parent", 2);
    CONCEPT* child = g.Make("child", 4);
    g.Parent(child, parent);
    // Added next to the relation that Parent made, so the child has two equal inheritance
    // relations, as the count of 2 confirms before the pass runs.
    g.Raw(child, g.inherit, parent, 1.0f); // a duplicate, as a loaded file may hold it
    ASSERT_EQ(g.CountParentRelations(child, parent), 2);
    // The object stays in scope to the end of the test, so it covers each of the pass calls below.
    NO_DEADLINE untimed(&g.memory); // as inside an update step with time left
    EXPECT_EQ(RemoveDuplicatesPass(child, 0), 1);
    EXPECT_EQ(g.CountParentRelations(child, parent), 1) << "the duplicate was folded";

    // A deliberately wrong sum gives the first recompute something to correct. The second call
    // answers 0 because the stored sums already agree with the relations.
    child->relationalEnergy = 1234.0f;
    EXPECT_EQ(RecomputeEnergiesPass(child, 0), 1) << "the sums changed";
    EXPECT_EQ(RecomputeEnergiesPass(child, 0), 0) << "nothing left to change";
    // The expected value is taken from the concept operation itself, so the test ties the pass to
    // that answer for null without fixing a number.
    EXPECT_EQ(RemoveDuplicatesPass(nullptr, 0), CONCEPT::RemoveDuplicateRelations(nullptr, 1));
    EXPECT_EQ(RecomputeEnergiesPass(nullptr, 0), 0);
}

} // namespace

namespace {

// Creating the first parent of a fresh concept matches the members first;
// a later parent, or a relation that is no inheritance, does not.
TEST(MatchMembersWithParent, TheFirstParentOfAFreshConceptMatchesItsMembers)
{
    GRAPH g;
    CONCEPT* parent = g.Make("parent", 2);
    CONCEPT* second = g.Make("second parent", 2);
    CONCEPT* child = g.Make("child", 4);
    CONCEPT* link = g.Make("likes", 0);
    MATCH_PROBE* inParent = MATCH_PROBE::Make(nullptr);
    MATCH_PROBE* inSecond = MATCH_PROBE::Make(nullptr);
    MATCH_PROBE* inChild = MATCH_PROBE::Make(nullptr);
    INTERFACEABLE::Attach(parent, inParent, 0);
    INTERFACEABLE::Attach(second, inSecond, 0);
    INTERFACEABLE::Attach(child, inChild, 0);

    // The target has a member of the probe's type, so a match made by mistake for a plain relation
    // would show up in inChild.
    ASSERT_NE(CONCEPT::CreateRelation(child, link, second, nullptr, 1.0f, 0), nullptr);
    EXPECT_TRUE(inChild->matched.empty()) << "no inheritance: nothing matched";
    // A new concept is used because child already holds a relation and would no longer count as
    // fresh.
    CONCEPT* fresh = g.Make("fresh", 4);
    MATCH_PROBE* inFresh = MATCH_PROBE::Make(nullptr);
    INTERFACEABLE::Attach(fresh, inFresh, 0);
    ASSERT_NE(CONCEPT::AddParent(fresh, parent, 1.0f), nullptr);
    EXPECT_EQ(inFresh->matched, (std::vector<INTERFACEABLE*>{inParent})) << "the first parent";
    ASSERT_NE(CONCEPT::AddParent(fresh, second, 1.0f), nullptr);
    // The vector must still hold one entry: this rules out a match with inSecond and also a
    // repeated match with inParent.
    EXPECT_EQ(inFresh->matched, (std::vector<INTERFACEABLE*>{inParent})) << "a second parent matches nothing";
}

} // namespace
