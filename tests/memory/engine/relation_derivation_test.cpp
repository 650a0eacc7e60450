// Tests of the implied action of a relation and its alignment with its class,
// of the derivation of relations from patterns under bindings, of the bound
// on the precondition search, and of the classification of a relation under
// the action class whose preconditions the memory satisfies best, with the
// derivation of that class's results.
#include "memory/engine/relation_classification.h"

#include "classification_fixture.h"
#include "memory/engine/preconditions.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ids carry built-in categories: a concept used here has only the bits the test sets.
CONCEPT* Clean(CONCEPT* c, uint32_t flags = 0)
{
    c->conceptFlags = (c->conceptFlags & ~kConceptCategories) | flags;
    return c;
}

// Actions with their implied forms: a position link, a kind of use, an
// action "carolEatsPear" (defined <carol, carolEatsPear, pear>) under likes.
struct IMPLIED_GRAPH {
    CLASSIFY_GRAPH c;
    CONCEPT* situationAction = Clean(c.s.situationAction);
    CONCEPT* resultAction = Clean(c.s.resultAction);
    CONCEPT* useAction = Clean(c.s.Link("useAction"));
    CONCEPT* useHammer = c.s.Plain("useHammer", 4, useAction);
    CONCEPT* placeLink = Clean(c.s.Link("placeLink"), kConceptPositionLink);
    CONCEPT* kitchen = c.s.Plain("kitchen", 3, c.s.place);
    CONCEPT* carol = c.s.Plain("carol", 3, c.s.entity);
    CONCEPT* pear = c.s.Plain("pear", 3, c.s.entity);
    CONCEPT* act = MakeAction();
    RELATION* actDefinition = c.s.Define(act, carol, pear);

    CONCEPT* MakeAction()
    {
        CONCEPT* a = c.g.Make("carolEatsPear", 3);
        c.g.Parent(a, c.likes);
        return Clean(a, kConceptAction);
    }

    bool Aligned() { return CONCEPT::IsA(carol, c.person) && CONCEPT::IsA(pear, c.food); }
    bool AnyAligned() { return CONCEPT::IsA(carol, c.person) || CONCEPT::IsA(pear, c.food); }
};

//-------------------------------------------------------------------------
// Implied action
//-------------------------------------------------------------------------

TEST(GetImpliedAction, EachKindOfRelationImpliesItsAction)
{
    IMPLIED_GRAPH m;
    CLASSIFY_GRAPH& c = m.c;
    CONCEPT* mainSituation = c.s.Plain("mainSituation", 3, m.situationAction);
    CONCEPT* finalResult = c.s.Plain("finalResult", 3, m.resultAction);
    RELATION* destroyed = c.Fact(m.act, m.resultAction, c.apple, 1.0f);
    struct {
        const char* name;
        RELATION* relation;
        CONCEPT* expected;
    } cases[] = {
        {"position link, action subject: the subject", c.Fact(m.act, m.placeLink, m.kitchen, 1.0f), m.act},
        {"position link, plain subject: null", c.Fact(c.apple, m.placeLink, m.kitchen, 1.0f), nullptr},
        {"situation that is a use: the subject", c.Fact(m.act, m.situationAction, m.useHammer, 1.0f), m.act},
        {"kind of situation link, a use: the subject", c.Fact(m.act, mainSituation, m.useHammer, 1.0f), m.act},
        {"situation that is no use: null", c.Fact(m.act, m.situationAction, c.likes, 1.0f), nullptr},
        {"result relation: the target", c.Fact(c.apple, m.resultAction, m.act, 1.0f), m.act},
        {"kind of result link: the target", c.Fact(c.bread, finalResult, m.act, 1.0f), m.act},
        {"plain relation: null", c.Fact(c.alice, c.likes, c.apple, 1.0f), nullptr},
        {"destroyed relation: null", destroyed, nullptr},
        {"null relation: null", nullptr, nullptr},
    };
    // Deleted last: a relation made after it could take its pool cell.
    c.memory.DeleteRelation(destroyed);
    ASSERT_TRUE(IsDestroyedElement(destroyed));
    for (const auto& k : cases)
        EXPECT_EQ(N(c.memory.GetImpliedAction(k.relation)), N(k.expected)) << k.name;
}

