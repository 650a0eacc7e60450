// Tests of ordered groups: appends build the follow chain tied to the
// membership, chains of two groups over the same elements stay apart,
// iteration never answers groupAction's own definition, membership tests,
// the search by membership walking back the chain, the group link and the
// flattening of nested groups.
#include "memory/engine/structure/groups.h"

#include "memory/model/element_memory.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

NAMES NamesOf(const DYN_ARRAY<CONCEPT*>& list)
{
    NAMES names;
    for (CONCEPT* c : list)
        names.push_back(STRUCTURE_GRAPH::Name(c));
    return names;
}

CONCEPT* Successor(CONCEPT* element, CONCEPT* cls, CONCEPT* group)
{
    return EntryEnd(FindFollowRelation(element, cls, kFollowSuccessor, group, nullptr, nullptr), 0);
}

CONCEPT* Predecessor(CONCEPT* element, CONCEPT* cls, CONCEPT* group)
{
    return EntryEnd(FindFollowRelation(element, cls, kFollowPredecessor, group, nullptr, nullptr), 2);
}

// The relation <s, link (a kind of it), t> held at s, or null.
RELATION* FindHeld(CONCEPT* s, CONCEPT* link, CONCEPT* t)
{
    for (COMPLETE_RELATION* e : s->relationEnds) {
        if (!e || !e->relation || e->EndIndex() != 0)
            continue;
        const RELATION_DATA_t& d = e->relation->data;
        CONCEPT* l = CONCEPT::Cast(d.L);
        if (d.S == s && d.T == t && l && CONCEPT::IsA(l, link))
            return e->relation;
    }
    return nullptr;
}

// A word held by many groups, so that it has more records than the group
// asked about, and a group holding it after another word.
struct BUSY_WORD {
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("asked");
    CONCEPT* before = s.Word("before");
    CONCEPT* busy = s.Word("busy");
    CONCEPT* stranger = s.Word("stranger");
    CONCEPT* memberAction = s.Link("memberAction");

    BUSY_WORD()
    {
        s.g.Parent(memberAction, s.groupAction);
        for (int i = 0; i < 12; ++i) {
            CONCEPT* other = s.Group(("other" + std::to_string(i)).c_str());
            AddGroupElement(other, s.Word("filler"), s.word, nullptr, 0);
            AddGroupElement(other, busy, s.word, nullptr, 0);
        }
        AddGroupElement(group, before, s.word, nullptr, 0);
        AddGroupElement(group, busy, s.word, nullptr, 0);
    }

    // Pairs whose link answers differ, each read both ways.
    int32_t Disagreements(std::string* which)
    {
        int32_t n = 0;
        for (CONCEPT* element : {before, busy, stranger, group})
            for (CONCEPT* holder : {group, busy, before})
                if (GetGroupLink(element, holder) != SearchGroupLink(element, holder)) {
                    ++n;
                    *which += STRUCTURE_GRAPH::Name(element) + " in " + STRUCTURE_GRAPH::Name(holder) + "; ";
                }
        return n;
    }
};

//-------------------------------------------------------------------------
// Appends and chains
//-------------------------------------------------------------------------

