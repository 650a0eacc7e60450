// Tests of the situation reading of an action: the search of a relation in a
// situation that comes before (order, kinds of ends and links, cycles of
// order and of kinds), the relations new with respect to the prior situation
// with the bindings of their instance ends, and the matching of a quantified
// precondition against the relations of the pivot's class.
#include "memory/engine/preconditions.h"

#include "classification_fixture.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An action "cooking" (an instance of "cook") with situations: facts a
// situation holds stand in it through their faces (<face, situationAction,
// situation>). An instance takes the preconditions of its classes, so the
// facts a situation requires are preconditions of its class "lunch".
// Extra links: "adores" (a kind of "likes"), "odd" (no parent at all, so it
// shares no ancestor with the others).
struct SITUATIONS {
    CLASSIFY_GRAPH c;
    CONCEPT* cook = c.s.Plain("cook", 2, c.s.action);
    CONCEPT* act = c.s.Plain("cooking", 3, cook);
    CONCEPT* lunch = c.s.Plain("lunch", 2, c.s.action);
    CONCEPT* breakfast = c.s.Plain("breakfast", 2, c.s.action);
    CONCEPT* adores = c.g.Make("adores", 3, kConceptAction);
    CONCEPT* odd = c.g.Make("odd", 2);
    CONCEPT* place = c.s.Plain("kitchen", 3, c.s.place);

    SITUATIONS()
    {
        c.g.Parent(adores, c.likes);
        // A plain action link: the default walk follows inheritance to the class.
        c.precondAction->conceptFlags |= 0x40;
    }

    // A situation of the action, an instance of lunch or of the given class.
    CONCEPT* Situation(const char* name, CONCEPT* cls = nullptr)
    {
        CONCEPT* s = c.s.Plain(name, 3, cls ? cls : lunch);
        AddSituation(act, s, 1.0f, 0);
        return s;
    }
    RELATION* Holds(CONCEPT* situation, CONCEPT* a, CONCEPT* link, CONCEPT* b, CONCEPT* fourth = nullptr)
    {
        RELATION* r = c.g.memory.NewRelation(RELATION_DATA_t(a, link, b, fourth, 1.0f, 0), 0x80);
        CONCEPT* face = GetOrCreateRelationConcept(r, nullptr);
        AddSituation(face, situation, 1.0f, 0);
        return r;
    }
    RELATION* Requires(CONCEPT* owner, CONCEPT* a, CONCEPT* link, CONCEPT* b)
    {
        RELATION* r = c.Fact(a, link, b, 1.0f);
        CONCEPT* face = GetOrCreateRelationConcept(r, nullptr);
        CONCEPT::CreateRelation(owner, c.precondAction, face, nullptr, 1.0f, 0);
        return r;
    }
    CONCEPT* Named(const char* name)
    {
        const std::string n = name;
        for (CONCEPT* k : {c.alice, c.bob, c.apple, c.bread, c.food, c.likes, adores, odd})
            if (STRUCTURE_GRAPH::Name(k) == n)
                return k;
        return nullptr;
    }
};

// How the prior situation stands to the present one.
enum ORDER {
    kBefore,     // <now, followAction, prior>
    kAfter,      // <prior, followAction, now>
    kUnordered,  // no follow relation
    kCycle,      // each follows the other
    kSame,       // the fact is held by the present situation itself
    kFollowsItself, // <now, followAction, now>, the fact held by now
};

struct PRIOR_SETUP {
    CONCEPT* now = nullptr;
    CONCEPT* prior = nullptr;
};

PRIOR_SETUP Order(SITUATIONS& t, ORDER order, bool priorOfAction, bool priorIsLunch = false)
{
    PRIOR_SETUP p;
    p.now = t.Situation("now");
    if (order == kSame || order == kFollowsItself) {
        p.prior = p.now;
        if (order == kFollowsItself)
            AddFollower(p.now, p.now, 1.0f, 0);
        return p;
    }
    CONCEPT* priorClass = priorIsLunch ? t.lunch : t.breakfast;
    p.prior = priorOfAction ? t.Situation("before", priorClass) : t.c.s.Plain("elsewhere", 3, priorClass);
    if (order == kBefore || order == kCycle)
        AddFollower(p.now, p.prior, 1.0f, 0);
    if (order == kAfter || order == kCycle)
        AddFollower(p.prior, p.now, 1.0f, 0);
    return p;
}

