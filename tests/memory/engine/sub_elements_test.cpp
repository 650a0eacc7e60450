// Tests of concept sub-elements and structure: roles 0-3 from the defining
// relation (borrowed by instances and plain concepts), roles 3-6 made once on
// demand and never without the create flag, the tool found on the subject,
// role-slot records and slot tables, and the structural finders.
#include "memory/engine/structure/sub_elements.h"

#include "memory/engine/structure/accessors.h"
#include "memory/model/relation_face.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the size of the relation table. The fixture already fills that table with definitions and
// links, so a test compares two readings and never expects an absolute number.
int32_t RelationCount(MEMORY& memory)
{
    return memory.GetTableFor(StaticType(ST_RELATION))->elements.count;
}

// The structure vocabulary plus the role concepts and links of actions:
//   Action   <Actor, Action, Target>        (the root of all definitions)
//   eat      <eater, eat, food>             eater has a subclass (cat)
//   eatNow   an instance of eat without relation face
//   stone    no action parent, no face
struct ACTION_GRAPH {
    // Must stay the first member: members initialise in declaration order, and every initialiser
    // below reads s, directly or through g.
    STRUCTURE_GRAPH s;
    // An alias, not a second graph: what Role makes through g and what the s helpers make land in
    // the same memory.
    GRAPH& g = s.g;
    CONCEPT* packet = Role("Packet");
    CONCEPT* tool = Role("Tool");
    CONCEPT* result = Role("Result");
    CONCEPT* useAction = s.Link("useAction");
    CONCEPT* precondAction = s.Link("precondAction");
    CONCEPT* linkAction = s.Link("linkAction");
    CONCEPT* every = s.Link("every");
    // STRUCTURE_GRAPH gives Action no defining relation of its own. This one supplies the ends
    // that a concept without an action parent falls back on, which is why stone answers Actor for
    // role 0 and Target for role 2.
    RELATION* actionFace = s.Define(s.action, s.actor, s.target);
    CONCEPT* eater = s.Plain("eater", 2, s.actor);
    CONCEPT* cat = s.Plain("cat", 3, eater);
    CONCEPT* food = s.Plain("food", 2, s.target);
    CONCEPT* eat = s.Act("eat");
    // Has to follow eater, eat and food, because Define stores their pointers as the three ends.
    // The fourth end starts null, and the tests for role 3 depend on that.
    RELATION* eatFace = s.Define(eat, eater, food);
    // Made with Plain, so it has eat as parent but no defining relation. Any role it answers must
    // therefore come from eat.
    CONCEPT* eatNow = s.Plain("eatNow", 3, eat);
    CONCEPT* stone = s.g.Make("stone", 1);

    // Hangs the role directly under Entity, so Packet, Tool and Result are neither actors, targets
    // nor actions. It uses both g and s.entity, so both must be initialised before the first call.
    CONCEPT* Role(const char* name)
    {
        CONCEPT* c = g.Make(name, 1);
        g.Parent(c, s.entity);
        return c;
    }
};

//-------------------------------------------------------------------------
// Roles
//-------------------------------------------------------------------------

TEST(SubElements, RolesZeroToThreeComeFromTheDefinitionInherited)
{
    ACTION_GRAPH a;
    // With the bit off, eatNow does not pass as an action in its own right, so its three rows can
    // only succeed by climbing to eat.
    a.eatNow->conceptFlags &= ~kConceptAction;
    struct {
        CONCEPT* node;
        int32_t index;
        CONCEPT* expected;
        const char* what;
    } cases[] = {
        {a.eat, 0, a.eater, "own face: subject"},
        {a.eat, 1, a.eat, "own face: link"},
        {a.eat, 2, a.food, "own face: target"},
        {a.eat, 3, nullptr, "no fourth end, not created"},
        {a.eatNow, 0, a.eater, "an instance without face borrows its action parent's"},
        {a.eatNow, 1, a.eat, "the link of the action class"},
        {a.eatNow, 2, a.food, "the class's target"},
        {a.stone, 0, a.s.actor, "no action parent: the roles of Action"},
        {a.stone, 2, a.s.target, "no action parent: Action's target"},
        {a.eat, 7, nullptr, "index 7"},
        {a.eat, -1, nullptr, "a negative index"},
        {nullptr, 0, nullptr, "no concept"},
    };
    // Create is 0 for every row, so a row that expects a concept must find one the fixture already
    // built, and index 3 stays null although it is a valid role.
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::GetSubElement(c.node, c.index, 0), c.expected) << c.what;
}