TEST(Groups, AppendsWithAClassBuildTheFollowChainTiedToTheMembership)
{
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("sentence");
    CONCEPT* e1 = s.Word("e1");
    CONCEPT* e2 = s.Word("e2");
    CONCEPT* e3 = s.Word("e3");
    RELATION* members[3];
    CONCEPT* elements[3] = {e1, e2, e3};
    for (int i = 0; i < 3; ++i) {
        members[i] = AddGroupElement(group, elements[i], s.word, nullptr, 0x100);
        ASSERT_NE(members[i], nullptr) << i;
        EXPECT_EQ(members[i]->data.S, group) << i;
        EXPECT_EQ(members[i]->data.T, elements[i]) << i;
        EXPECT_EQ(members[i]->creationFlags & 0x104, 0x104) << "flag 4 joins the caller's flags, element " << i;
    }
    struct {
        CONCEPT* element;
        CONCEPT* predecessor;
        CONCEPT* successor;
    } cases[] = {{e1, nullptr, e2}, {e2, e1, e3}, {e3, e2, nullptr}};
    for (const auto& c : cases) {
        const std::string name = STRUCTURE_GRAPH::Name(c.element);
        EXPECT_EQ(N(Predecessor(c.element, s.word, nullptr)), N(c.predecessor)) << name << " without group";
        EXPECT_EQ(N(Successor(c.element, s.word, nullptr)), N(c.successor)) << name << " without group";
        EXPECT_EQ(N(Predecessor(c.element, s.word, group)), N(c.predecessor)) << name << " in its group";
        EXPECT_EQ(N(Successor(c.element, s.word, group)), N(c.successor)) << name << " in its group";
        if (!c.predecessor) {
            EXPECT_EQ(GetGroupLink(c.element, group), s.groupAction) << name << ": no tie, the plain link";
            continue;
        }
        RELATION* order = FindHeld(c.element, s.followAction, c.predecessor);
        ASSERT_NE(order, nullptr) << name;
        EXPECT_EQ(order->creationFlags, kGroupRelationFlag) << name;
        EXPECT_FLOAT_EQ(order->data.fTruth, 1.0f) << name;
        // The membership and the follow relation now stand for concepts
        // (their links), tied by <membership, situationAction, follow>.
        CONCEPT* membershipLink = GetGroupLink(c.element, group);
        ASSERT_NE(membershipLink, nullptr) << name;
        EXPECT_NE(membershipLink, s.groupAction) << name;
        EXPECT_TRUE(CONCEPT::IsA(membershipLink, s.groupAction)) << name;
        EXPECT_EQ(GetGroupLinkOf(group, c.element), membershipLink) << name;
        EXPECT_NE(FindHeld(membershipLink, s.situationAction, CONCEPT::Cast(order->data.L)), nullptr)
            << name << ": the tie";
    }
}

