// Tests of the end step of the behaviour loop: the owner's wanted actions
// triggered through their actuators, one per actuator, and the answer of an
// asked action no actuator can perform.
//
//   agent (the memory's owner) wants actions: faces of <agent, doAction, thing>
//   doAction holds an actuator bound to the counting callback below
#include "behaviour/actuators.h"

#include "../memory/engine/structure_fixture.h"
#include "memory/model/access_struct.h"
#include "core/exports.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/model/activity_history.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_output.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"
#include "memory_ui/panel_hooks.h"
#include "shell/viewer/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Emptied by each new AGENT. The pointers belong to that fixture's memory and are good only while
// it lives.
std::vector<RELATION*> g_performed;

// The callback has to clear the running mark itself. The tests rely on this: a mark still set
// after triggering means that the callback was not called.
float CountingActuator(RELATION* action)
{
    g_performed.push_back(action);
    action->data.flags &= ~0x80u;
    return 0.0f;
}

// Guards g_boxes, which the thread showing the box writes while the test reads.
std::mutex g_boxLock;
std::vector<std::string> g_boxes;

int32_t RecordBox(const MESSAGE_BOX_REQUEST& request)
{
    std::lock_guard<std::mutex> hold(g_boxLock);
    // Caption and text are copied into one string, split by a bar, so nothing of the request is
    // needed after the hook returns.
    g_boxes.push_back(std::string(request.caption) + "|" + request.text);
    return IDOK;
}

struct AGENT : STRUCTURE_GRAPH {
    CONCEPT* agent = Plain("agent", 1, entity);
    CONCEPT* thing = Plain("thing", 1, entity);
    CONCEPT* doAction = Act("doAction");
    CONCEPT* asked = Act("performAskedAction");
    ACTUATOR* actuator = nullptr;

    AGENT()
    {
        INTERFACEABLE::Attach(agent, g.memory.ownerAccess, 1);
        actuator = ACTUATOR::Create(&g.memory);
        INTERFACEABLE::Attach(doAction, actuator, 1);
        // The callback is looked up by its export name, the one registered by BREVANTA_EXPORT
        // below. The actuator is already attached to doAction, so actions under that link find it.
        ACTUATOR::Bind(actuator, "CountingActuator");
        // BehaviourEnd is given only the loop and a time budget, so the agent it acts for is
        // handed over here.
        g.memory.behaviourLoop->privateData = agent;
        g_performed.clear();
    }

    // An action of the agent under link, as a concept, and the agent's want of it.
    CONCEPT* Wanted(CONCEPT* link, float power = 1.0f, float truth = 1.0f, RELATION** want = nullptr)
    {
        // Two relations are made: the action itself, and the agent's want whose object is the
        // action's concept. The truth parameter belongs to the action and the power to the want.
        // Once the want is spent its truth falls to 0, and the tests read that through the
        // optional out pointer.
        RELATION* r = Fact(agent, link, thing, truth);
        CONCEPT* x = GetOrCreateRelationConcept(r, nullptr);
        x->conceptFlags |= kConceptAction;
        RELATION* w = Fact(agent, wantAction, x);
        w->fPower = power;
        if (want)
            *want = w;
        return x;
    }

    void End()
    {
        TIME_BUDGET budget{0, 1000, 1000};
        BehaviourEnd(g.memory.behaviourLoop, &budget);
    }

    std::vector<std::string> Outputs()
    {
        std::vector<std::string> out;
        for (STRING* s : g.memory.io.outputs)
            out.push_back(s->c_str());
        return out;
    }
};

// Registered under the actuator kind, without which Bind would not accept the name.
BREVANTA_EXPORT(CountingActuator, ACTUATOR_CALLBACK);

