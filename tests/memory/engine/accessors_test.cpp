// Tests of the well-known accessors: the follow query on a chain and its role
// check, predecessors and successors made for instances only, the creators,
// situation, time and desire finders, results and sensed results, and the
// default situation kept per memory.
#include "memory/engine/structure/accessors.h"

#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Follow query
//-------------------------------------------------------------------------

// A, B, D: B after A, D after B.
struct ACCESS_CHAIN {
    // Stays the first member: members are initialised in declaration order, and the words and
    // relations below are made in this graph.
    STRUCTURE_GRAPH s;
    CONCEPT* a = s.Word("A");
    CONCEPT* b = s.Word("B");
    CONCEPT* d = s.Word("D");
    // The later element comes first in the call and goes to slot 0, what it follows to slot 2. B's
    // predecessor is therefore read from this relation, and B's successor from <D, followAction,
    // B>.
    RELATION* bAfterA = AddFollower(b, a, 1.0f, 0);
    RELATION* dAfterB = AddFollower(d, b, 1.0f, 0);
};

TEST(Accessors, TheFollowQueryAnswersTheRelationOfTheNeighbour)
{
    ACCESS_CHAIN c;
    ASSERT_TRUE(c.bAfterA && c.dAfterB);
    CONCEPT* stone = c.s.g.Make("stone", 1);
    CONCEPT* pebble = c.s.g.Make("pebble", 2);
    c.s.g.Parent(pebble, stone);
    // Made without the derivation after creation, which would make pebble
    // a kind of the definition's roles.
    c.s.g.Raw(pebble, c.s.followAction, c.b, 1.0f);
    struct {
        CONCEPT* element;
        CONCEPT* cls;
        uint32_t flags;
        RELATION* relation;
        const char* what;
    } cases[] = {
        {c.b, c.s.word, kFollowSuccessor, c.dAfterB, "B's successor: slot 0 is D"},
        {c.b, c.s.word, kFollowPredecessor, c.bAfterA, "B's predecessor: slot 2 is A"},
        {c.a, c.s.word, kFollowPredecessor, nullptr, "A comes after nothing"},
        {c.d, c.s.word, kFollowSuccessor, nullptr, "nothing comes after D"},
        {c.b, c.s.place, kFollowSuccessor, nullptr, "no successor of that class"},
        {c.b, c.s.entity, kFollowSuccessor, c.dAfterB, "the first successor of a wider class"},
        // pebble is no kind of followAction's roles: never answered, though
        // <pebble, followAction, B> exists.
        {pebble, c.s.word, kFollowPredecessor, nullptr, "a non-role element has no predecessor"},
    };
    for (const auto& x : cases) {
        // A miss is not a null pointer but the shared end entry, whose relation is null. That is
        // why the entry can be read here before anything is known about the outcome.
        COMPLETE_RELATION* entry = FindFollowRelation(x.element, x.cls, x.flags, nullptr, nullptr, nullptr);
        EXPECT_EQ(entry->relation, x.relation) << x.what;
        if (!x.relation) {
            EXPECT_EQ(entry, SharedEndEntry()) << x.what;
        }
    }
    // The entry leads to the relation, not to the neighbour, so the caller picks the slot: 0 for a
    // successor, 2 for a predecessor. The opposite slot would give B itself.
    EXPECT_EQ(EntryEnd(FindFollowRelation(c.b, c.s.word, kFollowSuccessor, nullptr, nullptr, nullptr), 0), c.d);
    EXPECT_EQ(EntryEnd(FindFollowRelation(c.b, c.s.word, kFollowPredecessor, nullptr, nullptr, nullptr), 2), c.a);
    // B does have a successor, yet a null class finds nothing: null does not mean "of whatever
    // class".
    EXPECT_EQ(FindFollowRelation(c.b, nullptr, kFollowSuccessor, nullptr, nullptr, nullptr), SharedEndEntry());
}

