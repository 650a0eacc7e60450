// The timed concept passes rest once a whole lap found nothing to do on an
// unchanged memory. Two memories take the same changes, one whose passes may
// rest and one whose passes walk every cycle for their whole budget; after
// every cycle their concepts must agree in every relation, energy, level and
// flag. Once on a clock the test moves (laps within a cycle, and laps cut
// across cycles), once with the update threads running while another thread
// makes the changes, and once more so while a third thread reads the memory
// as an idle window does, which must leave the passes resting.
#include "memory/engine/dump_format.h"
#include "memory/engine/update_step.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include "../model/graph_fixture.h"
#include "update_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every concept of the memory by name: level, flags, energies, and each
// relation end it holds (slot, ends, truth, power, flags, overrides).
// Read under a take that tells it changes nothing, so that reading does not
// wake the passes.
std::string StateOf(MEMORY& memory)
{
    MEMORY_LOCK lock(&memory, 0, 60000, MT_READ);
    std::vector<std::string> concepts;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_CONCEPT));
    for (int32_t i = 0; i < table->elements.count; ++i) {
        auto* c = static_cast<CONCEPT*>(table->elements[i]);
        if (!c)
            continue;
        char head[256];
        std::snprintf(head, sizeof head, "%s level %u flags %08x energies %g %g %g", NameOf(c).c_str(),
                      static_cast<unsigned>(c->level), c->conceptFlags, c->relationalEnergy, c->inheritanceEnergy,
                      c->derivedEnergy);
        std::vector<std::string> ends;
        for (COMPLETE_RELATION* e : c->relationEnds) {
            if (!e)
                break;
            if (!e->relation)
                continue;
            const RELATION_DATA_t& d = e->relation->data;
            const RELATION_OVERRIDES* lists = e->OverrideLists();
            char line[512];
            std::snprintf(line, sizeof line, "  [%d] %s %s %s truth %g power %g flags %08x overrides %d/%d",
                          e->EndIndex(), NameOf(d.S).c_str(), NameOf(d.L).c_str(), NameOf(d.T).c_str(), d.fTruth,
                          e->relation->fPower, d.flags, lists ? lists->overrides.count : 0,
                          lists ? lists->overriddenBy.count : 0);
            ends.push_back(line);
        }
        std::sort(ends.begin(), ends.end());
        std::string text = head;
        for (const std::string& line : ends)
            text += "\n" + line;
        concepts.push_back(text);
    }
    std::sort(concepts.begin(), concepts.end());
    std::string all;
    for (const std::string& text : concepts)
        all += text + "\n";
    return all;
}

// A memory whose timed passes run (duplicates and energies, as by default),
// resting or walking every cycle.
struct PASS_MEMORY {
    GRAPH g;
    explicit PASS_MEMORY(bool rest)
    {
        g.memory.options |= kMemoryOptionConceptPasses;
        g.memory.conceptPassRest = rest;
    }
    // By the concept table: a concept merged away is gone from it.
    CONCEPT* Find(const char* name)
    {
        TYPE_TABLE* table = g.memory.GetTableFor(StaticType(ST_CONCEPT));
        for (int32_t i = 0; i < table->elements.count; ++i) {
            auto* c = static_cast<CONCEPT*>(table->elements[i]);
            if (c && NameOf(c) == name)
                return c;
        }
        return nullptr;
    }
    RELATION* FindRelation(const char* s, const char* l, const char* t)
    {
        CONCEPT* subject = Find(s);
        if (!subject)
            return nullptr;
        for (COMPLETE_RELATION* e : subject->relationEnds) {
            if (!e)
                break;
            if (e->relation && e->EndIndex() == 0 && NameOf(e->relation->data.L) == l &&
                NameOf(e->relation->data.T) == t)
                return e->relation;
        }
        return nullptr;
    }
    bool Resting()
    {
        MEMORY_LOCK lock(&g.memory, 0, 60000, MT_READ);
        return g.memory.passRest[0].resting && g.memory.passRest[2].resting &&
               g.memory.passRest[0].serial == g.memory.changeSerial.load() &&
               g.memory.passRest[2].serial == g.memory.changeSerial.load();
    }
};

// Writes the memory's dump, empties the memory and reads the dump back.
void Reload(MEMORY& memory)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(WriteDumpToFile(&memory, file, GetProcessDumpConfig()), 1);
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    memory.Clear();
    ASSERT_EQ(ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
}

struct CHANGE {
    const char* name;
    std::function<void(PASS_MEMORY&)> apply;
    // It makes or drops an element (moves the memory's shape words).
    bool makesOrDrops = false;
};