TEST(FindRelationInPriorSituation, FirstAgreeingRelationOfAnEarlierSituation)
{
    // R = <bob, likes, bread> (with "kitchen" as fourth end when asked) in
    // the present situation; the prior one holds <s, link, t>.
    struct {
        const char* name;
        ORDER order;
        bool priorOfAction;
        const char* s;
        const char* link;
        const char* t;
        bool rHasFourth;
        bool priorKindCycle; // the prior situation is a kind of itself through a cycle
        bool expectFound;
    } cases[] = {
        {"same fact before", kBefore, true, "bob", "likes", "bread", false, false, true},
        {"more general target before", kBefore, true, "bob", "likes", "food", false, false, true},
        {"another target before", kBefore, true, "bob", "likes", "apple", false, false, false},
        {"another subject before", kBefore, true, "alice", "likes", "bread", false, false, false},
        {"a kind of the link", kBefore, true, "bob", "adores", "bread", false, false, true},
        {"link without a common ancestor", kBefore, true, "bob", "odd", "bread", false, false, false},
        {"prior lacks R's fourth end", kBefore, true, "bob", "likes", "bread", true, false, false},
        {"situation that comes after", kAfter, true, "bob", "likes", "bread", false, false, false},
        {"situations not ordered", kUnordered, true, "bob", "likes", "bread", false, false, false},
        {"not a situation of the action", kBefore, false, "bob", "likes", "bread", false, false, false},
        {"held only by the present situation", kSame, true, "bob", "likes", "bread", false, false, false},
        {"present situation follows itself", kFollowsItself, true, "bob", "likes", "bread", false, false, false},
        {"situations follow each other in a cycle", kCycle, true, "bob", "likes", "bread", false, false, true},
        {"prior situation in a cycle of kinds", kBefore, true, "bob", "likes", "bread", false, true, true},
    };
    for (const auto& k : cases) {
        SITUATIONS t;
        PRIOR_SETUP p = Order(t, k.order, k.priorOfAction);
        if (k.priorKindCycle) {
            CONCEPT* kind = t.c.s.Plain("moment", 3, p.prior);
            t.c.g.Parent(p.prior, kind);
        }
        RELATION* held = t.Holds(p.prior, t.Named(k.s), t.Named(k.link), t.Named(k.t));
        RELATION* r = p.prior == p.now ? held
                                        : t.Holds(p.now, t.c.bob, t.c.likes, t.c.bread, k.rHasFourth ? t.place : nullptr);
        ASSERT_NE(held, nullptr) << k.name;
        ASSERT_NE(r, nullptr) << k.name;
        EXPECT_EQ(FindRelationInPriorSituation(r, t.act, p.now), k.expectFound ? held : nullptr) << k.name;
    }
}

TEST(FindRelationInPriorSituation, MissingArgumentsFindNothing)
{
    SITUATIONS t;
    PRIOR_SETUP p = Order(t, kBefore, true);
    RELATION* held = t.Holds(p.prior, t.c.bob, t.c.likes, t.c.bread);
    RELATION* r = t.Holds(p.now, t.c.bob, t.c.likes, t.c.bread);
    ASSERT_EQ(FindRelationInPriorSituation(r, t.act, p.now), held) << "the road the others leave";
    EXPECT_EQ(FindRelationInPriorSituation(nullptr, t.act, p.now), nullptr);
    EXPECT_EQ(FindRelationInPriorSituation(r, nullptr, p.now), nullptr);
    EXPECT_EQ(FindRelationInPriorSituation(r, t.act, nullptr), nullptr);
}

// The value bound to the variable in the set, every one of them.
std::vector<CONCEPT*> ValuesOf(const BINDING_SET& set, CONCEPT* variable)
{
    std::vector<CONCEPT*> values;
    for (const BINDING_t& b : set.bindings)
        if (b.variable == variable)
            values.push_back(b.value);
    return values;
}