// Covers the two ways to get nothing: a valid index from 3 to 6 without the create flag, and an
// index outside 0 to 6 even with it.
TEST(SubElements, WithoutCreateOrOutOfRangeNothingIsMade)
{
    ACTION_GRAPH a;
    // Both baselines are taken after the fixture is complete. A null return alone would not reveal
    // a concept or relation made on the way and left in the tables.
    const int32_t concepts = ConceptCount(a.g.memory);
    const int32_t relations = RelationCount(a.g.memory);
    struct {
        int32_t index;
        int create;
    } cases[] = {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {8, 1}, {-1, 1}, {100, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CONCEPT::GetSubElement(a.eat, c.index, c.create), nullptr) << "index " << c.index;
        EXPECT_EQ(ConceptCount(a.g.memory), concepts) << "index " << c.index;
        EXPECT_EQ(RelationCount(a.g.memory), relations) << "index " << c.index;
    }
    // Role 3 lives in a field of the existing definition, so writing it need not change the
    // relation count. The field is checked directly for that reason.
    EXPECT_EQ(a.eatFace->data.P, nullptr);
}

// The four roles are created one after another on the same action, so each step also runs with the
// earlier roles already in place.
TEST(SubElements, RolesThreeToSixAreMadeOnceAndNamedAfterTheAction)
{
    ACTION_GRAPH a;
    struct {
        int32_t index;
        const char* name;
        CONCEPT* link; // the relation that holds the role (null: the fourth end)
    } cases[] = {
        {3, "eatPacket", nullptr},
        {4, "eatTool", a.useAction},
        {5, "eatResult", a.s.resultAction},
        {6, "eatPlace", a.s.geoPosAction},
    };
    for (const auto& c : cases) {
        CONCEPT* made = CONCEPT::GetSubElement(a.eat, c.index, 1);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(N(made), c.name);
        // Counted after the creating call, so the two lookups below must leave both tables as they
        // are. If the create flag made a role without searching first, the count would rise by at
        // least one here.
        const int32_t concepts = ConceptCount(a.g.memory);
        const int32_t relations = RelationCount(a.g.memory);
        EXPECT_EQ(CONCEPT::GetSubElement(a.eat, c.index, 1), made) << c.name << ": the second call finds it";
        EXPECT_EQ(CONCEPT::GetSubElement(a.eat, c.index, 0), made) << c.name;
        EXPECT_EQ(ConceptCount(a.g.memory), concepts) << c.name;
        EXPECT_EQ(RelationCount(a.g.memory), relations) << c.name;
        // Role 3 is held by the P field of eat's definition, while the other three are held by a
        // relation of their own. Exactly one such relation must stand at the new concept,
        // whichever end it occupies.
        if (!c.link)
            EXPECT_EQ(a.eatFace->data.P, made) << "written as the defining relation's fourth end";
        else
            EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(made, c.link), 1) << c.name;
    }
    // The result stands at the subject of <result, resultAction, eat>.
    CONCEPT* eatResult = CONCEPT::GetSubElement(a.eat, 5, 0);
    {
        // The search record is the caller's: NextResultSource fills it and returns a result whose
        // element is read at once. The walk goes from the result back to its action, the reverse
        // of GetSubElement with index 5.
        CONCEPT::SEARCH_RESULT found;
        EXPECT_EQ(CONCEPT::NextResultSource(eatResult, &found, nullptr, 0)->element, a.eat);
        EXPECT_EQ(CONCEPT::FindResultOwner(eatResult), a.eat);
        EXPECT_EQ(CONCEPT::FindResultOwner(a.food), nullptr);
    }
}

// A tool hangs on the subject of the definition and not on the action, so two actions with one
// subject share it.
TEST(SubElements, TheToolIsSearchedOnTheSubject)
{
    ACTION_GRAPH a;
    CONCEPT* cook = a.s.Plain("cook", 3, a.s.actor);
    CONCEPT* bread = a.s.Plain("bread", 3, a.s.target);
    CONCEPT* cut = a.s.Act("cut");
    CONCEPT* slice = a.s.Act("slice");
    a.s.Define(cut, cook, bread);
    a.s.Define(slice, cook, bread);
    // The name comes from the action that asked first, cut, although the relation is stored at
    // cook. When slice asks later it receives the same concept, still named cutTool.
    CONCEPT* knife = CONCEPT::GetSubElement(cut, 4, 1);
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(N(knife), "cutTool");
    EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(cook, a.useAction), 1) << "<cook, useAction, cutTool>";
    EXPECT_EQ(CONCEPT::GetSubElement(slice, 4, 1), knife) << "the same subject: the tool found first";
    // The count stays at 1 although slice asked with the create flag set, so no second tool
    // relation was added to cook.
    EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(cook, a.useAction), 1);
}