// The two wants share one actuator, so an end step can perform just one of them. The greater power
// wins: 1.0 against 2.0 picks the second, 3.0 against 2.0 the first. With 1.0 against 1.0 the
// later one does not replace the first found.
TEST(Actuators, OneActionPerActuatorTheStrongestFirstFound)
{
    struct {
        const char* name;
        float first;
        float second;
        int winner; // 0 first, 1 second
    } cases[] = {
        {"the second is stronger", 1.0f, 2.0f, 1},
        {"the first is stronger", 3.0f, 2.0f, 0},
        {"a tie keeps the first found", 1.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        AGENT f;
        RELATION* w[2] = {};
        // The elements of a braced list are evaluated from left to right, so the first want is
        // also the first created. The tie case depends on that order.
        CONCEPT* x[2] = {f.Wanted(f.doAction, c.first, 1.0f, &w[0]), f.Wanted(f.doAction, c.second, 1.0f, &w[1])};
        // A frame is opened before the end step, so that the decision it records can be read back
        // below.
        f.g.memory.activity.AppendFrame();
        f.End();
        ASSERT_EQ(g_performed.size(), 1u) << c.name;
        EXPECT_EQ(g_performed[0], RELATION::GetInterface(x[c.winner])) << c.name;
        EXPECT_EQ(w[c.winner]->data.fTruth, 0.0f) << c.name << ": the want is spent";
        EXPECT_EQ(w[1 - c.winner]->data.fTruth, 1.0f) << c.name << ": the other one waits";
        const DYN_ARRAY<ACTIVITY_EVENT_t>& decisions = f.g.memory.activity.events[AE_DECISIONS];
        ASSERT_EQ(decisions.count, 1) << c.name;
        EXPECT_EQ(decisions[0].relation, RELATION::GetInterface(x[c.winner])) << c.name;
        EXPECT_EQ(RELATION::GetInterface(x[c.winner])->GetStage(), 0u) << c.name << ": queued again, forced";
    }
}

// The second parent holds an actuator one level up, while the first parent's line has one only two
// levels up, at its own parent. A search level by level would return the second parent's, so
// getting the top one proves that the first branch is followed to its end. Limiting the search to
// the class of the second parent shuts that branch out.
TEST(Actuators, AnActuatorIsInheritedDepthFirst)
{
    AGENT f;
    CONCEPT* first = f.Act("firstParent");
    CONCEPT* second = f.Act("secondParent");
    CONCEPT* child = f.Act("childAction");
    CONCEPT* top = f.Act("topAction");
    f.g.Parent(child, first);
    f.g.Parent(child, second);
    f.g.Parent(first, top);
    ACTUATOR* onSecond = ACTUATOR::Create(&f.g.memory);
    INTERFACEABLE::Attach(second, onSecond, 1);
    ACTUATOR* onTop = ACTUATOR::Create(&f.g.memory);
    INTERFACEABLE::Attach(top, onTop, 1);
    EXPECT_EQ(FindActuatorOf(child, nullptr), onTop) << "the first parent's ancestry first";
    EXPECT_EQ(FindActuatorOf(child, second), onSecond) << "only parents of the class";
    EXPECT_EQ(FindActuatorOf(f.thing, nullptr), nullptr);
    // The memory viewer's concept panel asks the same search.
    ASSERT_NE(MemoryUiPanelHooks().findActuatorOf, nullptr) << "set at start-up";
    EXPECT_EQ(MemoryUiPanelHooks().findActuatorOf(child), onTop);
}

TEST(Actuators, WantedActionsWithoutActuator)
{
    struct {
        const char* name;
        bool asked;
    } cases[] = {{"an asked action", true}, {"an action nobody asked", false}};
    for (const auto& c : cases) {
        AGENT f;
        CONCEPT* link = f.Act("danceAction");
        // Being under performAskedAction is the only difference between the two cases. It decides
        // whether the agent says that it cannot do the action or stays silent.
        if (c.asked)
            f.g.Parent(link, f.asked);
        RELATION* want = nullptr;
        CONCEPT* x = f.Wanted(link, 1.0f, 1.0f, &want);
        RELATION* other = nullptr;
        // A second want that nobody asked for, in both cases. It must keep its truth of 1 and
        // still be marked, which shows that the step does not stop at the first action it cannot
        // perform.
        CONCEPT* y = f.Wanted(f.Act("singAction"), 1.0f, 1.0f, &other);
        // Two steps are needed to see that the text is not repeated: the first spends the asked
        // want, so the second finds nothing more to say.
        for (int step = 0; step < 2; ++step) {
            f.End();
            EXPECT_TRUE(RELATION::GetInterface(x)->data.flags & 0x40) << c.name << ": marked";
            EXPECT_TRUE(RELATION::GetInterface(y)->data.flags & 0x40) << c.name << ": each one marked";
        }
        EXPECT_TRUE(g_performed.empty());
        const std::vector<std::string> said = f.Outputs();
        if (c.asked) {
            EXPECT_EQ(said, std::vector<std::string>{kCannotDoText}) << "said once";
            EXPECT_EQ(want->data.fTruth, 0.0f);
        } else {
            EXPECT_TRUE(said.empty());
            EXPECT_EQ(want->data.fTruth, 1.0f) << "met again at every end step";
        }
        EXPECT_EQ(other->data.fTruth, 1.0f);
    }
}

// Triggering sets the mark 0x80 whether or not a callback follows. Truth 0 or a subject other than
// the owner prevents the call, so in those cases the mark stays on.
TEST(Actuators, TriggeringMarksTheActionAndCallsOnlyForTheOwner)
{
    struct {
        const char* name;
        bool owner;
        float truth;
        bool called;
    } cases[] = {
        {"the owner's action", true, 1.0f, true},
        {"an action of truth 0", true, 0.0f, false},
        {"another subject's action", false, 1.0f, false},
    };
    for (const auto& c : cases) {
        AGENT f;
        CONCEPT* subject = c.owner ? f.agent : f.thing;
        RELATION* r = f.Fact(subject, f.doAction, f.thing, c.truth);
        CONCEPT* x = GetOrCreateRelationConcept(r, nullptr);
        TriggerActuator(x, nullptr);
        EXPECT_EQ(g_performed.size(), c.called ? 1u : 0u) << c.name;
        EXPECT_EQ((r->data.flags & 0x80) != 0, !c.called) << c.name << ": the callback clears the mark";
    }
}

std::vector<uint32_t> g_events;

void RecordEvent(RELATION*, uint32_t kind)
{
    g_events.push_back(kind);
}

TEST(Actuators, TheRunningScenarioHearsOfTheOwnersTriggeredActions)
{
    auto& services = GetMemoryDialogServices();
    // The services are shared by the whole test program, so the former hook is kept and put back
    // at the end. The check in the loop is an EXPECT, which does not leave the test early and skip
    // that.
    auto saved = services.notifyScenarioEvent;
    services.notifyScenarioEvent = RecordEvent;
    for (bool owner : {true, false}) {
        g_events.clear();
        AGENT f;
        RELATION* r = f.Fact(owner ? f.agent : f.thing, f.doAction, f.thing);
        TriggerActuator(GetOrCreateRelationConcept(r, nullptr), nullptr);
        EXPECT_EQ(g_events, owner ? std::vector<uint32_t>{kScenarioActuatorEvent} : std::vector<uint32_t>{})
            << (owner ? "the owner's action" : "another subject's action");
    }
    services.notifyScenarioEvent = saved;
}

TEST(Actuators, ANameThatIsNoActuatorCallbackLeavesTheActuatorUnbound)
{
    // The hook takes the place of the real box, which would otherwise wait for somebody to close
    // it.
    SetMessageBoxTestHook(RecordBox);
    for (const char* name : {"MemProcInfo", "GetMemoryUiObject", "Verify_SideAction", "NoSuchExport"}) {
        {
            std::lock_guard<std::mutex> hold(g_boxLock);
            g_boxes.clear();
        }
        // The fixture has already bound the counting callback to this actuator. A null callback
        // after the second Bind therefore shows that a refused name also drops the earlier
        // binding.
        AGENT f;
        EXPECT_EQ(ACTUATOR::Bind(f.actuator, name), nullptr) << name;
        EXPECT_EQ(f.actuator->callback, nullptr) << name;
        EXPECT_STREQ(f.actuator->name.c_str(), name) << "kept for the dump";
        // The memory's lock is held while the relation is made and triggered, and released before
        // the wait for the box's thread.
        f.g.memory.cs.Enter();
        RELATION* r = f.Fact(f.agent, f.doAction, f.thing);
        TriggerActuator(GetOrCreateRelationConcept(r, nullptr), nullptr);
        f.g.memory.cs.Leave();
        EXPECT_TRUE(g_performed.empty()) << name;
        // The box is shown on a thread of its own: waited for, within bounds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> boxes;
        // The loop ends at the first box seen, so the ten seconds are spent only when none comes.
        // The list is copied under the lock, and the test sleeps without holding it, so the other
        // thread can add its box.
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> hold(g_boxLock);
                boxes = g_boxes;
            }
            if (!boxes.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(boxes.size(), 1u) << name;
        // Only the part before the bar, the caption, is compared.
        EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), kMissingCallbackCaption) << name;
    }
    // Taken away so that boxes shown by later tests do not end up in this list.
    SetMessageBoxTestHook(nullptr);
}

} // namespace
