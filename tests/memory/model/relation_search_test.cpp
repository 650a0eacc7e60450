// Tests of CONCEPT::FindRelation: slot and flag rules, resuming through the
// caller's iterator, inherited relations, and the report of hits as deferred
// relation changes.
#include "graph_fixture.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Colour <- {black, brown}; Rex is a Dog; Rex is black, Dog is brown and eats Bone.
struct COLOURED : GRAPH {
    CONCEPT* colourClass = Make("Colour", 1);
    CONCEPT* black = Make("black", 2);
    CONCEPT* brown = Make("brown", 2);
    CONCEPT* bone = Make("Bone", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* colour = Make("colour", 0);
    CONCEPT* eats = Make("eats", 0);
    CONCEPT* universal = Make("Anything", 0, kConceptUniversalParent);
    RELATION* blackIs = Parent(black, colourClass);
    RELATION* brownIs = Parent(brown, colourClass);
    RELATION* rexIsDog = Parent(rex, dog);
    RELATION* rexColour = CONCEPT::CreateRelation(rex, colour, black, nullptr, 1.0f, 0);
    RELATION* dogColour = CONCEPT::CreateRelation(dog, colour, brown, nullptr, 1.0f, 0);
    RELATION* dogEats = CONCEPT::CreateRelation(dog, eats, bone, nullptr, 1.0f, 0);
};

std::vector<CONCEPT*> FindAll(CONCEPT* node, CONCEPT* cls, uint32_t flags)
{
    std::vector<CONCEPT*> found;
    RITER it(node, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    for (int guard = 0; guard < 100; ++guard) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(node, &result, cls, flags, &it);
        if (!result.entry->relation)
            break;
        found.push_back(result.element);
    }
    return found;
}

TEST(RelationSearch, FindRelationFlags)
{
    COLOURED g;
    struct {
        CONCEPT* cls;
        uint32_t flags;
        std::vector<CONCEPT*> expected;
        const char* what;
    } cases[] = {
        {g.colourClass, 0, {g.black, g.brown}, "own first, then inherited; resumed by the iterator"},
        {g.colourClass, 0x2, {g.brown}, "0x2: the queued elements only"},
        {g.colourClass, 0x80, {}, "0x80: never the element at T"},
        {g.black, 0x8000, {g.black}, "0x8000: identity"},
        {g.colourClass, 0x8000, {}, "identity: a kind is not enough"},
        {g.colourClass, 0x8, {}, "0x8: Rex stands at S in all of them"},
        {g.universal, 0, {}, "a universal class finds nothing"},
        {g.dog, 0, {g.rex, g.rex, g.dog, g.dog}, "the view's S (Rex) matches; the answer is the own relation's S"},
        {g.dog, 0x20, {g.dog}, "0x20: never the element at S; T of Rex's parent relation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAll(g.rex, c.cls, c.flags), c.expected) << c.what;
    g.dogColour->data.flags |= kRelationNoExpand;
    EXPECT_EQ(FindAll(g.rex, g.colourClass, 0), (std::vector<CONCEPT*>{g.black})) << "relation flag 0x20 is skipped";
    EXPECT_EQ(FindAll(g.rex, g.colourClass, 0x4), (std::vector<CONCEPT*>{g.black, g.brown})) << "unless 0x4";
    g.rexColour->data.SetTruth(-1.0f, 0);
    EXPECT_EQ(FindAll(g.rex, g.dog, 0x1004).size(), 3u) << "0x1000: Rex's slot counts only in positive relations";
}

TEST(RelationSearch, HitsAreReportedAsDeferredChanges)
{
    COLOURED g;
    g.memory.internalFlags |= kMemoryReady;
    {
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.flags |= kRiterReportHits;
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(g.rex, &result, g.bone, 0, &it);
        ASSERT_EQ(result.entry->relation, g.dogEats);
        ASSERT_EQ(g.memory.deferredChanges.count, 2) << "the hit and the record it was reached through";
        EXPECT_EQ(g.memory.deferredChanges[0].entry->relation, g.dogEats);
        EXPECT_EQ(g.memory.deferredChanges[1].entry->relation, g.rexIsDog);
        EXPECT_EQ(g.memory.deferredChanges[0].energy, 20);
    }
    EXPECT_EQ(g.memory.deferredChanges.count, 0) << "applied when the iterator ended";
    {
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.flags |= kRiterReportHits | kRiterFlushAtOnce;
        RITER other(g.dog, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(g.rex, &result, g.black, 0x8000, &it);
        EXPECT_EQ(g.memory.deferredChanges.count, 0) << "flushed at once, whatever iterators live";
    }
}

TEST(RelationSearch, SearchRelationsByPattern)
{
    COLOURED g;
    RELATION_DATA_t colourOfRex(g.rex, g.colour, g.colourClass, nullptr, 1.0f, 0);
    RELATION_DATA_t dogEatsBone(g.dog, g.eats, g.bone, nullptr, 1.0f, 0);
    RELATION_DATA_t rexEatsColour(g.rex, g.eats, g.colourClass, nullptr, 1.0f, 0);
    struct {
        const RELATION_DATA_t* pattern;
        uint32_t flags;
        std::vector<RELATION*> expected;
        const char* what;
    } cases[] = {
        {&colourOfRex, 0, {g.rexColour, g.dogColour}, "Rex at S: own, then inherited through the view"},
        {&colourOfRex, 0x2, {g.dogColour}, "0x2: the queued elements only"},
        {&dogEatsBone, 0, {g.dogEats}, "Rex not in the pattern: the whole view matched"},
        {&rexEatsColour, 0, {}, "no such relation"},
    };
    for (const auto& c : cases) {
        std::vector<RELATION*> found;
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 10; ++guard) {
            CONCEPT::SEARCH_RESULT result;
            CONCEPT::SearchRelations(g.rex, &result, c.pattern, &it, c.flags);
            if (!result.entry->relation)
                break;
            EXPECT_EQ(result.element, CONCEPT::Cast(result.entry->relation->data.L)) << c.what;
            found.push_back(result.entry->relation);
        }
        EXPECT_EQ(found, c.expected) << c.what;
    }
    CONCEPT::SEARCH_RESULT result;
    CONCEPT::SearchRelations(g.rex, &result, &dogEatsBone, nullptr, 0x1);
    EXPECT_EQ(result.entry->relation, nullptr) << "a local plain walk sees Rex's own relations only";
    CONCEPT::SearchRelations(g.rex, &result, &colourOfRex, nullptr, 0x1);
    EXPECT_EQ(result.entry->relation, g.rexColour);
}

} // namespace