TEST(SubElements, ARoleConceptIsAChildOfTheSameRoleOfItsActionParents)
{
    ACTION_GRAPH a;
    // Has to exist before devourResult is made. A parent's role is linked only if it is already
    // there, as the gulp case further down shows.
    CONCEPT* eatResult = CONCEPT::GetSubElement(a.eat, 5, 1);
    CONCEPT* devour = a.s.Act("devourAction");
    // Act has already put devour under Action, so eat becomes its second parent, and the role
    // lookup has to find eat among several parents.
    a.g.Parent(devour, a.eat);
    CONCEPT* devourResult = CONCEPT::GetSubElement(devour, 5, 1);
    ASSERT_NE(devourResult, nullptr);
    EXPECT_EQ(N(devourResult), "devourResult") << "the prefix before \"Action\"";
    EXPECT_TRUE(CONCEPT::IsA(devourResult, eatResult));
    // A parent without that role gets none made for it.
    const int32_t concepts = ConceptCount(a.g.memory);
    CONCEPT* gulp = a.s.Act("gulp");
    a.g.Parent(gulp, devour);
    // gulp descends from devour and eat, and neither has a place. The total may grow by two, gulp
    // itself and its place; creating places for the parents as well would make it four.
    EXPECT_NE(CONCEPT::GetSubElement(gulp, 6, 1), nullptr);
    EXPECT_EQ(ConceptCount(a.g.memory), concepts + 2) << "gulp and its place only";
}

//-------------------------------------------------------------------------
// Role slots and slot groups
//-------------------------------------------------------------------------

TEST(SubElements, RoleSlotsTakeToolResultAndPlaceFromTheLink)
{
    ACTION_GRAPH a;
    CONCEPT* tool = CONCEPT::GetSubElement(a.eat, 4, 1);
    CONCEPT* result = CONCEPT::GetSubElement(a.eat, 5, 1);
    CONCEPT* table = a.s.Plain("table", 2, a.s.place);
    // Here the place is an ordinary concept attached by hand, not one made through GetSubElement.
    // Slot 6 is thus shown to follow the geoPosAction link and not a name such as eatPlace.
    CONCEPT::CreateRelation(a.eat, a.s.geoPosAction, table, nullptr, 1.0f, 0);
    // As in the roles test, eatNow must get its slots through its parent. Both nodes are held to
    // the same seven expected values, including a null slot 3, since no packet was made.
    a.eatNow->conceptFlags &= ~kConceptAction;
    for (CONCEPT* node : {a.eat, a.eatNow}) {
        ROLE_SLOTS_t slots = CONCEPT::GetRoleSlots(node);
        CONCEPT* expected[7] = {a.eater, a.eat, a.food, nullptr, tool, result, table};
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(slots.slot[i], expected[i]) << N(node) << " slot " << i;
    }
    // No concept still yields a complete record with all seven slots null, so a caller can read
    // the slots without checking the node first.
    ROLE_SLOTS_t none = CONCEPT::GetRoleSlots(nullptr);
    for (CONCEPT* c : none.slot)
        EXPECT_EQ(c, nullptr);
}

// In the expected words the high half is the group and the low half the slot's own index. For
// wash, person fills slots 0 and 2, so slot 2 reads 0x00002: slot 2 in group 0. With a target of
// its own it would read 0x20002, as it does for eat.
TEST(SubElements, SlotGroupsShareAGroupForTheSameConcept)
{
    ACTION_GRAPH a;
    CONCEPT* wash = a.s.Act("wash");
    CONCEPT* person = a.s.Plain("person", 2, a.s.actor);
    a.s.Define(wash, person, person);
    CONCEPT* lonely = a.g.Make("lonely", 1);
    // Marks a slot with no concept. It differs from the identity row of lonely, where every slot
    // has a word of its own although the concept has neither parent nor face.
    constexpr uint32_t X = kNoSlotGroup;
    struct {
        CONCEPT* node;
        uint32_t expected[7];
        const char* what;
    } cases[] = {
        {lonely, {0x0, 0x10001, 0x20002, 0x30003, 0x40004, 0x50005, 0x60006}, "no parent, no face: identity"},
        {a.eat, {0x0, 0x10001, 0x20002, X, X, X, X}, "three different roles, the others empty"},
        {wash, {0x0, 0x10001, 0x00002, X, X, X, X}, "subject and target the same: one group"},
    };
    for (const auto& c : cases) {
        SLOT_GROUPS_t groups = CONCEPT::GetSlotGroups(c.node);
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(groups.word[i], c.expected[i]) << c.what << ", slot " << i;
    }
}

