// Tests of macro-action detection on a small dinner vocabulary: dinner is
// made of cooking and eating, each <Actor, link, Target>, so that
// <pierre, cookAction, meal> and <pierre, eatAction, meal> make a dinner of
// pierre's.
#include "behaviour/macro_actions.h"

#include "../memory/engine/structure_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small graphs in which dinnerAction has two situation relations, to cookAction and
// eatAction, then states facts about participants and calls DetectMacroActions on one of them.
// Both modes are checked: with 0 the call returns the macro-action itself, with 1 a new instance
// whose situation holds the facts it was made from. A detection that creates changes the graph, so
// every case starts from a DINNER of its own.
struct DINNER : STRUCTURE_GRAPH {
    CONCEPT* dinner = Act("dinnerAction");
    CONCEPT* cook = Act("cookAction");
    CONCEPT* eat = Act("eatAction");
    CONCEPT* pierre = Plain("pierre", 1, entity);
    CONCEPT* meal = Plain("meal", 1, entity);

    DINNER()
    {
        Define(dinner, actor, target);
        Define(cook, actor, target);
        Define(eat, actor, target);
        Fact(dinner, situationAction, cook);
        Fact(dinner, situationAction, eat);
    }

    // The concepts in the situation of node.
    std::vector<CONCEPT*> Situation(CONCEPT* node)
    {
        std::vector<CONCEPT*> out;
        // A node's ends may belong to relations in which it is not the subject, so S is compared
        // with node; null entries are skipped.
        for (COMPLETE_RELATION* e : node->relationEnds)
            if (e && e->relation && e->relation->data.S == node && e->relation->data.L == situationAction)
                out.push_back(CONCEPT::Cast(e->relation->data.T));
        return out;
    }
};

TEST(MacroActions, AllSubActionsOfTheSameParticipantsMakeTheMacroAction)
{
    DINNER f;
    RELATION* cooked = f.Fact(f.pierre, f.cook, f.meal);
    RELATION* eaten = f.Fact(f.pierre, f.eat, f.meal);
    // Has to come before the creating call: once the instance exists, the same relations give
    // null, as the end of the test checks.
    EXPECT_EQ(DetectMacroActions(eaten, 0), f.dinner) << "without create: the macro-action";
    CONCEPT* a = DetectMacroActions(eaten, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, f.dinner);
    EXPECT_TRUE(CONCEPT::IsA(a, f.dinner));
    RELATION* instance = RELATION::Cast(a);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->data.S, f.pierre);
    EXPECT_EQ(instance->data.T, f.meal);
    std::vector<CONCEPT*> situation = f.Situation(a);
    ASSERT_EQ(situation.size(), 2u);
    // Cooking comes first although the detection started from eaten.
    EXPECT_EQ(RELATION::Cast(situation[0]), cooked);
    EXPECT_EQ(RELATION::Cast(situation[1]), eaten);
    // Once detected, the same relations lead to no second dinner.
    EXPECT_EQ(DetectMacroActions(eaten, 1), nullptr);
    EXPECT_EQ(DetectMacroActions(cooked, 0), nullptr);
}

TEST(MacroActions, WhatIsNotDetected)
{
    struct {
        const char* name;
        // Builds the facts and returns the one to detect from. A plain function pointer takes no
        // captures, so a case reaches the graph through f alone.
        RELATION* (*make)(DINNER& f);
    } cases[] = {
        {"one sub-action only", [](DINNER& f) { return f.Fact(f.pierre, f.eat, f.meal); }},
        {"two relations for one sub-action",
         [](DINNER& f) {
             CONCEPT* bake = f.Act("bakeAction");
             // bakeAction is a cookAction, so pierre's cooking and baking both fit the one cooking
             // sub-action: three facts for two places.
             f.g.Parent(bake, f.cook);
             f.Fact(f.pierre, f.cook, f.meal);
             f.Fact(f.pierre, bake, f.meal);
             return f.Fact(f.pierre, f.eat, f.meal);
         }},
        {"another participant",
         [](DINNER& f) {
             CONCEPT* paul = f.Plain("paul", 1, f.entity);
             f.Fact(paul, f.cook, f.meal);
             return f.Fact(f.pierre, f.eat, f.meal);
         }},
        {"a macro-action of one sub-action",
         [](DINNER& f) {
             CONCEPT* snack = f.Act("snackAction");
             f.Define(snack, f.actor, f.target);
             // Eating alone would fill the whole situation of snackAction, and still nothing is
             // detected.
             f.Fact(snack, f.situationAction, f.eat);
             return f.Fact(f.pierre, f.eat, f.meal);
         }},
        {"a link that is no action",
         [](DINNER& f) {
             CONCEPT* near = f.Plain("near", 1, f.entity);
             // Both parts of a dinner are present here, so the null result comes from the link of
             // the relation handed in.
             f.Fact(f.pierre, f.cook, f.meal);
             f.Fact(f.pierre, f.eat, f.meal);
             return f.Fact(f.pierre, near, f.meal);
         }},
    };
    for (const auto& c : cases) {
        DINNER f;
        RELATION* r = c.make(f);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(DetectMacroActions(r, 0), nullptr) << c.name;
        EXPECT_EQ(DetectMacroActions(r, 1), nullptr) << c.name;
    }
}

} // namespace