TEST(AlignImpliedAction, TheImpliedActionIsAlignedWithItsClassUnlessExcluded)
{
    enum KIND { POSITION, USE, RESULT, INHERITANCE_LINK, MEMORY_FLAG, PLAIN };
    struct {
        const char* name;
        KIND kind;
        bool aligned;
    } cases[] = {
        {"position link with the action as subject", POSITION, true},
        {"situation use of the action", USE, true},
        {"result relation: never aligned", RESULT, false},
        {"link with the inheritance flag", INHERITANCE_LINK, false},
        {"memory without alignment (0x20)", MEMORY_FLAG, false},
        {"plain relation: nothing implied", PLAIN, false},
    };
    for (const auto& k : cases) {
        IMPLIED_GRAPH m;
        CLASSIFY_GRAPH& c = m.c;
        RELATION* r = nullptr;
        switch (k.kind) {
        case POSITION:
        case MEMORY_FLAG:
            r = c.Fact(m.act, m.placeLink, m.kitchen, 1.0f);
            break;
        case USE:
            r = c.Fact(m.act, m.situationAction, m.useHammer, 1.0f);
            break;
        case RESULT:
            r = c.Fact(c.apple, m.resultAction, m.act, 1.0f);
            break;
        case INHERITANCE_LINK: {
            CONCEPT* link = Clean(c.s.Link("placeIsA"), kConceptPositionLink | kConceptInheritanceLink);
            r = c.Fact(m.act, link, m.kitchen, 1.0f);
            break;
        }
        case PLAIN:
            r = c.Fact(c.alice, c.likes, c.apple, 1.0f);
            break;
        }
        ASSERT_NE(r, nullptr) << k.name;
        if (k.kind == RESULT || k.kind == INHERITANCE_LINK || k.kind == MEMORY_FLAG) {
            EXPECT_EQ(c.memory.GetImpliedAction(r), m.act) << k.name << ": the exclusion is what keeps it unaligned";
        }
        if (k.kind == MEMORY_FLAG)
            c.memory.internalFlags |= 0x20;
        ASSERT_FALSE(m.AnyAligned()) << k.name;
        EXPECT_EQ(AlignImpliedAction(nullptr, r), r->data.T) << k.name << ": the answer is the T end";
        c.memory.internalFlags &= ~0x20u;
        if (!k.aligned) {
            EXPECT_FALSE(m.AnyAligned()) << k.name;
            continue;
        }
        EXPECT_TRUE(m.Aligned()) << k.name;
        // Each end of the action's definition became a kind of the class's end, at weight 0.5.
        for (CONCEPT* end : {m.carol, m.pear}) {
            CONCEPT* cls = end == m.carol ? c.person : c.food;
            ASSERT_EQ(c.g.CountParentRelations(end, cls), 1) << k.name << " " << N(end);
            for (COMPLETE_RELATION* e : end->relationEnds) {
                if (e && e->relation && e->EndIndex() == 0 && e->relation->data.IsInheritance(end, cls)) {
                    EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(e->relation), 0.5f) << k.name << " " << N(end);
                }
            }
        }
    }
}

TEST(AlignImpliedAction, ASecondAlignmentReinforcesInsteadOfAddingParents)
{
    IMPLIED_GRAPH m;
    RELATION* r = m.c.Fact(m.act, m.placeLink, m.kitchen, 1.0f);
    AlignImpliedAction(nullptr, r);
    AlignImpliedAction(nullptr, r);
    EXPECT_EQ(m.c.g.CountParentRelations(m.carol, m.c.person), 1);
    EXPECT_EQ(m.c.g.CountParentRelations(m.pear, m.c.food), 1);
}

//-------------------------------------------------------------------------
// Derivation
//-------------------------------------------------------------------------

// Patterns for derivations from <alice, likes, apple> under the definition
// of likes: eats (an action class) with an instance link of it.
struct DERIVE_GRAPH {
    CLASSIFY_GRAPH c;
    CONCEPT* eats = c.s.Act("eats");
    CONCEPT* eatsPattern = c.s.Plain("eatsPattern", 3, eats);
    CONCEPT* drink = c.s.Plain("drink", 2, c.s.target);
    CONCEPT* water = c.s.Plain("water", 3, drink); // a child makes drink a class
    RELATION* fact = c.Fact(c.alice, c.likes, c.apple, 1.0f);
};

