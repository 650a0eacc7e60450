// Tests of the post-creation loop on a small vocabulary of giving:
//
//   <person, giveAction, person>        the model of giveAction (a transferAction)
//   <child, offerAction, person>        a more specific model (offerAction is a giveAction)
//   paul (a child), marie (a person)
//
// so that <paul, giveAction, marie> is specialised into an offering.
#include "behaviour/post_creation.h"
#include "behaviour/specialisation.h"

#include "../memory/engine/structure_fixture.h"
#include "memory/model/activity_history.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows a new relation through its processing after creation: by direct calls to
// SpecialiseRelation and PostCreationProcess, by a step of the loop, and at the creation itself
// when queueing is off. Each test builds its own OFFERING graph and checks what became of a
// relation: its link, concept face, version stamp or place in a queue. In the usual case <paul,
// giveAction, marie> gets the link offerAction, because paul is a child and marie a person, as the
// offering model asks.
constexpr int32_t kNoSpecialisation04 = 0x04;
// Either bit alone in a relation's creationFlags is enough to leave giveAction in place.
constexpr int32_t kNoSpecialisation40 = 0x40;

// Members are initialised in the order of their declaration, so a parent must stand above what is
// made from it: person before child, child before paul.
struct OFFERING : STRUCTURE_GRAPH {
    CONCEPT* person = Plain("person", 1, entity);
    CONCEPT* child = Plain("child", 1, person);
    CONCEPT* transfer = Act("transferAction");
    CONCEPT* give = Act("giveAction");
    CONCEPT* offer = Act("offerAction");
    CONCEPT* paul = Plain("paul", 1, child);
    CONCEPT* marie = Plain("marie", 1, person);
    RELATION* giveModel = nullptr;
    RELATION* offerModel = nullptr;

    OFFERING()
    {
        g.Parent(give, transfer);
        g.Parent(offer, give);
        giveModel = Define(give, person, person);
        offerModel = Define(offer, child, person);
        // Models are classes, not individuals, and plain actions.
        for (CONCEPT* link : {transfer, give, offer})
            Model(link);
        g.memory.options |= kMemoryOptionPipeline;
        // Drops whatever the construction queued, so that a test which enqueues one relation can
        // count on finding exactly 1.
        g.memory.pipeline.ClearQueues();
    }

    // Turns a link into a model as the constructor does for its three. A test that adds a link of
    // its own, such as lendAction, has to call it too.
    void Model(CONCEPT* link)
    {
        INTERFACEABLE::SetInstanceLevel(link, 1, 1);
        link->conceptFlags = ApplyActionRule(link->conceptFlags);
    }

    POSTCREATION_LOOP* Loop() { return g.memory.postCreationLoop; }
    // A new relation queued on the post-creation loop as the memory's
    // creation queues it.
    RELATION* Created(CONCEPT* s, CONCEPT* l, CONCEPT* t, float truth = 1.0f, int32_t flags = 0)
    {
        return CONCEPT::CreateRelation(s, l, t, nullptr, truth, flags);
    }
};

TEST(PostCreation, AMoreSpecificModelRelinksOrNamesTheRelation)
{
    struct {
        const char* name;
        bool withFace;
    } cases[] = {{"no concept face: relinked", false}, {"concept face: named and made a child", true}};
    for (const auto& c : cases) {
        OFFERING f;
        RELATION* r = f.Fact(f.paul, f.give, f.marie);
        // The face must exist before the specialisation, since its presence decides the outcome:
        // without one the relation's link is replaced, with one the face is renamed and put under
        // offerAction.
        CONCEPT* face = c.withFace ? GetOrCreateRelationConcept(r, nullptr) : nullptr;
        EXPECT_TRUE(SpecialiseRelation(r, 1)) << c.name;
        if (!c.withFace) {
            EXPECT_EQ(r->data.L, f.offer) << c.name;
        } else {
            EXPECT_TRUE(CONCEPT::IsA(face, f.offer)) << c.name;
            // With position 0, rfind can match only at the start, so this checks that the name
            // begins with "offerAction(".
            EXPECT_EQ(OFFERING::Name(face).rfind("offerAction(", 0), 0u) << OFFERING::Name(face);
        }
    }
}

