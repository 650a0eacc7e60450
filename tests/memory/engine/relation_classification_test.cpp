// Tests of the bindings, the backtracking precondition score, derivation and
// classification: self and repeated bindings, chains of bindings (a cycle
// ends), scores of matched, negated and opposite-sign patterns, derived ends
// made as new instances, and the classifications that change nothing.
#include "memory/engine/relation_classification.h"

#include "classification_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Patterns are relations whose ends may be classes, such as <person, likes, food>, and a
// BINDING_SET records values for those classes. The tests follow that set from plain binding and
// chained look-up, through the precondition search that extends it while matching facts, to
// derivation, which fills a pattern's ends from it and adds new instances to it. Relation and
// concept counts taken before a call show whether the memory was changed. Search outputs are lists
// of pointers, given back with ReleaseSearchOutputs after the last read.
TEST(Bindings, SelfAndRepeatedBindingsAreNotRecorded)
{
    CLASSIFY_GRAPH c;
    struct {
        const char* name;
        CONCEPT* variable;
        CONCEPT* value;
        int32_t expectedCount;
    } cases[] = {
        {"to itself", c.person, c.person, 0},
        {"new binding", c.person, c.alice, 1},
        {"same again", c.person, c.alice, 1},
        {"other value", c.person, c.bob, 2},
        {"null value", c.food, nullptr, 2},
    };
    BINDING_SET set;
    const int32_t relationsBefore = c.RelationCount();
    // One set serves all rows, so the expected counts build up in table order: 0, 1, 1, 2, 2.
    // Binding person to bob after alice adds a second entry instead of replacing the first.
    for (const auto& k : cases) {
        Bind(&set, k.variable, k.value);
        EXPECT_EQ(set.bindings.count, k.expectedCount) << k.name;
    }
    // A binding lives in its set only: the memory is left as it was.
    EXPECT_EQ(c.RelationCount(), relationsBefore);
}

TEST(Bindings, LookupFollowsChainsFromInheritanceOnly)
{
    CLASSIFY_GRAPH c;
    // V -> X -> Y: a kind of V reaches Y through X; V itself, bound exactly, stops at X.
    CONCEPT* v = c.s.Plain("V", 2, c.s.entity);
    CONCEPT* e = c.s.Plain("E", 3, v);
    CONCEPT* x = c.s.Plain("X", 2, c.s.entity);
    CONCEPT* y = c.s.Plain("Y", 2, c.s.entity);
    c.s.Plain("x1", 3, x);
    c.s.Plain("y1", 3, y);
    BINDING_SET set;
    // Looking up E finds V by inheritance, takes X, finds X bound in turn and ends at Y. Looking
    // up V hits its own entry and returns X without following on.
    Bind(&set, v, x);
    Bind(&set, x, y);
    // The same two bindings are made with exact set, so only the mode can explain a different
    // answer: E has no entry of its own and yields null.
    BINDING_SET exact;
    exact.exact = 1;
    Bind(&exact, v, x);
    Bind(&exact, x, y);
    struct {
        const char* name;
        BINDING_SET* set;
        CONCEPT* element;
        CONCEPT* expected;
    } cases[] = {
        {"kind of V follows the chain", &set, e, y},
        {"V bound exactly stops at X", &set, v, x},
        {"X bound exactly", &set, x, y},
        {"unbound", &set, c.apple, nullptr},
        {"exact mode: direct only", &exact, v, x},
        {"exact mode: no inheritance", &exact, e, nullptr},
    };
    for (const auto& k : cases)
        EXPECT_EQ(N(LookupBinding(k.set, k.element)), N(k.expected)) << k.name;
}