TEST(Accessors, ACallersIteratorGoesOnToTheNextNeighbour)
{
    ACCESS_CHAIN c;
    CONCEPT* e = c.s.Word("E");
    // B now has two successors, D and E, expected in the order their relations were made.
    RELATION* eAfterB = AddFollower(e, c.b, 1.0f, 0);
    struct {
        // The constructor takes the filter by address, but the iterator's own walkMask is compared
        // by value after the walk.
        const uint32_t* walkMask;
        uint32_t maskAfter;
        const char* what;
    } cases[] = {
        {&RITER_FILTERS[0], RITER_FILTERS[2], "a fresh default iterator takes the inheritance filter"},
        {&RITER_FILTERS[1], RITER_FILTERS[1], "a plain iterator stays plain"},
    };
    for (const auto& x : cases) {
        // Made once per case and outside the inner loop, because it holds the position. A new
        // iterator for each call would answer D after B every time.
        RITER it(c.b, x.walkMask, &RITER_FILTERS[1]);
        std::vector<RELATION*> seen;
        // Two calls find D and E and the third ends the walk, so five rounds are enough. If the
        // iterator failed to advance, the bound would stop the loop and the comparison of seen
        // would fail.
        for (int guard = 0; guard < 5; ++guard) {
            RELATION* found = FindFollowRelation(c.b, c.s.word, kFollowSuccessor, nullptr, &it, nullptr)->relation;
            if (!found)
                break;
            seen.push_back(found);
        }
        // The query changes the caller's own iterator, so the replaced filter is still visible
        // here after the search has ended.
        EXPECT_EQ(it.walkMask, x.maskAfter) << x.what;
        EXPECT_EQ(seen, (std::vector<RELATION*>{c.dAfterB, eAfterB})) << x.what;
    }
}

TEST(Accessors, ATargetRoleElementOnlyHasASuccessor)
{
    // followAction defined as <Actor, followAction, Target>: a Target-only
    // element has a successor but no predecessor, an Actor-only one the reverse.
    STRUCTURE_GRAPH s;
    RELATION* definition = RELATION::GetInterface(s.followAction);
    ASSERT_NE(definition, nullptr);
    // Both ends are narrowed before AddFollower runs, since the derivation after creation works
    // from the roles the definition has at that time.
    definition->data.SetEnd(0, s.actor);
    definition->data.SetEnd(2, s.target);
    CONCEPT* early = s.Plain("early", 2, s.target);
    CONCEPT* late = s.Plain("late", 2, s.actor);
    // late fills slot 0, the Actor's side, and early slot 2, the Target's side. Each can reach the
    // other through this one relation, but only with the flag that fits its role.
    RELATION* order = AddFollower(late, early, 1.0f, 0);
    ASSERT_NE(order, nullptr);
    struct {
        CONCEPT* element;
        uint32_t flags;
        RELATION* expected;
        const char* what;
    } cases[] = {
        {early, kFollowSuccessor, order, "a target has a successor"},
        {late, kFollowPredecessor, order, "an actor has a predecessor"},
        {late, kFollowSuccessor, nullptr, "an actor is never asked for a successor"},
        {early, kFollowPredecessor, nullptr, "a target is never asked for a predecessor"},
    };
    // The class asked for is entity, which takes in both neighbours, as the first two rows show.
    // The two misses thus come from the role check and not from the class.
    for (const auto& x : cases)
        EXPECT_EQ(FindFollowRelation(x.element, s.entity, x.flags, nullptr, nullptr, nullptr)->relation, x.expected)
            << x.what;
}