// Every kind of change a memory takes, each made under the memory's lock as
// its callers make them.
std::vector<CHANGE> Changes()
{
    return {
        {"new concepts and relations",
         [](PASS_MEMORY& m) {
             CONCEPT* like = m.g.Make("likeAction", 1);
             CONCEPT* cat = m.g.Make("chat", 1);
             CONCEPT* dog = m.g.Make("chien", 1);
             CONCEPT* mouse = m.g.Make("souris", 1);
             m.g.Raw(cat, like, mouse, 1.0f)->fPower = 2.0f;
             m.g.Raw(dog, like, cat, 0.5f)->fPower = 1.0f;
         }, true},
        {"a duplicate relation, as a loaded file may hold it",
         [](PASS_MEMORY& m) { m.g.Raw(m.Find("chat"), m.Find("likeAction"), m.Find("souris"), 1.0f)->fPower = 3.0f; }, true},
        {"a parent relation, which raises levels",
         [](PASS_MEMORY& m) {
             CONCEPT* animal = m.g.Make("animal", 1);
             m.g.Parent(m.Find("chat"), animal);
             m.g.Parent(m.Find("chien"), animal);
         }, true},
        {"a second parent relation to the same parent",
         [](PASS_MEMORY& m) { m.g.Raw(m.Find("chat"), m.g.inherit, m.Find("animal"), 1.0f); }, true},
        {"a truth change", [](PASS_MEMORY& m) { m.FindRelation("chien", "likeAction", "chat")->data.SetTruthPropagated(0.9f); }},
        {"a power change (energies)",
         [](PASS_MEMORY& m) { m.FindRelation("chien", "likeAction", "chat")->fPower = 4.5f; }},
        {"a derived energy computed",
         [](PASS_MEMORY& m) { CONCEPT::ComputeEnergy(m.Find("chat"), 1); }},
        {"a level raised by hand", [](PASS_MEMORY& m) { m.Find("souris")->level = 7; }},
        {"a link that becomes an inheritance link",
         [](PASS_MEMORY& m) {
             CONCEPT* kind = m.g.Make("kindAction", 1, kConceptInheritanceLink);
             m.g.Raw(m.Find("souris"), kind, m.Find("animal"), 1.0f)->fPower = 1.5f;
             m.g.Raw(m.Find("souris"), kind, m.Find("animal"), 1.0f);
         }, true},
        {"a relation deleted",
         [](PASS_MEMORY& m) { m.g.memory.DeleteRelation(m.FindRelation("chien", "likeAction", "chat")); }, true},
        {"two concepts merged",
         [](PASS_MEMORY& m) {
             CONCEPT* kitten = m.g.Make("chaton", 1);
             m.g.Raw(kitten, m.Find("likeAction"), m.Find("souris"), 1.0f)->fPower = 0.5f;
             INTERFACEABLE::Attach(m.Find("chat"), kitten, 1);
         }, true},
        {"relations made again after the merge",
         [](PASS_MEMORY& m) {
             m.g.Raw(m.Find("chien"), m.Find("likeAction"), m.Find("souris"), 1.0f)->fPower = 2.0f;
             m.g.Raw(m.Find("chien"), m.Find("likeAction"), m.Find("souris"), 1.0f)->fPower = 2.0f;
         }, true},
        {"the memory written out, emptied and read back", [](PASS_MEMORY& m) { Reload(m.g.memory); }},
        {"relations made after the reload",
         [](PASS_MEMORY& m) {
             CONCEPT* dog = m.Find("chien");
             CONCEPT* like = m.Find("likeAction");
             ASSERT_TRUE(dog && like) << "the reload kept the concepts";
             m.g.Raw(dog, like, m.Find("animal"), 0.7f)->fPower = 1.25f;
             m.g.Raw(dog, like, m.Find("animal"), 0.7f);
         }, true},
    };
}

void Apply(PASS_MEMORY& m, const CHANGE& change)
{
    MEMORY_LOCK lock(&m.g.memory);
    change.apply(m);
}

// Runs work on each memory under one take of its lock.
void UnderEachLock(PASS_MEMORY& resting, PASS_MEMORY& walking, const std::function<void(PASS_MEMORY&)>& work)
{
    for (PASS_MEMORY* m : {&resting, &walking}) {
        MEMORY_LOCK lock(&m->g.memory);
        work(*m);
    }
}

// One cycle as the update thread runs it.
void Cycle(PASS_MEMORY& m)
{
    ASSERT_EQ(RunMemoryUpdateCycle(&m.g.memory, 1000), 1);
}

