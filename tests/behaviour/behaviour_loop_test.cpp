// Tests of the behaviour loop on a small vocabulary of asking:
//
//   <person, askAction, Agent>       the trigger (paul asks the agent)
//   <Agent, answerAction, person>    the behaviour, after its trigger:
//   <answerAction, followAction, askAction>
//
// so that <paul, askAction, agent> makes the agent want <agent, answerAction, paul>;
// and of a person's command to the agent on the generated base dump.
#include "behaviour/action_callbacks.h"
#include "behaviour/behaviour_loop.h"

#include "../language/understanding/base_memory.h"
#include "../memory/engine/structure_fixture.h"
#include "behaviour/actuators.h"
#include "core/time_budget.h"
#include "memory/model/access_struct.h"
#include "memory/model/memory_lock.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ASKED : STRUCTURE_GRAPH {
    CONCEPT* person = Plain("person", 1, entity);
    CONCEPT* agentClass = Plain("Agent", 1, entity);
    CONCEPT* agent = Plain("agent", 1, agentClass);
    CONCEPT* paul = Plain("paul", 1, person);
    CONCEPT* ask = Act("askAction");
    CONCEPT* answer = Act("answerAction");
    RELATION* behaviour = nullptr;

    ASKED()
    {
        INTERFACEABLE::Attach(agent, g.memory.ownerAccess, 1);
        Define(ask, person, agentClass);
        behaviour = Define(answer, agentClass, person);
        Fact(answer, followAction, ask);
        for (CONCEPT* link : {ask, answer})
            INTERFACEABLE::SetInstanceLevel(link, 1, 1);
        g.memory.options |= kMemoryOptionPipeline;
        g.memory.pipeline.ClearQueues();
        g.memory.behaviourLoop->privateData = agent;
    }

    RELATION* Process(RELATION* r) { return BehaviourProcess(g.memory.behaviourLoop, r); }

    // A new action defined as <s, action, t>, whose instances are individuals.
    CONCEPT* DefinedAction(const char* name, CONCEPT* s, CONCEPT* t)
    {
        CONCEPT* made = Act(name);
        Define(made, s, t);
        INTERFACEABLE::SetInstanceLevel(made, 1, 1);
        return made;
    }

    // The agent's wants of answers.
    int32_t Wants()
    {
        int32_t n = 0;
        for (COMPLETE_RELATION* e : agent->relationEnds)
            if (e && e->relation && e->relation->data.S == agent &&
                CONCEPT::ElementIsA(e->relation->data.L, wantAction) &&
                CONCEPT::ElementIsA(e->relation->data.T, answer))
                ++n;
        return n;
    }
};

TEST(BehaviourLoop, TheLastTriggerMakesTheAgentWantTheActionOnce)
{
    ASKED f;
    RELATION* r = f.Fact(f.paul, f.ask, f.agent);
    std::vector<RELATION*> found;
    std::vector<RELATION*> missing;
    EXPECT_TRUE(CheckBehaviourTriggers(f.behaviour, &r->data, &found, &missing, 0));
    EXPECT_EQ(found, std::vector<RELATION*>{r});
    RELATION* want = f.Process(r);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(f.Wants(), 1);
    RELATION* action = RELATION::GetInterface(want->data.T);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->data.S, f.agent);
    EXPECT_EQ(action->data.T, f.paul);
    // The action comes after its trigger.
    EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(CONCEPT::Cast(want->data.T), f.followAction), 1);
    // A second trigger at the same time: no second want.
    RELATION* again = f.Fact(f.paul, f.ask, f.agent);
    f.Process(again);
    EXPECT_EQ(f.Wants(), 1);
}

TEST(BehaviourLoop, RelationsThatTriggerNothing)
{
    struct {
        const char* name;
        float truth;
        uint32_t recordFlags;
        bool otherListener;
    } cases[] = {
        {"negative truth", -1.0f, 0, false},
        {"marked: no actuator", 1.0f, 0x40, false},
        {"marked: running", 1.0f, 0x80, false},
        {"the bound subject is not the agent", 1.0f, 0, true},
    };
    for (const auto& c : cases) {
        ASKED f;
        CONCEPT* listener = f.agent;
        if (c.otherListener)
            listener = f.Plain("robot", 1, f.agentClass);
        RELATION* r = f.Fact(f.paul, f.ask, listener, c.truth);
        r->data.flags |= c.recordFlags;
        EXPECT_EQ(f.Process(r), nullptr) << c.name;
        EXPECT_EQ(f.Wants(), 0) << c.name;
    }
}