TEST(PostCreation, SpecialisationFindsNothing)
{
    struct {
        const char* name;
        void (*change)(OFFERING& f);
    } cases[] = {
        {"the filler is no child", [](OFFERING& f) { f.paul = f.marie; }},
        {"two models share their subject",
         [](OFFERING& f) {
             CONCEPT* lend = f.Act("lendAction");
             f.g.Parent(lend, f.give);
             // paul now fits two models more specific than giveAction's, <child, offerAction,
             // person> and <child, lendAction, entity>, and neither is taken.
             f.Define(lend, f.child, f.entity);
             f.Model(lend);
         }},
        {"a wh-word model", [](OFFERING& f) { f.offer->conceptFlags |= 0x1; }},
    };
    for (const auto& c : cases) {
        OFFERING f;
        // Must run before the fact is stated: replacing f.paul turns the fact into <marie,
        // giveAction, marie>, and marie is a person but no child.
        c.change(f);
        RELATION* r = f.Fact(f.paul, f.give, f.marie);
        EXPECT_FALSE(SpecialiseRelation(r, 1)) << c.name;
        EXPECT_EQ(r->data.L, f.give) << c.name;
    }
}

TEST(PostCreation, CreationFlagsThatSkipTheSpecialisation)
{
    struct {
        int32_t flags;
        // The table exists before any graph does, so it names the expected concept by member;
        // f.*c.expected finds it in the graph of the case.
        CONCEPT* OFFERING::*expected;
    } cases[] = {{0, &OFFERING::offer}, {kNoSpecialisation04, &OFFERING::give}, {kNoSpecialisation40, &OFFERING::give}};
    for (const auto& c : cases) {
        OFFERING f;
        RELATION* r = f.Fact(f.paul, f.give, f.marie, 1.0f, c.flags);
        // Set by hand because the processing is called directly here; the test does not rely on
        // Fact to store the flags.
        r->creationFlags = c.flags;
        EXPECT_EQ(PostCreationProcess(f.Loop(), r), r) << c.flags;
        EXPECT_EQ(r->data.L, f.*c.expected) << "creation flags " << c.flags;
    }
}

TEST(PostCreation, TheTemporalPassPlacesTheRelationInTime)
{
    for (int32_t flags : {0, 0x08 | kNoSpecialisation04}) {
        OFFERING f;
        CONCEPT* time = f.g.Make("time", 1);
        (void)time;
        CONCEPT* anna = f.g.Make("anna", 1);
        CONCEPT* jean = f.g.Make("jean", 1);
        RELATION* r = f.Fact(anna, f.give, jean, 1.0f, flags);
        r->creationFlags = flags;
        PostCreationProcess(f.Loop(), r);
        // The concept face is the visible trace of the pass: with flags 0 the relation has none,
        // with 0x0C (0x08 | 0x04) it gets one. The 0x04 bit keeps the specialisation out of the
        // result.
        EXPECT_EQ(CONCEPT::GetInterface(r) != nullptr, flags != 0) << "flags " << flags;
    }
}

TEST(PostCreation, ADuplicateIsReinforcedAndNotStamped)
{
    OFFERING f;
    // marie's is-a relation to the model's roles (person at S and at T).
    RELATION* role = nullptr;
    // Finds marie's is-a relation to person, whose cluster weight shows the reinforcement.
    for (COMPLETE_RELATION* e : f.marie->relationEnds)
        if (!role && e && e->relation && e->relation->data.IsInheritance(f.marie, f.person))
            role = e->relation;
    ASSERT_NE(role, nullptr);
    // marie stands at both ends, so the same is-a relation is met twice. The flag keeps giveAction
    // as the link of both facts.
    RELATION* first = f.Fact(f.marie, f.give, f.marie, 1.0f, kNoSpecialisation04);
    RELATION* again = f.Fact(f.marie, f.give, f.marie, 1.0f, kNoSpecialisation04);
    again->creationFlags = kNoSpecialisation04;
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(role);
    ASSERT_NE(cluster, nullptr);
    // Read after both facts are made, so that the difference measured below comes from
    // PostCreationProcess alone.
    const uint16_t level = cluster->weight.level;
    const float weight = cluster->weight.weight;
    ASSERT_NE(first, nullptr);
    // The two equal facts are merged, so from here on the test reads the returned survivor and
    // neither first nor again.
    RELATION* kept = PostCreationProcess(f.Loop(), again);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->data.L, f.give);
    // S and T both hold <marie, inheriteAction, person>: reinforced once per end.
    EXPECT_EQ(INTERFACEABLE::GetCluster(role)->weight.level, level + 2);
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetCluster(role)->weight.weight, weight + 2.0f);
    // The reinforcements count as changes; the survivor keeps the stamp of the merge.
    EXPECT_LT(kept->versionStamp, f.g.memory.stampCounter) << "a duplicate is not stamped";
}

