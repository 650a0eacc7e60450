// The update cycle's pipeline rests once a run found every work list empty
// and changed nothing: until the memory changes, the loops' begin and end
// steps would find again what they found. Two agents take the same changes,
// one whose pipeline may rest and one whose pipeline runs at every cycle;
// once both have settled they must agree in what they did: the actions their
// actuator performed, their wants' truths and marks, what they said and the
// decisions they noted. Once on cycles run one after the other, and once
// with the update threads running while another thread makes the changes,
// by each road a change takes to the memory.
//
//   agent (the memory's owner) wants actions: faces of <agent, link, thing>
//   doAction holds an actuator; danceAction is an asked action none performs
#include "behaviour/actuators.h"

#include "../memory/engine/change_roads.h"
#include "../memory/engine/structure_fixture.h"
#include "core/exports.h"
#include "memory/model/activity_history.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_output.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the actuator performed, by memory: the action's link and target.
struct PERFORMED {
    const MEMORY* memory;
    std::string action;
};
std::mutex g_restPerformedLock;
std::vector<PERFORMED> g_restPerformed;

float RestCountingActuator(RELATION* action)
{
    std::lock_guard<std::mutex> guard(g_restPerformedLock);
    g_restPerformed.push_back({MemoryOf(action), NameOf(action->data.L) + " " + NameOf(action->data.T)});
    return 0.0f;
}

BREVANTA_EXPORT(RestCountingActuator, ACTUATOR_CALLBACK);

struct REST_AGENT : STRUCTURE_GRAPH {
    CONCEPT* agent = Plain("agent", 1, entity);
    CONCEPT* doAction = Act("doAction");
    CONCEPT* asked = Act("performAskedAction");
    CONCEPT* danceAction = Act("danceAction");
    int things = 0;

    explicit REST_AGENT(bool rest)
    {
        g.memory.conceptPassRest = rest;
        // New relations go through the loops, as in the agent's memory.
        g.memory.options |= kMemoryOptionPipeline;
        INTERFACEABLE::Attach(agent, g.memory.ownerAccess, 1);
        ACTUATOR* actuator = ACTUATOR::Create(&g.memory);
        INTERFACEABLE::Attach(doAction, actuator, 1);
        ACTUATOR::Bind(actuator, "RestCountingActuator");
        g.Parent(danceAction, asked);
    }
    ~REST_AGENT()
    {
        std::lock_guard<std::mutex> guard(g_restPerformedLock);
        g_restPerformed.erase(std::remove_if(g_restPerformed.begin(), g_restPerformed.end(),
                                             [&](const PERFORMED& p) { return p.memory == &g.memory; }),
                              g_restPerformed.end());
    }
    REST_AGENT(const REST_AGENT&) = delete;
    REST_AGENT& operator=(const REST_AGENT&) = delete;

    // The agent's want of <agent, link, a new thing>, as an action concept.
    void Want(CONCEPT* link, float power)
    {
        char name[16];
        std::snprintf(name, sizeof name, "thing%d", ++things);
        RELATION* r = Fact(agent, link, Plain(name, 1, entity));
        CONCEPT* x = GetOrCreateRelationConcept(r, nullptr);
        x->conceptFlags |= kConceptAction;
        Fact(agent, wantAction, x)->fPower = power;
    }

    bool Resting()
    {
        MEMORY_LOCK lock(&g.memory, 0, 60000, MT_READ);
        return g.memory.pipeline.resting && g.memory.pipeline.restSerial == g.memory.changeSerial.load();
    }
};

// What the agent did, read under a take that changes nothing: the actions
// performed (in order), each want (its action's link and target, truth and
// mark), what it said, and its decisions.
std::string StateOf(REST_AGENT& a)
{
    MEMORY_LOCK lock(&a.g.memory, 0, 60000, MT_READ);
    std::string text;
    {
        std::lock_guard<std::mutex> guard(g_restPerformedLock);
        for (const PERFORMED& p : g_restPerformed)
            if (p.memory == &a.g.memory)
                text += "performed " + p.action + "\n";
    }
    std::vector<std::string> wants;
    for (COMPLETE_RELATION* e : a.agent->relationEnds) {
        if (!e)
            break;
        if (!e->relation || e->EndIndex() != 0 || e->relation->data.L != a.wantAction)
            continue;
        const RELATION_DATA_t& d = e->relation->data;
        RELATION* face = RELATION::GetInterface(d.T);
        char line[160];
        std::snprintf(line, sizeof line, "want %s %s truth %g marked %d",
                      face ? NameOf(face->data.L).c_str() : "?",
                      face ? NameOf(face->data.T).c_str() : "?", d.fTruth,
                      face && (face->data.flags & 0x40) ? 1 : 0);
        wants.push_back(line);
    }
    std::sort(wants.begin(), wants.end());
    for (const std::string& line : wants)
        text += line + "\n";
    for (STRING* s : a.g.memory.io.outputs)
        text += std::string("said ") + s->c_str() + "\n";
    text += "decisions " + std::to_string(a.g.memory.activity.events[AE_DECISIONS].count) + "\n";
    return text;
}

