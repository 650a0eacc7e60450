// Tests of the walks over order and situation links: ends descending from a
// goal, the actions whose situation holds an element, and the action chain.
#include "memory/engine/structure/action_chain.h"

#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CHAIN : STRUCTURE_GRAPH {
    CONCEPT* food = Plain("food", 1, entity);
    CONCEPT* apple = Plain("apple", 1, food);
    CONCEPT* stone = Plain("stone", 1, entity);
    CONCEPT* pierre = Plain("pierre", 1, entity);
    CONCEPT* eat = Act("eatAction");
    CONCEPT* hold = Act("holdAction");
    CONCEPT* dinner = Act("dinnerAction");
    CONCEPT* cook = Act("cookAction");
    CONCEPT* wash = Act("washAction");
    CONCEPT* sleep = Act("sleepAction");
};

TEST(ActionChain, EndsDescendingFromTheGoalInWalkOrder)
{
    CHAIN f;
    f.Fact(f.pierre, f.hold, f.stone);
    f.Fact(f.pierre, f.eat, f.apple);
    f.Fact(f.pierre, f.hold, f.food);
    std::vector<std::string> found;
    RITER it(f.pierre, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR pair;
        NextEndDescendingFrom(f.pierre, &pair, f.food, &it);
        if (!pair.entry->relation)
            break;
        found.push_back(CHAIN::Name(pair.entry->relation->data.L) + " " + CHAIN::Name(pair.element));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"eatAction apple", "holdAction food"}));
    // A goal that is a universal parent finds nothing.
    f.food->conceptFlags |= kConceptUniversalParent;
    RITER again(f.pierre, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    RELATION_PAIR none;
    NextEndDescendingFrom(f.pierre, &none, f.food, &again);
    EXPECT_EQ(none.entry->relation, nullptr);
}

TEST(ActionChain, TheActionsWhoseSituationHoldsAnElement)
{
    CHAIN f;
    f.Fact(f.dinner, f.situationAction, f.eat);
    f.Fact(f.pierre, f.situationAction, f.eat); // pierre is no action
    f.Fact(f.cook, f.situationAction, f.eat);
    std::vector<CONCEPT*> found;
    RITER it(f.eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR pair;
        NextActionInSituation(f.eat, &pair, &it);
        if (!pair.entry->relation)
            break;
        found.push_back(pair.element);
    }
    EXPECT_EQ(found, (std::vector<CONCEPT*>{f.dinner, f.cook}));
}

TEST(ActionChain, FollowersThroughWhatIsFollowedAndSituations)
{
    CHAIN f;
    f.Fact(f.eat, f.followAction, f.cook);          // eat after cook
    f.Fact(f.cook, f.followAction, f.wash);         // cook after wash
    f.Fact(f.dinner, f.situationAction, f.wash);    // washing is part of dinner
    f.Fact(f.sleep, f.followAction, f.dinner);      // sleep after dinner
    struct {
        CONCEPT* x;
        CONCEPT* y;
        bool expected;
    } cases[] = {
        {f.cook, f.eat, true},    // directly
        {f.wash, f.eat, false},   // nothing comes after washing but cooking
        {f.eat, f.dinner, false}, // dinner comes after nothing of eat's chain
        {f.dinner, f.sleep, true},
        {f.dinner, f.cook, true}, // through dinner's situation: cook after wash
        {f.hold, f.eat, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindInActionChain(c.x, c.y), c.expected) << CHAIN::Name(c.x) << " -> " << CHAIN::Name(c.y);
}

} // namespace