TEST(Accessors, NeighboursAreMadeForInstancesOnly)
{
    ACCESS_CHAIN c;
    // Found: no creation.
    int32_t before = ConceptCount(c.s.g.memory);
    EXPECT_EQ(GetOrCreateSuccessor(c.b, c.s.word), c.d);
    EXPECT_EQ(GetOrCreatePredecessor(c.b, c.s.word), c.a);
    EXPECT_EQ(ConceptCount(c.s.g.memory), before);
    // A class gets nothing and nothing is made.
    CONCEPT* noun = c.s.Plain("noun", 3, c.s.word);
    // Never read afterwards: it is here to stand under noun, so that noun is asked as a concept
    // with a child.
    CONCEPT* cat = c.s.Plain("cat", 4, noun);
    (void)cat;
    before = ConceptCount(c.s.g.memory);
    // Counted as well as the concepts, because a follow relation to a concept that already exists
    // would leave the concept count unchanged.
    const int32_t nounEnds = noun->RelationEndCount();
    EXPECT_EQ(GetOrCreateSuccessor(noun, c.s.word), nullptr);
    EXPECT_EQ(GetOrCreatePredecessor(noun, c.s.word), nullptr);
    EXPECT_EQ(ConceptCount(c.s.g.memory), before);
    EXPECT_EQ(noun->RelationEndCount(), nounEnds);
    // An instance gets one new concept of the class and one follow relation.
    struct {
        bool successor;
    } cases[] = {{true}, {false}};
    for (const auto& x : cases) {
        // Each pass takes a new word with no neighbour yet. With a shared one, the second pass
        // would start with the follow relation left by the first.
        CONCEPT* lone = c.s.Word(x.successor ? "lone1" : "lone2");
        // Taken after the word is made, so the expected increase of one is the neighbour alone;
        // the follow relation does not add to this count.
        before = ConceptCount(c.s.g.memory);
        CONCEPT* made = x.successor ? GetOrCreateSuccessor(lone, c.s.word) : GetOrCreatePredecessor(lone, c.s.word);
        ASSERT_NE(made, nullptr) << x.successor;
        EXPECT_EQ(ConceptCount(c.s.g.memory), before + 1) << x.successor;
        EXPECT_TRUE(CONCEPT::IsA(made, c.s.word)) << x.successor;
        EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(lone, c.s.followAction), 1) << x.successor;
        // The second call must go through the search and find the relation the first one left, in
        // the same direction. A relation stored the wrong way round would be missed and a second
        // neighbour made.
        CONCEPT* again = x.successor ? GetOrCreateSuccessor(lone, c.s.word) : GetOrCreatePredecessor(lone, c.s.word);
        EXPECT_EQ(again, made) << "found the second time, " << x.successor;
        EXPECT_EQ(ConceptCount(c.s.g.memory), before + 1) << x.successor;
    }
}

TEST(Accessors, TheAdjacentActionFollowsTheChainOfActions)
{
    STRUCTURE_GRAPH s;
    CONCEPT* wake = s.Act("wake");
    CONCEPT* eat = s.Act("eat");
    CONCEPT* word = s.Word("hello");
    AddFollower(eat, wake, 1.0f, 0);
    // Puts a word directly after eat. The row {eat, 1, nullptr} depends on it: eat has a follower,
    // but that follower is no action and is not answered.
    AddFollower(word, eat, 1.0f, 0);
    struct {
        CONCEPT* node;
        // 1 asks for the action that comes after the node, 0 for the one it follows.
        int next;
        CONCEPT* expected;
    } cases[] = {{wake, 1, eat}, {eat, 0, wake}, {wake, 0, nullptr}, {eat, 1, nullptr}};
    for (const auto& x : cases)
        EXPECT_EQ(N(CONCEPT::GetAdjacentAction(x.node, x.next)), N(x.expected)) << N(x.node) << " next " << x.next;
}

//-------------------------------------------------------------------------
// Creators and finders
//-------------------------------------------------------------------------

TEST(Accessors, CreatorsMakeTheWellKnownLinks)
{
    STRUCTURE_GRAPH s;
    CONCEPT* e = s.Word("e");
    CONCEPT* x = s.Word("x");
    CONCEPT* near = s.Link("nearAction");
    // The relations are made while this table is initialised, from top to bottom, so all four
    // already stand between e and x when the loop checks the first.
    struct {
        RELATION* relation;
        CONCEPT* link;
        float truth;
        int32_t flags;
        const char* what;
    } cases[] = {
        {AddFollower(e, x, 0.5f, 0x100), s.followAction, 0.5f, 0x100, "follower"},
        {AddSituation(e, x, -1.0f, 0), s.situationAction, -1.0f, 0, "situation"},
        {CONCEPT::AddContextualExistence(e, x, nullptr), s.contextual, 1.0f, 0, "contextual existence"},
        {CONCEPT::AddContextualExistence(e, x, near), near, 1.0f, 0, "contextual existence by a given link"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.relation, nullptr) << c.what;
        EXPECT_EQ(c.relation->data.S, e) << c.what;
        EXPECT_EQ(c.relation->data.T, x) << c.what;
        // Checked by kind rather than by identity, so the test does not settle whether a relation
        // holds the given link itself or an instance of it.
        EXPECT_TRUE(CONCEPT::IsA(CONCEPT::Cast(c.relation->data.L), c.link)) << c.what;
        EXPECT_FLOAT_EQ(c.relation->data.fTruth, c.truth) << c.what;
        EXPECT_EQ(c.relation->creationFlags, c.flags) << c.what;
    }
    // A missing end on either side gives null instead of a relation with an empty slot.
    EXPECT_EQ(AddFollower(e, nullptr, 1.0f, 0), nullptr);
    EXPECT_EQ(AddSituation(nullptr, x, 1.0f, 0), nullptr);
}