bool Has(const std::vector<CONCEPT*>& list, CONCEPT* node)
{
    for (CONCEPT* c : list)
        if (c == node)
            return true;
    return false;
}

TEST(CollectNewSituationRelations, PreconditionsNotHeldBefore)
{
    // The present situation requires X = <bob, likes, bread>; the prior one
    // may hold a fact of that kind; the action may have a precondition of its own.
    enum { kOwn, kX };
    struct {
        const char* name;
        ORDER order;
        const char* heldTarget; // prior fact <bob, likes, heldTarget>, none when null
        bool actionPrecondition;
        bool priorIsLunch; // the prior situation requires X too
        std::vector<int> expected;
        bool priorBound;
    } cases[] = {
        {"new in the present situation", kBefore, nullptr, false, false, {kX}, false},
        {"held before: not new", kBefore, "bread", false, false, {}, true},
        {"held before in a more general form", kBefore, "food", false, false, {}, true},
        {"another fact before", kBefore, "apple", false, false, {kX}, false},
        {"held only after", kAfter, "bread", false, false, {kX}, false},
        {"the action's own preconditions come first", kBefore, nullptr, true, false, {kOwn, kX}, false},
        {"situations follow each other in a cycle", kCycle, "bread", false, false, {}, true},
        {"required by both situations: listed once", kBefore, nullptr, false, true, {kX}, false},
    };
    for (const auto& k : cases) {
        SITUATIONS t;
        PRIOR_SETUP p = Order(t, k.order, true, k.priorIsLunch);
        CONCEPT* hungry = t.c.s.Act("hungry");
        RELATION* own = t.c.s.Define(hungry, t.c.person, t.c.food);
        if (k.actionPrecondition)
            CONCEPT::CreateRelation(t.cook, t.c.precondAction, hungry, nullptr, 1.0f, 0);
        RELATION* x = t.Requires(t.lunch, t.c.bob, t.c.likes, t.c.bread);
        RELATION* held = k.heldTarget ? t.Holds(p.prior, t.c.bob, t.c.likes, t.Named(k.heldTarget)) : nullptr;

        DYN_ARRAY<RELATION*> out;
        BINDING_SET set;
        CollectNewSituationRelations(t.act, &out, &set);
        ASSERT_EQ(out.count, static_cast<int32_t>(k.expected.size())) << k.name;
        for (int32_t i = 0; i < out.count; ++i)
            EXPECT_EQ(out[i], k.expected[i] == kOwn ? own : x) << k.name << ": entry " << i;
        // The instance ends of X stand for the ends of its class's definition.
        EXPECT_TRUE(Has(ValuesOf(set, t.c.person), t.c.bob)) << k.name;
        EXPECT_TRUE(Has(ValuesOf(set, t.c.food), t.c.bread)) << k.name;
        // A fact found before binds its own instance ends: here its face, at the link.
        CONCEPT* heldFace = held ? CONCEPT::GetInterface(held) : nullptr;
        EXPECT_EQ(heldFace && Has(ValuesOf(set, t.c.likes), heldFace), k.priorBound) << k.name;
    }
}

TEST(CollectNewSituationRelations, CyclesOfKindsEnd)
{
    // The walks that gather preconditions follow inheritance: a cycle of kinds
    // through the situation's class, or through the action's, must end them.
    struct {
        const char* name;
        bool situationCycle;
        bool actionCycle;
    } cases[] = {
        {"situation and its class kinds of each other", true, false},
        {"action and its class kinds of each other", false, true},
    };
    for (const auto& k : cases) {
        SITUATIONS t;
        PRIOR_SETUP p = Order(t, kBefore, true);
        RELATION* x = t.Requires(t.lunch, t.c.bob, t.c.likes, t.c.bread);
        if (k.situationCycle)
            t.c.g.Parent(t.lunch, p.now);
        if (k.actionCycle)
            t.c.g.Parent(t.cook, t.act);
        DYN_ARRAY<RELATION*> out;
        BINDING_SET set;
        CollectNewSituationRelations(t.act, &out, &set);
        ASSERT_EQ(out.count, 1) << k.name;
        EXPECT_EQ(out[0], x) << k.name;
    }
}

