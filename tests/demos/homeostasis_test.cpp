// Tests of the homeostatic variables and their planner on the base memory:
// the value chain (clamping, a first value following nothing, the history
// walked both ways), the need of a value, and the fixture's plan.
#include "../language/understanding/base_memory.h"
#include "demos/base_concepts.h"
#include "demos/homeostasis.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A new variable of the fixture's kind, with no value yet.
CONCEPT* MakeHomeoTestVariable(MEMORY* memory, const char* name)
{
    CONCEPT* eater = CONCEPT::GetSubElement(BaseConcept(memory, "eatAction"), 0, 1);
    CONCEPT* t = memory->CreateConcept(BaseConcept(memory, "HomeoVarTarget"), nullptr, 0x200, 1.0f);
    RELATION* r = CONCEPT::CreateRelation(eater, BaseConcept(memory, "HomeoVar"), t, nullptr, 1.0f, 0);
    CONCEPT* face = r ? GetOrCreateRelationConcept(r, nullptr) : nullptr;
    if (face)
        INTERFACEABLE::SetName(face, name);
    return face;
}

// The fixture's variable of that name: a child of "HomeoVar" (its values
// carry the same name).
CONCEPT* FindHomeoTestVariable(MEMORY* memory, const char* name)
{
    CONCEPT* homeoVar = BaseConcept(memory, "HomeoVar");
    if (!homeoVar)
        return nullptr;
    RITER it(homeoVar, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(homeoVar, &it))
        if (std::strcmp(INTERFACEABLE::GetName(child), name) == 0)
            return child;
    return nullptr;
}

TEST(Homeostasis, ValuesStopAtTheBoundsAndTheFirstFollowsNothing)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    TestHomeostasis(memory.get());
    CONCEPT* variable = MakeHomeoTestVariable(memory.get(), "Soif");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(FindLatestHomeoValue(variable), nullptr);
    EXPECT_EQ(GetHomeoValue(variable), 0.0f);

    CONCEPT* first = SetHomeoValue(variable, 1, 0.7f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindPredecessorOfKind(first, nullptr), nullptr) << "a first value follows nothing";
    EXPECT_EQ(GetPreviousHomeoValue(first), 0.0f);

    struct {
        int relative;
        float value;
        float expected;
    } steps[] = {
        {1, 0.6f, 1.0f},   // 0.7 + 0.6 stops at 1
        {1, 0.2f, 1.0f},   // already at the bound
        {1, -2.5f, -1.0f}, // 1 - 2.5 stops at -1
        {0, -3.0f, -1.0f}, // an absolute value is clamped too
        {0, 0.25f, 0.25f},
        {1, -0.5f, -0.25f},
    };
    CONCEPT* previous = first;
    float previousValue = 0.7f;
    for (const auto& s : steps) {
        CONCEPT* value = SetHomeoValue(variable, s.relative, s.value);
        ASSERT_NE(value, nullptr);
        EXPECT_FLOAT_EQ(GetHomeoValue(variable), s.expected) << s.relative << " " << s.value;
        EXPECT_EQ(FindLatestHomeoValue(variable), value);
        EXPECT_EQ(FindPredecessorOfKind(value, variable), previous) << "each value follows the one before";
        EXPECT_FLOAT_EQ(GetPreviousHomeoValue(value), previousValue);
        EXPECT_FLOAT_EQ(GetNextHomeoValue(previous), s.expected);
        EXPECT_EQ(GetNextHomeoValue(value), 0.0f);
        previous = value;
        previousValue = s.expected;
    }
}