TEST(Groups, AnExplicitPreviousWinsAndAnEmptyGroupStartsAChain)
{
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("list");
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    CONCEPT* c = s.Word("c");
    AddGroupElement(group, a, s.word, nullptr, 0);
    AddGroupElement(group, b, s.word, nullptr, 0);
    // c goes after a, not after the last element b.
    AddGroupElement(group, c, nullptr, a, 0);
    EXPECT_EQ(Predecessor(c, s.word, group), a);
    EXPECT_EQ(FindHeld(c, s.followAction, b), nullptr);
    // Without class nor previous an element joins with no order.
    CONCEPT* d = s.Word("d");
    const int32_t followBefore = STRUCTURE_GRAPH::CountRelationsWith(d, s.followAction);
    EXPECT_NE(AddGroupElement(group, d, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(d, s.followAction), followBefore);
    EXPECT_EQ(AddGroupElement(group, nullptr, s.word, nullptr, 0), nullptr);
}

TEST(Groups, TheChainsOfTwoGroupsOverTheSameElementsStayApart)
{
    STRUCTURE_GRAPH s;
    CONCEPT* forward = s.Group("forward");
    CONCEPT* backward = s.Group("backward");
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    CONCEPT* c = s.Word("c");
    for (CONCEPT* e : {a, b, c})
        AddGroupElement(forward, e, s.word, nullptr, 0);
    for (CONCEPT* e : {c, b, a})
        AddGroupElement(backward, e, s.word, nullptr, 0);
    CONCEPT* outsider = s.Group("outsider");
    struct {
        CONCEPT* group;
        CONCEPT* element;
        CONCEPT* predecessor;
        CONCEPT* successor;
    } cases[] = {
        {forward, a, nullptr, b},  {forward, b, a, c},  {forward, c, b, nullptr},
        {backward, c, nullptr, b}, {backward, b, c, a}, {backward, a, b, nullptr},
        // Not in the group: nothing, though follow relations exist.
        {outsider, b, nullptr, nullptr},
    };
    for (const auto& x : cases) {
        const std::string name = STRUCTURE_GRAPH::Name(x.group) + "/" + STRUCTURE_GRAPH::Name(x.element);
        EXPECT_EQ(N(Predecessor(x.element, s.word, x.group)), N(x.predecessor)) << name;
        EXPECT_EQ(N(Successor(x.element, s.word, x.group)), N(x.successor)) << name;
    }
}

//-------------------------------------------------------------------------
// Iteration and membership
//-------------------------------------------------------------------------

TEST(Groups, IterationAnswersTheElementsNeverGroupActionsDefinition)
{
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("bag");
    CONCEPT* noun = s.g.Make("noun", 3);
    s.g.Parent(noun, s.word);
    CONCEPT* cat = s.g.Make("cat", 4);
    s.g.Parent(cat, noun);
    CONCEPT* runs = s.Word("runs");
    AddGroupElement(group, cat, s.word, nullptr, 0);
    AddGroupElement(group, runs, s.word, nullptr, 0);
    RELATION* definition = RELATION::GetInterface(s.groupAction);
    ASSERT_NE(definition, nullptr);
    struct {
        CONCEPT* cls;
        NAMES expected;
    } cases[] = {{nullptr, {"cat", "runs"}}, {s.word, {"cat", "runs"}}, {noun, {"cat"}}, {s.place, {}}};
    for (const auto& c : cases) {
        NAMES seen;
        RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 20; ++guard) {
            RELATION_PAIR found;
            NextGroupElement(group, &found, c.cls, &it, 0);
            if (!found.element)
                break;
            EXPECT_NE(found.entry->relation, definition) << STRUCTURE_GRAPH::Name(c.cls);
            seen.push_back(STRUCTURE_GRAPH::Name(found.element));
        }
        EXPECT_EQ(seen, c.expected) << STRUCTURE_GRAPH::Name(c.cls);
    }
    RELATION_PAIR first;
    EXPECT_EQ(NextGroupElementPair(group, &first, nullptr, nullptr, 0)->element, cat);
    CONCEPT* empty = s.Group("empty");
    EXPECT_EQ(NextGroupElement(empty, &first, nullptr, nullptr, 0)->entry, SharedEndEntry());
    EXPECT_EQ(first.element, nullptr);
}

TEST(Groups, TheLinkReadFromTheGroupAnswersAsTheElementsOwnSearch)
{
    // Each change is made on top of the ones before.
    BUSY_WORD w;
    RELATION* extra = nullptr;
    struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"appended", [] {}},
        {"held twice", [&] { extra = w.s.Fact(w.group, w.memberAction, w.busy); }},
        {"the first membership deleted",
         [&] { w.s.g.memory.DeleteRelation(FindHeld(w.group, w.s.groupAction, w.busy)); }},
        {"the other deleted", [&] { w.s.g.memory.DeleteRelation(extra); }},
        {"held again by a kind of the link", [&] { w.s.Fact(w.group, w.memberAction, w.busy); }},
        {"held with an untrue membership", [&] { w.s.Fact(w.group, w.s.groupAction, w.stranger, -1.0f); }},
    };
    for (const auto& step : steps) {
        step.apply();
        std::string which;
        EXPECT_EQ(w.Disagreements(&which), 0) << step.change << ": " << which;
    }
}