TEST(BehaviourLoop, AnActionWithAMissingTriggerWaitsForIt)
{
    ASKED f;
    CONCEPT* greet = f.DefinedAction("greetAction", f.person, f.agentClass);
    f.Fact(f.answer, f.followAction, greet);
    RELATION* asked = f.Fact(f.paul, f.ask, f.agent);
    std::vector<RELATION*> found;
    std::vector<RELATION*> missing;
    EXPECT_FALSE(CheckBehaviourTriggers(f.behaviour, &asked->data, &found, &missing, 0));
    EXPECT_EQ(missing.size(), 1u);
    EXPECT_EQ(f.Process(asked), nullptr);
    EXPECT_EQ(f.Wants(), 0);
    RELATION* greeted = f.Fact(f.paul, greet, f.agent);
    EXPECT_NE(f.Process(greeted), nullptr);
    EXPECT_EQ(f.Wants(), 1);
}

// Answering is the first step of serving (<serveAction, situationAction,
// answerAction>, <serveAction, situationAction, thankAction>, <thankAction,
// followAction, answerAction>): once the agent takes answering on, it wants
// to thank, after the answer.
TEST(BehaviourLoop, AnActionOfAPlanMakesTheAgentWantItsNextStep)
{
    ASKED f;
    CONCEPT* thank = f.DefinedAction("thankAction", f.agentClass, f.person);
    CONCEPT* serve = f.DefinedAction("serveAction", f.agentClass, f.person);
    f.Fact(serve, f.situationAction, f.answer);
    f.Fact(serve, f.situationAction, thank);
    f.Fact(thank, f.followAction, f.answer);
    RELATION* want = f.Process(f.Fact(f.paul, f.ask, f.agent));
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(f.Wants(), 0) << "answering is not wanted for itself";
    CONCEPT* step = CONCEPT::Cast(want->data.T);
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(step, thank));
    RELATION* thanking = RELATION::GetInterface(step);
    ASSERT_NE(thanking, nullptr);
    EXPECT_EQ(thanking->data.S, f.agent);
    EXPECT_EQ(thanking->data.T, f.paul);
    // The thanks come after the answer that was taken on.
    CONCEPT* answered = nullptr;
    for (COMPLETE_RELATION* e : step->relationEnds)
        if (e && e->relation && e->relation->data.S == step && e->relation->data.L == f.followAction)
            answered = CONCEPT::Cast(e->relation->data.T);
    ASSERT_NE(answered, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(answered, f.answer));
}

// A behaviour that is a macro-action (serving after an order, with a step in
// its situation, and no step after it): it is made and linked to its
// trigger, never wanted.
TEST(BehaviourLoop, AMacroActionIsMadeButNotWanted)
{
    ASKED f;
    CONCEPT* serve = f.DefinedAction("serveAction", f.agentClass, f.person);
    CONCEPT* pour = f.DefinedAction("pourAction", f.agentClass, f.person);
    CONCEPT* order = f.DefinedAction("orderAction", f.person, f.agentClass);
    f.Fact(serve, f.situationAction, pour);
    f.Fact(serve, f.followAction, order);
    f.Process(f.Fact(f.paul, order, f.agent));
    int32_t serving = 0;
    int32_t wanted = 0;
    for (COMPLETE_RELATION* e : f.paul->relationEnds) {
        RELATION* r = e ? e->relation.Get() : nullptr;
        CONCEPT* l = r ? CONCEPT::Cast(r->data.L) : nullptr;
        if (l && r->data.S == f.agent && l != serve && CONCEPT::IsA(l, serve)) {
            ++serving;
            EXPECT_EQ(STRUCTURE_GRAPH::CountRelationsWith(l, f.followAction), 1) << "linked to its trigger";
            for (COMPLETE_RELATION* w : l->relationEnds)
                if (w && w->relation && w->relation->data.L == f.wantAction)
                    ++wanted;
        }
    }
    EXPECT_EQ(serving, 1);
    EXPECT_EQ(wanted, 0);
}

