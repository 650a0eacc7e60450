// Tests of the planned actions and the numeric value: the action relation
// made once and placed in its situation after its predecessor, the record
// filled from a relation, the action chain through the realising action, and
// the numeric value taken from the concept or its first valued parent.
#include "memory/engine/relation_questions.h"

#include "memory/model/core_types.h"
#include "memory/model/relation_face.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PLANS {
    STRUCTURE_GRAPH s;
    CONCEPT* cook = s.Link("cookAction");
    CONCEPT* cooked = s.Link("cookedAction");
    CONCEPT* chef = s.Plain("chef", 3, s.entity);
    CONCEPT* soup = s.Plain("soup", 3, s.entity);
    CONCEPT* kitchen = s.Act("kitchen");
    CONCEPT* shopping = s.Act("shopping");

    PLANS() { s.g.memory.internalFlags |= kMemoryNoDerivation; }

    PLANNED_ACTION_t Record(CONCEPT* predecessor)
    {
        PLANNED_ACTION_t record;
        record.data.Set(chef, cook, soup, nullptr, 1.0f);
        record.situation = kitchen;
        record.predecessor = predecessor;
        return record;
    }
};

TEST(PlannedAction, MadeOnceAndPlacedInItsSituation)
{
    struct {
        const char* what;
        bool withPredecessor;
    } cases[] = {{"after shopping", true}, {"no predecessor", false}};
    for (const auto& c : cases) {
        PLANS p;
        PLANNED_ACTION_t record = p.Record(c.withPredecessor ? p.shopping : nullptr);
        PLANNED_RELATIONS made;
        RELATION* relation = CreatePlannedAction(&record, &made);
        ASSERT_NE(relation, nullptr) << c.what;
        EXPECT_EQ(made.relation, relation) << c.what;
        // The relation's concept has taken the place of its link.
        CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
        EXPECT_EQ(relation->data.S, p.chef) << c.what;
        EXPECT_EQ(relation->data.T, p.soup) << c.what;
        EXPECT_EQ(relation->data.L, face) << c.what;
        EXPECT_TRUE(CONCEPT::IsA(face, p.cook)) << c.what;
        ASSERT_NE(made.situation, nullptr) << c.what;
        EXPECT_EQ(made.situation->data.S, p.kitchen) << "the situation holds the action: " << c.what;
        EXPECT_EQ(made.situation->data.T, face) << c.what;
        if (c.withPredecessor) {
            ASSERT_NE(made.follower, nullptr) << c.what;
            EXPECT_EQ(made.follower->data.S, face) << "the action comes after its predecessor: " << c.what;
            EXPECT_EQ(made.follower->data.T, p.shopping) << c.what;
        } else {
            EXPECT_EQ(made.follower, nullptr) << c.what;
        }
        PLANNED_RELATIONS again;
        EXPECT_EQ(CreatePlannedAction(&record, &again), relation) << "an equal relation is reused: " << c.what;
    }
    PLANNED_RELATIONS none;
    EXPECT_EQ(CreatePlannedAction(nullptr, &none), nullptr);
    EXPECT_EQ(none.relation, nullptr);
}

// A stored relation whose ends are kinds of the record's (match score 1.0)
// is the planned action; one whose target is only alike (a sibling of the
// record's target, score 0) is not, and a new relation is made.
TEST(PlannedAction, AStoredNearMatchIsReusedAndALesserOneIsNot)
{
    struct {
        const char* what;
        const char* storedTarget;
        bool childOfSoup; // else a sibling under the soup's own parent
        float storedTruth;
        bool reused;
    } cases[] = {
        {"the target is a kind of soup", "tomato soup", true, 1.0f, true},
        {"any truth is matched", "leek soup", true, -1.0f, true},
        {"a salad is only like a soup", "salad", false, 1.0f, false},
    };
    for (const auto& c : cases) {
        PLANS p;
        CONCEPT* dish = p.s.Plain("dish", 2, p.s.entity);
        p.s.g.Parent(p.soup, dish);
        CONCEPT* stored = p.s.Plain(c.storedTarget, 4, c.childOfSoup ? p.soup : dish);
        RELATION* held = CONCEPT::CreateRelation(p.chef, p.cook, stored, nullptr, c.storedTruth, 0);
        ASSERT_NE(held, nullptr) << c.what;
        PLANNED_ACTION_t record = p.Record(nullptr);
        PLANNED_RELATIONS made;
        RELATION* relation = CreatePlannedAction(&record, &made);
        ASSERT_NE(relation, nullptr) << c.what;
        EXPECT_EQ(relation == held, c.reused) << c.what;
        if (!c.reused) {
            EXPECT_EQ(relation->data.T, p.soup) << "a new relation of the record's own ends: " << c.what;
            EXPECT_EQ(relation->data.S, p.chef) << c.what;
        }
        ASSERT_NE(made.situation, nullptr) << "placed in its situation either way: " << c.what;
        EXPECT_EQ(made.situation->data.S, p.kitchen) << c.what;
    }
}

