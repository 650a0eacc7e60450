// Tests of role names and of the word-group test on hand-built groups: a
// group leading to a word, through a nested group, back to itself, or to
// something that is no word.
#include "memory/model/concept_text_value.h"

#include "graph_fixture.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Indices from -1 to 7 have names, and any other index is printed as a decimal number, down to the
// smallest 32-bit value.
TEST(RoleName, RolesPrintTheirNamesAndOtherIndicesTheirNumber)
{
    struct {
        int32_t role;
        const char* expected;
    } cases[] = {
        {-1, "NOT_IN_SYSTEM"}, {0, "ACTOR"}, {1, "ACTION"}, {2, "TARGET"},    {3, "PACKET"},
        {4, "TOOL"},           {5, "RESULT"}, {6, "PLACE"}, {7, "STOP_VALUE"}, {8, "8"},
        {-2, "-2"},            {1000, "1000"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // Filling the buffer with a visible character makes a missing terminating zero show up,
        // because the text would then run on into the x characters.
        std::memset(buffer, 'x', sizeof(buffer));
        const int32_t n = ROLE_PATH_t::RoleName(buffer, sizeof(buffer), c.role);
        EXPECT_STREQ(buffer, c.expected) << c.role;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.role;
    }
}

// The size counts the terminating zero. Size 4 leaves room for "NOT", size 13 still loses the last
// letter, and 14 is the first that holds all 13 characters of "NOT_IN_SYSTEM".
TEST(RoleName, ASmallBufferIsNeverWrittenPastItsEnd)
{
    struct {
        int32_t size;
        const char* expected;
    } cases[] = {{1, ""}, {4, "NOT"}, {13, "NOT_IN_SYSTE"}, {14, "NOT_IN_SYSTEM"}};
    for (const auto& c : cases) {
        char buffer[20];
        std::memset(buffer, 'x', sizeof(buffer));
        const int32_t n = ROLE_PATH_t::RoleName(buffer, c.size, -1);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        // The result is the number of characters really written, not the length the full name
        // would have had.
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.size;
        // The array has 20 bytes, so the byte after the largest tested size of 14 still belongs to
        // it and can be read.
        EXPECT_EQ(buffer[c.size], 'x') << "the byte after the buffer, size " << c.size;
    }
    // Without a buffer, or with a size of 0, there is no room even for the terminating zero. The
    // answer is 0 and nothing is written.
    EXPECT_EQ(ROLE_PATH_t::RoleName(nullptr, 10, 1), 0);
    char one = 'x';
    EXPECT_EQ(ROLE_PATH_t::RoleName(&one, 0, 1), 0);
    EXPECT_EQ(one, 'x');
}

// wordGroup, groupAction and word, found by the memory's handles.
struct WORD_GROUP_GRAPH {
    // The graph is declared first because members are initialised in order of declaration and the
    // concepts below are made in it.
    GRAPH g;
    CONCEPT* groupAction = g.Make("groupAction", 2);
    CONCEPT* wordGroup = g.Make("wordGroup", 2);
    CONCEPT* word = g.Make("word", 2);
    CONCEPT* thing = g.Make("thing", 2);

    // Makes a concept at level 4 with a single parent, so that parent alone decides whether it is
    // a kind of word, wordGroup or thing.
    CONCEPT* Under(const char* name, CONCEPT* parent)
    {
        CONCEPT* c = g.Make(name, 4);
        g.Parent(c, parent);
        return c;
    }
};

TEST(IsWordGroup, AGroupIsAWordGroupWhenItsGroupRelationLeadsToAWord)
{
    WORD_GROUP_GRAPH w;
    CONCEPT* le = w.Under("le", w.word);
    CONCEPT* inner = w.Under("inner", w.wordGroup);
    w.g.Raw(inner, w.groupAction, le, 1.0f);
    CONCEPT* outer = w.Under("outer", w.wordGroup);
    w.g.Raw(outer, w.groupAction, inner, 1.0f);
    // The group relation leads straight back to its own subject. The search has to end here with 0
    // instead of following the loop forever.
    CONCEPT* self = w.Under("self", w.wordGroup);
    w.g.Raw(self, w.groupAction, self, 1.0f);
    CONCEPT* thingGroup = w.Under("thingGroup", w.wordGroup);
    w.g.Raw(thingGroup, w.groupAction, w.Under("object", w.thing), 1.0f);
    // This concept has the same relation to a word as inner has, but its parent is thing. The
    // relation alone does not make a word group.
    CONCEPT* other = w.Under("other", w.thing);
    w.g.Raw(other, w.groupAction, le, 1.0f);
    // A chain of 100 nested groups: deeper than the test follows.
    CONCEPT* deep = inner;
    // The chain starts at inner, which does lead to a word, so a search without a depth limit
    // would answer 1. Inside the loop g is the new concept, while w.g is the graph.
    for (int i = 0; i < 100; ++i) {
        CONCEPT* g = w.Under(("deep" + std::to_string(i)).c_str(), w.wordGroup);
        w.g.Raw(g, w.groupAction, deep, 1.0f);
        deep = g;
    }

    struct {
        CONCEPT* node;
        int32_t expected;
        const char* why;
    } cases[] = {
        {inner, 1, "leads to a word"},
        {outer, 1, "leads to a word group that leads to a word"},
        {self, 0, "leads back to itself: ends, no word"},
        {thingGroup, 0, "leads to something that is no word"},
        {other, 0, "not a kind of wordGroup"},
        {deep, 0, "nested deeper than the test follows"},
        {le, 0, "a word is no group"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::IsWordGroup(c.node), c.expected) << c.why;
    EXPECT_EQ(CONCEPT::IsWordGroup(nullptr), 0);
}

} // namespace