//-------------------------------------------------------------------------
// Finders
//-------------------------------------------------------------------------

TEST(SubElements, ActionParentsUseTheFourthAboveSevenTenths)
{
    ACTION_GRAPH a;
    // Builds an action with its own definition and, on request, a fourth end. SetFourthEnd is
    // given the action and not the relation, so the check on face confirms that the end reached
    // this very definition.
    auto action = [&](const char* name, bool fourth) {
        CONCEPT* c = a.s.Act(name);
        RELATION* face = a.s.Define(c, a.eater, a.food);
        if (fourth)
            a.g.memory.SetFourthEnd(c, a.s.Plain((std::string(name) + "P").c_str(), 3, a.packet));
        EXPECT_EQ(face->data.P != nullptr, fourth) << name;
        return c;
    };
    CONCEPT* with[4] = {action("give", true), action("send", true), action("lend", true), action("show", true)};
    CONCEPT* without = action("look", false);
    struct {
        int32_t withCount;
        bool withoutToo;
        int32_t expected;
        const char* what;
    } cases[] = {
        {0, false, 0, "no action parent"},
        {1, false, 1, "one of one"},
        {3, true, 1, "three of four: 0.75"},
        {2, true, 0, "two of three: 0.67"},
        {0, true, 0, "none of one"},
    };
    for (const auto& c : cases) {
        // Each case gets a new child, so parents do not pile up between rows. Its first parent,
        // Entity, is no action and must stay out of the ratio: counted in, one of one would become
        // 1/2 and three of four 3/5, and both rows would fail.
        CONCEPT* node = a.s.Plain("child", 4, a.s.entity);
        for (int32_t i = 0; i < c.withCount; ++i)
            a.g.Parent(node, with[i]);
        if (c.withoutToo)
            a.g.Parent(node, without);
        // The rows enclose the threshold from both sides: 3/4 = 0.75 passes and 2/3 = 0.67 does
        // not. With no action parent at all the answer is 0, so the empty case counts as not using
        // the fourth end.
        EXPECT_EQ(CONCEPT::ActionParentsUseFourth(node), c.expected) << c.what;
    }
}

TEST(SubElements, RelatedActionsPreconditionsAndTruths)
{
    ACTION_GRAPH a;
    CONCEPT* dog = a.s.Plain("dog", 3, a.eater);
    CONCEPT* bone = a.s.Plain("bone", 3, a.food);
    // The truth of 0.6 is neither the default 1 nor 0, so the truth rows below can tell a value
    // read from this relation from a constant.
    RELATION* eating = CONCEPT::CreateRelation(dog, a.eat, bone, nullptr, 0.6f, 0);
    ASSERT_NE(eating, nullptr);
    // bone stands at the target of a relation whose link is an "Action".
    CONCEPT::SEARCH_RESULT found;
    // Asked about bone, the search answers the other end, the subject dog, and leaves the relation
    // itself reachable through found.entry.
    EXPECT_EQ(CONCEPT::NextRelatedAction(bone, &found, nullptr, 0)->element, dog);
    EXPECT_EQ(found.entry->relation, eating);
    // Finding nothing is reported by a null element inside the result. The returned pointer itself
    // is dereferenced here, so it must be valid in that case too.
    EXPECT_EQ(CONCEPT::NextRelatedAction(a.stone, &found, nullptr, 0)->element, nullptr);

    // The second row asks for food, which no relation of dog holds directly. It gets 0.6 because
    // bone is a kind of food. A missing or null element gives 0, not an error.
    struct {
        CONCEPT* node;
        INTERFACEABLE* element;
        float truth;
        const char* what;
    } cases[] = {
        {dog, bone, 0.6f, "the relation holding the element"},
        {dog, a.food, 0.6f, "an element that is a kind of it"},
        {dog, a.stone, 0.0f, "no relation holds it"},
        {dog, nullptr, 0.0f, "no element"},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CONCEPT::GetRelationTruthWith(c.node, c.element), c.truth) << c.what;

    CONCEPT* hungry = a.s.Plain("hungry", 4, a.s.entity);
    // The ends of a relation are elements such as concepts, so the condition is stored through the
    // concept that stands for eating, and GetInterface leads back from it. The truth of the new
    // relation is the 0.8 passed in, independent of the 0.6 of eating.
    RELATION* pre = CONCEPT::AddPrecondition(hungry, eating, 0.8f, 0);
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->data.S, hungry);
    EXPECT_EQ(pre->data.L, a.precondAction);
    EXPECT_EQ(RELATION::GetInterface(pre->data.T), eating) << "the concept that stands for the relation";
    EXPECT_FLOAT_EQ(pre->data.fTruth, 0.8f);
    EXPECT_EQ(CONCEPT::AddPrecondition(hungry, nullptr, 1.0f, 0), nullptr);
}