TEST(Accessors, SituationsAndTimesAnswerTheirActions)
{
    STRUCTURE_GRAPH s;
    CONCEPT* fact = s.Word("fact");
    CONCEPT* meeting = s.Act("meeting");
    CONCEPT* party = s.Act("party");
    CONCEPT* room = s.Plain("room", 2, s.place);
    AddSituation(fact, meeting, 1.0f, 0);
    // Raw: the derivation would make the room a kind of the definition's Action.
    s.g.Raw(fact, s.situationAction, room, 1.0f);
    AddSituation(fact, party, 1.0f, 0);
    std::vector<std::string> seen;
    RITER it(fact, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (int guard = 0; guard < 10; ++guard) {
        RELATION_PAIR found;
        // The shared iterator carries the position, while the pair is new in each round. A null
        // element marks the end: meeting, then party, then null.
        NextSituationAction(fact, &found, &it, 0);
        if (!found.element)
            break;
        seen.push_back(N(found.element));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"meeting", "party"})) << "room is no action";
    DYN_ARRAY<RELATION*> all;
    CONCEPT::CollectSituations(fact, &all, 0);
    // The collector applies the same action check as the iterator walk: three situation relations
    // exist, but the one to room is left out.
    EXPECT_EQ(all.count, 2);
    struct {
        CONCEPT* situation;
        bool found;
    } cases[] = {{meeting, true}, {room, true}, {s.Act("concert"), false}};
    for (const auto& c : cases) {
        RELATION_PAIR found;
        // Looks for one given situation and does not require an action, so room is found here
        // although the walk above passes over it. concert exists but is not linked to fact.
        CONCEPT::FindSituationRelation(fact, &found, c.situation);
        EXPECT_EQ(found.entry->relation != nullptr, c.found) << N(c.situation);
        if (c.found) {
            EXPECT_EQ(found.entry->relation->data.T, c.situation) << N(c.situation);
        }
    }
    // The actions placed at a time.
    CONCEPT* noon = s.Plain("noon", 2, s.entity);
    CONCEPT::CreateRelation(meeting, s.timePosAction, noon, nullptr, 1.0f, 0);
    // fact is a word, so noon now has one action and one other concept placed at it.
    CONCEPT::CreateRelation(fact, s.timePosAction, noon, nullptr, 1.0f, 0);
    RELATION_PAIR atNoon;
    NextActionAtTime(noon, &atNoon, nullptr, 0);
    EXPECT_EQ(atNoon.element, meeting);

    // The time of a concept, with or without a fourth end.
    CONCEPT* dawn = s.Plain("dawn", 2, s.entity);
    CONCEPT* tomorrow = s.Plain("tomorrow", 2, s.entity);
    // The only time relation here with a fourth end; the rows for party below rest on it.
    CONCEPT::CreateRelation(party, s.timePosAction, dawn, tomorrow, 1.0f, 0);
    struct {
        CONCEPT* node;
        CONCEPT* fourth;
        CONCEPT* expected;
    } times[] = {{meeting, nullptr, noon}, {party, nullptr, dawn}, {party, tomorrow, dawn},
                 {party, noon, nullptr},   {room, nullptr, nullptr}};
    // A null fourth sets no condition, so party gives dawn although its relation has tomorrow
    // there. A given fourth must match: party with noon finds nothing. room has no time relation
    // at all.
    for (const auto& t : times)
        EXPECT_EQ(N(QueryTimeTarget(t.node, t.fourth)), N(t.expected)) << N(t.node) << " / " << N(t.fourth);
}

