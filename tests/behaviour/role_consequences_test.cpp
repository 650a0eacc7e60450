// Tests of the role-consequence pass on a small giving vocabulary:
//
//   <Giver, giveAction, Receiver>   the model of giveAction
//   <Receiver, haveAction, Gift>    the rule: a receiver has the gift
//   <Giver, holdAction, Gift>       what binds the gift to the giver
//   <pierre, holdAction, apple>     the fact that names the gift
//
// so that <pierre, giveAction, marie> implies <marie, haveAction, apple>.
#include "behaviour/role_consequences.h"

#include "../memory/engine/structure_fixture.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kFollowLinkFlag = 0x800;

struct GIVING : STRUCTURE_GRAPH {
    CONCEPT* giver = Plain("Giver", 1, actor);
    CONCEPT* receiver = Plain("Receiver", 1, target);
    CONCEPT* gift = Plain("Gift", 1, entity);
    CONCEPT* give = Act("giveAction");
    CONCEPT* have = Act("haveAction");
    CONCEPT* hold = Act("holdAction");
    CONCEPT* pierre = Plain("pierre", 1, entity);
    CONCEPT* marie = Plain("marie", 1, entity);
    CONCEPT* apple = Plain("apple", 1, gift);
    RELATION* model = nullptr;
    RELATION* rule = nullptr;

    GIVING()
    {
        model = Define(give, giver, receiver);
        rule = Fact(receiver, have, gift, 0.8f);
        Fact(giver, hold, gift);
        Fact(pierre, hold, apple);
    }

    // "<S, L, T> truth" of every relation at node with the link (kinds included).
    static std::vector<std::string> Held(CONCEPT* node, CONCEPT* link)
    {
        std::vector<std::string> out;
        for (COMPLETE_RELATION* e : node->relationEnds) {
            if (!e || !e->relation)
                continue;
            const RELATION_DATA_t& d = e->relation->data;
            CONCEPT* l = CONCEPT::Cast(d.L);
            if (l && CONCEPT::IsA(l, link))
                out.push_back("<" + Name(d.S) + ", " + Name(d.L) + ", " + Name(d.T) + "> " +
                              std::to_string(d.fTruth).substr(0, 3));
        }
        return out;
    }
};

TEST(RoleConsequences, AGivenGiftIsHeldByTheReceiverInTheGivingsContext)
{
    GIVING f;
    RELATION* r = f.Fact(f.pierre, f.give, f.marie);
    InferRoleConsequences(r);
    EXPECT_EQ(GIVING::Held(f.marie, f.have), std::vector<std::string>{"<marie, haveAction, apple> 0.8"});
    // The consequence exists in the context of the giving.
    CONCEPT* context = CONCEPT::Cast(r);
    ASSERT_NE(context, nullptr) << "the giving was given a concept";
    EXPECT_EQ(GIVING::Held(f.have, f.contextual).size(), 1u);
    EXPECT_EQ(GIVING::CountRelationsWith(context, f.contextual), 1);
    // The giver side has no binding relation on the receiver: nothing for pierre.
    EXPECT_TRUE(GIVING::Held(f.pierre, f.have).empty());
}

TEST(RoleConsequences, RelationsThatInferNothing)
{
    struct {
        const char* name;
        float truth;
        bool inheritance;
    } cases[] = {
        {"truth 0", 0.0f, false},
        {"negative truth", -1.0f, false},
        {"inheritance relation", 1.0f, true},
    };
    for (const auto& c : cases) {
        GIVING f;
        RELATION* r = c.inheritance ? f.g.Parent(f.marie, f.receiver)
                                    : f.Fact(f.pierre, f.give, f.marie, c.truth);
        ASSERT_NE(r, nullptr) << c.name;
        InferRoleConsequences(r);
        EXPECT_TRUE(GIVING::Held(f.marie, f.have).empty()) << c.name;
    }
}

