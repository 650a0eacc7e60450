// The reactivation monitor's recording: events from real flushes of the
// memory's deferred changes, their waves and times, trace files written and
// read back, and the memory's hooks once the viewer is gone.
#include "memory_ui_fixture.h"

#include "memory/model/relation.h"
#include "memory_ui/reactivation_monitor.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Drives real flushes of a memory while a viewer watches it, then compares what was recorded with
// the changes that went in. Reactivate queues one change and flushes it, the monitor's hooks add
// it to the live recorder, and the tests read its waves, save them to a trace file or load a file
// into the separate loaded recorder. Two tests fill a recorder of their own by hand, so that times
// and waves are exact. The helpers need the concepts that SetUp makes, and once a test has deleted
// the viewer the monitor pointer must not be used again.
class ReactivationMonitorTest : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        monitor = viewer->reactivationMonitor;
        // A fatal failure in SetUp keeps the test body from running, so the tests use the monitor
        // without asking for null.
        ASSERT_NE(monitor, nullptr);
        owner = Concept("owner");
        has = Concept("has");
    }
    void TearDown() override
    {
        // The path is empty unless the test called TracePath; if the file was never written, the
        // failed removal is ignored.
        if (!tracePath.empty())
            std::remove(tracePath.c_str());
        MEMORY_UI_TEST::TearDown();
    }

    // A relation <owner, has, target>.
    RELATION* Relation(const char* target) { return CONCEPT::CreateRelation(owner, has, Concept(target), nullptr, 1.0f, 0); }

    // One flushed change of the relation at the owner's end, in the wave at
    // the index, asking for the hook.
    void Reactivate(RELATION* relation, int32_t wave, int32_t index, int64_t energy = 20)
    {
        // The change queued below carries -1 for its wave and index; the recorded event takes both
        // from this context, so it must be set before the flush.
        memory->changeContext[0] = wave;
        memory->changeContext[1] = index;
        memory->QueueRelationChange(RELATION_CHANGE_t(relation->FindEndEntryOf(owner), 1, 0, energy, -1, -1));
        // Exactly one change was queued, so the flush must report one. The assertion leaves only
        // this helper when it fails; the calling test goes on.
        ASSERT_EQ(memory->FlushDeferredChanges(0, -1, 1), 1);
    }

    // Events per wave in the order the recorder keeps its waves. One comparison thus checks the
    // number of waves and the split: {2, 1} means two waves, the first with two events.
    std::vector<int32_t> WaveSizes(const REACTIVATION_RECORDER& recorder)
    {
        std::vector<int32_t> sizes;
        for (const REACTIVATION_WAVE& wave : recorder.waves)
            sizes.push_back(wave.events.count);
        return sizes;
    }

    // Storing the name is what makes TearDown remove the file. The process id keeps test processes
    // that run side by side apart; within one process each call gives the same name, so a later
    // save or load meets the same file.
    const std::string& TracePath()
    {
        tracePath = ::testing::TempDir() + "reactivation_" + std::to_string(getpid()) + ".reac.hjson";
        return tracePath;
    }

    REACTIVATION_MONITOR* monitor = nullptr;
    CONCEPT* owner = nullptr;
    CONCEPT* has = nullptr;
    std::string tracePath;
};

TEST_F(ReactivationMonitorTest, TimesOfTheRecord)
{
    REACTIVATION_RECORDER recorder;
    RELATION* r = Relation("a");
    COMPLETE_RELATION* end = r->FindEndEntryOf(owner);
    // The same change serves all three steps, so only the time handed to Record differs.
    const RELATION_CHANGE_t change(end, 1, 0, 20, 0, 0);
    struct {
        double time;
        double first;
        double last;
    } cases[] = {
        {5.0, 5.0, 5.0}, // a first event sets both times
        {7.0, 5.0, 7.0},
        {2.0, 5.0, 7.0}, // an earlier time later on leaves the first time
    };
    // One recorder goes through the rows in order, each building on the one before. After 5, 7 and
    // 2 the last time is still 7, the largest seen, while the first stays at 5: it belongs to the
    // first event and is not a minimum.
    for (const auto& c : cases) {
        recorder.Record(end, c.time, change);
        EXPECT_EQ(recorder.firstTime, c.first) << "time " << c.time;
        EXPECT_EQ(recorder.lastTime, c.last) << "time " << c.time;
    }
    recorder.Reset();
    // -1 marks a recorder without events, which a time of 0 could not do, since 0 is a valid first
    // time.
    EXPECT_EQ(recorder.firstTime, -1.0);
    EXPECT_EQ(recorder.waves.count, 0);
}