TEST(DeriveRelation, PatternEndsTakeTheBoundValues)
{
    // A null expected T stands for a new instance of drink.
    struct {
        const char* name;
        const char* s;
        const char* t;
        const char* expectedS;
        const char* expectedT;
    } cases[] = {
        {"class ends bound by the definition", "person", "food", "alice", "apple"},
        {"an instance end stays", "bob", "food", "bob", "apple"},
        {"an unbound class: a new instance of it", "person", "drink", "alice", nullptr},
        {"the same class twice: one participant", "food", "food", "apple", "apple"},
    };
    for (const auto& k : cases) {
        DERIVE_GRAPH d;
        CLASSIFY_GRAPH& c = d.c;
        auto byName = [&](const std::string& name) -> CONCEPT* {
            for (CONCEPT* x : {c.person, c.bob, c.food, d.drink})
                if (N(x) == name)
                    return x;
            return nullptr;
        };
        RELATION* pattern = c.Fact(byName(k.s), d.eatsPattern, byName(k.t), 1.0f);
        BINDING_SET set;
        const int32_t conceptsBefore = c.ConceptCount();
        RELATION* derived = DeriveRelation(&d.fact->data, &pattern->data, &c.likesDefinition->data, 0.75f, &set);
        ASSERT_NE(derived, nullptr) << k.name;
        EXPECT_EQ(N(derived->data.S), k.expectedS) << k.name;
        EXPECT_EQ(derived->data.L, d.eats) << k.name << ": the instance link gives way to its class";
        EXPECT_FLOAT_EQ(derived->data.fTruth, 0.75f) << k.name;
        EXPECT_EQ(derived->creationFlags & 1, 1) << k.name;
        EXPECT_EQ(LookupBinding(&set, c.person), c.alice) << k.name << ": the definition's ends are bound";
        if (k.expectedT) {
            EXPECT_EQ(N(derived->data.T), k.expectedT) << k.name;
            EXPECT_EQ(c.ConceptCount(), conceptsBefore) << k.name << ": no concept is made";
            continue;
        }
        CONCEPT* made = CONCEPT::Cast(derived->data.T);
        ASSERT_NE(made, nullptr) << k.name;
        EXPECT_NE(made, d.drink) << k.name;
        EXPECT_TRUE(CONCEPT::IsA(made, d.drink)) << k.name;
        EXPECT_GT(c.ConceptCount(), conceptsBefore) << k.name;
        EXPECT_EQ(LookupBinding(&set, d.drink), made) << k.name << ": bound for the next pattern";
    }
}

TEST(DeriveRelation, MissingArgumentsDeriveNothing)
{
    DERIVE_GRAPH d;
    CLASSIFY_GRAPH& c = d.c;
    RELATION* pattern = c.Fact(c.person, d.eatsPattern, c.food, 1.0f);
    RELATION_DATA_t empty;
    struct {
        const char* name;
        const RELATION_DATA_t* relation;
        const RELATION_DATA_t* pattern;
        const RELATION_DATA_t* record;
    } cases[] = {
        {"no relation", nullptr, &pattern->data, &c.likesDefinition->data},
        {"no pattern", &d.fact->data, nullptr, &c.likesDefinition->data},
        {"no pattern record", &d.fact->data, &pattern->data, nullptr},
        {"empty pattern", &d.fact->data, &empty, &c.likesDefinition->data},
    };
    for (const auto& k : cases) {
        const int32_t relationsBefore = c.RelationCount();
        const int32_t conceptsBefore = c.ConceptCount();
        BINDING_SET set;
        EXPECT_EQ(DeriveRelation(k.relation, k.pattern, k.record, 1.0f, &set), nullptr) << k.name;
        EXPECT_EQ(c.RelationCount(), relationsBefore) << k.name;
        EXPECT_EQ(c.ConceptCount(), conceptsBefore) << k.name;
    }
}

TEST(DeriveResultRelation, TheDerivedRelationBecomesAResultOfTheRelation)
{
    DERIVE_GRAPH d;
    CLASSIFY_GRAPH& c = d.c;
    CONCEPT* face = GetOrCreateRelationConcept(d.fact, nullptr);
    ASSERT_NE(face, nullptr);
    RELATION* pattern = c.Fact(c.person, d.eatsPattern, c.food, 1.0f);
    BINDING_SET set;
    DYN_ARRAY<RELATION*> output;
    EXPECT_EQ(DeriveResultRelation(d.fact, &pattern->data, &c.likesDefinition->data, &set, &output, 0.5f), 1);
    ASSERT_EQ(output.count, 1);
    RELATION* derived = output[0];
    CONCEPT* derivedFace = CONCEPT::GetInterface(derived);
    EXPECT_EQ(derived->data.S, c.alice);
    EXPECT_EQ(derived->data.L, derivedFace) << "the derived relation's own concept is its link";
    EXPECT_TRUE(CONCEPT::IsA(derivedFace, d.eats));
    EXPECT_EQ(derived->data.T, c.apple);
    EXPECT_FLOAT_EQ(derived->data.fTruth, 0.5f);
    CONCEPT* results = CONCEPT::GetSubElement(face, 5, 0);
    ASSERT_NE(derivedFace, nullptr);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(derivedFace, results));

    // Nothing to derive from: still 1, and the output list is left as it was.
    DYN_ARRAY<RELATION*> none;
    EXPECT_EQ(DeriveResultRelation(nullptr, &pattern->data, &c.likesDefinition->data, &set, &none, 1.0f), 1);
    EXPECT_EQ(DeriveResultRelation(d.fact, nullptr, &c.likesDefinition->data, &set, &none, 1.0f), 1);
    EXPECT_EQ(none.count, 0);
}