TEST(Groups, TheLinkReadFromTheGroupFollowsAnotherThreadsChanges)
{
    // One thread makes memberships of the busy word (held once, then twice)
    // and deletes them while the other reads its link both ways; both reads
    // of a round are made under one lock, so they see the same memory
    // whatever the interleaving.
    BUSY_WORD w;
    constexpr int kRounds = 400;
    std::thread changer([&] {
        for (int r = 0; r < kRounds; ++r) {
            MEMORY_LOCK lock(&w.s.g.memory);
            if (r % 3 == 2) {
                while (RELATION* held = FindHeld(w.group, w.s.groupAction, w.busy))
                    w.s.g.memory.DeleteRelation(held);
            } else {
                w.s.Fact(w.group, r % 3 ? w.memberAction : w.s.groupAction, w.busy);
            }
        }
    });
    int32_t disagreements = 0;
    std::string which;
    for (int r = 0; r < kRounds; ++r) {
        MEMORY_LOCK lock(&w.s.g.memory);
        disagreements += w.Disagreements(&which);
    }
    changer.join();
    EXPECT_EQ(disagreements, 0) << which;
}

TEST(Groups, MembershipAnswersWhetherFoundEqualsWanted)
{
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("team");
    CONCEPT* member = s.Word("member");
    CONCEPT* stranger = s.Word("stranger");
    AddGroupElement(group, member, nullptr, nullptr, 0);
    CONCEPT* plan = s.Group("plan");
    CONCEPT* step = s.Act("step");
    CONCEPT* plainStep = s.Word("plainStep");
    AddGroupElement(plan, plainStep, nullptr, nullptr, 0);
    AddGroupElement(group, step, nullptr, nullptr, 0);
    // The action bits as this test means them (relation creation recomputes
    // inherited categories).
    for (CONCEPT* c : {group, member, stranger, plainStep})
        c->conceptFlags &= ~kConceptAction;
    for (CONCEPT* c : {plan, step})
        c->conceptFlags |= kConceptAction;
    struct {
        CONCEPT* element;
        CONCEPT* group;
        int32_t wanted;
        int32_t expected;
        const char* what;
    } cases[] = {
        {member, group, 1, 1, "member, wanted"},
        {member, group, 0, 0, "member, not wanted"},
        {stranger, group, 0, 1, "non-member, not wanted"},
        {stranger, group, 1, 0, "non-member, wanted"},
        {member, nullptr, 1, 1, "null group, wanted"},
        {stranger, nullptr, 0, 1, "null group, not wanted"},
        {step, group, 1, 0, "an action in a plain group"},
        {step, group, 0, 0, "an action in a plain group, not wanted"},
        {plainStep, plan, 1, 0, "a plain element in an action group"},
    };
    for (const auto& c : cases)
        for (int exact : {0, 1})
            EXPECT_EQ(IsGroupMember(c.element, c.group, c.wanted, exact), c.expected) << c.what << " exact " << exact;
    EXPECT_EQ(IsGroupedWith(stranger, member), 0);
    EXPECT_EQ(IsGroupedWith(group, member), 1);
    EXPECT_EQ(IsGroupedWith(group, stranger), 0);
    EXPECT_EQ(GetGroupLink(stranger, group), nullptr);
}

TEST(Groups, FindGroupElementWalksBackWhileTheTestHolds)
{
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("row");
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    CONCEPT* c = s.Word("c");
    // Chain a, b, c; memberships recorded in the order c, b, a.
    AddGroupElement(group, c, nullptr, b, 0);
    AddGroupElement(group, b, nullptr, a, 0);
    AddGroupElement(group, a, nullptr, nullptr, 0);
    ASSERT_EQ(Predecessor(c, s.actor, group), b);
    ASSERT_EQ(Predecessor(b, s.actor, group), a);
    CONCEPT* chosen = s.Group("chosen");
    AddGroupElement(chosen, b, nullptr, nullptr, 0);
    AddGroupElement(chosen, c, nullptr, nullptr, 0);
    CONCEPT* none = s.Group("none");
    struct {
        CONCEPT* by;
        int32_t wanted;
        CONCEPT* accepted; // the element whose membership is answered
        CONCEPT* earliest;
    } cases[] = {
        {chosen, 1, c, b},           // c first in the group, walked back to b; a is not chosen
        {chosen, 0, a, a},           // the first element not chosen
        {none, 1, nullptr, nullptr}, // nothing is a member of an empty group
        {none, 0, c, a},             // every element passes: back to the start of the chain
    };
    for (const auto& x : cases) {
        const std::string name = STRUCTURE_GRAPH::Name(x.by) + " wanted " + std::to_string(x.wanted);
        RELATION_PAIR found;
        FindGroupElement(group, &found, x.by, x.wanted, 0);
        EXPECT_EQ(found.element, x.earliest) << name;
        EXPECT_EQ(EntryEnd(found.entry, 2), x.accepted) << name;
    }
}