TEST_F(ReactivationMonitorTest, EventsAreGroupedByWave)
{
    RELATION* r = Relation("a");
    COMPLETE_RELATION* end = r->FindEndEntryOf(owner);
    struct {
        const char* what;
        std::vector<int32_t> waves;
        std::vector<int32_t> sizes;
    } cases[] = {
        {"0, 0, 1, 1", {0, 0, 1, 1}, {2, 2}},
        {"0 then 5", {0, 5}, {1, 1}},
        // A recorder started late: the events of one wave stay together.
        {"7, 7, 9", {7, 7, 9}, {2, 1}},
        {"back to an earlier wave", {0, 1, 0}, {2, 1}},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each row, or the waves of the row before would be counted too. The
        // loop index serves as the time.
        REACTIVATION_RECORDER recorder;
        for (size_t i = 0; i < c.waves.size(); ++i)
            recorder.Record(end, static_cast<double>(i), RELATION_CHANGE_t(end, 1, 0, 20, c.waves[i], 0));
        // In the row 0, 1, 0 the third event joins the wave already there, which gives {2, 1} and
        // not three waves of one.
        EXPECT_EQ(WaveSizes(recorder), c.sizes) << c.what;
    }
    REACTIVATION_RECORDER recorder;
    recorder.Record(end, 0.0, RELATION_CHANGE_t(end, 1, 0, 20, 0, 0));
    recorder.Record(end, 1.0, RELATION_CHANGE_t(end, 1, 0, 20, 5, 0));
    // Waves are stored in the order they first appear, not at their number: wave 5 sits at index
    // 1, with no empty waves for 1 to 4.
    EXPECT_EQ(recorder.waves[1].events[0].wave, 5) << "the second wave holds the wave-5 event";
    EXPECT_EQ(REACTIVATION_RECORDER::Span(recorder, kReactivationXByWave), 10000.0);
    // By time the span is the last time less the first, 1.0 - 0.0.
    EXPECT_EQ(REACTIVATION_RECORDER::Span(recorder, kReactivationXByTime), 1.0);
}

TEST_F(ReactivationMonitorTest, AFlushRecordsTheRelationsBeforeTheMove)
{
    RELATION* relations[3] = {Relation("a"), Relation("b"), Relation("c")};
    // Three different powers, so that two relations recorded in swapped order would show in the
    // powers as well.
    relations[0]->fPower = 1.0f;
    relations[1]->fPower = 2.0f;
    relations[2]->fPower = 4.0f;
    ASSERT_EQ(owner->relationEnds.count, 4) << "three relations and the terminating null";
    // The flush reorders the owner's list, so its order is copied first. The last entry is the
    // terminating null and is left out.
    std::vector<COMPLETE_RELATION*> before(owner->relationEnds.begin(), owner->relationEnds.end() - 1);
    CONCEPT::RecomputeEnergies(owner);
    Reactivate(relations[2], 0, 0, 1000);
    ASSERT_EQ(WaveSizes(monitor->live), std::vector<int32_t>{1});
    const REACTIVATION_EVENT_t& event = monitor->live.waves[0].events[0];
    EXPECT_EQ(event.concept_, owner);
    EXPECT_EQ(event.end, relations[2]->FindEndEntryOf(owner));
    EXPECT_EQ(event.energy, 1000);
    // Fatal, because the loop below reads three relations from the event.
    ASSERT_EQ(event.relationCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(event.Relation(monitor->live, i), before[i]) << "relation " << i << " in the order before";
        EXPECT_EQ(event.Power(monitor->live, i), before[i]->relation->fPower) << "power " << i;
    }
    // Without a real move, a list recorded after the flush would pass the order checks above just
    // as well.
    EXPECT_NE(owner->relationEnds[2], event.end) << "the relation did move";
    // The owner is the only concept recorded so far, so it has the first row.
    EXPECT_EQ(monitor->ConceptRow(owner), 0);
    EXPECT_EQ(monitor->live.lock, 0) << "the end hook released the lock";
}

// A trace is written under a temporary name and renamed into place: a
// second name of an older trace of that name keeps the older trace.
TEST_F(ReactivationMonitorTest, ASaveReplacesTheFileWhole)
{
    Reactivate(Relation("a"), 0, 0, 20);
    const std::string path = TracePath();
    {
        // The unnamed stream closes at the end of this statement, so the old text is in the file
        // before the link is made.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "[\n]\n";
    }
    const std::string previous = path + ".previous";
    // A name left by a run that was broken off would make link fail.
    std::remove(previous.c_str());
    // Both names now lead to one file. Writing into it would change the text seen under either
    // name, while a rename only points the first name at a new file.
    ASSERT_EQ(link(path.c_str(), previous.c_str()), 0);
    ASSERT_TRUE(monitor->SaveTracesTo(path.c_str(), monitor->live));
    std::ifstream in(previous, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "[\n]\n") << "saved in place";
    // TearDown knows only the trace's own path, so the second name is removed here.
    std::remove(previous.c_str());
}

