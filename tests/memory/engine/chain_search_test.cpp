// Tests of the chain searches: a chain accepted when the subject is a kind of
// the concept reached and the truths agree in sign, cyclic data that ends the
// search, a chain deeper than the bound that fails instead of exhausting the
// stack, the tool of ownership, the holds question and the role check.
#include "memory/engine/relation_questions.h"

#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives a relation as its three end names, so an expectation can be written as a literal and a
// failure shows readable triples. The fourth end P is left out; a test that cares about it checks
// it separately.
std::string TripleText(RELATION* relation)
{
    // A search that finds nothing yields this text, so the tables can expect "no chain" in the
    // same column as a triple.
    if (!relation)
        return "(null)";
    return "<" + N(relation->data.S) + "," + N(relation->data.L) + "," + N(relation->data.T) + ">";
}

//   animal +- dog +- puppy;  <animal, likes, bone>;  cat (no relation)
struct CHAINS {
    // Members are initialised in declaration order, and each initialiser uses earlier ones: s must
    // stay first, and animal, dog and puppy must keep their order.
    STRUCTURE_GRAPH s;
    CONCEPT* likes = s.Link("likesAction");
    CONCEPT* animal = s.Plain("animal", 2, s.entity);
    CONCEPT* dog = s.Plain("dog", 3, animal);
    CONCEPT* puppy = s.Plain("puppy", 4, dog);
    CONCEPT* cat = s.Plain("cat", 3, s.entity);
    CONCEPT* bone = s.Plain("bone", 3, s.entity);

    // The body runs after the member initialisers, so the flag is set once the base concepts stand
    // and covers whatever a test adds afterwards.
    CHAINS() { s.g.memory.internalFlags |= kMemoryNoDerivation; }
};

TEST(ChainSearch, AcceptsAChainWhoseTruthsAgree)
{
    struct {
        const char* what;
        float likesTruth;
        const char* from;
        // The relation expected is the chain's link nearest the searcher, not the one that reaches
        // the bone. For puppy the chain runs puppy, dog, animal, bone; puppy is a kind of dog, so
        // the link leaving dog comes back.
        const char* expected;
    } cases[] = {
        {"a dog is an animal, which likes bones", 1.0f, "dog", "<animal,likesAction,bone>"},
        {"a puppy: one step further back", 1.0f, "puppy", "<dog,inheriteAction,animal>"},
        {"a dislike does not agree with the inheritance", -1.0f, "dog", "(null)"},
        {"nothing leads to a cat", 1.0f, "cat", "(null)"},
    };
    for (const auto& c : cases) {
        // A fresh graph for each row keeps one row's likes relation, and its truth, out of the
        // next.
        CHAINS g;
        CONCEPT::CreateRelation(g.animal, g.likes, g.bone, nullptr, c.likesTruth, 0);
        CONCEPT* from = g.s.g.memory.FindConceptByName(c.from);
        ASSERT_NE(from, nullptr) << c.what;
        EXPECT_EQ(TripleText(SearchRelationChain(from, g.bone)), c.expected) << c.what;
    }
    CHAINS g;
    EXPECT_EQ(SearchRelationChain(nullptr, g.bone), nullptr);
    EXPECT_EQ(SearchRelationChain(g.dog, nullptr), nullptr);
}

TEST(ChainSearch, CyclicDataEndsTheSearch)
{
    // ring1 -> ring2 -> ring3 -> ring1, nothing related to the cat.
    CHAINS g;
    CONCEPT* ring[3];
    for (int i = 0; i < 3; ++i)
        ring[i] = g.s.Plain(("ring" + std::to_string(i + 1)).c_str(), 3, g.s.entity);
    // The remainder closes the ring: for i = 2 the target is ring[0]. Going back from ring1
    // through ring3 and ring2 therefore returns to ring1 without meeting the cat.
    for (int i = 0; i < 3; ++i)
        CONCEPT::CreateRelation(ring[i], g.likes, ring[(i + 1) % 3], nullptr, 1.0f, 0);
    EXPECT_EQ(SearchRelationChain(g.cat, ring[0]), nullptr);
    // The same ring with the cat a kind of one of its concepts: found.
    g.s.g.Parent(g.cat, ring[1]);
    // ring2 reaches ring1 in two links, by way of ring3, and the first of them is the answer.
    EXPECT_EQ(TripleText(SearchRelationChain(g.cat, ring[0])), "<ring2,likesAction,ring3>");
}