struct REST_CHANGE {
    const char* name;
    std::function<void(REST_AGENT&)> apply;
};

std::vector<REST_CHANGE> RestChanges()
{
    return {
        {"a want of an action the actuator performs", [](REST_AGENT& a) { a.Want(a.doAction, 1.0f); }},
        {"two wants on the one actuator, the stronger performed first",
         [](REST_AGENT& a) {
             a.Want(a.doAction, 1.0f);
             a.Want(a.doAction, 2.0f);
         }},
        {"a want of an asked action none performs", [](REST_AGENT& a) { a.Want(a.danceAction, 1.0f); }},
        {"a relation queued on the post-creation loop",
         [](REST_AGENT& a) {
             RELATION* r = a.Fact(a.Plain("visitor", 1, a.entity), a.doAction, a.agent);
             a.g.memory.postCreationLoop->Enqueue(r, 0);
         }},
        {"a want and a queued relation at once",
         [](REST_AGENT& a) {
             a.Want(a.doAction, 3.0f);
             a.g.memory.behaviourLoop->Enqueue(a.Fact(a.agent, a.doAction, a.Plain("gift", 1, a.entity)), 0);
         }},
    };
}

void ApplyBy(REST_AGENT& a, const REST_CHANGE& change, change_roads::ROAD road)
{
    change_roads::Apply(&a.g.memory, road, [&] { change.apply(a); });
}

void Cycle(REST_AGENT& a)
{
    ASSERT_EQ(RunMemoryUpdateCycle(&a.g.memory, 1000), 1);
}

TEST(PipelineRest, AgreesWithAPipelineRunEveryCycleAfterEveryChange)
{
    REST_AGENT resting(true);
    REST_AGENT walking(false);
    int restedCycles = 0;
    for (const REST_CHANGE& change : RestChanges()) {
        ApplyBy(resting, change, change_roads::kWriterTake);
        ApplyBy(walking, change, change_roads::kWriterTake);
        for (int cycle = 0; cycle < 12; ++cycle) {
            Cycle(resting);
            Cycle(walking);
            ASSERT_EQ(StateOf(resting), StateOf(walking)) << "after \"" << change.name << "\", cycle " << cycle;
            restedCycles += resting.Resting() ? 1 : 0;
        }
        EXPECT_TRUE(resting.Resting()) << "after \"" << change.name << "\"";
        EXPECT_FALSE(walking.Resting()) << "after \"" << change.name << "\"";
        // Resting, the cycles change nothing.
        const uint64_t serial = resting.g.memory.changeSerial.load();
        for (int cycle = 0; cycle < 5; ++cycle)
            Cycle(resting);
        EXPECT_EQ(resting.g.memory.changeSerial.load(), serial) << "after \"" << change.name << "\"";
    }
    EXPECT_GT(restedCycles, 0);
    EXPECT_NE(StateOf(resting).find("performed"), std::string::npos) << "the actuator never ran: nothing was tested";
}

TEST(PipelineRest, AgreesWhileAnotherThreadChangesTheMemoryByEveryRoad)
{
    // Every change makes elements: a reading take alone notices them.
    for (const change_roads::NAMED_ROAD& road : change_roads::kRoads) {
        REST_AGENT resting(true);
        REST_AGENT walking(false);
        THREAD_RECORD_t threads[2] = {};
        REST_AGENT* agents[2] = {&resting, &walking};
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(change_roads::StartQuickUpdateThread(&agents[i]->g.memory, i == 0 ? "Resting" : "Walking",
                                                             &threads[i]));
        for (const REST_CHANGE& change : RestChanges()) {
            ApplyBy(resting, change, road.road);
            ApplyBy(walking, change, change_roads::kWriterTake);
            std::string last;
            const bool agreed = change_roads::WaitFor(
                [&] {
                    if (!resting.Resting())
                        return false;
                    last = StateOf(resting);
                    return last == StateOf(walking);
                },
                std::chrono::seconds(60));
            EXPECT_TRUE(agreed) << road.name << ", after \"" << change.name << "\":\n"
                                << last << "--- run every cycle:\n"
                                << StateOf(walking);
            if (!agreed)
                break;
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(StopMemoryUpdateThread(&agents[i]->g.memory, &threads[i], 10000), 1);
    }
}

} // namespace