// The agent wants to be asked (<agent, wantAction, askAction>); its action
// of looking for what is missing for that holds askAction at its fourth end.
// Nothing is missing: the action is marked and nothing is made.
TEST(BehaviourLoop, LookingForMissingInformationWhenNothingIsMissing)
{
    ASKED f;
    f.Fact(f.agent, f.wantAction, f.ask);
    CONCEPT* look = f.Act("lookForAction");
    CONCEPT* note = f.Plain("note", 1, f.entity);
    RELATION* a = f.g.memory.NewRelation(RELATION_DATA_t(f.agent, look, note, f.ask, 1.0f, 0), 0x80);
    a->data.flags |= 0x80;
    const int32_t held = f.ask->RelationEndCount();
    EXPECT_EQ(Actuator_SearchForMissingInformationLinkedTo(a), 0.0f);
    EXPECT_EQ(a->data.flags & 0x80, 0u) << "the running mark is cleared";
    EXPECT_NE(a->data.flags & 0x40, 0u) << "marked";
    EXPECT_EQ(f.ask->RelationEndCount(), held) << "no question made";
}

// The agent wants to be asked nicely (a kind of asking: the search reads
// the actions that follow the kinds it inherits from, not its own), and
// answering asks a greeting first (<answerAction, followAction,
// greetAction>): what is missing for that is the greeting, made as an open
// question (truth 0) that the look's target joins.
TEST(BehaviourLoop, LookingForMissingInformationAsksForTheMissingTrigger)
{
    ASKED f;
    CONCEPT* greet = f.DefinedAction("greetAction", f.person, f.agentClass);
    f.Fact(f.answer, f.followAction, greet);
    CONCEPT* nicely = f.Act("askNicelyAction");
    f.g.Parent(nicely, f.ask);
    f.Define(nicely, f.person, f.agentClass);
    f.Fact(f.agent, f.wantAction, nicely);
    CONCEPT* look = f.Act("lookForAction");
    CONCEPT* note = f.Plain("note", 1, f.entity); // merged away by the search
    RELATION* a = f.g.memory.NewRelation(RELATION_DATA_t(f.agent, look, note, nicely, 1.0f, 0), 0x80);
    a->data.flags |= 0x80;
    EXPECT_EQ(Actuator_SearchForMissingInformationLinkedTo(a), 0.0f);
    EXPECT_EQ(a->data.flags & 0x80, 0u) << "the running mark is cleared";
    EXPECT_EQ(a->data.flags & 0x40, 0u) << "not marked: something was missing";
    // A new greeting, a greeting only as far as the question is true (its
    // inheritance at truth 0), in <person, that greeting, Agent> of truth 0.
    CONCEPT* inherit = f.g.memory.GetAccessConcept(AX_inheriteAction);
    std::vector<INTERFACEABLE*> greetings;
    for (COMPLETE_RELATION* e : greet->relationEnds)
        if (e && e->relation && e->relation->data.L == inherit && e->relation->data.T == greet &&
            e->relation->data.fTruth == 0.0f)
            greetings.push_back(e->relation->data.S);
    ASSERT_EQ(greetings.size(), 1u) << "one greeting asked";
    std::vector<RELATION*> questions;
    for (COMPLETE_RELATION* e : f.agentClass->relationEnds)
        if (e && e->relation && e->relation->data.L == greetings[0])
            questions.push_back(e->relation);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->data.S, f.person);
    EXPECT_EQ(questions[0]->data.fTruth, 0.0f) << "an open question";
    // The question's concept is the new greeting, and the look's target
    // (merged into it) gives it its name.
    EXPECT_EQ(GetOrCreateRelationConcept(questions[0], nullptr), greetings[0]);
    EXPECT_EQ(STRUCTURE_GRAPH::Name(greetings[0]), "note") << "the look's target joins the question";
}

} // namespace