TEST(ScorePreconditions, TooManyPatternsEndWithAFailedScore)
{
    // Every pattern level is a recursion of the search: a list past the bound
    // scores 0 instead of going deeper.
    struct {
        const char* name;
        int32_t patterns;
        float expected;
    } cases[] = {
        {"at the bound", kMaxPatterns, kMaxPatterns * 0.5f},
        {"past the bound", kMaxPatterns + 1, 0.0f},
    };
    for (const auto& k : cases) {
        CLASSIFY_GRAPH c;
        c.Fact(c.alice, c.likes, c.apple, 0.5f);
        RELATION* pattern = c.Fact(c.person, c.likes, c.food, 1.0f);
        DYN_ARRAY<RELATION*> patterns;
        for (int32_t i = 0; i < k.patterns; ++i)
            *patterns.Push() = pattern;
        BINDING_SET set;
        Bind(&set, c.person, c.alice);
        EXPECT_FLOAT_EQ(ScorePreconditions(&set, &patterns, nullptr, nullptr, nullptr, nullptr), k.expected) << k.name;
    }
}

//-------------------------------------------------------------------------
// Classification
//-------------------------------------------------------------------------

// Two kinds of likes, each with one precondition:
//   eats   <person, eats, food>    if <person, owns, food>
//   wants  <person, wants, food>   if <person, sees, food>
// and a result of eats: <person, fedResult, food> (fedResult a kind of fed).
struct CLASS_GRAPH {
    CLASSIFY_GRAPH c;
    CONCEPT* owns = c.s.Act("owns");
    CONCEPT* sees = c.s.Act("sees");
    CONCEPT* fed = c.s.Act("fed");
    CONCEPT* eats = Kind("eats");
    CONCEPT* wants = Kind("wants");

    CLASS_GRAPH()
    {
        // A plain action link: the precondition walk follows inheritance.
        c.precondAction->conceptFlags |= 0x40;
        c.s.Define(owns, c.person, c.food);
        c.s.Define(sees, c.person, c.food);
        Precondition(eats, owns, "eatsIfOwned");
        Precondition(wants, sees, "wantsIfSeen");
    }

    CONCEPT* Kind(const char* name)
    {
        CONCEPT* k = Clean(c.g.Make(name, 2), kConceptAction);
        c.g.Parent(k, c.likes);
        c.s.Define(k, c.person, c.food);
        // An earlier instance makes it a class (an instance would take its class's preconditions).
        c.s.Plain((std::string(name) + "Before").c_str(), 3, k);
        return k;
    }

    // <cls, precondAction, P>, P standing for <person, P, food> with P a kind of link.
    void Precondition(CONCEPT* cls, CONCEPT* link, const char* name)
    {
        CONCEPT* p = c.s.Plain(name, 3, link);
        c.s.Define(p, c.person, c.food);
        CONCEPT::CreateRelation(cls, c.precondAction, p, nullptr, 1.0f, 0);
    }

    // The result pattern of eats: a child of its role 5 with a relation face.
    CONCEPT* AddResult()
    {
        CONCEPT* results = CONCEPT::GetSubElement(eats, 5, 1);
        CONCEPT* e = c.s.Plain("fedResult", 3, fed);
        c.g.Parent(e, results);
        c.s.Define(e, c.person, c.food);
        return e;
    }

    // The fact <alice, likes, apple> with its own concept face (its link).
    RELATION* Liking()
    {
        RELATION* r = c.Fact(c.alice, c.likes, c.apple, 1.0f);
        GetOrCreateRelationConcept(r, nullptr);
        return r;
    }
};