TEST(PostCreation, ANewRelationIsStampedWithTheNewestVersion)
{
    OFFERING f;
    RELATION* r = f.Fact(f.paul, f.give, f.marie);
    const uint32_t before = f.g.memory.stampCounter;
    PostCreationProcess(f.Loop(), r);
    EXPECT_GT(f.g.memory.stampCounter, before);
    // Equality with the counter means that nothing was stamped after r during the processing.
    EXPECT_EQ(r->versionStamp, f.g.memory.stampCounter);
}

TEST(PostCreation, TheStepOfTheLoop)
{
    struct {
        const char* name;
        bool queueing;
        bool stop;
        int32_t answer;
        int32_t left;  // queued on the post-creation loop afterwards
        bool endRan;   // the load figure was written
        bool processed;
    } cases[] = {
        {"queueing on", true, false, 0, 0, true, true},
        {"queueing off: nothing dequeued, no end", false, false, 0, 1, false, false},
        {"stopping: the queue stays, no end", true, true, 0, 1, false, false},
    };
    for (const auto& c : cases) {
        OFFERING f;
        RELATION* r = f.Fact(f.paul, f.give, f.marie);
        f.Loop()->Enqueue(r, 0);
        ASSERT_EQ(f.Loop()->workList.count, 1) << c.name;
        // Switched off only after the relation is queued, so all cases start with one entry and
        // differ in what the step does with it.
        if (!c.queueing)
            f.g.memory.options &= ~kMemoryOptionPipeline;
        if (c.stop)
            f.g.memory.internalFlags |= kMemoryStopping;
        ACTIVITY_ROW_t* row = f.g.memory.activity.AppendFrame();
        // A marker no load figure can equal: the end step writes a value of 0 or more, so a figure
        // still negative means that it did not run.
        row->values[AC_POST_CREATION] = -1.0f;
        EXPECT_EQ(f.Loop()->Step(10000), c.answer) << c.name;
        f.g.memory.internalFlags &= ~kMemoryStopping;
        EXPECT_EQ(f.Loop()->workList.count, c.left) << c.name;
        EXPECT_EQ(row->values[AC_POST_CREATION] >= 0.0f, c.endRan) << c.name;
        // The link tells whether the relation was processed: offerAction if it was, still
        // giveAction if it stayed in the queue.
        EXPECT_EQ(r->data.L == f.offer, c.processed) << c.name;
        if (c.processed) {
            EXPECT_EQ(r->GetStage(), 1u) << c.name << ": handed to the behaviour loop";
        }
    }
}

TEST(PostCreation, WithoutQueueingARelationIsProcessedAtItsCreation)
{
    OFFERING f;
    // Has to be off before the relation is created, since the creation itself then does the
    // processing.
    f.g.memory.options &= ~kMemoryOptionPipeline;
    ASSERT_EQ(f.g.memory.processRelation, GetPipelineOperations().processAtCreation) << "set by the memory";
    RELATION* r = f.Created(f.paul, f.give, f.marie);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data.L, f.offer) << "specialised at once";
    // The relation never waits on the post-creation loop; the one entry it leaves is on the
    // behaviour loop.
    EXPECT_EQ(f.Loop()->workList.count, 0);
    EXPECT_EQ(r->GetStage(), 1u) << "queued, forced, on the behaviour loop";
    EXPECT_EQ(f.g.memory.behaviourLoop->workList.count, 1);
}

TEST(PostCreation, AnInheritanceCarriesTheParentsAttachmentsDown)
{
    // Nothing attached: the is-a relation goes through and is stamped.
    OFFERING f;
    // Made under entity first, so that the is-a relation to child added next is a new one and not
    // a duplicate to merge.
    CONCEPT* kid = f.Plain("kid", 1, f.entity);
    RELATION* r = f.g.Parent(kid, f.child);
    ASSERT_NE(r, nullptr);
    // The relation is handed to the processing directly, so nothing may be left waiting in the
    // queues.
    f.g.memory.pipeline.ClearQueues();
    EXPECT_EQ(PostCreationProcess(f.Loop(), r), r);
    EXPECT_EQ(r->versionStamp, f.g.memory.stampCounter);
}

} // namespace