TEST(Groups, TheCurrentElementIsReadFromTheLatestMembership)
{
    STRUCTURE_GRAPH s;
    CONCEPT* group = s.Group("story");
    CONCEPT* latest = reinterpret_cast<CONCEPT*>(&s);
    EXPECT_EQ(GetCurrentGroupElement(group, &latest), nullptr);
    EXPECT_EQ(latest, nullptr) << "an empty group writes null";
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    AddGroupElement(group, a, s.word, nullptr, 0);
    AddGroupElement(group, b, s.word, nullptr, 0);
    // Relations of a bare memory carry no id, so "latest" is the first found.
    GetCurrentGroupElement(group, &latest);
    EXPECT_TRUE(latest == a || latest == b) << STRUCTURE_GRAPH::Name(latest);
}

// The successor of the latest element is the current one only while the
// latest element matches what it inherits: an element lacking an inherited
// record (match score 0) stops there. The group is no collection, so nothing
// else is answered.
TEST(Groups, TheCurrentElementFollowsTheLatestOnlyWhenItMatchesWhatItInherits)
{
    struct {
        const char* name;
        bool lacksInheritedRecord;
        bool followed;
    } cases[] = {
        {"a latest element with nothing unmatched", false, true},
        {"a latest element that lacks an inherited record", true, false},
    };
    for (const auto& c : cases) {
        STRUCTURE_GRAPH s;
        // Inheritance walked by the default filter, as in a loaded memory.
        s.g.inherit->conceptFlags |= 0x1A0;
        CONCEPT* group = s.Plain("steps", 2, s.entity);
        // The class of the latest element: the chain of the group runs from
        // it to b (the current element is searched among inherited records).
        CONCEPT* step = s.g.Make("step", 2);
        step->conceptFlags &= ~kConceptCategories;
        CONCEPT* a = s.Plain("a", 4, s.entity);
        s.g.Parent(a, step);
        CONCEPT* b = s.Word("b");
        RELATION* first = AddGroupElement(group, a, nullptr, nullptr, 0);
        RELATION* second = AddGroupElement(group, b, nullptr, nullptr, 0);
        RELATION* chain = s.Fact(b, s.followAction, step);
        ASSERT_TRUE(first && second && chain) << c.name;
        // Bare relations carry no id: ids make a's membership the latest.
        first->id = 20;
        second->id = 10;
        // Only a record of its own class may weigh in a's score: the chain
        // and the links' definitions at the role classes weigh nothing (1.0
        // when nothing weighs).
        chain->fPower = 0.0f;
        for (CONCEPT* role : {s.entity, s.actor, s.target, s.collection, s.action, s.place})
            for (COMPLETE_RELATION* e : role->relationEnds)
                if (e && e->relation && !e->relation->data.IsInheritance(nullptr, nullptr))
                    e->relation->fPower = 0.0f;
        if (c.lacksInheritedRecord) {
            CONCEPT* likes = s.g.Make("likes", 2);
            likes->conceptFlags &= ~kConceptCategories;
            s.Fact(step, likes, s.g.Make("thing", 2));
        }
        ASSERT_EQ(Successor(a, s.actor, group), b) << c.name;
        ASSERT_FLOAT_EQ(CONCEPT::RelationMatchScore(a, nullptr), c.lacksInheritedRecord ? 0.0f : 1.0f) << c.name;
        CONCEPT* latest = nullptr;
        CONCEPT* current = GetCurrentGroupElement(group, &latest);
        EXPECT_EQ(latest, a) << c.name;
        EXPECT_EQ(N(current), N(c.followed ? b : nullptr)) << c.name;
    }
}