TEST(Accessors, DesireTruthIsTheTruthOfTheWantRelation)
{
    STRUCTURE_GRAPH s;
    CONCEPT* cake = s.Word("cake");
    CONCEPT* rain = s.Word("rain");
    CONCEPT* sun = s.Word("sun");
    CONCEPT* child = s.Word("child");
    CONCEPT::CreateRelation(child, s.wantAction, cake, nullptr, 0.8f, 0);
    CONCEPT::CreateRelation(child, s.wantAction, rain, nullptr, -0.5f, 0);
    // The sign is kept: a negative truth is something unwanted. sun has no want relation and gives
    // 0, the same answer as a null concept.
    struct {
        CONCEPT* wanted;
        float truth;
    } cases[] = {{cake, 0.8f}, {rain, -0.5f}, {sun, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetDesireTruth(c.wanted, child), c.truth) << N(c.wanted);
    EXPECT_FLOAT_EQ(GetDesireTruth(nullptr, child), 0.0f);
    RELATION_PAIR found;
    // The search answers a pair, so the entry can be read in the same expression. Here too a miss
    // is the shared end entry, not null.
    EXPECT_NE(SearchRelationPattern(child, &found, s.wantAction, cake, nullptr, nullptr, 0)->entry->relation, nullptr);
    EXPECT_EQ(SearchRelationPattern(child, &found, s.wantAction, sun, nullptr, nullptr, 0)->entry, SharedEndEntry());
}

TEST(Accessors, ResultsGoUnderOneResultRole)
{
    STRUCTURE_GRAPH s;
    CONCEPT* cook = s.Act("cook");
    CONCEPT* soup = s.Word("soup");
    CONCEPT* bread = s.Word("bread");
    RELATION* first = CONCEPT::AddResult(cook, soup, 0.9f);
    RELATION* second = CONCEPT::AddResult(cook, bread, 1.0f);
    ASSERT_TRUE(first && second);
    // The returned relation links the result to the role, not to the action: <role, resultAction,
    // cook> is made once, then soup and bread each become a kind of that role.
    EXPECT_EQ(first->data.T, second->data.T) << "one result role, made once";
    EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(cook, s.resultAction), 1);
    CONCEPT* role = CONCEPT::Cast(first->data.T);
    EXPECT_TRUE(CONCEPT::IsA(soup, role));
    // The given truth belongs to the link between soup and the role, so each result can have its
    // own: 0.9 for soup, 1.0 for bread.
    EXPECT_FLOAT_EQ(first->data.fTruth, 0.9f);
    EXPECT_EQ(CONCEPT::AddResult(cook, nullptr, 1.0f), nullptr);
}

TEST(Accessors, ASensedResultNeedsTheSenseLinkOfTheResultRole)
{
    STRUCTURE_GRAPH s;
    CONCEPT* see = s.Plain("see", 3, s.senseAction);
    CONCEPT* seeNow = s.Plain("seeNow", 4, see);
    CONCEPT* eye = s.Word("eye");
    CONCEPT* tree = s.Word("tree");
    CONCEPT::CreateRelation(eye, seeNow, tree, nullptr, 1.0f, 0);
    EXPECT_EQ(GetSenseLink(eye), see) << "the model of the instance link";
    // The sense link is found from either end of the relation: eye is its subject, tree its
    // target. rock has no relation of that kind and gives null.
    EXPECT_EQ(GetSenseLink(tree), see);
    EXPECT_EQ(GetSenseLink(s.Word("rock")), nullptr);

    CONCEPT* grow = s.Link("growAction");
    CONCEPT* seed = s.Word("seed");
    CONCEPT* plant = s.Word("plant");
    CONCEPT* observer = s.Word("observer");
    RELATION* growing = CONCEPT::CreateRelation(seed, grow, plant, nullptr, 1.0f, 0);
    ASSERT_NE(growing, nullptr);
    // Without a sense link on grow's result role: null, nothing linked.
    EXPECT_EQ(CONCEPT::AddSensedResult(observer, growing), nullptr);
    // The result role of grow (made by the first call) senses through see.
    CONCEPT* resultRole = nullptr;
    // Searches grow's own entries for <role, resultAction, grow>: grow stands in slot 2, so the
    // role is the subject. Entries can be null and are skipped.
    for (COMPLETE_RELATION* e : grow->relationEnds)
        if (e && e->relation && e->EndIndex() == 2 && CONCEPT::Cast(e->relation->data.L) == s.resultAction)
            resultRole = CONCEPT::Cast(e->relation->data.S);
    ASSERT_NE(resultRole, nullptr);
    // Gives the role what eye had above, a relation through an instance of see, so the same call
    // with the same arguments now succeeds.
    CONCEPT::CreateRelation(resultRole, seeNow, tree, nullptr, 1.0f, 0);
    CONCEPT* sensed = CONCEPT::AddSensedResult(observer, growing);
    ASSERT_NE(sensed, nullptr);
    RELATION* face = RELATION::GetInterface(sensed);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->data.S, observer);
    EXPECT_TRUE(CONCEPT::IsA(sensed, see));
    // What the observer senses is the growing itself, not plant, which is only the target of the
    // grow relation.
    EXPECT_EQ(RELATION::GetTargetOf(sensed), CONCEPT::GetInterface(growing)) << "the concept of the grow relation";
    // observer is the subject of a relation but does not stand for one, so it has no target to
    // answer.
    EXPECT_EQ(RELATION::GetTargetOf(observer), nullptr);
}

