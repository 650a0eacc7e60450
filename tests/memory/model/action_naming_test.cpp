// Tests of the naming helpers of actions: name prefixes before a word, role
// concept names, the named child of a concept, the fourth end written into a
// defining relation, and the timed creations' lists kept per thread.
#include "memory/model/action_naming.h"

#include "graph_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// The cut falls at the last occurrence of the word that starts after index 0. In "eatActionAction"
// that is index 9, leaving "eatAction"; in "ActionAction" it is index 6, leaving "Action".
// "Action" matches at index 0 alone, so the name comes back whole, as it does when the word is
// absent.
TEST(ActionNaming, ThePrefixEndsBeforeTheLastWordAfterTheFirstCharacter)
{
    GRAPH g;
    struct {
        const char* name;
        const char* word;
        const char* prefix;
    } cases[] = {
        {"eatAction", "Action", "eat"},
        {"Action", "Action", "Action"}, // the word at the start is no suffix
        {"manger", "Action", "manger"},
        {"eatActionAction", "Action", "eatAction"}, // the last occurrence
        {"ActionAction", "Action", "Action"},
        {"buyResult", "Result", "buy"},
        {"xAction", "Action", "x"},
        {"drinkAction", "", "drinkAction"}, // no word: the whole name
    };
    for (const auto& c : cases) {
        CONCEPT* node = g.Make(c.name, 1);
        // Prefilled, so a call that wrote nothing would fail the comparison below.
        char buffer[64] = "garbage";
        const int32_t length = ActionNamePrefix(c.word, node, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.prefix) << c.name << " / " << c.word;
        EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.prefix))) << c.name;
        // A null buffer of size 0 only measures; it must give the same length as the copying call.
        EXPECT_EQ(ActionNamePrefix(c.word, node, nullptr, 0), length) << c.name << ": no buffer";
    }
}

// The result is the full prefix length whatever fits: size 4 copies "bre" and its terminator yet
// still returns 9. A result not below the size therefore tells a caller that the copy was cut.
TEST(ActionNaming, ThePrefixCopyIsBoundedByTheBuffer)
{
    GRAPH g;
    CONCEPT* node = g.Make("breakfastAction", 1);
    struct {
        int32_t size;
        const char* copied;
    } cases[] = {{1, ""}, {4, "bre"}, {10, "breakfast"}, {64, "breakfast"}};
    for (const auto& c : cases) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ActionNamePrefix("Action", node, buffer, c.size), 9) << "size " << c.size;
        EXPECT_EQ(std::string(buffer), c.copied) << "size " << c.size;
        // At size 64 the probed byte would lie outside the array itself, so only the smaller sizes
        // can check it.
        if (c.size < 64) {
            EXPECT_EQ(buffer[c.size], 'x') << "size " << c.size << ": nothing written past the buffer";
        }
    }
    // A null element must still terminate the buffer; otherwise the caller would go on reading the
    // old "keep".
    char buffer[8] = "keep";
    EXPECT_EQ(ActionNamePrefix("Action", nullptr, buffer, sizeof buffer), 0) << "no element: no name";
    EXPECT_EQ(std::string(buffer), "");
}

// Valid roles here run from 0 to 6. Roles 0 and 5 fall back on a handle's name while no concept
// bears it, whereas role 6 has no name until geoPosAction has a defining relation.
TEST(ActionNaming, RoleConceptsAreTheHandlesAndGeoPosTarget)
{
    GRAPH g;
    EXPECT_STREQ(RoleConceptName(&g.memory, 0), "Actor") << "the handle's name while the memory has no Actor";
    EXPECT_STREQ(RoleConceptName(&g.memory, 5), "Result");
    EXPECT_STREQ(RoleConceptName(&g.memory, 6), "") << "no geoPosAction";
    EXPECT_EQ(GetRoleConcept(&g.memory, 7), nullptr);
    EXPECT_EQ(GetRoleConcept(&g.memory, -1), nullptr);
    EXPECT_EQ(GetRoleConcept(nullptr, 0), nullptr);
    // These concepts come after the checks on the empty memory, which depend on their absence.
    // Role 6 has already been asked for once, so that earlier miss must not stick.
    CONCEPT* tool = g.Make("Tool", 1);
    CONCEPT* geoPos = g.Make("geoPosAction", 2);
    CONCEPT* somewhere = g.Make("somewhere", 1);
    CONCEPT* thing = g.Make("thing", 1);
    // Role 6 answers with the third end of this relation, "somewhere", and not with geoPosAction
    // itself. Attaching the relation to geoPos is what makes it the defining one.
    RELATION* definition = g.memory.NewRelation(RELATION_DATA_t(thing, geoPos, somewhere, nullptr, 1.0f, 0), 0x80);
    INTERFACEABLE::Attach(geoPos, definition, 1);
    EXPECT_EQ(GetRoleConcept(&g.memory, 4), tool);
    EXPECT_EQ(GetRoleConcept(&g.memory, 6), somewhere);
    EXPECT_STREQ(RoleConceptName(&g.memory, 6), "somewhere");
}