TEST(ClassifyRelation, TheClassWithTheBestSatisfiedPreconditionsWins)
{
    struct {
        const char* name;
        float owned;
        float seen;
        const char* winner;
    } cases[] = {
        {"owned more than seen: eats", 0.9f, 0.4f, "eats"},
        {"seen more than owned: wants", 0.3f, 0.8f, "wants"},
        {"only seen: wants", 0.0f, 0.5f, "wants"},
        {"nothing known: no class", 0.0f, 0.0f, nullptr},
    };
    for (const auto& k : cases) {
        CLASS_GRAPH m;
        CLASSIFY_GRAPH& c = m.c;
        if (k.owned > 0.0f)
            c.Fact(c.alice, m.owns, c.apple, k.owned);
        if (k.seen > 0.0f)
            c.Fact(c.alice, m.sees, c.apple, k.seen);
        // The same facts about someone else do not count for alice.
        c.Fact(c.bob, m.owns, c.apple, 1.0f);
        RELATION* r = m.Liking();
        CONCEPT* link = CONCEPT::Cast(r->data.L);
        ASSERT_NE(link, c.likes) << k.name;
        const float weightBefore = INTERFACEABLE::GetWeight(link);
        EXPECT_EQ(ClassifyRelation(r, 0), 1) << k.name;
        EXPECT_EQ(CONCEPT::IsA(link, m.eats) != 0, k.winner && std::string(k.winner) == "eats") << k.name;
        EXPECT_EQ(CONCEPT::IsA(link, m.wants) != 0, k.winner && std::string(k.winner) == "wants") << k.name;
        if (!k.winner)
            continue;
        CONCEPT* winner = std::string(k.winner) == "eats" ? m.eats : m.wants;
        // The new inheritance sits one instance level above the link's weight
        // (read before: the new level feeds back into the link's weight).
        int32_t found = 0;
        for (COMPLETE_RELATION* e : link->relationEnds) {
            if (!e || !e->relation || e->EndIndex() != 0 || !e->relation->data.IsInheritance(link, winner))
                continue;
            ++found;
            EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(e->relation), static_cast<int32_t>(weightBefore) + 1) << k.name;
        }
        EXPECT_EQ(found, 1) << k.name;
    }
}

TEST(ClassifyRelation, TheWinnersResultsAreDerivedForTheSameParticipants)
{
    CLASS_GRAPH m;
    CLASSIFY_GRAPH& c = m.c;
    m.AddResult();
    c.Fact(c.alice, m.owns, c.apple, 0.9f);
    RELATION* r = m.Liking();
    CONCEPT* link = CONCEPT::Cast(r->data.L);
    EXPECT_EQ(ClassifyRelation(r, 1), 1);
    ASSERT_TRUE(CONCEPT::IsA(link, m.eats));
    // <alice, a new kind of fed, apple>, a result of the classified relation.
    RELATION* derived = nullptr;
    for (COMPLETE_RELATION* e : c.alice->relationEnds) {
        if (!e || !e->relation || e->EndIndex() != 0)
            continue;
        CONCEPT* l = CONCEPT::Cast(e->relation->data.L);
        if (l && l != m.fed && CONCEPT::IsA(l, m.fed))
            derived = e->relation;
    }
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->data.T, c.apple) << "the bound participant, no new instance";
    EXPECT_EQ(derived->creationFlags & 1, 1);
    CONCEPT* results = CONCEPT::GetSubElement(link, 5, 0);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(CONCEPT::GetInterface(derived), results));

    // Without the results flag the class is still given, nothing is derived.
    CLASS_GRAPH quiet;
    quiet.AddResult();
    quiet.c.Fact(quiet.c.alice, quiet.owns, quiet.c.apple, 0.9f);
    RELATION* q = quiet.Liking();
    const int32_t before = quiet.c.RelationCount();
    EXPECT_EQ(ClassifyRelation(q, 0), 1);
    EXPECT_TRUE(CONCEPT::IsA(CONCEPT::Cast(q->data.L), quiet.eats));
    EXPECT_EQ(quiet.c.RelationCount(), before + 1) << "only the inheritance of the link";
}

TEST(ClassifyRelation, ARelationWithoutItsOwnFaceIsNotClassified)
{
    // Its link is the class itself, whose definition binds nothing of the
    // fact: no class is satisfied, and the class is never made a kind of its
    // own child (a cycle) nor given results.
    CLASS_GRAPH m;
    CLASSIFY_GRAPH& c = m.c;
    m.AddResult();
    c.Fact(c.alice, m.owns, c.apple, 0.9f);
    RELATION* r = c.Fact(c.alice, c.likes, c.apple, 1.0f);
    const int32_t conceptsBefore = c.ConceptCount();
    const int32_t before = c.RelationCount();
    EXPECT_EQ(ClassifyRelation(r, 1), 1) << "as a classification without candidate";
    EXPECT_EQ(c.RelationCount(), before) << "no results derived for the class itself";
    EXPECT_EQ(c.ConceptCount(), conceptsBefore);
    EXPECT_FALSE(CONCEPT::IsA(c.likes, m.eats));
}

} // namespace
