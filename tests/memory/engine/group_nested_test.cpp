// Tests of the nested walk of a group's elements: with the nested flag and
// the caller's iterator, the members of groups held as elements follow the
// group's own, breadth first, each inner group walked once; the class filter
// does not stop the walk into a group it skips; groups that hold themselves
// or their holders end the walk; a walk leaves no mark behind; a search
// asked for a group walk finds the inner memberships the same way.
#include "memory/engine/structure/groups.h"

#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

// Every answer of NextGroupElement with one iterator, up to a bound that a
// walk that never ends would reach.
NAMES WalkElements(CONCEPT* group, CONCEPT* cls, RITER* it, int nested, int32_t limit = 50)
{
    NAMES names;
    for (int32_t i = 0; i < limit; ++i) {
        RELATION_PAIR found;
        NextGroupElement(group, &found, cls, it, nested);
        if (!found.element)
            break;
        names.push_back(STRUCTURE_GRAPH::Name(found.element));
    }
    return names;
}

NAMES WalkElements(CONCEPT* group, CONCEPT* cls, int nested)
{
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    return WalkElements(group, cls, &it, nested);
}

std::string Joined(const NAMES& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ",") + n;
    return text;
}

// text holds the phrases first and second (chained, with a class); first
// holds w1 and w2 without order, second holds w3 and w4 chained.
struct NESTED : STRUCTURE_GRAPH {
    CONCEPT* text = Group("text");
    CONCEPT* first = Phrase("first");
    CONCEPT* second = Phrase("second");
    CONCEPT* w[4] = {Word("w1"), Word("w2"), Word("w3"), Word("w4")};

    NESTED()
    {
        AddGroupElement(first, w[0], nullptr, nullptr, 0);
        AddGroupElement(first, w[1], nullptr, nullptr, 0);
        AddGroupElement(second, w[2], word, nullptr, 0);
        AddGroupElement(second, w[3], word, nullptr, 0);
        AddGroupElement(text, first, word, nullptr, 0);
        AddGroupElement(text, second, word, nullptr, 0);
    }
};

TEST(GroupNested, TheInnerMembersFollowTheOuterOnes)
{
    NESTED s;
    CONCEPT* noClass = nullptr;
    struct {
        CONCEPT* group;
        CONCEPT* cls;
        int nested;
        NAMES expected;
        const char* what;
    } cases[] = {
        {s.text, noClass, 1, {"first", "second", "w1", "w2", "w3", "w4"}, "nested"},
        {s.text, s.word, 1, {"first", "second", "w1", "w2", "w3", "w4"}, "nested, of a class all hold"},
        {s.text, noClass, 0, {"first", "second"}, "not nested"},
        {s.first, noClass, 1, {"w1", "w2"}, "an inner group on its own"},
        {s.second, noClass, 1, {"w3", "w4"}, "an inner group with its chain"},
    };
    for (const auto& c : cases) {
        const NAMES seen = WalkElements(c.group, c.cls, c.nested);
        EXPECT_EQ(seen, c.expected) << c.what << ": saw " << Joined(seen);
    }
}