TEST_F(ReactivationMonitorTest, ASavedTraceLoadsBack)
{
    RELATION* relations[3] = {Relation("a"), Relation("b"), Relation("c")};
    const struct {
        int32_t relation;
        int32_t wave;
        int32_t index;
        // Two waves of two events, with relation 2 in both. The energy 5000000000 does not fit in
        // 32 bits, so a narrowed value on the way out or in would show.
        int64_t energy;
    } run[] = {{0, 0, 0, 20}, {2, 0, 1, 5000000000LL}, {1, 1, 0, 7}, {2, 1, 1, 20}};
    for (const auto& step : run)
        Reactivate(relations[step.relation], step.wave, step.index, step.energy);
    ASSERT_TRUE(monitor->SaveTracesTo(TracePath().c_str(), monitor->live));
    // TracePath in the line above has set tracePath, so this reads the file just written.
    ASSERT_EQ(monitor->LoadTraces(tracePath.c_str(), 0, 1), 1);
    const REACTIVATION_RECORDER& live = monitor->live;
    const REACTIVATION_RECORDER& loaded = monitor->loaded;
    // Fatal, because the loops take their bounds from the live recorder and index the loaded one
    // with them.
    ASSERT_EQ(WaveSizes(loaded), WaveSizes(live));
    for (int32_t w = 0; w < live.waves.count; ++w)
        for (int32_t e = 0; e < live.waves[w].events.count; ++e) {
            const REACTIVATION_EVENT_t& a = live.waves[w].events[e];
            const REACTIVATION_EVENT_t& b = loaded.waves[w].events[e];
            const std::string at = "wave " + std::to_string(w) + " event " + std::to_string(e);
            // Pointers can be compared because the file names concepts and relations by id and the
            // load finds them again in the same memory.
            EXPECT_EQ(b.end, a.end) << at;
            EXPECT_EQ(b.wave, a.wave) << at;
            EXPECT_EQ(b.index, a.index) << at;
            EXPECT_EQ(b.energy, a.energy) << at;
            EXPECT_EQ(b.powerAfter, a.powerAfter) << at;
            // The file counts time from the first event, so the live time is shifted by firstTime
            // before the comparison. The tolerance covers the rounding of times written with
            // twelve decimals.
            EXPECT_NEAR(b.time, a.time - live.firstTime, 1e-9) << at;
            ASSERT_EQ(b.relationCount, a.relationCount) << at;
            for (int32_t i = 0; i < a.relationCount; ++i) {
                // An event's relations and powers are read through the recorder that holds the
                // event, so each side is given its own.
                EXPECT_EQ(b.Relation(loaded, i), a.Relation(live, i)) << at << " relation " << i;
                EXPECT_EQ(b.Power(loaded, i), a.Power(live, i)) << at << " power " << i;
            }
        }
    EXPECT_EQ(loaded.firstTime, 0.0);
    EXPECT_EQ(loaded.lock, 0);
    EXPECT_EQ(live.lock, 0);
}