TEST(Bindings, CyclicChainEndsWithAnAnswer)
{
    CLASSIFY_GRAPH c;
    // A bound to b1 (a kind of B), B bound to a1 (a kind of A): each look-up
    // by inheritance leads to the other.
    CONCEPT* a = c.s.Plain("A", 2, c.s.entity);
    CONCEPT* b = c.s.Plain("B", 2, c.s.entity);
    CONCEPT* a1 = c.s.Plain("a1", 3, a);
    CONCEPT* b1 = c.s.Plain("b1", 3, b);
    CONCEPT* e = c.s.Plain("e", 3, a);
    BINDING_SET set;
    Bind(&set, a, b1);
    Bind(&set, b, a1);
    // From e the look-up goes to b1 through A, to a1 through B, to b1 through A again, and so on;
    // without a stop it would never return.
    CONCEPT* found = LookupBinding(&set, e);
    EXPECT_TRUE(found == a1 || found == b1) << N(found);
}

TEST(Bindings, CopyAndClear)
{
    CLASSIFY_GRAPH c;
    BINDING_SET set;
    set.exact = 1;
    Bind(&set, c.person, c.alice);
    Bind(&set, c.food, c.apple);
    BINDING_SET copy;
    CopyBindings(&copy, &set);
    ASSERT_EQ(copy.bindings.count, 2);
    EXPECT_EQ(copy.exact, 1);
    EXPECT_EQ(LookupBinding(&copy, c.food), c.apple);
    ClearBindings(&set);
    EXPECT_EQ(set.bindings.count, 0);
    EXPECT_EQ(LookupBinding(&copy, c.person), c.alice) << "the copy is independent";
}

TEST(BindDefinitionEnds, BindsEachEndOfThePattern)
{
    CLASSIFY_GRAPH c;
    RELATION* fact = c.Fact(c.alice, c.likes, c.apple, 1.0f);
    BINDING_SET set;
    // Ends are paired by position, so S binds person to alice and T binds food to apple. The link
    // is likes on both sides, and a binding to itself is not recorded.
    BindDefinitionEnds(&fact->data, &c.likesDefinition->data, &set);
    EXPECT_EQ(LookupBinding(&set, c.person), c.alice);
    EXPECT_EQ(LookupBinding(&set, c.food), c.apple);
    EXPECT_EQ(LookupBinding(&set, c.likes), nullptr) << "the same link binds nothing";
}

TEST(ScorePreconditions, ScoresAsTheSumOfMatchedTruths)
{
    struct {
        const char* name;
        bool withPattern;
        float patternTruth;
        bool withFact;
        float factTruth;
        float expected;
    } cases[] = {
        {"empty list", false, 0.0f, false, 0.0f, 1.0f},
        {"positive pattern matched", true, 1.0f, true, 0.75f, 0.75f},
        {"positive pattern, nothing known", true, 1.0f, false, 0.0f, 0.0f},
        {"negated pattern satisfied by absence", true, -0.5f, false, 0.0f, 0.5f},
        {"opposite sign is never matched", true, 1.0f, true, -0.75f, 0.0f},
        {"negated pattern matched counts |truth|", true, -0.5f, true, -0.25f, 0.5f},
    };
    for (const auto& k : cases) {
        CLASSIFY_GRAPH c;
        DYN_ARRAY<RELATION*> patterns;
        if (k.withPattern)
            *patterns.Push() = c.Fact(c.person, c.likes, c.food, k.patternTruth);
        if (k.withFact)
            c.Fact(c.alice, c.likes, c.apple, k.factTruth);
        // The bound person gives the search an end to start from; without it, the pattern's two
        // class ends would leave nothing to search by.
        BINDING_SET set;
        Bind(&set, c.person, c.alice);
        DYN_ARRAY<RELATION*> leftovers;
        // A matched positive pattern contributes the fact's 0.75. A negated pattern of -0.5
        // contributes its own 0.5 whether no fact exists or one of -0.25 does, so the 0.25 does
        // not enter the score.
        const float score = ScorePreconditions(&set, &patterns, nullptr, nullptr, nullptr, &leftovers);
        EXPECT_FLOAT_EQ(score, k.expected) << k.name;
    }
}

