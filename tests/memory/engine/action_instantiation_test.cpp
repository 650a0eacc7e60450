// Tests of action instantiation and naming: one concept per role named from
// the action, one shared instance per slot group, classes without children
// taken as they are, no fourth end or tool for an action without parent, the
// result and tool relations, derived role concepts and result actions.
#include "memory/engine/structure/sub_elements.h"

#include "memory/model/action_naming.h"
#include "memory/model/relation_face.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The structure vocabulary with the role concepts and the root definition
// <Actor, Action, Target>.
struct ROLES {
    STRUCTURE_GRAPH s;
    GRAPH& g = s.g;
    MEMORY& memory = s.g.memory;
    CONCEPT* packet = Role("Packet");
    CONCEPT* tool = Role("Tool");
    CONCEPT* result = Role("Result");
    CONCEPT* useAction = s.Link("useAction");
    RELATION* actionFace = s.Define(s.action, s.actor, s.target);
    CONCEPT* eater = s.Plain("eater", 2, s.actor);
    CONCEPT* cat = s.Plain("cat", 3, eater);
    CONCEPT* food = s.Plain("food", 2, s.target);

    CONCEPT* Role(const char* name)
    {
        CONCEPT* c = g.Make(name, 1);
        g.Parent(c, s.entity);
        return c;
    }
};

// The element at slot i of the action relation as InstantiateAction builds it.
CONCEPT* EndOf(RELATION* relation, int32_t i)
{
    return relation ? CONCEPT::Cast(relation->data.End(i)) : nullptr;
}

TEST(ActionInstantiation, EachRoleGetsAnInstanceNamedFromTheAction)
{
    ROLES r;
    // manger: flag 0x20, own definition <eater, manger, food>; eater has a
    // subclass, food has none.
    CONCEPT* manger = r.s.Act("manger");
    r.s.Define(manger, r.eater, r.food);
    RELATION* made = r.memory.InstantiateAction(manger, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, RELATION::GetInterface(manger)) << "the action stands for its relation";
    CONCEPT* actor = r.memory.FindConceptByName("mangerActor");
    ASSERT_NE(actor, nullptr) << "prefix: the whole name, \"Action\" does not occur in it";
    EXPECT_TRUE(CONCEPT::IsA(actor, r.eater));
    EXPECT_NE(actor, r.eater);
    EXPECT_EQ(r.memory.FindConceptByName("mangerTarget"), nullptr) << "a class without children fills its slot";
    EXPECT_TRUE(manger->conceptFlags & kConceptAction);
}

TEST(ActionInstantiation, AFreshInstanceOfAnActionGetsItsRelation)
{
    ROLES r;
    CONCEPT* eat = r.s.Act("eat");
    r.s.Define(eat, r.eater, r.food);
    CONCEPT* dinner = r.memory.CreateConcept(eat, "dinnerAction", 0x200, 1.0f);
    ASSERT_NE(dinner, nullptr);
    dinner->conceptFlags |= kConceptAction;
    RELATION* made = r.memory.InstantiateAction(dinner, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RELATION::GetInterface(dinner), made);
    EXPECT_EQ(N(EndOf(made, 0)), "dinnerActor") << "prefix: the name before \"Action\"";
    EXPECT_TRUE(CONCEPT::IsA(EndOf(made, 0), r.eater));
    EXPECT_EQ(EndOf(made, 1), dinner);
    EXPECT_EQ(EndOf(made, 2), r.food);
    EXPECT_EQ(EndOf(made, 3), nullptr);
}

TEST(ActionInstantiation, CreateAndInstantiateMakesTheInstanceAndItsRelation)
{
    ROLES r;
    CONCEPT* eat = r.s.Act("eat");
    r.s.Define(eat, r.eater, r.food);
    CONCEPT* supper = r.memory.CreateAndInstantiate(eat, "supperAction");
    ASSERT_NE(supper, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(supper, eat));
    RELATION* made = RELATION::GetInterface(supper);
    ASSERT_NE(made, nullptr) << "the new instance stands for its relation";
    EXPECT_EQ(N(EndOf(made, 0)), "supperActor");
    EXPECT_EQ(EndOf(made, 2), r.food);
}