TEST(PlannedAction, RecordFilledFromARelation)
{
    PLANS p;
    RELATION* relation = CONCEPT::CreateRelation(p.chef, p.cook, p.soup, nullptr, -0.5f, 0);
    PLANNED_ACTION_t record;
    FillActionRecord(&record, relation, p.kitchen);
    EXPECT_EQ(record.source, relation);
    EXPECT_EQ(record.time, p.kitchen);
    EXPECT_TRUE(record.data.SameEnds(relation->data));
    EXPECT_FLOAT_EQ(record.data.fTruth, -0.5f);
}

TEST(PlannedAction, ActionChainFindsTheRealisingAction)
{
    // <cookedAction, resultAction, cookAction>: being cooked is what cooking
    // realises; cooking is defined as <Actor, cook, Target>.
    PLANS p;
    RELATION* definition = p.s.Define(p.cook, p.s.actor, p.s.target);
    CONCEPT::CreateRelation(p.cooked, p.s.resultAction, p.cook, nullptr, 1.0f, 0);
    RELATION* wanted = CONCEPT::CreateRelation(p.chef, p.cooked, p.soup, nullptr, 1.0f, 0);
    RELATION* other = CONCEPT::CreateRelation(p.chef, p.s.wantAction, p.soup, nullptr, 1.0f, 0);
    struct {
        const char* what;
        RELATION* relation;
        int32_t found;
    } cases[] = {{"cooked soup is realised by cooking", wanted, 1}, {"nothing realises a wish", other, 0},
                 {"no relation", nullptr, 0}};
    for (const auto& c : cases) {
        PLANNED_ACTION_t record;
        record.group = p.kitchen;
        EXPECT_EQ(FindActionChain(c.relation, &record), c.found) << c.what;
        EXPECT_EQ(record.group, nullptr) << "the found group is cleared: " << c.what;
        if (c.found) {
            EXPECT_EQ(record.source, definition) << c.what;
            EXPECT_EQ(CONCEPT::Cast(record.data.L), p.cook) << c.what;
        }
    }
    PLANNED_ACTION_t record;
    EXPECT_EQ(FindNextAction(p.chef, p.cooked, &record), 1);
    EXPECT_EQ(FindNextAction(p.chef, p.cook, &record), 0) << "the chef cooks nothing yet";
}

// A dinner is a meal, then washing up; a meal is cooking, then serving:
//   <dinner, situationAction, meal>  <dinner, situationAction, wash>  <wash, followAction, meal>
//   <meal, situationAction, cook>    <meal, situationAction, serve>   <serve, followAction, cook>
// each step defined as <Actor, step, Target>.
TEST(PlannedAction, ThePlannedStepFollowsInItsSituationWalkingUpwards)
{
    PLANS p;
    STRUCTURE_GRAPH& s = p.s;
    s.g.Parent(p.chef, s.actor);
    s.g.Parent(p.soup, s.target);
    CONCEPT* cook = s.Act("cookStep");
    CONCEPT* serve = s.Act("serveStep");
    CONCEPT* wash = s.Act("washStep");
    CONCEPT* meal = s.Act("mealStep");
    CONCEPT* dinner = s.Act("dinnerStep");
    CONCEPT* alone = s.Act("readStep");
    for (CONCEPT* step : {cook, serve, wash, meal, dinner, alone})
        s.Define(step, s.actor, s.target);
    s.Fact(dinner, s.situationAction, meal);
    s.Fact(dinner, s.situationAction, wash);
    s.Fact(wash, s.followAction, meal);
    s.Fact(meal, s.situationAction, cook);
    s.Fact(meal, s.situationAction, serve);
    s.Fact(serve, s.followAction, cook);
    struct {
        const char* what;
        CONCEPT* done;
        CONCEPT* next;         // null: no planned step
        bool inMealInstance;   // the action done is held by an instance of the meal
    } cases[] = {
        {"serving comes after cooking", cook, serve, false},
        {"placed in the meal being made", cook, serve, true},
        {"the meal's last step: the dinner's next", serve, wash, false},
        {"the dinner's last step ends the plan", wash, nullptr, false},
        {"a step of no plan", alone, nullptr, false},
    };
    for (const auto& c : cases) {
        RELATION* done = CONCEPT::CreateRelation(p.chef, c.done, p.soup, nullptr, 1.0f, 0);
        ASSERT_NE(done, nullptr) << c.what;
        CONCEPT* face = GetOrCreateRelationConcept(done, nullptr);
        CONCEPT* mealInstance = nullptr;
        if (c.inMealInstance) {
            mealInstance = s.Act("this meal");
            s.g.Parent(mealInstance, meal);
            s.Fact(mealInstance, s.situationAction, face);
        }
        PLANNED_ACTION_t record;
        FillActionRecord(&record, done, nullptr);
        const bool found = FindPlannedStep(CONCEPT::GetDefiningRelation(c.done), &record);
        EXPECT_EQ(found, c.next != nullptr) << c.what;
        if (!found || !c.next)
            continue;
        EXPECT_EQ(CONCEPT::Cast(record.data.L), c.next) << c.what;
        EXPECT_EQ(record.data.S, p.chef) << "bound with the ends of the action done: " << c.what;
        EXPECT_EQ(record.data.T, p.soup) << c.what;
        EXPECT_EQ(record.predecessor, face) << "after the action done: " << c.what;
        EXPECT_EQ(record.situation, mealInstance) << c.what;
    }
    PLANNED_ACTION_t record;
    EXPECT_FALSE(FindPlannedStep(nullptr, &record));
}