TEST(ConceptPassRest, AgreesWithPassesThatWalkEveryCycleAfterEveryChange)
{
    // 1 us a read: every pass walks many laps in its millisecond.
    UPDATE_TEST_CLOCK clock(1);
    PASS_MEMORY resting(true);
    PASS_MEMORY walking(false);
    int restedCycles = 0;
    for (const CHANGE& change : Changes()) {
        Apply(resting, change);
        Apply(walking, change);
        for (int cycle = 0; cycle < 4; ++cycle) {
            Cycle(resting);
            Cycle(walking);
            ASSERT_EQ(StateOf(resting.g.memory), StateOf(walking.g.memory))
                << "after \"" << change.name << "\", cycle " << cycle;
            restedCycles += resting.Resting() ? 1 : 0;
        }
        EXPECT_TRUE(resting.Resting()) << "after \"" << change.name << "\"";
    }
    EXPECT_GT(restedCycles, 0);
}

TEST(ConceptPassRest, LapsCutAcrossCyclesRestOnlyAfterAWholeLap)
{
    // 100 us a read: a pass takes a few steps a cycle, and its laps span
    // cycles. States are compared once the resting memory rests; the other
    // has walked many laps by then.
    UPDATE_TEST_CLOCK clock(100);
    PASS_MEMORY resting(true);
    PASS_MEMORY walking(false);
    for (const CHANGE& change : Changes()) {
        Apply(resting, change);
        Apply(walking, change);
        int cycles = 0;
        for (; cycles < 400 && !resting.Resting(); ++cycles)
            Cycle(resting);
        ASSERT_TRUE(resting.Resting()) << "after \"" << change.name << "\"";
        for (int i = 0; i < 200; ++i)
            Cycle(walking);
        const std::string rested = StateOf(resting.g.memory);
        ASSERT_EQ(rested, StateOf(walking.g.memory)) << "after \"" << change.name << "\"";
        // Resting, the passes walk no more and change nothing.
        const uint64_t serial = resting.g.memory.changeSerial.load();
        for (int i = 0; i < 20; ++i)
            Cycle(resting);
        EXPECT_EQ(resting.g.memory.changeSerial.load(), serial) << "after \"" << change.name << "\"";
        EXPECT_EQ(StateOf(resting.g.memory), rested) << "after \"" << change.name << "\"";
    }
}

TEST(ConceptPassRest, AConceptWhoseStepOutlastsTheWholeBudgetDoesNotHoldUpTheLap)
{
    // 100 us a read: the parent of 60 children reads the clock at every
    // relation it looks at, so its step never ends within a pass's
    // millisecond. The passes go on past it, as walking passes do, find the
    // duplicate put on a concept after it, and rest.
    UPDATE_TEST_CLOCK clock(100);
    PASS_MEMORY resting(true);
    PASS_MEMORY walking(false);
    const std::vector<CHANGE> changes = Changes();
    UnderEachLock(resting, walking, [&](PASS_MEMORY& m) {
        CONCEPT* parent = m.g.Make("animal", 1);
        char name[16];
        for (int i = 0; i < 60; ++i) {
            std::snprintf(name, sizeof name, "bete%d", i);
            m.g.Parent(m.g.Make(name, 1), parent);
        }
        changes[0].apply(m);
        changes[1].apply(m); // a duplicate after the parent in the table
    });
    int cycles = 0;
    for (; cycles < 2000 && !resting.Resting(); ++cycles)
        Cycle(resting);
    ASSERT_TRUE(resting.Resting()) << "after " << cycles << " cycles";
    for (int i = 0; i < 2000; ++i)
        Cycle(walking);
    EXPECT_EQ(StateOf(resting.g.memory), StateOf(walking.g.memory));
}

TEST(ConceptPassRest, ACallersOwnStepsUnderOneTakeWalkEveryPass)
{
    // A caller that runs the step, changes the memory and runs it again, all
    // under one take: the second change moves no serial, so the passes must
    // not rest on what the first step found.
    UPDATE_TEST_CLOCK clock(1);
    PASS_MEMORY resting(true);
    PASS_MEMORY walking(false);
    const std::vector<CHANGE> changes = Changes();
    UnderEachLock(resting, walking, [&](PASS_MEMORY& m) {
        changes[0].apply(m);
        MemoryUpdateStep(&m.g.memory);
        changes[1].apply(m);
        MemoryUpdateStep(&m.g.memory);
    });
    EXPECT_EQ(StateOf(resting.g.memory), StateOf(walking.g.memory));
}

// Waits at most the deadline for the condition, looking every 5 ms.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A resting and a walking memory, each with its update thread running a
// cycle every few milliseconds while the pair lives.
struct RUNNING_PAIR {
    PASS_MEMORY resting{true};
    PASS_MEMORY walking{false};
    THREAD_RECORD_t threads[2] = {};
    bool running = true;