// The nested walk lives in the caller's iterator: without one, each call
// starts again and answers the first element; a plain iterator keeps no
// history, so only the group's own elements come.
TEST(GroupNested, NestedNeedsTheCallersFilteredIterator)
{
    NESTED s;
    for (int call = 0; call < 2; ++call) {
        RELATION_PAIR found;
        EXPECT_EQ(NextGroupElement(s.text, &found, nullptr, nullptr, 1)->element, s.first) << "call " << call;
        EXPECT_EQ(NextGroupElementPair(s.text, &found, nullptr, nullptr, 1)->element, s.first) << "call " << call;
    }
    RITER plain(s.text, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    EXPECT_EQ(WalkElements(s.text, nullptr, &plain, 1), (NAMES{"first", "second"}));
    RITER viaPair(s.text, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    NAMES seen;
    for (int guard = 0; guard < 20; ++guard) {
        RELATION_PAIR found;
        if (!NextGroupElementPair(s.text, &found, nullptr, &viaPair, 1)->element)
            break;
        seen.push_back(STRUCTURE_GRAPH::Name(found.element));
    }
    EXPECT_EQ(seen, (NAMES{"first", "second", "w1", "w2", "w3", "w4"})) << "the pair form walks the same";
}

// outer holds inner and again, again holds inner too; inner holds a and b.
// inner is walked once: a and b come once, though inner is reached twice.
TEST(GroupNested, AnInnerGroupReachedTwiceIsWalkedOnce)
{
    STRUCTURE_GRAPH s;
    CONCEPT* outer = s.Group("outer");
    CONCEPT* inner = s.Phrase("inner");
    CONCEPT* again = s.Phrase("again");
    AddGroupElement(inner, s.Word("a"), nullptr, nullptr, 0);
    AddGroupElement(inner, s.Word("b"), nullptr, nullptr, 0);
    AddGroupElement(outer, inner, nullptr, nullptr, 0);
    AddGroupElement(outer, again, nullptr, nullptr, 0);
    AddGroupElement(again, inner, nullptr, nullptr, 0);
    const NAMES seen = WalkElements(outer, nullptr, 1);
    // inner comes a second time as again's element (its own membership), but
    // its members do not.
    EXPECT_EQ(seen, (NAMES{"inner", "again", "a", "b", "inner"})) << Joined(seen);
}

// The class chooses the answers, not the walk: a group that is no word is
// skipped as an answer, and its words still come.
TEST(GroupNested, ASkippedElementIsStillWalkedInto)
{
    STRUCTURE_GRAPH s;
    CONCEPT* outer = s.Group("outer");
    CONCEPT* bag = s.Group("bag"); // a collection, no word
    AddGroupElement(bag, s.Word("a"), nullptr, nullptr, 0);
    AddGroupElement(bag, s.Word("b"), nullptr, nullptr, 0);
    AddGroupElement(outer, bag, nullptr, nullptr, 0);
    AddGroupElement(outer, s.Word("w0"), nullptr, nullptr, 0);
    struct {
        int nested;
        NAMES expected;
    } cases[] = {{1, {"w0", "a", "b"}}, {0, {"w0"}}};
    for (const auto& c : cases) {
        const NAMES seen = WalkElements(outer, s.word, c.nested);
        EXPECT_EQ(seen, c.expected) << "nested " << c.nested << ": saw " << Joined(seen);
    }
}

// Groups that hold themselves or their holders, as a loaded file may hold
// them: the walk answers each membership once and ends.
TEST(GroupNested, NestingCyclesEndTheWalk)
{
    STRUCTURE_GRAPH s;
    CONCEPT* self = s.Phrase("self");
    CONCEPT* x = s.Word("x");
    s.g.Raw(self, s.groupAction, self, 1.0f);
    s.g.Raw(self, s.groupAction, x, 1.0f);
    CONCEPT* ping = s.Phrase("ping");
    CONCEPT* pong = s.Phrase("pong");
    s.g.Raw(ping, s.groupAction, pong, 1.0f);
    s.g.Raw(pong, s.groupAction, ping, 1.0f);
    CONCEPT* r[3] = {s.Phrase("r0"), s.Phrase("r1"), s.Phrase("r2")};
    for (int i = 0; i < 3; ++i)
        s.g.Raw(r[i], s.groupAction, r[(i + 1) % 3], 1.0f);
    struct {
        CONCEPT* group;
        NAMES expected;
        const char* what;
    } cases[] = {
        {self, {"self", "x"}, "a group holding itself"},
        {ping, {"pong", "ping"}, "two groups holding each other"},
        {r[0], {"r1", "r2", "r0"}, "a ring of three"},
    };
    for (const auto& c : cases) {
        RITER it(c.group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        const NAMES seen = WalkElements(c.group, nullptr, &it, 1, 100);
        EXPECT_EQ(seen, c.expected) << c.what << ": saw " << Joined(seen);
        RELATION_PAIR found;
        EXPECT_EQ(NextGroupElement(c.group, &found, nullptr, &it, 1)->element, nullptr) << c.what << ": stays ended";
    }
}

TEST(GroupNested, AWalkLeavesNoMarksAndASecondWalkSeesTheSame)
{
    NESTED s;
    const NAMES full = {"first", "second", "w1", "w2", "w3", "w4"};
    const auto scratch = s.g.EntryScratch();
    {
        RITER first(s.text, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        NAMES seen = WalkElements(s.text, nullptr, &first, 1, 3);
        {
            RITER second(s.text, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            EXPECT_EQ(WalkElements(s.text, nullptr, &second, 1), full) << "a walk started halfway through another";
        }
        const NAMES rest = WalkElements(s.text, nullptr, &first, 1);
        seen.insert(seen.end(), rest.begin(), rest.end());
        EXPECT_EQ(seen, full) << "the first goes on as if alone: " << Joined(seen);
    }
    EXPECT_EQ(s.g.EntryScratch(), scratch) << "every scratch word back";
    EXPECT_EQ(WalkElements(s.text, nullptr, 1), full) << "a later walk sees the same";
}

} // namespace

namespace {

// A search asked for a group walk (flag 0x20000) goes on into the members of
// the group links it finds: the memberships of the inner groups are found
// with the group's own, each once; without the flag only the group's own.
TEST(GroupNested, AGroupWalkSearchFindsTheInnerMemberships)
{
    NESTED s;
    struct {
        uint32_t flags;
        NAMES expected;
        const char* what;
    } cases[] = {
        {0x20000, {"first", "second", "w1", "w2", "w3", "w4"}, "group walk"},
        {0, {"first", "second"}, "no group walk"},
    };
    for (const auto& c : cases) {
        // The walk NextGroupElement makes: inheritance filter, the pattern
        // <group, groupAction, Target>.
        RITER it(s.text, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        RELATION_DATA_t pattern(s.text, s.groupAction, s.target, nullptr, 1.0f, 0);
        NAMES seen;
        for (int32_t i = 0; i < 50; ++i) {
            CONCEPT::SEARCH_RESULT found;
            CONCEPT::SearchRelations(s.text, &found, &pattern, &it, c.flags);
            if (!found.entry || !found.entry->relation)
                break;
            const RELATION_DATA_t* view = it.GetCurrentView();
            CONCEPT* element = CONCEPT::Cast(view ? view->T : found.entry->relation->data.T);
            if (element != s.target) // groupAction's own definition
                seen.push_back(STRUCTURE_GRAPH::Name(element));
        }
        EXPECT_EQ(seen, c.expected) << c.what << ": saw " << Joined(seen);
    }
}

} // namespace
