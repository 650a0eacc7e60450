// Tests of preconditions, situations and action instantiation: whether one
// event leads to another (direct, through a chain, cycles and deep chains
// end), precondition collection in both forms, quantified definitions, the
// equal of a concept, end matching and the instantiation that fails on a
// quantified precondition without instances.
#include "memory/engine/preconditions.h"

#include "classification_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test builds its own small graph of actions and relations, calls one engine function and
// compares the pointer, name or count that comes back. EVENTS serves the walks over follow
// relations: it makes n actions, keeps them by index, and After links two of them. The later tests
// define actions as patterns such as <person, eats, food> and attach preconditions or an every
// quantifier, which the calls then have to trace back to the defining relations.
struct EVENTS {
    CLASSIFY_GRAPH c;
    std::vector<CONCEPT*> e;
    EVENTS(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            e.push_back(c.s.Plain(("event" + std::to_string(i)).c_str(), 3, c.s.action));
    }
    // <later, followAction, earlier>: later comes after earlier.
    void After(int32_t later, int32_t earlier) { AddFollower(e[later], e[earlier], 1.0f, 0); }
};

TEST(LeadsTo, FollowChainsAndCycles)
{
    struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> after; // {later, earlier}
        int32_t from;
        int32_t to;
        int32_t expected;
    } cases[] = {
        {"direct follower", {{1, 0}}, 0, 1, 1},
        {"reverse order", {{1, 0}}, 1, 0, 0},
        {"unrelated", {}, 0, 1, 0},
        {"cycle without the target ends", {{0, 1}, {1, 0}}, 0, 2, 0},
    };
    for (const auto& k : cases) {
        // Three events are made even for cases that link two, because the cycle case asks for
        // event2, which must exist and stay unlinked.
        EVENTS ev(3);
        for (const auto& p : k.after)
            ev.After(p.first, p.second);
        LEADS_TO_WALK walk;
        EXPECT_EQ(LeadsTo(ev.e[k.from], ev.e[k.to], &walk), k.expected) << k.name;
    }
}

TEST(LeadsTo, ThroughAnIntermediateAction)
{
    EVENTS ev(3);
    // <e0, followAction, e1> names e1 as an action reached from e0; e2 follows e1.
    ev.After(0, 1);
    // The step from e0 to e1 goes against the follow order: the table above gives 0 for such a
    // relation when its T end is the final target. Here e1 is only passed through, and e2, which
    // does follow e1, makes the answer 1.
    ev.After(2, 1);
    LEADS_TO_WALK walk;
    EXPECT_EQ(LeadsTo(ev.e[0], ev.e[2], &walk), 1);
}

TEST(LeadsTo, DeepChainEndsWithoutExhaustingTheStack)
{
    constexpr int32_t n = kMaxLeadsToDepth + 50;
    EVENTS ev(n);
    // With n events the loop adds n - 1 links, that is kMaxLeadsToDepth + 49, so the chain runs
    // past the depth limit.
    for (int32_t i = 0; i + 1 < n; ++i)
        ev.After(i, i + 1);
    // The target has no follow relation, so the walk cannot stop early by finding it.
    CONCEPT* absent = ev.c.s.Plain("absent", 3, ev.c.s.action);
    LEADS_TO_WALK walk;
    EXPECT_EQ(LeadsTo(ev.e[0], absent, &walk), 0);
}

TEST(CollectPreconditions, RelationsOrTheirDefinitions)
{
    CLASSIFY_GRAPH c;
    CONCEPT* eat = c.s.Act("eat");
    CONCEPT* eating = c.s.Plain("eating", 3, eat); // an instance of the class
    // A plain action link: the default walk then follows inheritance to the class.
    c.precondAction->conceptFlags |= 0x40;
    CONCEPT* hungry = c.s.Act("hungry");
    RELATION* hungryDefinition = c.s.Define(hungry, c.person, c.food);
    // hungry is the T end here and the subject of no precondition, which is why the last case,
    // asking for hungry itself, collects nothing.
    RELATION* precondition = CONCEPT::CreateRelation(eat, c.precondAction, hungry, nullptr, 1.0f, 0);
    ASSERT_NE(precondition, nullptr);
    struct {
        const char* name;
        CONCEPT* cls;
        int relationsOnly;
        RELATION* expected;
    } cases[] = {
        {"relations only", eat, 1, precondition},
        {"definitions", eat, 0, hungryDefinition},
        {"an instance takes its class's", eating, 0, hungryDefinition},
        {"none", hungry, 0, nullptr},
    };
    for (const auto& k : cases) {
        DYN_ARRAY<RELATION*> out;
        // With relationsOnly at 1 the list receives the <eat, precondAction, hungry> relation
        // itself; at 0 it receives the relation that defines hungry.
        CollectPreconditions(k.cls, &out, 0, k.relationsOnly);
        ASSERT_EQ(out.count, k.expected ? 1 : 0) << k.name;
        if (k.expected) {
            EXPECT_EQ(out[0], k.expected) << k.name;
        }
    }
}