    RUNNING_PAIR()
    {
        PASS_MEMORY* memories[2] = {&resting, &walking};
        for (int i = 0; i < 2; ++i) {
            memories[i]->g.memory.updateBudgets.periodMs = 5;
            memories[i]->g.memory.updateBudgets.minPauseMs = 1;
            running = StartMemoryUpdateThread(&memories[i]->g.memory, i == 0 ? "Resting" : "Walking", &threads[i]) == 1 &&
                      running;
        }
    }
    ~RUNNING_PAIR()
    {
        PASS_MEMORY* memories[2] = {&resting, &walking};
        for (int i = 0; i < 2; ++i)
            if (threads[i].handle)
                EXPECT_EQ(StopMemoryUpdateThread(&memories[i]->g.memory, &threads[i], 10000), 1);
    }
    RUNNING_PAIR(const RUNNING_PAIR&) = delete;
    RUNNING_PAIR& operator=(const RUNNING_PAIR&) = delete;

    // The walking passes reach what they keep finding; the resting ones must
    // come to the same (within a minute) and rest there. False, with the
    // failure told, when they do not.
    bool AgreeAtRest(const std::string& after)
    {
        std::string last;
        const bool agreed = WaitFor(
            [&] {
                if (!resting.Resting())
                    return false;
                last = StateOf(resting.g.memory);
                return last == StateOf(walking.g.memory);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(agreed) << after << ":\n" << last << "--- walking:\n" << StateOf(walking.g.memory);
        return agreed;
    }
};

TEST(ConceptPassRest, AgreesWhileAnotherThreadChangesTheMemoryUnderTheUpdateThread)
{
    RUNNING_PAIR pair;
    ASSERT_TRUE(pair.running);
    for (const CHANGE& change : Changes()) {
        Apply(pair.resting, change);
        Apply(pair.walking, change);
        if (!pair.AgreeAtRest(std::string("after \"") + change.name + "\""))
            break;
    }
}

// How a change reaches the memory.
enum CHANGE_ROAD {
    // Under a writing take of its own: a thread's work, a load.
    kWriterTake,
    // Under a writing take nested in a reading one: a panel that acts in a
    // frame that began as an idle window's.
    kWriterInsideAReader,
    // Under the reading take alone, for the changes that make or drop an
    // element (the others go as kWriterTake): a panel's own step run in an
    // idle frame without a take of its own.
    kReaderAlone,
};

void ApplyBy(PASS_MEMORY& m, const CHANGE& change, CHANGE_ROAD road)
{
    if (road == kWriterTake || (road == kReaderAlone && !change.makesOrDrops)) {
        Apply(m, change);
        return;
    }
    MEMORY_LOCK reading(&m.g.memory, 0, 60000, MT_READ);
    if (road == kWriterInsideAReader) {
        MEMORY_LOCK writing(&m.g.memory);
        change.apply(m);
    } else {
        change.apply(m);
    }
}

// Reads the memory over and over under reading takes, as an idle window's
// frames do, until stopped; counts its reads.
class IDLE_READER {
public:
    explicit IDLE_READER(MEMORY& memory)
        : thread_([this, &memory] {
              while (!stop_.load()) {
                  StateOf(memory);
                  reads_.fetch_add(1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~IDLE_READER()
    {
        stop_.store(true);
        thread_.join();
    }
    int Reads() const { return reads_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> reads_{0};
    std::thread thread_;
};

TEST(ConceptPassRest, IdleReadersLeaveTheRestAndEveryRoadOfAChangeWakesIt)
{
    const struct {
        CHANGE_ROAD road;
        const char* name;
    } roads[] = {
        {kWriterTake, "a writing take"},
        {kWriterInsideAReader, "a writing take inside a reading one"},
        {kReaderAlone, "a reading take alone"},
    };
    for (const auto& road : roads) {
        RUNNING_PAIR pair;
        ASSERT_TRUE(pair.running);
        IDLE_READER reader(pair.resting.g.memory);
        for (const CHANGE& change : Changes()) {
            ApplyBy(pair.resting, change, road.road);
            Apply(pair.walking, change);
            const std::string after = std::string(road.name) + ", after \"" + change.name + "\"";
            if (!pair.AgreeAtRest(after))
                break;
            // At rest, the reader's takes leave it resting.
            const uint64_t serial = pair.resting.g.memory.changeSerial.load();
            const int reads = reader.Reads();
            ASSERT_TRUE(WaitFor([&] { return reader.Reads() >= reads + 10; }, std::chrono::seconds(60)));
            EXPECT_EQ(pair.resting.g.memory.changeSerial.load(), serial) << after;
            EXPECT_TRUE(pair.resting.Resting()) << after;
        }
    }
}

} // namespace