TEST(ScorePreconditions, BestBindingsAreReturned)
{
    CLASSIFY_GRAPH c;
    DYN_ARRAY<RELATION*> patterns;
    *patterns.Push() = c.Fact(c.person, c.likes, c.food, 1.0f);
    c.Fact(c.alice, c.likes, c.apple, 0.5f);
    BINDING_SET set;
    Bind(&set, c.person, c.alice);
    DYN_ARRAY<BINDING_SET*> bindings;
    DYN_ARRAY<MATCH_STACK*> stacks;
    int32_t best = -1;
    EXPECT_FLOAT_EQ(ScorePreconditions(&set, &patterns, &bindings, &stacks, &best, nullptr), 0.5f);
    ASSERT_GE(best, 0);
    ASSERT_LT(best, bindings.count);
    EXPECT_EQ(N(LookupBinding(bindings[best], c.food)), "apple");
    // The two lists run in parallel: the same index picks a solution's bindings and the facts
    // matched for it, here one slot for the one pattern.
    ASSERT_EQ(stacks.count, bindings.count);
    ASSERT_EQ(stacks[best]->count, 1);
    EXPECT_EQ((*stacks[best])[0]->data.T, c.apple);
    ReleaseSearchOutputs(&bindings, &stacks);
    EXPECT_EQ(bindings.count, 0);
}

TEST(ScorePreconditions, OppositeSignCandidateLeavesTheNegatedPatternUnmatched)
{
    CLASSIFY_GRAPH c;
    DYN_ARRAY<RELATION*> patterns;
    *patterns.Push() = c.Fact(c.person, c.likes, c.food, -0.5f);
    c.Fact(c.alice, c.likes, c.apple, 0.75f);
    BINDING_SET set;
    Bind(&set, c.person, c.alice);
    DYN_ARRAY<BINDING_SET*> bindings;
    DYN_ARRAY<MATCH_STACK*> stacks;
    int32_t best = -1;
    EXPECT_FLOAT_EQ(ScorePreconditions(&set, &patterns, &bindings, &stacks, &best, nullptr), 0.5f);
    ASSERT_GE(best, 0);
    ASSERT_EQ(stacks[best]->count, 1);
    // An unmatched negated pattern still takes its slot, so a reader of the stack must expect null
    // entries.
    EXPECT_EQ((*stacks[best])[0], nullptr) << "satisfied by absence, not by the positive fact";
    EXPECT_EQ(LookupBinding(bindings[best], c.food), nullptr);
    ReleaseSearchOutputs(&bindings, &stacks);
}

TEST(ScorePreconditions, UnbindablePatternIsALeftover)
{
    CLASSIFY_GRAPH c;
    DYN_ARRAY<RELATION*> patterns;
    RELATION* pattern = c.Fact(c.person, c.likes, c.food, 1.0f);
    *patterns.Push() = pattern;
    BINDING_SET set; // nothing bound and no instance end: no pivot
    DYN_ARRAY<RELATION*> leftovers;
    // The positive pattern cannot be searched for, so it adds 0 and is handed back through the
    // last argument.
    EXPECT_FLOAT_EQ(ScorePreconditions(&set, &patterns, nullptr, nullptr, nullptr, &leftovers), 0.0f);
    ASSERT_EQ(leftovers.count, 1);
    EXPECT_EQ(leftovers[0], pattern);
}

TEST(FindNextBindableRelation, PivotIsTheEndWithFewestRelations)
{
    CLASSIFY_GRAPH c;
    // alice has more relations than apple: apple is the pivot.
    c.Fact(c.alice, c.likes, c.bread, 1.0f);
    // This fact adds to alice and apple alike; the one with bread adds to alice but not to apple,
    // and so tips the choice to apple.
    c.Fact(c.alice, c.likes, c.apple, 1.0f);
    DYN_ARRAY<RELATION*> patterns;
    // Two class ends and an empty set make this pattern unusable as a start. Being pushed first,
    // it forces the search to look further and reorder the list.
    RELATION* unbindable = c.Fact(c.person, c.likes, c.food, 1.0f);
    RELATION* bindable = c.Fact(c.alice, c.likes, c.apple, 0.5f);
    *patterns.Push() = unbindable;
    *patterns.Push() = bindable;
    BINDING_SET set;
    RELATION_DATA_t out;
    CONCEPT* pivot = FindNextBindableRelation(&patterns, 0, &set, &out);
    EXPECT_EQ(N(pivot), "apple");
    EXPECT_EQ(patterns[0], bindable) << "the bindable pattern moves to the start";
    EXPECT_EQ(out.S, c.alice);
    EXPECT_EQ(out.flags & kRelationHeld, 0u);
}