// A trip is packing, then going; packing is shirts and socks, in no order;
// a trap stands before going and another after it, outside the trip:
//   <trip, situationAction, pack>  <trip, situationAction, go>  <go, followAction, pack>
//   <pack, situationAction, shirts>  <pack, situationAction, socks>
//   <go, followAction, forget>  <late, followAction, go>
// The realisation starts with <chef, trip, soup> at truth 0.1.
TEST(PlannedAction, PlanNextStepRealisesAPlanDownAcrossAndUp)
{
    PLANS p;
    STRUCTURE_GRAPH& s = p.s;
    CONCEPT* trip = s.Act("tripStep");
    CONCEPT* pack = s.Act("packStep");
    CONCEPT* go = s.Act("goStep");
    CONCEPT* shirts = s.Act("shirtsStep");
    CONCEPT* socks = s.Act("socksStep");
    CONCEPT* forget = s.Act("forgetStep");
    CONCEPT* late = s.Act("lateStep");
    s.Fact(trip, s.situationAction, pack);
    s.Fact(trip, s.situationAction, go);
    s.Fact(go, s.followAction, pack);
    s.Fact(pack, s.situationAction, shirts);
    s.Fact(pack, s.situationAction, socks);
    s.Fact(go, s.followAction, forget);
    s.Fact(late, s.followAction, go);
    RELATION* start = CONCEPT::CreateRelation(p.chef, trip, p.soup, nullptr, 0.1f, 0);
    ASSERT_NE(start, nullptr);
    CONCEPT* realisation = GetOrCreateRelationConcept(start, nullptr);
    ASSERT_NE(realisation, nullptr);

    // Each step: its plan step, the plan step of its situation's
    // realisation, that of its predecessor (null: none).
    struct {
        CONCEPT* step;
        CONCEPT* situation;
        CONCEPT* predecessor;
    } expected[] = {{pack, trip, nullptr}, {shirts, pack, nullptr}, {socks, pack, shirts}, {go, trip, pack}};
    // A realised step's concept stands in its relation's link, under the plan step.
    auto planStepOf = [](CONCEPT* realised) -> CONCEPT* {
        RELATION* face = realised ? RELATION::GetInterface(realised) : nullptr;
        if (!face || face->data.L != realised)
            return nullptr;
        return CONCEPT::GetMainParent(realised).parent;
    };
    CONCEPT* done = realisation;
    for (const auto& e : expected) {
        const std::string what = STRUCTURE_GRAPH::Name(e.step);
        PLANNED_ACTION_t record;
        record.data.Clear();
        ASSERT_EQ(PlanNextStep(p.chef, done, &record), 1) << what;
        EXPECT_EQ(record.data.S, p.chef) << what;
        EXPECT_EQ(CONCEPT::Cast(record.data.L), e.step) << what;
        EXPECT_EQ(record.data.T, p.soup) << what;
        EXPECT_FLOAT_EQ(record.data.fTruth, 0.1f) << "the realisation's truth: " << what;
        EXPECT_EQ(planStepOf(record.situation), e.situation) << what;
        EXPECT_EQ(planStepOf(record.predecessor), e.predecessor) << what;
        PLANNED_RELATIONS made;
        RELATION* planned = CreatePlannedAction(&record, &made);
        ASSERT_NE(planned, nullptr) << what;
        EXPECT_NE(made.situation, nullptr) << what;
        EXPECT_EQ(made.follower != nullptr, e.predecessor != nullptr) << what;
        done = GetOrCreateRelationConcept(planned, nullptr);
    }
    PLANNED_ACTION_t record;
    EXPECT_EQ(PlanNextStep(p.chef, done, &record), 0) << "neither trap is a step of the trip";
    EXPECT_EQ(PlanNextStep(p.chef, realisation, &record), 0) << "the trip holds nothing pending";
    EXPECT_EQ(PlanNextStep(nullptr, realisation, &record), 0);
    EXPECT_EQ(PlanNextStep(p.chef, nullptr, &record), 0);
    EXPECT_EQ(PlanNextStep(p.chef, p.chef, &record), 0) << "a concept that stands for no relation";
}