TEST(SubElements, ModelsQuantifiedFourthsAndInstanceRelations)
{
    ACTION_GRAPH a;
    CONCEPT* animal = a.s.Plain("animal", 2, a.s.entity);
    CONCEPT* rex = a.s.Plain("rex", 3, animal);
    struct {
        CONCEPT* node;
        CONCEPT* model;
        const char* what;
    } models[] = {
        {rex, animal, "an instance answers its main parent"},
        {animal, animal, "a class answers itself"},
        {a.stone, a.stone, "an instance without parent answers itself"},
        {nullptr, nullptr, "no concept"},
    };
    for (const auto& c : models)
        EXPECT_EQ(CONCEPT::GetModelIfInstance(c.node), c.model) << c.what;

    // <breathe, every, air, animal>: every animal breathes.
    CONCEPT* breathe = a.s.Act("breathe");
    CONCEPT* air = a.s.Plain("air", 2, a.s.entity);
    // Asked before the quantified relation exists, so the later answer is known to come from that
    // relation and not from the inheritance alone.
    EXPECT_EQ(CONCEPT::IsQuantifiedFourth(rex), nullptr);
    ASSERT_NE(CONCEPT::CreateRelation(breathe, a.every, air, animal, 1.0f, 0), nullptr);
    // rex is not in the relation itself. The lookup reaches it through its parent and returns the
    // concept that stands at the fourth end, animal, not the one asked about.
    EXPECT_EQ(CONCEPT::IsQuantifiedFourth(rex), animal);
    EXPECT_EQ(CONCEPT::IsQuantifiedFourth(air), nullptr) << "air is not the fourth end";

    // An instance target is answered as it is; a class target gets an instance.
    CONCEPT* owns = a.s.Link("ownsAction");
    CONCEPT* toy = a.s.Plain("toy", 2, a.s.entity);
    CONCEPT* ball = a.s.Plain("ball", 3, toy);
    CONCEPT* kid = a.s.Plain("kid", 3, a.s.entity);
    RELATION* ownsBall = CONCEPT::CreateRelation(kid, owns, ball, nullptr, 1.0f, 0);
    // toy is the class wanted and ball the target held; since ball is a kind of toy and has no
    // children, the existing relation is returned and nothing is made.
    EXPECT_EQ(CONCEPT::GetOrCreateInstanceRelation(kid, owns, toy), ownsBall);
    // Despite the create in its name, the call needs a relation to start from. kid owns nothing
    // that is a kind of animal, so the answer is null.
    EXPECT_EQ(CONCEPT::GetOrCreateInstanceRelation(kid, owns, animal), nullptr) << "no target of that class";
    CONCEPT* kite = a.s.Plain("kite", 3, toy);
    // ball and kite are built alike, at the same level under toy. This child is the difference: it
    // makes kite count as a class, so the call below must produce a new instance instead of
    // returning the relation to kite.
    a.s.Plain("redKite", 4, kite);
    CONCEPT* other = a.s.Plain("other", 3, a.s.entity);
    CONCEPT::CreateRelation(other, owns, kite, nullptr, 1.0f, 0);
    RELATION* made = CONCEPT::GetOrCreateInstanceRelation(other, owns, toy);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->data.S, other);
    EXPECT_NE(made->data.T, kite);
    EXPECT_TRUE(CONCEPT::IsA(CONCEPT::Cast(made->data.T), kite)) << "a new instance of the class target";
    // ball would match toy exactly as it did for kid. Only the truth of -1 sets this relation
    // apart, so the null result shows that the sign is looked at.
    CONCEPT::CreateRelation(a.stone, owns, ball, nullptr, -1.0f, 0);
    EXPECT_EQ(CONCEPT::GetOrCreateInstanceRelation(a.stone, owns, toy), nullptr) << "a false relation is passed over";
}