namespace {

// A person's command on the generated base dump, where the agent's acting
// is data: the command's definition <person, commandToPerformAction, agent,
// performCommandedAction> makes the commanded action one asked of the agent
// (performCommandedAction is a kind of performAskedAction), and the
// behaviour that follows a command is the agent performing it. Eating has
// no actuator: asked to eat, the agent says it cannot.
struct COMMANDED {
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("Commanded");
    MEMORY_LOCK lock{memory.get()};
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* person = Named("person");
    CONCEPT* command = Named("commandToPerformAction");
    CONCEPT* eat = Named("eatAction");
    CONCEPT* apple = Named("apple");
    CONCEPT* asked = Named("performAskedAction");
    CONCEPT* want = memory->GetAccessConcept(AX_wantAction);
    CONCEPT* paul = person ? memory->CreateConcept(person, nullptr, 0, 1.0f) : nullptr;

    CONCEPT* Named(const char* name)
    {
        CONCEPT* c = memory->FindConceptByName(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // <paul, commandToPerformAction, listener, X>, X the concept of
    // <subject, eatAction, apple>, both said at one time, as an understood
    // imperative sentence leaves them.
    RELATION* Command(CONCEPT* listener, CONCEPT* subject, CONCEPT** commanded)
    {
        RELATION* action = CONCEPT::CreateRelation(subject, eat, apple, nullptr, 1.0f, 0);
        *commanded = action ? GetOrCreateRelationConcept(action, nullptr) : nullptr;
        RELATION* made = *commanded ? CONCEPT::CreateRelation(paul, command, listener, *commanded, 1.0f, 0) : nullptr;
        CONCEPT* face = made ? GetOrCreateRelationConcept(made, nullptr) : nullptr;
        CONCEPT* time = memory->CreateConcept(memory->GetAccessConcept(AX_time), nullptr, 0, 1.0f);
        for (CONCEPT* said : {*commanded, face})
            if (said && time)
                CONCEPT::AddTimePos(said, time, 1.0f, 0);
        return made ? CONCEPT::GetDefiningRelation(face) : nullptr;
    }
    RELATION* Process(RELATION* r)
    {
        BehaviourBegin(memory->behaviourLoop);
        return RELATION::Cast(BehaviourProcess(memory->behaviourLoop, r));
    }
    void End()
    {
        TIME_BUDGET budget{0, 1000, 1000};
        BehaviourEnd(memory->behaviourLoop, &budget);
    }
    std::vector<std::string> Outputs()
    {
        std::vector<std::string> out;
        for (STRING* text : memory->io.outputs)
            out.push_back(text->c_str());
        return out;
    }
};

TEST(BehaviourLoop, ACommandToTheAgentMakesItWantTheCommandedActionOnce)
{
    COMMANDED f;
    ASSERT_NE(f.paul, nullptr);
    ASSERT_NE(f.owner, nullptr);
    CONCEPT* commanded = nullptr;
    RELATION* command = f.Command(f.owner, f.owner, &commanded);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(commanded, f.asked)) << "a commanded action is asked of the agent";
    RELATION* want = f.Process(command);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(want->data.S, f.owner);
    EXPECT_TRUE(CONCEPT::ElementIsA(want->data.L, f.want));
    EXPECT_EQ(want->data.T, commanded) << "the commanded action itself";
    EXPECT_EQ(f.Process(command), nullptr) << "already wanted";

    // The end step: nothing can eat for the agent, and the action was asked.
    f.End();
    f.End();
    EXPECT_EQ(f.Outputs(), std::vector<std::string>{kCannotDoText}) << "said once";
    EXPECT_EQ(want->data.fTruth, 0.0f);
}

TEST(BehaviourLoop, ACommandToAnotherPersonIsNotTheAgents)
{
    COMMANDED f;
    ASSERT_NE(f.paul, nullptr);
    CONCEPT* other = f.memory->CreateConcept(f.person, nullptr, 0, 1.0f);
    CONCEPT* commanded = nullptr;
    RELATION* command = f.Command(other, f.owner, &commanded);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(f.Process(command), nullptr) << "the agent is not the one commanded";
    f.End();
    EXPECT_TRUE(f.Outputs().empty());
}

} // namespace
