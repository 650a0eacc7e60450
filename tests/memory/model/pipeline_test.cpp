// Tests of the memory's processing pipeline: the two loops of every memory,
// the pool their records come from, the queueing rule, appending and
// renumbering, dropping every pending processing, and the table of loop
// operations the loops run.
#include "graph_fixture.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the work list in queue order, repeated entries included, so that a test can compare order
// and duplicates with a plain vector.
std::vector<INTERFACEABLE*> Queue(const PIPELINE_ELEM* element)
{
    return std::vector<INTERFACEABLE*>(element->workList.begin(), element->workList.end());
}

TEST(Pipeline, EveryMemoryHasTheTwoLoopsInOrder)
{
    MEMORY bare;
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions | 0x01);
    MEMORY named("Brevanta", options);
    // A memory made with no arguments and one made with a name and options must start with the
    // same two loops.
    for (MEMORY* memory : {&bare, &named}) {
        PIPELINE& p = memory->pipeline;
        EXPECT_EQ(p.memory, memory);
        EXPECT_EQ(p.current, nullptr);
        ASSERT_EQ(p.Count(), 2);
        struct {
            PIPELINE_ELEM* element;
            const char* name;
            int32_t index;
        } cases[] = {
            {memory->postCreationLoop, "PostCreation Loop", 0},
            {memory->behaviourLoop, "Behhaviour Loop", 1},
        };
        // Follows the next links alongside the expected rows. The assertion on the pointer stops
        // the test before a missing element is dereferenced, and the null check after the loop
        // rules out a third element.
        PIPELINE_ELEM* e = p.first;
        for (const auto& c : cases) {
            ASSERT_EQ(e, c.element) << c.name;
            EXPECT_STREQ(e->name, c.name);
            EXPECT_EQ(e->index, c.index) << c.name;
            EXPECT_EQ(e->pipeline, &p) << c.name;
            EXPECT_EQ(e->workList.count, 0) << c.name;
            EXPECT_EQ(e->Begin(), 1) << c.name << ": a cycle runs by default";
            e = e->next;
        }
        EXPECT_EQ(e, nullptr);
        // The post-creation loop's state: no question, no generalised end,
        // a pattern of four null ends, truth 1.0, flags 0, level 0.
        auto* state = static_cast<POSTCREATION_STATE*>(memory->postCreationLoop->privateData);
        // The state is reached through an untyped pointer, so it has to be there before its fields
        // are read.
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->question, nullptr);
        EXPECT_EQ(state->generalisedEnd, -1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state->pattern.End(i), nullptr) << "end " << i;
        EXPECT_EQ(state->pattern.fTruth, 1.0f);
        EXPECT_EQ(state->pattern.flags, 0u);
        EXPECT_EQ(state->pattern.level, 0u);
        EXPECT_EQ(memory->behaviourLoop->privateData, nullptr);
    }
}

TEST(Pipeline, LoopsComeFromThePoolAndGoBack)
{
    TYPE_DESC* desc = StaticType(ST_PIPELINE_ELEM);
    ASSERT_NE(desc, nullptr);
    // The pool is shared by the memories of the process, so the test compares against this
    // starting count and not against zero.
    const int32_t before = desc->GetPoolCounts().live;
    {
        MEMORY a;
        MEMORY b;
        // Two memories with two loops each take four records.
        EXPECT_EQ(desc->GetPoolCounts().live, before + 4);
        // Both kinds of loop take their records from this one type's pool, so its object size must
        // have room for a whole post-creation loop.
        EXPECT_GE(desc->objectSize, static_cast<int32_t>(sizeof(POSTCREATION_LOOP)));
    }
    // Both memories ended with the scope above and must have given their four records back.
    EXPECT_EQ(desc->GetPoolCounts().live, before);
    PIPELINE_ELEM::Release(nullptr); // nothing for null
    PIPELINE_ELEM::Destroy(nullptr);
    EXPECT_EQ(desc->GetPoolCounts().live, before);
}