TEST(GetQuantifiedDefinition, TheDefinitionOfTheEveryTarget)
{
    CLASSIFY_GRAPH c;
    CONCEPT* fed = c.s.Act("fed");
    RELATION* fedDefinition = c.s.Define(fed, c.person, c.food);
    CONCEPT* eats = c.s.Act("eats");
    RELATION* eatsDefinition = c.s.Define(eats, c.person, c.food);
    EXPECT_EQ(GetQuantifiedDefinition(fedDefinition), nullptr) << "no quantifier";
    // The path runs from the definition to its link fed, over <fed, every, eats>, to the
    // definition of eats.
    CONCEPT::CreateRelation(fed, c.every, eats, nullptr, 1.0f, 0);
    EXPECT_EQ(GetQuantifiedDefinition(fedDefinition), eatsDefinition);
}

TEST(FindEqualOf, TheSubjectOfTheEquality)
{
    CLASSIFY_GRAPH c;
    EXPECT_EQ(FindEqualOf(c.apple), nullptr);
    CONCEPT::CreateRelation(c.apple, c.equalityAction, c.bread, nullptr, 1.0f, 0);
    EXPECT_EQ(N(FindEqualOf(c.apple)), "apple");
    EXPECT_EQ(FindEqualOf(nullptr), nullptr);
}

TEST(GetEndMatching, EndAtTheIndexOfTheFirstMatchingPatternEnd)
{
    CLASSIFY_GRAPH c;
    RELATION_DATA_t pattern(c.person, c.likes, c.food, nullptr, 1.0f, 0);
    RELATION_DATA_t values(c.alice, c.likes, c.apple, nullptr, 1.0f, 0);
    struct {
        const char* name;
        CONCEPT* cls;
        CONCEPT* expected;
    } cases[] = {
        {"actor class", c.s.actor, c.alice},
        {"target class", c.s.target, c.apple},
        {"link class", c.s.action, c.likes},
        {"no end of the class", c.bread, nullptr},
    };
    // The class is compared with the pattern's ends, but the result is read from values: actor
    // matches person at S, so S of values, alice, is returned. bread matches no pattern end, hence
    // null.
    for (const auto& k : cases)
        EXPECT_EQ(N(GetEndMatching(k.cls, &pattern, &values)), N(k.expected)) << k.name;
}

TEST(InstantiateActionFor, QuantifiedPreconditionWithoutInstanceFails)
{
    struct {
        const char* name;
        bool quantified;
        bool expectInstance;
    } cases[] = {
        {"plain precondition: instantiated", false, true},
        {"every eats, nobody eats: fails", true, false},
    };
    for (const auto& k : cases) {
        CLASSIFY_GRAPH c;
        CONCEPT* feed = c.s.Act("feed");
        c.s.Define(feed, c.person, c.food);
        // feed needs "fed", quantified as "every eats": <person, eats, food> for each instance.
        CONCEPT* fed = c.s.Act("fed");
        c.s.Define(fed, c.person, c.food);
        CONCEPT* eats = c.s.Act("eats");
        c.s.Define(eats, c.person, c.food);
        if (k.quantified)
            CONCEPT::CreateRelation(fed, c.every, eats, nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(feed, c.precondAction, fed, nullptr, 1.0f, 0);
        // The context is a likes fact, so in the quantified case eats has its definition but no
        // fact, and a definition does not count as an instance.
        RELATION* context = c.Fact(c.bob, c.likes, c.bread, 1.0f);
        const int32_t childrenBefore = CountInstances(feed, 0);
        CONCEPT* instance = InstantiateActionFor(feed, context);
        EXPECT_EQ(instance != nullptr, k.expectInstance) << k.name;
        if (instance) {
            EXPECT_TRUE(CONCEPT::IsA(instance, feed)) << k.name;
        }
        // The count grows by one in the failing case too, so a null return does not mean that
        // nothing was added.
        EXPECT_EQ(CountInstances(feed, 0), childrenBefore + 1) << k.name << ": the new instance stays in the memory";
        EXPECT_EQ(InstantiateActionFor(nullptr, context), nullptr);
        EXPECT_EQ(InstantiateActionFor(feed, nullptr), nullptr);
    }
}

} // namespace