//-------------------------------------------------------------------------
// Flattening
//-------------------------------------------------------------------------

TEST(Groups, FlatteningListsTheLeavesOfNestedGroupsInChainOrder)
{
    STRUCTURE_GRAPH s;
    CONCEPT* text = s.Group("text");
    CONCEPT* first = s.Phrase("first");
    CONCEPT* second = s.Phrase("second");
    CONCEPT* words[4];
    const char* names[4] = {"w1", "w2", "w3", "w4"};
    for (int i = 0; i < 4; ++i)
        words[i] = s.Word(names[i]);
    // Memberships recorded out of chain order: the flattening follows the chain.
    AddGroupElement(first, words[1], nullptr, words[0], 0);
    AddGroupElement(first, words[0], nullptr, nullptr, 0);
    AddGroupElement(second, words[2], s.word, nullptr, 0);
    AddGroupElement(second, words[3], s.word, nullptr, 0);
    AddGroupElement(text, first, s.word, nullptr, 0);
    AddGroupElement(text, second, s.word, nullptr, 0);
    CONCEPT* empty = s.Group("empty");
    // A phrase and a word side by side: the phrase's words come from the
    // phrase, the word from the group itself.
    CONCEPT* mixed = s.Group("mixed");
    CONCEPT* third = s.Phrase("third");
    AddGroupElement(third, s.Word("w5"), s.word, nullptr, 0);
    AddGroupElement(third, s.Word("w6"), s.word, nullptr, 0);
    AddGroupElement(mixed, third, s.word, nullptr, 0);
    AddGroupElement(mixed, s.Word("w7"), s.word, nullptr, 0);
    struct {
        CONCEPT* group;
        bool marked;
        NAMES expected;
    } cases[] = {
        {text, true, {"w1", "w2", "w3", "w4"}},
        {mixed, true, {"w5", "w6", "w7"}},
        {mixed, false, {"third", "w7"}},
        {text, false, {"first", "second"}}, // each chain once, not once per element
        {first, true, {"w1", "w2"}},
        {empty, true, {"empty"}},
        {empty, false, {"empty"}},
    };
    for (const auto& c : cases) {
        DYN_ARRAY<CONCEPT*> out;
        GROUP_WALK_MARK mark;
        FlattenGroup(c.group, s.word, &out, c.marked ? &mark : nullptr);
        EXPECT_EQ(NamesOf(out), c.expected) << STRUCTURE_GRAPH::Name(c.group) << (c.marked ? " marked" : "");
    }
}

TEST(Groups, AFollowCycleEndsTheWalks)
{
    STRUCTURE_GRAPH s;
    CONCEPT* ring = s.Group("ring");
    CONCEPT* a = s.Word("a");
    CONCEPT* b = s.Word("b");
    AddGroupElement(ring, a, s.word, nullptr, 0);
    AddGroupElement(ring, b, s.word, nullptr, 0);
    // a after b as well: the chain loops.
    AddGroupElement(ring, a, nullptr, b, 0);
    DYN_ARRAY<CONCEPT*> out;
    FlattenGroup(ring, s.word, &out, nullptr);
    EXPECT_LE(out.count, 4);
    RELATION_PAIR found;
    FindGroupElement(ring, &found, nullptr, 1, 0);
    EXPECT_NE(found.element, nullptr);
    CONCEPT* c = s.Word("c");
    EXPECT_NE(AddGroupElement(ring, c, s.word, nullptr, 0), nullptr);
}

} // namespace