TEST_F(ReactivationMonitorTest, MalformedOrForeignEventsAreSkipped)
{
    RELATION* r = Relation("a");
    // A relation that does not touch the owner: its id is known to the memory, yet the owner is no
    // end of it.
    RELATION* other = CONCEPT::CreateRelation(Concept("x"), has, Concept("y"), nullptr, 1.0f, 0);
    // The time is passed as text so that a row can write 1 without a decimal point, which the
    // reader does not accept as a time.
    auto event = [&](const char* time, int32_t conceptId, int32_t relationId) {
        return std::string("\t\t{\n\t\t\tTime\t\t\t: ") + time +
               "\n\t\t\tNRJ_Us\t\t: 20\n\t\t\tReactivationIdxOnThisWave    : 0\n\t\t\tConceptChanged\t: " +
               std::to_string(conceptId) + "\n\t\t\tiWave    : 0\n\t\t\tReactivatedRelation : " +
               std::to_string(relationId) +
               "\n\t\t\tfReactivatedRelPowerBeforeReactivation\t\t\t: 1.000000000000\n"
               "\t\t\tfReactivatedRelPowerAfterReactivation\t\t\t: 2.500000000000\n"
               "\t\t\tRelations :\n\t\t\t[\n\t\t\t]\n\t\t},\n";
    };
    struct {
        const char* what;
        std::string event;
        int32_t expected;
    } cases[] = {
        {"a sound event", event("0.500000000000", owner->id, r->id), 1},
        {"an integer time", event("1", owner->id, r->id), 0},
        {"an unknown concept", event("0.5", 1000000, r->id), 0},
        {"an unknown relation", event("0.5", owner->id, 1000000), 0},
        {"a concept that is no end of the relation", event("0.5", owner->id, other->id), 0},
    };
    for (const auto& c : cases) {
        std::FILE* file = std::fopen(TracePath().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string text = "[\n\t[\n" + c.event + "\t],\n]\n";
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        // The load succeeds even when its only event is skipped, so a skip shows in the event
        // count alone. That count goes from 1 back to 0 after the first row: a load replaces the
        // recording loaded before it.
        ASSERT_EQ(monitor->LoadTraces(tracePath.c_str(), 0, 1), 1) << c.what;
        EXPECT_EQ(monitor->loaded.EventCount(), c.expected) << c.what;
        if (c.expected) {
            // Loading also acts on the memory: the relation was made with power 1 and now has the
            // 2.5 of the file.
            EXPECT_EQ(r->fPower, 2.5f) << c.what << ": the power after is the file's";
        }
    }
    // A file that cannot be opened gives 0, unlike a readable one whose events are all skipped.
    EXPECT_EQ(monitor->LoadTraces("/nonexistent/trace.reac.hjson", 0, 1), 0);
}

TEST_F(ReactivationMonitorTest, TheTraceFileKeepsItsLines)
{
    RELATION* r = Relation("a");
    // A single event in wave 3: its time is written as 0, being the first, but its wave keeps the
    // number 3.
    Reactivate(r, 3, 0, 5000000000LL);
    ASSERT_TRUE(monitor->SaveTracesTo(TracePath().c_str(), monitor->live));
    const std::string text = FileBytes(tracePath.c_str());
    const std::string expected = "[\n\t[\n\t\t{\n\t\t\tTime\t\t\t: 0.000000000000\n\t\t\tNRJ_Us\t\t: 5000000000\n"
                                 "\t\t\tReactivationIdxOnThisWave    : 0\n\t\t\tConceptChanged\t: " +
                                 std::to_string(owner->id) + "\n\t\t\tiWave    : 3\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("\t\t\t\t\tRelation  : " + std::to_string(r->id) + "\n"), std::string::npos);
    // The last six characters close the wave and then the whole list.
    EXPECT_EQ(text.substr(text.size() - 6), "\t],\n]\n");
}

TEST_F(ReactivationMonitorTest, SavedTracesGoToTheReactivationFolderOfTheCurrentFolder)
{
    Reactivate(Relation("a"), 0, 0);
    const std::string path = monitor->SaveTraces();
    // Searching backwards from position 0 can match only at the start. It is fatal because the
    // next line counts back 11 characters, the length of the ending, from the end of the path.
    ASSERT_EQ(path.rfind("./Reactivation/ReactivationTrace_", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 11), ".reac.hjson");
    const std::string text = FileBytes(path.c_str());
    // SaveTraces picked this name itself, so TearDown does not know it; the text has been read by
    // now.
    std::remove(path.c_str());
    EXPECT_EQ(text.rfind("[\n\t[\n\t\t{\n\t\t\tTime", 0), 0u);
}

TEST_F(ReactivationMonitorTest, TheViewerGoneTheFlushesStaySafe)
{
    RELATION* r = Relation("a");
    // Shows that the hooks were in place, so that finding them null after the deletion means
    // something.
    EXPECT_EQ(memory->io.changeBeginHook, &REACTIVATION_MONITOR::OnFlushBegin);
    EXPECT_EQ(memory->reactivationCallback, &REACTIVATION_MONITOR::OnRelationChange);
    delete viewer;
    viewer = nullptr;
    EXPECT_EQ(memory->io.changeBeginHook, nullptr) << "the hooks the monitor replaced are back";
    EXPECT_EQ(memory->io.changeEndHook, nullptr);
    EXPECT_EQ(memory->reactivationCallback, nullptr);
    Reactivate(r, 0, 0); // reaches no freed monitor (AddressSanitizer)
}

TEST_F(ReactivationMonitorTest, DebuggerCopiesAreNotRecorded)
{
    // The viewer's own monitor has to give its hooks back first; otherwise the callback checked
    // below would be set whatever the new monitor does.
    delete viewer;
    viewer = nullptr;
    memory->internalFlags |= kMemoryNoLock;
    REACTIVATION_MONITOR copyMonitor(memory.get());
    EXPECT_FALSE(copyMonitor.hooksInstalled);
    EXPECT_EQ(memory->reactivationCallback, nullptr);
    // The new monitor is still alive here and ends with the test body, before the fixture takes
    // the memory down.
    memory->internalFlags &= ~kMemoryNoLock;
}

} // namespace