TEST(Accessors, SimilarEndsAndPlaces)
{
    STRUCTURE_GRAPH s;
    CONCEPT* cat = s.Word("cat");
    CONCEPT* mouse = s.Word("mouse");
    // A bare record on the stack, never added to the graph: the comparison needs only its ends.
    // mouse is one of them and is answered as its own match.
    RELATION_DATA_t record(cat, s.followAction, mouse, nullptr, 1.0f, 0);
    EXPECT_EQ(FindSimilarEnd(&record, mouse, 0.5f), mouse);
    EXPECT_EQ(FindSimilarEnd(nullptr, mouse, 0.5f), nullptr);
    EXPECT_EQ(GetGeoPositionTarget(&s.g.memory), s.place);
    EXPECT_EQ(GetGeoPositionTarget(nullptr), nullptr);
    EXPECT_EQ(s.g.memory.GetWantAction(), s.wantAction);
    EXPECT_EQ(s.g.memory.GetDayClass(), nullptr) << "no concept named day";
    // Made after a lookup that failed: the miss must not be remembered, or the next call would
    // still answer null.
    CONCEPT* day = s.g.Make("day", 1);
    EXPECT_EQ(s.g.memory.GetDayClass(), day);
}

//-------------------------------------------------------------------------
// Default situation
//-------------------------------------------------------------------------

TEST(Accessors, EachMemoryHasItsOwnDefaultSituation)
{
    // Held by pointer so that one memory can be ended in the middle of the test while the other
    // lives on.
    auto first = std::make_unique<STRUCTURE_GRAPH>();
    auto second = std::make_unique<STRUCTURE_GRAPH>();
    CONCEPT* one = first->g.memory.GetDefaultSituation();
    CONCEPT* two = second->g.memory.GetDefaultSituation();
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two) << "a reference shared by two memories would cross them";
    EXPECT_EQ(INTERFACEABLE::GetMemory(one), &first->g.memory);
    EXPECT_EQ(INTERFACEABLE::GetMemory(two), &second->g.memory);
    EXPECT_EQ(N(one), "defaultSituation");
    EXPECT_TRUE(CONCEPT::IsA(one, first->action));
    // Counted after the first call has made the situation, so the repeated call must leave it
    // unchanged.
    const int32_t count = ConceptCount(first->g.memory);
    EXPECT_EQ(first->g.memory.GetDefaultSituation(), one) << "made on the first call only";
    EXPECT_EQ(ConceptCount(first->g.memory), count);

    CONCEPT* other = first->Act("elsewhere");
    EXPECT_EQ(first->g.memory.SetDefaultSituation(other), one) << "answers the replaced one";
    EXPECT_EQ(first->g.memory.GetDefaultSituation(), other);
    // Setting another situation in the first memory must not reach the second.
    EXPECT_EQ(second->g.memory.GetDefaultSituation(), two);

    // A memory that ends leaves no reference behind: a memory built
    // afterwards (maybe at the same address) gets a concept of its own.
    first.reset();
    auto third = std::make_unique<STRUCTURE_GRAPH>();
    CONCEPT* three = third->g.memory.GetDefaultSituation();
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(INTERFACEABLE::GetMemory(three), &third->g.memory);
    // The first memory last held "elsewhere", so the name also shows that its replaced situation
    // was not carried over to the new one.
    EXPECT_EQ(N(three), "defaultSituation");
}

TEST(Accessors, NoActionConceptNoDefaultSituation)
{
    // A plain graph without the vocabulary STRUCTURE_GRAPH sets up. The default situation is made
    // as a kind of action, so without that concept the answer is null.
    GRAPH g;
    EXPECT_EQ(g.memory.GetDefaultSituation(), nullptr);
}

} // namespace