TEST(CollectNewSituationRelations, ActionWithoutSituationsOrArguments)
{
    SITUATIONS t;
    CONCEPT* hungry = t.c.s.Act("hungry");
    RELATION* own = t.c.s.Define(hungry, t.c.person, t.c.food);
    CONCEPT::CreateRelation(t.cook, t.c.precondAction, hungry, nullptr, 1.0f, 0);
    DYN_ARRAY<RELATION*> out;
    CollectNewSituationRelations(t.act, &out, nullptr);
    ASSERT_EQ(out.count, 1) << "only the action's own precondition, and no set to bind in";
    EXPECT_EQ(out[0], own);
    CollectNewSituationRelations(nullptr, &out, nullptr);
    EXPECT_EQ(out.count, 1) << "no action leaves the array unchanged";
    CollectNewSituationRelations(t.act, nullptr, nullptr);
}

// feed: <Actor, feed, Target>, with the quantified pattern R = <Actor, eats,
// Target>, "eats" a kind of "consume". The context <bob, likes, bread> binds
// Actor to bob and Target to bread; bob, with the fewer relations, is the
// pivot, so the candidates are the relations of person with person as subject.
struct QUANTIFIED {
    CLASSIFY_GRAPH c;
    CONCEPT* feed = c.s.Act("feed");
    RELATION* feedDefinition = c.s.Define(feed, c.s.actor, c.s.target);
    CONCEPT* consume = c.s.Link("consume");
    CONCEPT* eats = Under("eats", consume);
    CONCEPT* devours = Under("devours", consume);
    CONCEPT* loves = c.s.Act("loves");
    RELATION* pattern = c.s.Define(eats, c.s.actor, c.s.target);
    RELATION* context = c.Fact(c.bob, c.likes, c.bread, 1.0f);

    QUANTIFIED()
    {
        // Bread holds one more relation than bob: bob is the pivot.
        c.Fact(c.apple, c.likes, c.bread, 1.0f);
    }
    CONCEPT* Under(const char* name, CONCEPT* parent)
    {
        CONCEPT* link = c.g.Make(name, 3, kConceptAction);
        c.g.Parent(link, parent);
        return link;
    }
    CONCEPT* Named(const char* name)
    {
        const std::string n = name;
        for (CONCEPT* k : {c.person, c.bob, c.food, c.bread, eats, devours, consume, loves})
            if (STRUCTURE_GRAPH::Name(k) == n)
                return k;
        return nullptr;
    }
};

TEST(MatchPreconditionInstances, RelationsOfThePivotsClass)
{
    struct TRIPLE {
        const char* s;
        const char* link;
        const char* t;
        bool matches;
    };
    struct {
        const char* name;
        std::vector<TRIPLE> relations;
    } cases[] = {
        {"the pattern's own link", {{"person", "eats", "food", true}}},
        {"a kind of the link's parent", {{"person", "devours", "food", true}}},
        {"the link's parent itself", {{"person", "consume", "food", true}}},
        {"another link", {{"person", "loves", "food", false}}},
        {"the class at another end", {{"food", "eats", "person", false}}},
        {"the pivot's own relation, not its class's", {{"bob", "eats", "bread", false}}},
        {"several, in the order of the class's relations",
         {{"person", "eats", "food", true}, {"person", "loves", "bread", false}, {"person", "devours", "bread", true}}},
    };
    for (const auto& k : cases) {
        QUANTIFIED q;
        std::vector<RELATION*> expected;
        for (const TRIPLE& r : k.relations) {
            RELATION* made = q.c.Fact(q.Named(r.s), q.Named(r.link), q.Named(r.t), 1.0f);
            ASSERT_NE(made, nullptr) << k.name;
            if (r.matches)
                expected.push_back(made);
        }
        DYN_ARRAY<RELATION*> out;
        EXPECT_EQ(MatchPreconditionInstances(q.feed, q.pattern, q.context, &out),
                  static_cast<int32_t>(expected.size()))
            << k.name;
        ASSERT_EQ(out.count, static_cast<int32_t>(expected.size())) << k.name;
        for (int32_t i = 0; i < out.count; ++i)
            EXPECT_EQ(out[i], expected[i]) << k.name << ": match " << i;
        // A second call over the same array appends nothing already there.
        EXPECT_EQ(MatchPreconditionInstances(q.feed, q.pattern, q.context, &out), 0) << k.name;
        EXPECT_EQ(out.count, static_cast<int32_t>(expected.size())) << k.name;
    }
}