// An action realised outside any realised container is taken on as the
// plan's next step after its own step, as FindPlannedStep finds it.
TEST(PlannedAction, PlanNextStepTakesALoneActionOnToTheStepAfterIt)
{
    PLANS p;
    STRUCTURE_GRAPH& s = p.s;
    s.g.Parent(p.chef, s.actor);
    s.g.Parent(p.soup, s.target);
    CONCEPT* morning = s.Act("morningStep");
    CONCEPT* wake = s.Act("wakeStep");
    CONCEPT* dress = s.Act("dressStep");
    for (CONCEPT* step : {morning, wake, dress})
        s.Define(step, s.actor, s.target);
    s.Fact(morning, s.situationAction, wake);
    s.Fact(morning, s.situationAction, dress);
    s.Fact(dress, s.followAction, wake);
    RELATION* woke = CONCEPT::CreateRelation(p.chef, wake, p.soup, nullptr, 1.0f, 0);
    CONCEPT* face = woke ? GetOrCreateRelationConcept(woke, nullptr) : nullptr;
    ASSERT_NE(face, nullptr);
    PLANNED_ACTION_t record;
    ASSERT_EQ(PlanNextStep(p.chef, face, &record), 1);
    EXPECT_EQ(CONCEPT::Cast(record.data.L), dress);
    EXPECT_EQ(record.predecessor, face);
    EXPECT_EQ(record.situation, nullptr);
    RELATION* dressed = CONCEPT::CreateRelation(p.chef, dress, p.soup, nullptr, 1.0f, 0);
    CONCEPT* last = dressed ? GetOrCreateRelationConcept(dressed, nullptr) : nullptr;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(PlanNextStep(p.chef, last, &record), 0) << "the morning's last step";
}

TEST(NumericValue, OwnValueElseFirstValuedParent)
{
    STRUCTURE_GRAPH s;
    auto valued = [&](const char* name, float value) {
        CONCEPT* c = s.Plain(name, 2, s.entity);
        INTERFACEABLE::Attach(c, IFLOAT::Create(&s.g.memory, value), 1);
        return c;
    };
    CONCEPT* three = valued("three", 3.0f);
    CONCEPT* plain = s.Plain("plain", 2, s.entity);
    CONCEPT* seven = valued("seven", 7.0f);
    CONCEPT* second = s.Plain("second parent valued", 4, plain);
    s.g.Parent(second, seven);
    CONCEPT* own = s.Plain("own value", 4, three);
    INTERFACEABLE::Attach(own, IFLOAT::Create(&s.g.memory, 1.5f), 1);
    CONCEPT* none = s.Plain("no value", 4, plain);
    CONCEPT* grandchild = s.Plain("grandchild", 5, none);
    struct {
        INTERFACEABLE* element;
        float expected;
    } cases[] = {{three, 3.0f},
                 {own, 1.5f},
                 {second, 7.0f},
                 {none, kNoNumericValue},
                 {grandchild, kNoNumericValue},
                 {nullptr, kNoNumericValue}};
    for (const auto& c : cases)
        EXPECT_EQ(GetNumericValue(c.element), c.expected) << STRUCTURE_GRAPH::Name(c.element);
    EXPECT_EQ(kNoNumericValue, -842150464.0f);
}

} // namespace