TEST(Homeostasis, TheNeedOfAValueRunsFromOneAtMinusOneToZeroAtOne)
{
    struct {
        float value;
        float budget;
    } cases[] = {{-1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.25f}, {0.85f, 0.075f}, {1.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(HomeoBudget(c.value), c.budget, 1e-6f) << c.value;
}

TEST(Homeostasis, APlanWithoutGainOnANullBudgetIsNotMade)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    TestHomeostasis(memory.get());
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* posNear = BaseConcept(memory.get(), "posNearAction");
    CONCEPT* apple = BaseConcept(memory.get(), "Pomme");
    ASSERT_TRUE(owner && posNear && apple);
    RELATION_DATA_t pattern(owner, posNear, apple, nullptr, 1.0f, 0);
    EXPECT_EQ(EstimateHomeoGain(&pattern, nullptr), 0.0f);
    float budget = HomeoBudget(1.0f);
    RELATION* created = nullptr;
    EXPECT_EQ(PlanHomeoAction(&pattern, &budget, nullptr, nullptr, &created), 0);
    EXPECT_EQ(created, nullptr);
}

// The fixture's values: hunger 0.1, 0.4 from the two meals, then 0.85;
// tiredness -0.1, -0.2 from moving and grabbing, then 1; pleasure 0.3, 0.45,
// then 0.5. Only hunger has a modifying action (through the nutritional
// intake, eating), with the need 1 - 1.85 / 2 = 0.075. Eating's object class
// is its target role; the children without children of their own are the
// two anonymous meals. Eating the apple gained hunger 0.1 (within the 0.15
// left below 1), the zombie meat 0.3, kept to 0.15; eating needs owning the
// meal, which needs nothing, so each plan is owning its meal, with 0.175 and
// 0.225 left. Tiredness (need 0) and pleasure have no modifying action.
TEST(Homeostasis, TheFixturePlansOwningEachMealWithTheNeedLeftAfterItsGain)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    std::vector<HOMEO_CANDIDATE> candidates{{nullptr, -1.0f}};
    TestHomeostasis(memory.get(), &candidates);
    CONCEPT* hunger = FindHomeoTestVariable(memory.get(), "Faim");
    CONCEPT* tiredness = FindHomeoTestVariable(memory.get(), "Fatigue");
    CONCEPT* pleasure = FindHomeoTestVariable(memory.get(), "Plaisir");
    ASSERT_TRUE(hunger && tiredness && pleasure);
    struct {
        CONCEPT* variable;
        float current;
        float previous;
    } values[] = {{hunger, 0.85f, 0.4f}, {tiredness, 1.0f, -0.2f}, {pleasure, 0.5f, 0.45f}};
    for (const auto& v : values) {
        EXPECT_FLOAT_EQ(GetHomeoValue(v.variable), v.current) << INTERFACEABLE::GetName(v.variable);
        EXPECT_FLOAT_EQ(GetPreviousHomeoValue(FindLatestHomeoValue(v.variable)), v.previous)
            << INTERFACEABLE::GetName(v.variable);
    }

    CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
    {
        RITER it(hunger, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        EXPECT_EQ(NextModifyingAction(hunger, &it), eat);
        EXPECT_EQ(NextModifyingAction(hunger, &it), nullptr);
    }
    for (CONCEPT* other : {tiredness, pleasure}) {
        RITER it(other, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        EXPECT_EQ(NextModifyingAction(other, &it), nullptr) << INTERFACEABLE::GetName(other);
    }

    // The meals: the anonymous children of the two named ones.
    CONCEPT* meals[2] = {};
    const char* mealNames[2] = {"Pomme", "ViandeZombie"};
    CONCEPT* eaten = CONCEPT::GetSubElement(eat, 2, 0);
    ASSERT_NE(eaten, nullptr);
    RITER children(eaten, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(eaten, &children))
        for (int i = 0; i < 2; ++i)
            if (IsInstanceConcept(child) && CONCEPT::IsA(child, BaseConcept(memory.get(), mealNames[i])))
                meals[i] = child;
    ASSERT_TRUE(meals[0] && meals[1]);

    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* own = BaseConcept(memory.get(), "ownAction");
    const float left[2] = {0.175f, 0.225f};
    ASSERT_EQ(candidates.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        RELATION* plan = candidates[i].plan;
        ASSERT_NE(plan, nullptr) << mealNames[i];
        EXPECT_EQ(plan->data.S, owner) << mealNames[i];
        EXPECT_TRUE(CONCEPT::ElementIsA(plan->data.L, own)) << mealNames[i];
        EXPECT_EQ(plan->data.T, meals[i]) << mealNames[i];
        EXPECT_EQ(plan->data.fTruth, 1.0f) << mealNames[i];
        EXPECT_NEAR(candidates[i].budget, left[i], 1e-5f) << mealNames[i];
    }
}

// Owning made to need eating, which needs owning: the plan of eating comes
// back to itself through owning, that branch fails and with it the plan.
TEST(Homeostasis, ACyclicPreconditionChainEndsAndFailsThePlan)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    TestHomeostasis(memory.get());
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
    CONCEPT* own = BaseConcept(memory.get(), "ownAction");
    CONCEPT* hunger = FindHomeoTestVariable(memory.get(), "Faim");
    ASSERT_TRUE(owner && eat && own && hunger);
    CONCEPT* apple = memory->CreateConcept(BaseConcept(memory.get(), "Pomme"), nullptr, 0, 1.0f);
    ASSERT_NE(apple, nullptr);
    RELATION_DATA_t pattern(owner, eat, apple, nullptr, 1.0f, 0);

    // Before the cycle: eating the apple is planned as owning it.
    float budget = HomeoBudget(GetHomeoValue(hunger));
    RELATION* created = nullptr;
    ASSERT_EQ(PlanHomeoAction(&pattern, &budget, hunger, nullptr, &created), 1);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(CONCEPT::ElementIsA(created->data.L, own));
    EXPECT_EQ(created->data.T, apple);

    ASSERT_NE(CONCEPT::CreateRelation(own, memory->GetAccessConcept(AX_followAction), eat, nullptr, 1.0f, 0),
              nullptr);
    budget = HomeoBudget(GetHomeoValue(hunger));
    created = nullptr;
    RELATION_DATA_t output;
    EXPECT_EQ(PlanHomeoAction(&pattern, &budget, hunger, &output, &created), 0);
    EXPECT_EQ(PlanHomeoAction(&pattern, &budget, hunger, nullptr, &created), 0);
    EXPECT_EQ(created, nullptr);
    std::vector<HOMEO_CANDIDATE> candidates;
    PlanForHomeostasis(memory.get(), &candidates);
    EXPECT_TRUE(candidates.empty());
}

// A chain of actions, each needing the next one done by its own actor to its
// own target (as eating needs owning); the last needs nothing.
RELATION_DATA_t MakeHomeoTestChain(MEMORY* memory, int32_t length, const char* prefix)
{
    CONCEPT* actionClass = memory->GetAccessConcept(AX_Action);
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    std::vector<CONCEPT*> actions;
    for (int32_t i = 0; i < length; ++i) {
        const std::string name = prefix + std::to_string(i) + "Action";
        CONCEPT* action = memory->CreateConcept(actionClass, name.c_str(), 0x200, 1.0f);
        memory->InstantiateAction(action, nullptr);
        actions.push_back(action);
    }
    for (int32_t i = 0; i + 1 < length; ++i) {
        CONCEPT* actor = CONCEPT::GetSubElement(actions[i], 0, 1);
        CONCEPT* target = CONCEPT::GetSubElement(actions[i], 2, 1);
        RELATION* need = CONCEPT::CreateRelation(actor, actions[i + 1], target, nullptr, 1.0f, 0);
        CONCEPT* face = need ? GetOrCreateRelationConcept(need, nullptr) : nullptr;
        if (face)
            CONCEPT::CreateRelation(actions[i], follow, face, nullptr, 1.0f, 0);
    }
    CONCEPT* object = memory->CreateConcept(BaseConcept(memory, "meat"), nullptr, 0, 1.0f);
    return RELATION_DATA_t(memory->GetOwnerConcept(), actions[0], object, nullptr, 1.0f, 0);
}

TEST(Homeostasis, PreconditionsArePlannedSixteenLevelsDeepAndNoDeeper)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    TestHomeostasis(memory.get());
    struct {
        int32_t length;
        int32_t planned;
        const char* prefix;
    } cases[] = {{2, 1, "homeoTwo"}, {kHomeoPlanDepthMax, 1, "homeoDeep"}, {kHomeoPlanDepthMax + 1, 0, "homeoDeeper"}};
    for (const auto& c : cases) {
        RELATION_DATA_t pattern = MakeHomeoTestChain(memory.get(), c.length, c.prefix);
        float budget = 1.0f;
        RELATION_DATA_t output;
        EXPECT_EQ(PlanHomeoAction(&pattern, &budget, nullptr, &output, nullptr), c.planned) << c.length;
        if (c.planned) {
            // The plan is the last action of the chain.
            const std::string last = std::string(c.prefix) + std::to_string(c.length - 1) + "Action";
            EXPECT_TRUE(CONCEPT::ElementIsA(output.L, BaseConcept(memory.get(), last.c_str()))) << c.length;
        }
    }
}

} // namespace