TEST(MatchPreconditionInstances, NoPivotOrNoClassMatchesNothing)
{
    enum CONTEXT { kClassless, kRolesCrossed, kNoDefinition, kNullContext };
    struct {
        const char* name;
        CONTEXT kind;
    } cases[] = {
        {"pivot without a class", kClassless},
        {"roles bound to each other", kRolesCrossed},
        {"class without a definition", kNoDefinition},
        {"no context", kNullContext},
    };
    for (const auto& k : cases) {
        QUANTIFIED q;
        q.c.Fact(q.c.person, q.eats, q.c.food, 1.0f); // would match with bob as pivot
        CONCEPT* cls = q.feed;
        RELATION* context = q.context;
        switch (k.kind) {
        case kClassless:
            context = q.c.Fact(q.c.g.Make("stranger", 3), q.c.likes, q.c.bread, 1.0f);
            break;
        case kRolesCrossed:
            context = q.c.Fact(q.c.s.target, q.c.likes, q.c.s.actor, 1.0f);
            break;
        case kNoDefinition:
            cls = q.c.g.Make("bare", 2);
            break;
        case kNullContext:
            context = nullptr;
            break;
        }
        DYN_ARRAY<RELATION*> out;
        EXPECT_EQ(MatchPreconditionInstances(cls, q.pattern, context, &out), 0) << k.name;
        EXPECT_EQ(out.count, 0) << k.name;
    }
    QUANTIFIED q;
    DYN_ARRAY<RELATION*> out;
    EXPECT_EQ(MatchPreconditionInstances(nullptr, q.pattern, q.context, &out), 0);
    EXPECT_EQ(MatchPreconditionInstances(q.feed, nullptr, q.context, &out), 0);
    EXPECT_EQ(MatchPreconditionInstances(q.feed, q.pattern, q.context, nullptr), 0);
}

TEST(InstantiateActionFor, EachMatchOfAQuantifiedPreconditionBecomesOne)
{
    // feed requires "fed", quantified as "every eats": each relation of person
    // that the pattern matches gives the new instance a precondition.
    struct {
        const char* name;
        std::vector<const char*> links; // <person, link, food> facts
        int32_t expectedPreconditions;
    } cases[] = {
        {"one match", {"eats"}, 1},
        {"two matches", {"eats", "devours"}, 2},
        {"a fact of another link only", {"loves"}, -1}, // no match: no instance
    };
    for (const auto& k : cases) {
        QUANTIFIED q;
        CONCEPT* fed = q.c.s.Act("fed");
        q.c.s.Define(fed, q.c.s.actor, q.c.s.target);
        CONCEPT::CreateRelation(fed, q.c.every, q.eats, nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(q.feed, q.c.precondAction, fed, nullptr, 1.0f, 0);
        for (const char* link : k.links)
            q.c.Fact(q.c.person, q.Named(link), q.c.food, 1.0f);
        CONCEPT* instance = InstantiateActionFor(q.feed, q.context);
        if (k.expectedPreconditions < 0) {
            EXPECT_EQ(instance, nullptr) << k.name;
            continue;
        }
        ASSERT_NE(instance, nullptr) << k.name;
        EXPECT_TRUE(CONCEPT::IsA(instance, q.feed)) << k.name;
        EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(instance, q.c.precondAction), k.expectedPreconditions)
            << k.name;
    }
}

} // namespace