TEST(ActionNaming, TheNamedChildOfAConceptGivenByNameId)
{
    GRAPH g;
    CONCEPT* fruit = g.Make("fruit", 1);
    CONCEPT* apple = g.Make("apple", 2);
    CONCEPT* pear = g.Make("pear", 2);
    g.Parent(apple, fruit);
    g.Parent(pear, fruit);
    // The parent is given by the name id of its cluster and the child by its text. A concept is
    // not its own child, and a sibling is not found through "apple".
    const uint32_t fruitId = fruit->cluster->nameId;
    struct {
        uint32_t nameId;
        const char* name;
        CONCEPT* expected;
    } cases[] = {
        {fruitId, "pear", pear},
        {fruitId, "apple", apple},
        {fruitId, "plum", nullptr},
        {fruitId, "fruit", nullptr},
        {fruitId, nullptr, nullptr},
        {apple->cluster->nameId, "pear", nullptr},
        {0x12345678u, "pear", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.memory.FindNamedChild(c.nameId, c.name), c.expected) << (c.name ? c.name : "(null)");
}

TEST(ActionNaming, TheFourthEndIsWrittenIntoTheDefiningRelation)
{
    GRAPH g;
    CONCEPT* give = g.Make("give", 2, kConceptAction);
    CONCEPT* giver = g.Make("giver", 1);
    CONCEPT* taker = g.Make("taker", 1);
    CONCEPT* gift = g.Make("gift", 1);
    // The fourth end starts null, so a gift found in data.P can only have come from SetFourthEnd.
    RELATION* definition = g.memory.NewRelation(RELATION_DATA_t(giver, give, taker, nullptr, 1.0f, 0), 0x80);
    INTERFACEABLE::Attach(give, definition, 1);
    EXPECT_EQ(g.memory.SetFourthEnd(give, gift), 1);
    EXPECT_EQ(definition->data.P, gift);
    // Ends count from zero, so 3 is the fourth. Writing data.P alone would not be enough: the gift
    // must also list the relation among its own ends, and exactly once.
    EXPECT_EQ(definition->FindEndEntry(3)->relation, definition) << "recorded in the fourth end's array";
    EXPECT_EQ(gift->RelationEndCount(), 1);
    CONCEPT* plain = g.Make("plain", 1);
    EXPECT_EQ(g.memory.SetFourthEnd(plain, gift), 0) << "no defining relation (no \"Action\" either)";
    EXPECT_EQ(g.memory.SetFourthEnd(nullptr, gift), 0);
}

TEST(ActionNaming, TimedCreationsAreListedPerThread)
{
    GRAPH g;
    // The lists belong to the thread, not to the graph, so they are emptied first to make the
    // counts below exact.
    ResetCreationTimings(16);
    CONCEPT* parent = g.memory.CreateConceptTimed(nullptr, "timedParent", 0);
    CONCEPT* child = g.memory.CreateConceptTimed(parent, "timedChild", 0x200);
    ASSERT_TRUE(parent && child);
    EXPECT_TRUE(CONCEPT::IsA(child, parent));
    EXPECT_NE(g.memory.CreateRelationTimed(child, g.inherit, parent, nullptr, 0), nullptr);
    EXPECT_EQ(ConceptCreationTimings().count, 2);
    EXPECT_EQ(RelationCreationTimings().count, 1);
    // Zero is accepted because a quick creation may take less than the clock can resolve.
    for (float t : ConceptCreationTimings())
        EXPECT_GE(t, 0.0f);
    // Starting at -1 makes a 0 proof that the thread really ran and read its lists.
    int32_t otherThread[2] = {-1, -1};
    // The lambda writes to a local array by reference, so the join must come before the array is
    // read.
    std::thread([&] {
        otherThread[0] = ConceptCreationTimings().count;
        otherThread[1] = RelationCreationTimings().count;
    }).join();
    EXPECT_EQ(otherThread[0], 0) << "another thread's lists are its own";
    EXPECT_EQ(otherThread[1], 0);
    ResetCreationTimings(0);
    EXPECT_EQ(ConceptCreationTimings().count, 0);
    EXPECT_EQ(RelationCreationTimings().count, 0);
}

} // namespace