TEST(ActionInstantiation, SlotsOfOneGroupShareOneInstance)
{
    ROLES r;
    CONCEPT* person = r.s.Plain("person", 2, r.s.actor);
    r.s.Plain("nurse", 3, person);
    CONCEPT* wash = r.s.Act("washAction");
    r.s.Define(wash, person, person);
    // An instance of wash, without face: wash's definition gives its groups and model.
    CONCEPT* bath = r.memory.CreateConcept(wash, "bathAction", 0x200, 1.0f);
    bath->conceptFlags |= kConceptAction;
    const int32_t before = ConceptCount(r.memory);
    RELATION* made = r.memory.InstantiateAction(bath, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(EndOf(made, 0), nullptr);
    EXPECT_EQ(EndOf(made, 0), EndOf(made, 2)) << "subject and target: one instance";
    EXPECT_EQ(N(EndOf(made, 0)), "bathActor");
    EXPECT_EQ(ConceptCount(r.memory), before + 1);
    EXPECT_EQ(r.g.CountParentRelations(EndOf(made, 0), person), 1) << "no second parent relation to the same class";
}

TEST(ActionInstantiation, ToolAndResultBecomeRelations)
{
    ROLES r;
    CONCEPT* cook = r.s.Act("cookAction");
    CONCEPT* chef = r.s.Plain("chef", 2, r.s.actor);
    r.s.Plain("chefJoe", 3, chef);
    CONCEPT* meal = r.s.Plain("meal", 2, r.s.target);
    r.s.Plain("soup", 3, meal);
    r.s.Define(cook, chef, meal);
    CONCEPT* pan = CONCEPT::GetSubElement(cook, 4, 1);
    CONCEPT* dish = CONCEPT::GetSubElement(cook, 5, 1);
    ASSERT_TRUE(pan && dish);
    r.s.Plain("bigPan", 3, pan);
    r.s.Plain("stew", 3, dish);
    CONCEPT* lunch = r.memory.CreateConcept(cook, "lunchAction", 0x200, 1.0f);
    lunch->conceptFlags |= kConceptAction;
    // lunch has no face: its own definition is cook's, and so is its model.
    RELATION* made = r.memory.InstantiateAction(lunch, nullptr);
    ASSERT_NE(made, nullptr);
    struct {
        int32_t index;
        const char* name;
        CONCEPT* cls;
    } cases[] = {
        {0, "lunchActor", chef},
        {2, "lunchTarget", meal},
        {4, "lunchTool", pan},
        {5, "lunchResult", dish},
    };
    for (const auto& c : cases) {
        CONCEPT* value = r.memory.FindConceptByName(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_TRUE(CONCEPT::IsA(value, c.cls)) << c.name;
    }
    CONCEPT* subject = EndOf(made, 0);
    EXPECT_EQ(CONCEPT::GetSubElement(lunch, 5, 0), r.memory.FindConceptByName("lunchResult"))
        << "<result, resultAction, lunch>";
    EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(subject, r.useAction), 1) << "<subject, useAction, tool>";
}

TEST(ActionInstantiation, AnActionWithoutParentGetsNoFourthEndNorTool)
{
    ROLES r;
    CONCEPT* lone = r.g.Make("loneAction", 2);
    ASSERT_FALSE(CONCEPT::HasParent(lone));
    // Its model is "Action": <Actor, Action, Target> with a fourth end and a tool.
    CONCEPT* fourth = r.s.Plain("gift", 2, r.packet);
    r.s.Plain("giftCard", 3, fourth);
    r.memory.SetFourthEnd(r.s.action, fourth);
    CONCEPT* actionTool = CONCEPT::GetSubElement(r.s.action, 4, 1);
    ASSERT_NE(actionTool, nullptr);
    r.s.Plain("hammer", 3, actionTool);
    r.s.Plain("someone", 3, r.s.actor);
    r.s.Plain("something", 3, r.s.target);
    RELATION* made = r.memory.InstantiateAction(lone, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(N(EndOf(made, 0)), "loneActor");
    EXPECT_EQ(N(EndOf(made, 2)), "loneTarget");
    EXPECT_EQ(EndOf(made, 3), nullptr) << "no group for the fourth end";
    EXPECT_EQ(r.memory.FindConceptByName("loneTool"), nullptr) << "no group for the tool";
    EXPECT_EQ(r.memory.FindConceptByName("lonePacket"), nullptr);
}

TEST(ActionInstantiation, InitialValuesAreKept)
{
    ROLES r;
    CONCEPT* eat = r.s.Act("eatAction");
    r.s.Define(eat, r.eater, r.food);
    CONCEPT* snack = r.memory.CreateConcept(eat, "snackAction", 0x200, 1.0f);
    snack->conceptFlags |= kConceptAction;
    CONCEPT* tom = r.s.Plain("tom", 4, r.cat);
    ROLE_SLOTS_t initial;
    initial.slot[0] = tom;
    initial.slot[1] = snack;
    RELATION* made = r.memory.InstantiateAction(snack, &initial);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(EndOf(made, 0), tom);
    EXPECT_EQ(EndOf(made, 2), r.food) << "the empty slots are filled from the model";
    EXPECT_EQ(r.memory.FindConceptByName("snackActor"), nullptr);
    EXPECT_EQ(r.memory.InstantiateAction(nullptr, nullptr), nullptr);
}

TEST(ActionInstantiation, AResultGetsTheActionThatMakesIt)
{
    ROLES r;
    CONCEPT* buyResult = r.s.Plain("buyResult", 3, r.result);
    RELATION* made = r.memory.CreateResultAction(buyResult);
    ASSERT_NE(made, nullptr);
    CONCEPT* buy = CONCEPT::Cast(made->data.L);
    EXPECT_EQ(N(buy), "buyAction");
    EXPECT_TRUE(CONCEPT::IsA(buy, r.s.action)) << "no action has it as result: an instance of Action";
    EXPECT_EQ(CONCEPT::FindResultOwner(buyResult), buy) << "<buyResult, resultAction, buyAction>";

    // With an action that has it as result, the new action is an instance of that one.
    CONCEPT* sell = r.s.Act("sellAction");
    CONCEPT* money = CONCEPT::GetSubElement(sell, 5, 1);
    ASSERT_NE(money, nullptr);
    RELATION* again = r.memory.CreateResultAction(money);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(CONCEPT::Cast(again->data.L), sell));
    EXPECT_EQ(r.memory.CreateResultAction(nullptr), nullptr);
}

TEST(ActionInstantiation, DerivedConceptsCapitaliseTheRoleAndReuseAnExistingOne)
{
    ROLES r;
    CONCEPT* eat = r.s.Act("eatAction");
    r.s.Define(eat, r.eater, r.food);
    struct {
        int32_t index;
        const char* name;
    } cases[] = {
        {0, "eatActor"}, {1, "eatAction"}, {2, "eatTarget"}, {3, "eatPacket"}, {4, "eatTool"},
        {5, "eatResult"}, {6, "eatPlace"}, // geoPosAction's target "place", capitalised
    };
    for (const auto& c : cases) {
        CONCEPT* d = r.memory.DeriveActionConcept(eat, c.index);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(N(d), c.name);
    }
    // eat is an instance-level-0 leaf: the concept of that name is found again.
    const int32_t before = ConceptCount(r.memory);
    EXPECT_EQ(r.memory.DeriveActionConcept(eat, 0), r.memory.FindConceptByName("eatActor"));
    EXPECT_EQ(ConceptCount(r.memory), before);
    // A derived role is a child of the same role of each action parent.
    CONCEPT* gobble = r.s.Act("gobbleAction");
    r.g.Parent(gobble, eat);
    CONCEPT* gobbleActor = r.memory.DeriveActionConcept(gobble, 0);
    EXPECT_TRUE(CONCEPT::IsA(gobbleActor, r.eater)) << "role 0 of eat";
    struct {
        int32_t index;
    } bad[] = {{-1}, {7}, {42}};
    for (const auto& b : bad)
        EXPECT_EQ(r.memory.DeriveActionConcept(eat, b.index), nullptr) << "index " << b.index;
    EXPECT_EQ(r.memory.CreateSubElementConcept(eat, 5), r.memory.FindConceptByName("eatResult"));
}

} // namespace