TEST(Pipeline, EnqueueOnlyWhenNotQueuedUnlessForced)
{
    MEMORY memory;
    PIPELINE_ELEM* post = memory.postCreationLoop;
    PIPELINE_ELEM* behaviour = memory.behaviourLoop;
    CONCEPT* q = CONCEPT::Create(&memory);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->GetStage(), kElementNotQueued);
    // The rows run in order on the same element, each starting from the queues and stage the
    // previous one left. An element's stage is the index of the loop that queued it last: 0 for
    // the first loop, 1 for the behaviour loop. In the last row the forced call adds one entry to
    // the behaviour loop and changes the stage from 0 to 1, while the two older entries stay on
    // the first loop.
    struct {
        PIPELINE_ELEM* element;
        int force;
        int32_t queued;
        uint32_t stage;
        size_t postCount;
        size_t behaviourCount;
    } cases[] = {
        {post, 0, 1, 0, 1, 0},      // not queued yet: queued on the first loop
        {post, 0, 0, 0, 1, 0},      // twice without force: one entry
        {behaviour, 0, 0, 0, 1, 0}, // queued elsewhere: not taken
        {post, 1, 1, 0, 2, 0},      // forced: appended again
        {behaviour, 1, 1, 1, 2, 1}, // forced: stage rewritten
    };
    int step = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.element->Enqueue(q, c.force), c.queued) << "step " << step;
        EXPECT_EQ(q->GetStage(), c.stage) << "step " << step;
        EXPECT_EQ(Queue(post).size(), c.postCount) << "step " << step;
        EXPECT_EQ(Queue(behaviour).size(), c.behaviourCount) << "step " << step;
        ++step;
    }
    EXPECT_EQ(Queue(post), (std::vector<INTERFACEABLE*>{q, q}));
    // Force overrides the rule about elements already queued, but a null element is still refused.
    EXPECT_EQ(post->Enqueue(nullptr, 1), 0);
    // Bits other than the stage stay as they were.
    IFLOAT* f = IFLOAT::Create(&memory, 1.0f);
    f->flags |= kElementHidden | kElementMemoryOwned;
    // Taken after the two flags are set and before queueing, so the comparison below covers
    // everything outside the stage bits.
    const uint32_t others = f->flags & ~kElementStageMask;
    behaviour->Enqueue(f, 0);
    EXPECT_EQ(f->flags & ~kElementStageMask, others);
    EXPECT_EQ(f->GetStage(), 1u);
}