TEST(Derivation, ClassEndsBecomeBoundValuesOrNewInstances)
{
    CLASSIFY_GRAPH c;
    BINDING_SET set;
    Bind(&set, c.person, c.alice);
    RELATION* pattern = c.Fact(c.person, c.likes, c.food, 1.0f);
    DYN_ARRAY<CONCEPT*> created;
    // Only person is bound. The call adds the missing entry for food to the set, so a later
    // pattern under the same set that names food can meet the same participant.
    RELATION* derived = CreateDerivedRelation(&pattern->data, &set, 1.0f, &created);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->data.S, c.alice) << "bound class";
    EXPECT_EQ(derived->data.L, c.likes) << "a class link stays";
    ASSERT_EQ(created.count, 1) << "unbound class: a new instance";
    EXPECT_EQ(derived->data.T, created[0]);
    EXPECT_TRUE(CONCEPT::IsA(created[0], c.food));
    EXPECT_EQ(LookupBinding(&set, c.food), created[0]) << "the new instance is bound to its class";
    EXPECT_EQ(derived->creationFlags & 1, 1);
}

TEST(ClassifyRelation, NothingChangesWithoutAModelOrCandidate)
{
    CLASSIFY_GRAPH c;
    // An inheritance link as model link: no classification.
    CONCEPT* isLink = c.s.Act("isLinkLike");
    isLink->conceptFlags |= kConceptInheritanceLink;
    CONCEPT* knows = c.s.Act("knows");
    c.s.Define(knows, c.alice, isLink);
    RELATION* definitionOfKnows = CONCEPT::GetDefiningRelation(knows);
    ASSERT_NE(definitionOfKnows, nullptr);
    struct {
        const char* name;
        RELATION* relation;
        int32_t expected;
    } cases[] = {
        {"null", nullptr, 0},
        {"class link without candidate children", c.Fact(c.alice, c.likes, c.apple, 1.0f), 1},
    };
    for (const auto& k : cases) {
        // Read after the table is built, since its initializer already adds the <alice, likes,
        // apple> fact.
        const int32_t relationsBefore = c.RelationCount();
        // The answer 1 also covers a relation for which no class was found, so it cannot be read
        // as a sign that something was classified.
        EXPECT_EQ(ClassifyRelation(k.relation, 1), k.expected) << k.name;
        EXPECT_EQ(c.RelationCount(), relationsBefore) << k.name;
    }
}

TEST(ReclassifyNeighbours, ClassEndWithPlainLinkDoesNothing)
{
    CLASSIFY_GRAPH c;
    RELATION* r = c.Fact(c.person, c.likes, c.apple, 1.0f);
    c.Fact(c.apple, c.likes, c.bread, 1.0f);
    const int32_t relationsBefore = c.RelationCount();
    // Concepts are counted as well, because a derivation can make new instances besides relations.
    const int32_t conceptsBefore = c.ConceptCount();
    ReclassifyNeighbours(r);
    EXPECT_EQ(c.RelationCount(), relationsBefore);
    EXPECT_EQ(c.ConceptCount(), conceptsBefore);
}

TEST(AlignImpliedAction, AnswersTheTargetEnd)
{
    CLASSIFY_GRAPH c;
    RELATION* r = c.Fact(c.alice, c.likes, c.apple, 1.0f);
    // A plain likes relation implies no action to align, yet its T end is still returned; a null
    // relation has no end to give and answers null.
    EXPECT_EQ(AlignImpliedAction(nullptr, r), c.apple);
    EXPECT_EQ(AlignImpliedAction(nullptr, nullptr), nullptr);
}

} // namespace