TEST(SubElements, LinkedRelationsActionsAndChildrenStandingForARelation)
{
    ACTION_GRAPH a;
    CONCEPT* dog = a.s.Plain("dog", 3, a.eater);
    CONCEPT* bone = a.s.Plain("bone", 3, a.food);
    RELATION* eating = CONCEPT::CreateRelation(dog, a.eat, bone, nullptr, 1.0f, 0);
    // The concept made here stands for eating and becomes a child of eat, which the
    // FindChildOfRelation checks at the end rely on.
    CONCEPT* eatingFace = GetOrCreateRelationConcept(eating, nullptr);
    ASSERT_NE(eatingFace, nullptr);
    CONCEPT* story = a.s.Plain("story", 3, a.s.entity);
    CONCEPT::CreateRelation(story, a.linkAction, eatingFace, nullptr, 1.0f, 0);
    RITER it(story, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // story's relation points at the face, but the answer is the relation behind it: the lookup
    // goes from story over linkAction to eatingFace and on to eating.
    EXPECT_EQ(CONCEPT::FindLinkedRelation(story, &it, nullptr, 0), eating) << "story at slot 0: its T";
    RITER it2(a.stone, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    EXPECT_EQ(CONCEPT::FindLinkedRelation(a.stone, &it2, nullptr, 0), nullptr);

    // The linked action: the action subject of a linkAction relation to the
    // concept. (The derivation after creation recomputes the subjects' inherited
    // flags: the action bit is set afterwards.)
    CONCEPT* plot = a.s.Act("plot");
    CONCEPT* note = a.s.Plain("note", 3, a.s.entity);
    // Created before plot's relation, so bone later has two linkAction subjects, and the lookup
    // must pass over note to reach plot.
    ASSERT_NE(CONCEPT::CreateRelation(note, a.linkAction, bone, nullptr, 1.0f, 0), nullptr);
    EXPECT_EQ(CONCEPT::GetLinkedAction(bone, nullptr, nullptr, 0), nullptr) << "a subject without the action bit";
    ASSERT_NE(CONCEPT::CreateRelation(plot, a.linkAction, bone, nullptr, 1.0f, 0), nullptr);
    plot->conceptFlags |= kConceptAction;
    EXPECT_EQ(CONCEPT::GetLinkedAction(bone, nullptr, nullptr, 0), plot) << "the first action subject";
    // The direction counts: story has a linkAction relation too, but stands at its subject end,
    // and the search only answers for a concept at the target end.
    EXPECT_EQ(CONCEPT::GetLinkedAction(story, nullptr, nullptr, 0), nullptr) << "story is the subject";

    // A child of eat that stands for <dog, eat, bone>.
    RELATION_DATA_t same(dog, eatingFace, bone, nullptr, 1.0f, 0);
    // Holds the same two concepts as the matching record with subject and target exchanged, so a
    // comparison that ignored position would accept it.
    RELATION_DATA_t other(bone, eatingFace, dog, nullptr, 1.0f, 0);
    EXPECT_EQ(CONCEPT::FindChildOfRelation(a.eat, &same), eatingFace);
    EXPECT_EQ(CONCEPT::FindChildOfRelation(a.eat, &other), nullptr) << "same ends in another order";
    EXPECT_EQ(CONCEPT::FindChildOfRelation(a.eat, nullptr), nullptr);
}

TEST(SubElements, ThePlaceIsAKindOfGeoPosTarget)
{
    ACTION_GRAPH a;
    CONCEPT* kitchen = a.s.Plain("kitchen", 3, a.s.place);
    CONCEPT* chef = a.s.Plain("chef", 3, a.s.entity);
    CONCEPT::SEARCH_RESULT found;
    EXPECT_EQ(CONCEPT::GetGeoPos(chef, &found, nullptr, nullptr)->element, nullptr);
    // An empty search leaves the entry at the shared end entry and not at null, so code that tests
    // for the end must compare with SharedEndEntry().
    EXPECT_EQ(found.entry, SharedEndEntry());
    RELATION* at = CONCEPT::CreateRelation(chef, a.s.geoPosAction, kitchen, nullptr, 1.0f, 0);
    EXPECT_EQ(CONCEPT::GetGeoPos(chef, &found, nullptr, nullptr)->element, kitchen);
    EXPECT_EQ(found.entry->relation, at);
    // This is the class place, the target in the definition of geoPosAction, and not kitchen, the
    // place that chef happens to have.
    EXPECT_EQ(GetGeoPositionTarget(&a.g.memory), a.s.place);
}

//-------------------------------------------------------------------------
// Linked children
//-------------------------------------------------------------------------

// chase <hunter, chase, prey>; its children are the faces of chase relations
// (made without derivation, so the classes stay as built), each linked to a
// story action through <story, linkAction, face>.
struct CHASES {
    // As in ACTION_GRAPH, the order of the members matters: the classes come before their
    // instances, and chase, hunter and prey before the definition that joins them.
    ACTION_GRAPH a;
    CONCEPT* hunter = a.s.Plain("hunter", 2, a.s.actor);
    CONCEPT* prey = a.s.Plain("prey", 2, a.s.target);
    CONCEPT* dog = a.s.Plain("dog", 3, hunter);
    CONCEPT* mouse = a.s.Plain("mouse", 3, prey);
    CONCEPT* mineral = a.s.Plain("mineral", 2, a.s.entity);
    // Descends from mineral and so is neither a hunter nor a prey. The tests use it at either end
    // to make a record incompatible.
    CONCEPT* rock = a.s.Plain("rock", 3, mineral);
    CONCEPT* chase = a.s.Act("chase");
    RELATION* definition = a.s.Define(chase, hunter, prey);

    // The face of <s, chase, t> with its linked story action (none when story is null).
    CONCEPT* Face(CONCEPT* s, CONCEPT* t, float truth, const char* story)
    {
        // The truth is stored on the relation alone. The face concept is put under chase
        // separately, so a false chase still appears among chase's children and can be tested for
        // its sign.
        RELATION* r = a.g.Raw(s, chase, t, truth);
        // A child of chase by a positive inheritance, whatever the relation's truth.
        CONCEPT* face = GetOrCreateRelationConcept(r, a.s.Plain("face", 4, chase));
        if (story) {
            CONCEPT* action = a.s.Act(story);
            // Raw skips the derivation, so the action bit set by Act survives. The plot case above
            // uses CreateRelation and has to set the bit again.
            a.g.Raw(action, a.linkAction, face, 1.0f);
        }
        return face;
    }
};

TEST(SubElements, LinkedChildrenOfTheSignAndCompatibleWithTheRecord)
{
    CHASES c;
    CONCEPT* agrees = c.Face(c.dog, c.mouse, 1.0f, "storyA");
    CONCEPT* denies = c.Face(c.dog, c.mouse, -1.0f, "storyB");
    c.Face(c.rock, c.mouse, 1.0f, "storyC"); // a rock is no kind of hunter
    c.Face(c.dog, c.mouse, 1.0f, nullptr);   // no linked action
    // Every chase face, false ones included, is a kind of "Action".
    RELATION_DATA_t generic(c.hunter, c.a.s.action, c.prey, nullptr, 1.0f, 0);
    // With no record, the children are compared with chase's own definition, whose link is chase.
    // A false face fails that whatever the sign asked for, so the second row is empty. The generic
    // record has Action as link, which both faces satisfy, and there the sign alone decides.
    struct {
        int32_t sign;
        const RELATION_DATA_t* record;
        std::vector<CONCEPT*> children;
        const char* what;
    } cases[] = {
        {1, nullptr, {agrees}, "positive children compatible with chase's definition"},
        {-1, nullptr, {}, "a false relation's face is no kind of chase"},
        {1, &generic, {agrees}, "the sign keeps the positive child"},
        {-1, &generic, {denies}, "the sign keeps the negative child"},
    };
    for (const auto& x : cases) {
        DYN_ARRAY<LINKED_CHILD_t> out;
        // Stamp -1 does not carry visits over from one call to the next: the first and third rows
        // walk the same children and both get agrees.
        CONCEPT::CollectLinkedChildren(c.chase, &out, nullptr, x.sign, x.record, -1);
        std::vector<CONCEPT*> children;
        for (const LINKED_CHILD_t& pair : out) {
            children.push_back(pair.child);
            EXPECT_TRUE(pair.action && (pair.action->conceptFlags & kConceptAction)) << x.what;
        }
        EXPECT_EQ(children, x.children) << x.what;
    }
    // The same stamp visits a concept once.
    DYN_ARRAY<LINKED_CHILD_t> out;
    // The calls append to out without clearing it, so the counts are running totals: 1 after the
    // first call, still 1 when stamp 77 is repeated, and 2 once stamp 78 makes the same child new
    // again.
    CONCEPT::CollectLinkedChildren(c.chase, &out, nullptr, 1, nullptr, 77);
    EXPECT_EQ(out.count, 1);
    CONCEPT::CollectLinkedChildren(c.chase, &out, nullptr, 1, nullptr, 77);
    EXPECT_EQ(out.count, 1) << "already visited with stamp 77";
    CONCEPT::CollectLinkedChildren(c.chase, &out, nullptr, 1, nullptr, 78);
    EXPECT_EQ(out.count, 2);
}

TEST(SubElements, LinkedChildrenFallBackOnTheActionParentAndStopAtAPlainChild)
{
    CHASES c;
    CONCEPT* agrees = c.Face(c.dog, c.mouse, 1.0f, "storyA");
    // stalk: an action with chase as only parent, nothing of its own.
    CONCEPT* stalk = c.a.s.Plain("stalk", 3, c.chase);
    // Plain clears the category bits, so stalk has to be marked as an action by hand. Having chase
    // as its only parent leaves no doubt where the collected child comes from.
    stalk->conceptFlags |= kConceptAction;
    DYN_ARRAY<LINKED_CHILD_t> out;
    CONCEPT::CollectLinkedChildren(stalk, &out, nullptr, 1, nullptr, -1);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out[0].child, agrees) << "collected on the main parent";
    // A child that stands for no relation ends the walk.
    c.a.s.Plain("chaseNow", 4, c.chase);
    CONCEPT* hunt = c.a.s.Act("hunt");
    c.a.s.Define(hunt, c.hunter, c.prey);
    // Has to be added before the face of later. The children are walked in order, and this one,
    // standing for no relation, must come first for the walk to end before laterFace is reached.
    c.a.s.Plain("huntNow", 4, hunt);
    RELATION* later = c.a.g.Raw(c.dog, hunt, c.mouse, 1.0f);
    CONCEPT* laterFace = GetOrCreateRelationConcept(later, nullptr);
    CONCEPT* tale = c.a.s.Act("tale");
    // Gives laterFace a linked action and so everything a collected child needs. The empty result
    // is then due to huntNow ending the walk and not to an incomplete child.
    c.a.g.Raw(tale, c.a.linkAction, laterFace, 1.0f);
    DYN_ARRAY<LINKED_CHILD_t> none;
    CONCEPT::CollectLinkedChildren(hunt, &none, nullptr, 1, nullptr, -1);
    EXPECT_EQ(none.count, 0);
    // A null action is accepted and leaves the output array as it was.
    CONCEPT::CollectLinkedChildren(nullptr, &none, nullptr, 1, nullptr, -1);
    EXPECT_EQ(none.count, 0);
}

// The comparison has a direction: each end of the second record must be a kind of the same end of
// the first. dog passes for hunter and mouse for prey, while rock fails at either place.
TEST(SubElements, RecordCompatibility)
{
    CHASES c;
    RELATION_DATA_t& d = c.definition->data;
    RELATION_DATA_t dogMouse(c.dog, c.chase, c.mouse, nullptr, 1.0f, 0);
    RELATION_DATA_t rockMouse(c.rock, c.chase, c.mouse, nullptr, 1.0f, 0);
    RELATION_DATA_t dogRock(c.dog, c.chase, c.rock, nullptr, 1.0f, 0);
    // Has rock as fourth end, which is no kind of hunter or prey. It is still accepted on either
    // side, because the fourth ends are compared only when both records have one.
    RELATION_DATA_t withFourth(c.dog, c.chase, c.mouse, c.rock, 1.0f, 0);
    struct {
        const RELATION_DATA_t* a;
        const RELATION_DATA_t* b;
        bool expected;
        const char* what;
    } cases[] = {
        {&d, &d, true, "the same record"},
        {&d, &dogMouse, true, "kinds of the definition's classes"},
        {&d, &rockMouse, false, "a subject of another class"},
        {&d, &dogRock, false, "a target of another class"},
        {&d, &withFourth, true, "a fourth end beyond a's ends is not compared"},
        {&withFourth, &dogMouse, true, "a fourth end missing in b is skipped"},
        {nullptr, &d, false, "no record"},
    };
    for (const auto& x : cases)
        EXPECT_EQ(AreRecordsCompatible(x.a, x.b), x.expected) << x.what;
}

} // namespace