TEST(Pipeline, AppendLinksAndRenumbers)
{
    MEMORY memory;
    PIPELINE& p = memory.pipeline;
    // Made on their own, these loops belong to no pipeline until they are appended, and the test
    // destroys them itself.
    BEHAVIOUR_LOOP* third = BEHAVIOUR_LOOP::Make();
    BEHAVIOUR_LOOP* fourth = BEHAVIOUR_LOOP::Make();
    MEMORY other;
    ASSERT_TRUE(third && fourth);
    struct {
        PIPELINE_ELEM* element;
        PIPELINE_ELEM* after;
        std::vector<PIPELINE_ELEM*> order;
    } cases[] = {
        {third, nullptr, {memory.postCreationLoop, memory.behaviourLoop, third}},
        // after the first: in second place, the others move down
        {fourth, memory.postCreationLoop, {memory.postCreationLoop, fourth, memory.behaviourLoop, third}},
    };
    // The second row builds on the first: the fourth element enters a list that already holds the
    // third, giving post-creation 0, fourth 1, behaviour 2, third 3.
    for (const auto& c : cases) {
        EXPECT_EQ(p.Append(c.element, c.after), c.element);
        std::vector<PIPELINE_ELEM*> order;
        int32_t i = 0;
        for (PIPELINE_ELEM* e = p.first; e; e = e->next, ++i) {
            order.push_back(e);
            EXPECT_EQ(e->index, i);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(c.element->pipeline, &p);
    }
    EXPECT_EQ(p.Append(nullptr, nullptr), nullptr);
    // Take the two out again before the memory gives back its own.
    memory.postCreationLoop->next = memory.behaviourLoop;
    // With the first loop linked straight to the behaviour loop and nothing after that, neither
    // added element can be reached from the list, so both can be destroyed.
    memory.behaviourLoop->next = nullptr;
    PIPELINE_ELEM::Destroy(third);
    PIPELINE_ELEM::Destroy(fourth);

    // An element of another pipeline to follow: appended at the end instead.
    BEHAVIOUR_LOOP* stray = BEHAVIOUR_LOOP::Make();
    ASSERT_NE(stray, nullptr);
    // The element to follow belongs to the other memory's pipeline, so it gives no place in this
    // one.
    p.Append(stray, other.postCreationLoop);
    EXPECT_EQ(memory.behaviourLoop->next, stray);
    // The place follows from the links as they stand now: post-creation 0, behaviour 1, stray 2.
    EXPECT_EQ(stray->index, 2);
    // The other pipeline must not have gained the stray element, although one of its loops was
    // named as the place.
    EXPECT_EQ(other.pipeline.Count(), 2);
    memory.behaviourLoop->next = nullptr;
    PIPELINE_ELEM::Destroy(stray);
}

TEST(Pipeline, ClearQueuesDropsEveryPendingProcessing)
{
    MEMORY memory;
    CONCEPT* a = CONCEPT::Create(&memory);
    CONCEPT* b = CONCEPT::Create(&memory);
    CONCEPT* gone = CONCEPT::Create(&memory);
    ASSERT_TRUE(a && b && gone);
    memory.postCreationLoop->Enqueue(a, 0);
    memory.postCreationLoop->Enqueue(gone, 0);
    memory.behaviourLoop->Enqueue(b, 0);
    INTERFACEABLE::Destroy(gone); // queued, then destroyed: only dropped
    // Has to empty both work lists and also set the stage of the queued elements back to not
    // queued. If only the lists were emptied, the unforced Enqueue calls below would return 0.
    memory.pipeline.MarkAllFree();
    EXPECT_EQ(memory.postCreationLoop->workList.count, 0);
    EXPECT_EQ(memory.behaviourLoop->workList.count, 0);
    EXPECT_EQ(a->GetStage(), kElementNotQueued);
    EXPECT_EQ(b->GetStage(), kElementNotQueued);
    // Free again: the first loop takes them once more.
    EXPECT_EQ(memory.postCreationLoop->Enqueue(a, 0), 1);
    // This element waited on the behaviour loop before, so the first loop accepting it shows that
    // no trace of the other queue is left.
    EXPECT_EQ(memory.postCreationLoop->Enqueue(b, 0), 1);
    EXPECT_EQ(Queue(memory.postCreationLoop), (std::vector<INTERFACEABLE*>{a, b}));
}

TEST(Pipeline, NewRelationsWaitOnTheFirstLoopWhenQueueingIsOn)
{
    struct {
        const char* name;
        uint32_t options;
        uint32_t internalFlags;
        int32_t queued;
    } cases[] = {
        {"queueing on", kMemoryOptionPipeline, 0, 1},
        {"queueing off: processed at once", 0, 0, 0},
        {"forced at once", kMemoryOptionPipeline, kMemoryProcessAtOnce, 0},
        {"queueing suppressed", kMemoryOptionPipeline, kMemoryNoQueueing, 0},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* dog = g.Make("dog", 0);
        CONCEPT* eat = g.Make("eat", 0);
        CONCEPT* bone = g.Make("bone", 0);
        // The options are set after the three concepts are made, so the creation of the relation
        // is what meets them. They are added to those the graph already has.
        g.memory.options |= c.options;
        g.memory.internalFlags |= c.internalFlags;
        RELATION* r = CONCEPT::CreateRelation(dog, eat, bone, nullptr, 1.0f, 0);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(g.memory.postCreationLoop->workList.count, c.queued) << c.name;
        EXPECT_EQ(g.memory.behaviourLoop->workList.count, 0) << c.name;
        // A queued relation carries stage 0, the index of the first loop. One handled at once must
        // not be left marked as queued.
        EXPECT_EQ(r->GetStage(), c.queued ? 0u : kElementNotQueued) << c.name;
    }
}

// Records which loop operation ran, on which loop and element.
struct OPERATION_LOG {
    std::vector<std::string> calls;
    // Returned by the post-creation begin operation only; the behaviour loop's begin answers 1
    // regardless.
    int32_t beginAnswer = 1;
};
// The operations below are lambdas without captures, so they reach the log through this pointer.
// It is set only while a TABLE_SCOPE is alive.
OPERATION_LOG* gLog = nullptr;

// Puts the test's operations in the process's table for its scope and
// restores the previous entries afterwards.
struct TABLE_SCOPE {
    // A copy of the whole table, made before the constructor's body runs and so before any entry
    // is replaced.
    PIPELINE_OPERATIONS_t saved = GetPipelineOperations();
    explicit TABLE_SCOPE(OPERATION_LOG* log)
    {
        gLog = log;
        PIPELINE_OPERATIONS_t& t = GetPipelineOperations();
        t.postCreationBegin = [](POSTCREATION_LOOP* loop) {
            gLog->calls.push_back(std::string("begin ") + loop->name);
            return gLog->beginAnswer;
        };
        t.postCreationProcess = [](POSTCREATION_LOOP* loop, INTERFACEABLE* queued) {
            gLog->calls.push_back(std::string("process ") + loop->name + " " + INTERFACEABLE::GetName(queued));
        };
        t.postCreationEnd = [](POSTCREATION_LOOP* loop, TIME_BUDGET* budget) {
            // A missing budget changes the logged text, so it makes the comparison with the
            // expected calls fail.
            gLog->calls.push_back(std::string("end ") + loop->name + (budget ? "" : " without budget"));
        };
        t.behaviourBegin = [](BEHAVIOUR_LOOP* loop) {
            gLog->calls.push_back(std::string("begin ") + loop->name);
            return 1;
        };
        t.behaviourProcess = [](BEHAVIOUR_LOOP* loop, INTERFACEABLE* queued) {
            gLog->calls.push_back(std::string("process ") + loop->name + " " + INTERFACEABLE::GetName(queued));
        };
        t.behaviourEnd = [](BEHAVIOUR_LOOP* loop, TIME_BUDGET*) {
            gLog->calls.push_back(std::string("end ") + loop->name);
        };
    }
    ~TABLE_SCOPE()
    {
        // The former operations go back first, so the table no longer holds entries that use the
        // log when the pointer is cleared.
        GetPipelineOperations() = saved;
        gLog = nullptr;
    }
};

TEST(PipelineOperations, EachLoopRunsItsOwnEntriesOfTheTable)
{
    struct {
        const char* name;
        int32_t beginAnswer;
        std::vector<std::string> expected;
    } cases[] = {
        {"a cycle runs",
         1,
         {"begin PostCreation Loop", "process PostCreation Loop a", "process PostCreation Loop b",
          "end PostCreation Loop", "begin Behhaviour Loop", "process Behhaviour Loop a",
          "process Behhaviour Loop b", "end Behhaviour Loop"}},
        {"begin refuses the post-creation cycle",
         0,
         {"begin PostCreation Loop", "begin Behhaviour Loop", "end Behhaviour Loop"}},
    };
    for (const auto& c : cases) {
        OPERATION_LOG log;
        log.beginAnswer = c.beginAnswer;
        // Declared after the log and before the graph. Destruction runs in reverse, so the graph's
        // memory goes while the test's operations are still in place, and the log outlives them
        // both.
        TABLE_SCOPE scope(&log);
        GRAPH g;
        CONCEPT* a = g.Make("a", 0);
        CONCEPT* b = g.Make("b", 0);
        // Both elements are queued on the first loop only. When its cycle runs they move on, which
        // is why the behaviour loop processes them too. When begin answers 0, nothing is processed
        // or ended there, the elements don't move on, and the behaviour loop begins and ends with
        // nothing to process.
        g.memory.postCreationLoop->Enqueue(a, 0);
        g.memory.postCreationLoop->Enqueue(b, 0);
        EXPECT_EQ(g.memory.postCreationLoop->Step(10000), 0) << c.name;
        EXPECT_EQ(g.memory.behaviourLoop->Step(10000), 0) << c.name;
        EXPECT_EQ(log.calls, c.expected) << c.name;
    }
}

TEST(PipelineOperations, AnEmptyTableRunsTheDefaults)
{
    // The table is restored by hand at the end, so the checks in between that could fail must not
    // return early: a fatal assertion would leave the table empty for later tests.
    const PIPELINE_OPERATIONS_t saved = GetPipelineOperations();
    GetPipelineOperations() = PIPELINE_OPERATIONS_t{};
    {
        // Lives in an inner scope, so its memory is gone before the former operations return.
        GRAPH g;
        CONCEPT* a = g.Make("a", 0);
        g.memory.postCreationLoop->Enqueue(a, 0);
        EXPECT_EQ(g.memory.postCreationLoop->Begin(), 1);
        EXPECT_EQ(g.memory.behaviourLoop->Begin(), 1);
        EXPECT_EQ(g.memory.postCreationLoop->Step(10000), 0);
        // Unchanged, the element went on to the behaviour loop.
        EXPECT_EQ(Queue(g.memory.behaviourLoop), std::vector<INTERFACEABLE*>{a});
        EXPECT_EQ(a->GetStage(), 1u);
        EXPECT_EQ(g.memory.behaviourLoop->Step(10000), 0);
        // No loop follows the behaviour loop, so an element that has passed it is free to be
        // queued again.
        EXPECT_EQ(a->GetStage(), kElementNotQueued);
    }
    GetPipelineOperations() = saved;
}

} // namespace
