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

// Every action whose situation holds the element, in the order the search
// through one filtered iterator gives them.
std::vector<CONCEPT*> ActionsInSituationOf(CONCEPT* element)
{
    std::vector<CONCEPT*> found;
    RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR pair;
        NextActionInSituation(element, &pair, &it);
        if (!pair.entry->relation)
            break;
        found.push_back(pair.element);
    }
    return found;
}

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
    EXPECT_EQ(ActionsInSituationOf(f.eat), (std::vector<CONCEPT*>{f.dinner, f.cook}));
}

// An action used as the link of many relations: the search passes over its
// link records, and must find what a search that reads every record finds,
// in the same order (its own situations: a parent's are not its own).
TEST(ActionChain, TheActionsWhoseSituationHoldsALinkOfManyRelations)
{
    CHAIN f;
    CONCEPT* consume = f.Act("consumeAction");
    f.Fact(f.eat, f.g.inherit, consume);
    f.Fact(f.dinner, f.situationAction, consume); // not eat's
    std::vector<CONCEPT*> eaters;
    for (int32_t i = 0; i < 120; ++i) {
        eaters.push_back(f.Plain(("eater" + std::to_string(i)).c_str(), 1, f.entity));
        f.Fact(eaters.back(), f.eat, f.apple);
        // Situations of eat among its link records, at the front, in the
        // middle and at the end of its array; eater 40 also stands as the
        // link's subject, a record the walk must still read.
        if (i == 0 || i == 60)
            f.Fact(i == 0 ? f.cook : f.wash, f.situationAction, f.eat);
        if (i == 40)
            f.Fact(f.eat, f.situationAction, eaters.back());
    }
    f.Fact(f.sleep, f.situationAction, f.eat);
    ASSERT_NE(f.eat->nonLinkEnds, nullptr) << "a link of many relations keeps the index of its other records";

    // The reference: the same pattern searched through every record.
    auto reference = [&f] {
        std::vector<CONCEPT*> expected;
        RITER it(f.eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        const RELATION_DATA_t pattern(f.action, f.situationAction, f.eat, nullptr, 1.0f, 0);
        for (;;) {
            RELATION_PAIR pair;
            CONCEPT::SearchRelations(f.eat, &pair, &pattern, &it, 0);
            if (!pair.entry->relation)
                break;
            EXPECT_EQ(it.flags & kRiterSkipOwnLinkEnds, 0u);
            expected.push_back(CONCEPT::Cast(it.GetCurrentView()->S));
        }
        return expected;
    };
    ASSERT_EQ(reference(), (std::vector<CONCEPT*>{f.cook, f.wash, f.sleep}));
    EXPECT_EQ(ActionsInSituationOf(f.eat), reference());
    // Without an iterator: the first of them.
    RELATION_PAIR first;
    NextActionInSituation(f.eat, &first, nullptr);
    EXPECT_EQ(first.element, f.cook);

    // A link record that overrides cook's situation (as a loaded file may
    // say) hides it from both searches.
    COMPLETE_RELATION* overrider = nullptr;
    COMPLETE_RELATION* cooking = nullptr;
    for (COMPLETE_RELATION* entry : f.eat->relationEnds) {
        if (!entry)
            break;
        if (entry->EndIndex() == 1 && entry->relation->data.S == eaters[90])
            overrider = entry;
        if (entry->EndIndex() == 2 && entry->relation->data.S == f.cook)
            cooking = entry;
    }
    ASSERT_TRUE(overrider && cooking);
    *overrider->EditOverrideLists().overrides.Push() = cooking;
    *cooking->EditOverrideLists().overriddenBy.Push() = overrider;
    ASSERT_EQ(reference(), (std::vector<CONCEPT*>{f.wash, f.sleep}));
    EXPECT_EQ(ActionsInSituationOf(f.eat), reference());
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