namespace {

// A kind of an attribute's result with no category result gets its result
// action once; the search still answers null.
TEST(ActionInstantiation, AnAttributeResultWithoutCategoryResultGetsItsResultAction)
{
    ROLES r;
    CONCEPT* attribute = r.s.Act("attributeAction");
    CONCEPT* attributeResult = CONCEPT::GetSubElement(attribute, 5, 1);
    ASSERT_NE(attributeResult, nullptr);
    CONCEPT* colour = r.s.Plain("colour", 3, attributeResult);
    CONCEPT* plain = r.s.Plain("plain", 3, r.s.entity);
    ASSERT_EQ(CONCEPT::FindResultOwner(colour), nullptr);

    EXPECT_EQ(CONCEPT::FindCategoryResult(colour), nullptr);
    CONCEPT* owner = CONCEPT::FindResultOwner(colour);
    ASSERT_NE(owner, nullptr) << "the result action was made";
    EXPECT_EQ(N(owner), "colourAction");
    EXPECT_EQ(CONCEPT::FindCategoryResult(colour), nullptr);
    EXPECT_EQ(CONCEPT::FindResultOwner(colour), owner) << "made once";

    EXPECT_EQ(CONCEPT::FindCategoryResult(plain), nullptr);
    EXPECT_EQ(CONCEPT::FindResultOwner(plain), nullptr) << "not an attribute's result: nothing made";
}

} // namespace