TEST(ChainSearch, AChainDeeperThanTheBoundFails)
{
    // first -> n1 -> ... -> n(k); the searcher is a kind of the first.
    struct {
        int32_t length;
        // Length counts likes links, so a row builds length + 1 concepts. The last row expects
        // failure only as long as kMaxChainDepth stays below 1000.
        bool found;
    } cases[] = {{10, true}, {kMaxChainDepth - 1, true}, {kMaxChainDepth + 50, false}, {1000, false}};
    for (const auto& c : cases) {
        CHAINS g;
        std::vector<CONCEPT*> chain;
        chain.push_back(g.s.Plain("n0", 3, g.s.entity));
        for (int32_t i = 1; i <= c.length; ++i) {
            chain.push_back(g.s.Plain(("n" + std::to_string(i)).c_str(), 3, g.s.entity));
            CONCEPT::CreateRelation(chain[i - 1], g.likes, chain[i], nullptr, 1.0f, 0);
        }
        // Being a kind of n0 alone, the searcher can be matched only at the far end, which forces
        // the search through the whole chain.
        CONCEPT* searcher = g.s.Plain("searcher", 4, chain[0]);
        RELATION* found = SearchRelationChain(searcher, chain.back());
        EXPECT_EQ(found != nullptr, c.found) << "length " << c.length;
        // EXPECT_EQ does not stop the test, so the pointer is checked again before it is read.
        if (c.found && found) {
            EXPECT_EQ(found->data.S, chain[0]) << "length " << c.length;
        }
    }
}

TEST(ChainSearch, ToolOfOwnership)
{
    CHAINS g;
    CONCEPT* own = g.s.Link("ownAction");
    CONCEPT* key = g.s.Plain("key", 3, g.s.entity);
    CONCEPT::CreateRelation(g.dog, g.likes, key, nullptr, 1.0f, 0);
    // The pattern is a local value describing <dog, likes, bone>; no such relation is created in
    // the graph.
    RELATION_DATA_t pattern(g.dog, g.likes, g.bone, nullptr, 1.0f, 0);
    EXPECT_EQ(SearchThroughTool(&pattern, key), nullptr) << "liking a key is not owning it";
    // Created only after the check above, which needs a graph where the dog merely likes the key.
    RELATION* owns = CONCEPT::CreateRelation(g.dog, own, key, nullptr, 1.0f, 0);
    EXPECT_EQ(TripleText(SearchThroughTool(&pattern, key)), TripleText(owns));
    EXPECT_EQ(SearchThroughTool(&pattern, nullptr), nullptr);
    EXPECT_EQ(SearchThroughTool(nullptr, key), nullptr);
}

TEST(ChainSearch, HoldsQuestions)
{
    CHAINS g;
    CONCEPT* whWord = g.s.Plain("whWord", 1, g.s.entity);
    RELATION* likesBone = CONCEPT::CreateRelation(g.dog, g.likes, g.bone, nullptr, 1.0f, 0);
    struct {
        const char* what;
        CONCEPT* t;
        // Index of the end being asked for, counted S, L, T, P from 0: 2 leaves the target open,
        // with whWord in its place, and -1 leaves none open.
        int32_t openEnd;
        RELATION* expected;
    } cases[] = {
        {"does a dog like bones", g.bone, -1, likesBone},
        {"what does a dog like", whWord, 2, likesBone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TripleText(QueryRelation(g.dog, g.likes, c.t, nullptr, 0.0f, c.openEnd, 1)), TripleText(c.expected)) << c.what;
}

TEST(ChainSearch, RoleCheckMakesTheRelationTheRightWayRound)
{
    CHAINS g;
    CONCEPT* feed = g.s.Link("feedAction");
    // The definition sets the roles: an animal feeds, a bone is the target. Dog fits the first as
    // a kind of animal; cat, placed directly under entity, fits neither.
    g.s.Define(feed, g.animal, g.bone);
    CONCEPT* day = g.s.Plain("day", 2, g.s.entity);
    struct {
        const char* what;
        CONCEPT* s;
        CONCEPT* t;
        bool made;
    } cases[] = {
        {"<bone, feed, dog>: made as <dog, feed, bone>", g.bone, g.dog, true},
        {"already the right way round: nothing made", g.dog, g.bone, false},
        {"no role fits: nothing made", g.cat, g.bone, false},
    };
    for (const auto& c : cases) {
        // All rows share one graph and run in order, so the second asks about <dog, feed, bone>
        // after the first has produced that triple.
        RELATION* made = QueryRelation(c.s, feed, c.t, day, 1.0f, -1, 1);
        EXPECT_EQ(made != nullptr, c.made) << c.what;
        if (c.made && made) {
            // The ends come back exchanged: asked with S = bone and T = dog, the relation has dog
            // as S and bone as T.
            EXPECT_EQ(made->data.S, c.t) << c.what;
            EXPECT_EQ(made->data.T, c.s) << c.what;
            EXPECT_EQ(made->data.P, day) << "the pattern's fourth end, not the subject again: " << c.what;
        }
    }
}

} // namespace
