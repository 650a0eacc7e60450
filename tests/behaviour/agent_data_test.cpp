// Tests of what the generated base dump holds of the agent's acting: its
// actions' actuators, bound when the dump loads to the program's callbacks,
// the actions the user may ask of it, and the order of the behaviour that
// answers a question.
#include "behaviour/action_callbacks.h"
#include "behaviour/actuators.h"

#include "../language/understanding/base_memory.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct AgentData : ::testing::Test {
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("AgentData");
    MEMORY_LOCK lock{memory.get()};

    CONCEPT* Named(const char* name)
    {
        CONCEPT* c = memory->FindConceptByName(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // <later, a kind of followAction, earlier> among later's relations.
    static bool Follows(CONCEPT* later, CONCEPT* earlier, CONCEPT* follow)
    {
        for (COMPLETE_RELATION* e : later->relationEnds)
            if (e && e->relation && e->relation->data.S == later && e->relation->data.T == earlier &&
                CONCEPT::ElementIsA(e->relation->data.L, follow))
                return true;
        return false;
    }
};

TEST_F(AgentData, EachActionFindsItsActuatorBoundToItsCallback)
{
    CONCEPT* asked = Named("performAskedAction");
    ASSERT_NE(asked, nullptr);
    struct {
        const char* action;
        const char* callback;
        ACTUATOR_CALLBACK function;
        bool asked;
    } cases[] = {
        {"sayAction", "Actuator_SayAction", &Actuator_SayAction, false},
        {"sayAnswerAction", "Actuator_SayAction", &Actuator_SayAction, false},
        {"searchForInformationIntoMemoryAction", "Actuator_SearchForInformationIntoMemoryAction",
         &Actuator_SearchForInformationIntoMemoryAction, true},
        {"searchForMissingInformationAction", "Actuator_SearchForMissingInformationLinkedTo",
         &Actuator_SearchForMissingInformationLinkedTo, true},
    };
    for (const auto& c : cases) {
        CONCEPT* action = Named(c.action);
        if (!action)
            continue;
        EXPECT_TRUE(action->conceptFlags & kConceptAction) << c.action;
        EXPECT_EQ(CONCEPT::ElementIsA(action, asked), c.asked) << c.action;
        ACTUATOR* actuator = FindActuatorOf(action, nullptr);
        ASSERT_NE(actuator, nullptr) << c.action;
        EXPECT_STREQ(actuator->name.c_str(), c.callback) << c.action;
        EXPECT_EQ(actuator->callback, c.function) << c.action;
    }
}

TEST_F(AgentData, AnAskedQuestionIsSearchedThenAnswered)
{
    CONCEPT* follow = Named("followAction");
    CONCEPT* ask = Named("askAction");
    CONCEPT* search = Named("searchForInformationIntoMemoryAction");
    CONCEPT* say = Named("sayAnswerAction");
    ASSERT_TRUE(follow && ask && search && say);
    EXPECT_TRUE(Follows(search, ask, follow));
    EXPECT_TRUE(Follows(say, search, follow));
    EXPECT_FALSE(Follows(ask, search, follow)) << "not the other way round";
    // The search has its own model: an agent's search of an action.
    RELATION* model = CONCEPT::GetDefiningRelation(search);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->data.L, search);
}

} // namespace