TEST(RoleConsequences, RulesThatAreNeverUsed)
{
    struct {
        const char* name;
        void (*change)(GIVING& f);
    } cases[] = {
        {"a follow link", [](GIVING& f) { f.have->conceptFlags |= kFollowLinkFlag; }},
        {"a link of the model's own kind", [](GIVING& f) { f.g.Parent(f.have, f.give); }},
        {"a matching twin at the same slot",
         [](GIVING& f) {
             CONCEPT* present = f.Plain("present", 1, f.gift);
             f.Fact(f.receiver, f.have, present, 0.8f);
         }},
    };
    for (const auto& c : cases) {
        GIVING f;
        c.change(f);
        RELATION* r = f.Fact(f.pierre, f.give, f.marie);
        InferRoleConsequences(r);
        EXPECT_TRUE(GIVING::Held(f.marie, f.have).empty()) << c.name;
    }
}

TEST(RoleConsequences, ATargetTheBindingNamesGivesAFreshInstance)
{
    GIVING f;
    CONCEPT* paul = f.Plain("paul", 1, f.entity);
    // Paul holds "a gift", the very class the binding names.
    f.Fact(paul, f.hold, f.gift);
    RELATION* r = f.Fact(paul, f.give, f.marie);
    InferRoleConsequences(r);
    std::vector<CONCEPT*> had;
    for (COMPLETE_RELATION* e : f.marie->relationEnds)
        if (e && e->relation && e->relation->data.L == f.have)
            had.push_back(CONCEPT::Cast(e->relation->data.T));
    ASSERT_EQ(had.size(), 1u);
    ASSERT_NE(had[0], nullptr);
    EXPECT_NE(had[0], f.gift) << "not the class itself";
    EXPECT_TRUE(CONCEPT::IsA(had[0], f.gift));
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(had[0]), 1u);
}

TEST(RoleConsequences, EachRoleYieldsAtMostOneConsequencePerRelation)
{
    GIVING f;
    CONCEPT* own = f.Act("ownAction");
    f.Fact(f.receiver, own, f.gift, 0.9f);
    RELATION* r = f.Fact(f.pierre, f.give, f.marie);
    InferRoleConsequences(r);
    EXPECT_EQ(GIVING::Held(f.marie, f.have).size() + GIVING::Held(f.marie, own).size(), 1u);
}

TEST(RoleConsequences, AMarkedRelationSkipsRulesOfItsOwnSituation)
{
    for (bool marked : {false, true}) {
        GIVING f;
        f.Fact(f.give, f.situationAction, f.have);
        RELATION* r = f.Fact(f.pierre, f.give, f.marie);
        if (marked)
            r->data.flags |= kRelationFlag80; // as on an action whose actuator was triggered
        InferRoleConsequences(r);
        EXPECT_EQ(GIVING::Held(f.marie, f.have).size(), marked ? 0u : 1u) << (marked ? "marked" : "plain");
    }
}

TEST(RoleConsequences, ActionChainsAndSituations)
{
    GIVING f;
    CONCEPT* thank = f.Act("thankAction");
    CONCEPT* leave = f.Act("leaveAction");
    f.Fact(thank, f.followAction, f.give); // thanking comes after giving
    f.Fact(f.give, f.situationAction, f.hold);
    f.Fact(leave, f.followAction, f.hold); // leaving comes after holding
    struct {
        CONCEPT* a;
        CONCEPT* b;
        bool expected;
    } cases[] = {
        {thank, f.give, true},  // thank follows give
        {f.give, f.hold, true}, // hold is in give's situation
        {leave, f.give, true},  // through give's situation, leave follows hold
        {f.give, thank, false},
        {f.have, f.give, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInSameSituation(c.a, c.b), c.expected)
            << GIVING::Name(c.a) << " / " << GIVING::Name(c.b);
}

} // namespace

namespace {

TEST(RoleConsequences, AHeldConsequenceTiedToTheModelIsNotMadeAgain)
{
    for (bool tied : {false, true}) {
        GIVING f;
        f.Fact(f.marie, f.have, f.apple, 0.8f);
        if (tied) // having is a contextual existence of giving
            f.Fact(f.give, f.contextual, f.have);
        RELATION* r = f.Fact(f.pierre, f.give, f.marie);
        InferRoleConsequences(r);
        // The receiver's consequences in the giving's context.
        int32_t made = 0;
        if (CONCEPT* context = CONCEPT::Cast(r))
            for (COMPLETE_RELATION* e : context->relationEnds)
                if (e && e->relation && e->relation->data.L == f.contextual && e->relation->data.S == f.have)
                    ++made;
        EXPECT_EQ(made, tied ? 0 : 1) << (tied ? "tied to the model" : "held without tie: the next result decides");
    }
}

TEST(RoleConsequences, TheLoopRunsThePassOnEveryQueuedRelation)
{
    const PIPELINE_OPERATIONS_t& operations = GetPipelineOperations();
    ASSERT_NE(operations.postCreationProcess, nullptr) << "filled at start-up";
    GIVING f;
    f.g.memory.options |= kMemoryOptionPipeline;
    RELATION* r = CONCEPT::CreateRelation(f.pierre, f.give, f.marie, nullptr, 1.0f, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(f.g.memory.postCreationLoop->workList.count, 1);
    EXPECT_TRUE(GIVING::Held(f.marie, f.have).empty()) << "nothing before the update";
    EXPECT_EQ(f.g.memory.postCreationLoop->Step(10000), 0);
    EXPECT_EQ(GIVING::Held(f.marie, f.have), std::vector<std::string>{"<marie, haveAction, apple> 0.8"});
    EXPECT_EQ(r->GetStage(), 1u) << "handed to the behaviour loop";
}

} // namespace

namespace {

// Links defined on the same roles are rules of each other: a relation of
// one implies a relation of another, whose creation (processed at once)
// infers in turn. The chain goes on while it finds something new and ends.
struct EATING : STRUCTURE_GRAPH {
    CONCEPT* eater = Plain("Eater", 1, actor);
    CONCEPT* fruit = Plain("Fruit", 1, target);
    // Instances, as the memory makes them.
    CONCEPT* pierre = g.memory.CreateConcept(eater, nullptr, 0x200, 1.0f);
    CONCEPT* apple = g.memory.CreateConcept(fruit, nullptr, 0x200, 1.0f);
    CONCEPT* taste = Link("tasteAction");
    std::vector<CONCEPT*> links;

    explicit EATING(int32_t count)
    {
        // Tasting, a follow link (never a rule), is the first relation of
        // both roles: what binds the rules.
        taste->conceptFlags |= kFollowLinkFlag;
        Define(taste, eater, fruit);
        Fact(pierre, taste, apple);
        for (int32_t k = 0; k < count; ++k) {
            // A concept made a link: the face of its defining relation.
            CONCEPT* link = Plain(("eat" + std::to_string(k) + "Action").c_str(), 2, target);
            link->conceptFlags |= kConceptAction;
            GetOrCreateRelationConcept(Fact(eater, link, fruit), link);
            links.push_back(link);
        }
    }

    // "<L, T>" of pierre's relations of the links, an instance of Fruit
    // named "Fruit'".
    std::vector<std::string> Eaten() const
    {
        auto kind = [this](INTERFACEABLE* x) {
            CONCEPT* c = CONCEPT::Cast(x);
            return c && c != fruit && CONCEPT::IsA(c, fruit) ? std::string("Fruit'") : Name(x);
        };
        std::vector<std::string> out;
        for (COMPLETE_RELATION* e : pierre->relationEnds) {
            if (!e || !e->relation || e->relation->data.S != pierre)
                continue;
            const RELATION_DATA_t& d = e->relation->data;
            for (CONCEPT* link : links)
                if (CONCEPT::ElementIsA(d.L, link))
                    out.push_back("<" + Name(link) + ", " + kind(d.T) + ">");
        }
        return out;
    }
};

TEST(RoleConsequences, LinksThatInferEachOtherEndTheirChain)
{
    for (int32_t count : {3, 5}) {
        EATING f(count);
        f.g.memory.options &= ~kMemoryOptionPipeline; // each relation processed at its creation
        RELATION* r = CONCEPT::CreateRelation(f.pierre, f.links.back(), f.fruit, nullptr, 1.0f, 0);
        ASSERT_NE(r, nullptr) << count << " links";
        const std::string last = "eat" + std::to_string(count - 1) + "Action";
        // The relation, the first link's for a fresh fruit, and from that
        // one the second link's for the same fruit; the second infers the
        // first again, already held: the chain ends.
        EXPECT_EQ(f.Eaten(), (std::vector<std::string>{"<" + last + ", Fruit>", "<eat0Action, Fruit'>",
                                                       "<eat1Action, Fruit'>"}))
            << count << " links";
    }
}

} // namespace
