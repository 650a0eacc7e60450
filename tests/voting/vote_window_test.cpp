// Tests of the vote window's overrides: its window options and its keys.
#include "../memory/model/text_capture.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/update_step.h"
#include "memory/model/static_types.h"
#include "memory/model/memory_lock.h"
#include "platform/thread.h"
#include "vote_panel_fixture.h"
#include "voting/vote_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(VoteWindow, OnlyTheUiPassRuns)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    v.pixelFormatOptions = 3;
    int32_t rect[4] = {0, 0, 1280, 720};
    v.PreCreateWindow(rect);
    EXPECT_EQ(v.settings.passFlags, VIEWER_PASS_UI);
    EXPECT_EQ(v.pixelFormatOptions, 3u | 0x20u);
}

TEST(VoteWindow, EveryKeyAsksForARedraw)
{
    PANEL_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    struct {
        uint32_t message;
        uint32_t key;
    } cases[] = {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 0x70 /* F1 */}};
    for (const auto& c : cases) {
        v.uiRedrawWanted = 0;
        int32_t handled = 0;
        v.OnKey(c.message, c.key, 0, c.key, &handled);
        EXPECT_EQ(v.uiRedrawWanted, 1) << "message " << c.message << ", key " << c.key;
    }
}

// The window pauses its memory: the memory's update step runs no pass over
// the voters while the window is open, until the plug-in interface resumes it.
TEST(VoteWindow, TheMemoryIsPausedWhileTheWindowRuns)
{
    PANEL_BENCH bench;
    MEMORY_INTERFACE* plugin = &bench.memory;
    struct {
        const char* what;
        int32_t resume; // -1: as the window left it; else SetPaused(!resume) first
        bool running;
    } cases[] = {
        {"as the window left it", -1, false},
        {"resumed through the plug-in interface", 1, true},
        {"paused again", 0, false},
    };
    for (const auto& c : cases) {
        if (c.resume >= 0)
            plugin->SetPaused(c.resume ? 0 : 1);
        EXPECT_EQ((bench.memory.internalFlags & kMemoryRunning) != 0, c.running) << c.what;
        const uint32_t frames = bench.memory.activity.FrameCount();
        MemoryUpdateStep(&bench.memory);
        EXPECT_EQ(bench.memory.activity.FrameCount() - frames, c.running ? 1u : 0u) << c.what;
    }
}

TEST(VoteWindow, DefaultsOfTheWorkbench)
{
    PANEL_BENCH bench;
    const VOTE_VIEWER& v = *bench.viewer;
    EXPECT_EQ(v.rule, kVoteRuleBorda);
    EXPECT_EQ(v.dataView, VOTE_VIEW_ACCUMULATION);
    EXPECT_EQ(v.numberOfSimulations, 125);
    EXPECT_FLOAT_EQ(v.sectionHeight, 110.0f);
    EXPECT_EQ(v.generationSwitch, 0);
    EXPECT_EQ(v.datasetStable, 1);
    EXPECT_EQ(v.voterCount, 7);
    EXPECT_EQ(v.optionCount, 3);
    EXPECT_STREQ(kVoteWindowTitle, "Brevanti");
}

} // namespace

namespace {

// The program's start builds the workbench in steps: the electorate on a
// loading thread under the memory lock while the window is made, the rest on
// the window's thread. The result must be the one-step workbench's, down to
// its batch.
struct STEPPED_VOTE_BENCH {
    VOTE_TEST_FOLDER folder;
    MEMORY memory;
    std::unique_ptr<VOTE_VIEWER> viewer;
    std::string data;

    static uint32_t BuildOnLoader(void* argument)
    {
        auto* bench = static_cast<STEPPED_VOTE_BENCH*>(argument);
        MEMORY_LOCK lock(&bench->memory);
        bench->viewer->BuildElectorate(&bench->memory, bench->data.c_str());
        return 1;
    }

    STEPPED_VOTE_BENCH()
    {
        data = PreparePanelMemory(&memory, &folder);
        viewer.reset(new VOTE_VIEWER(VOTE_VIEWER::DEFERRED_t{}, folder.File("VotingCache.hjon").c_str()));
        platform::THREAD* loader = platform::CreateThread(BuildOnLoader, this);
        EXPECT_NE(loader, nullptr);
        if (loader) {
            EXPECT_TRUE(platform::WaitThread(loader, 20000));
            platform::Release(loader);
        }
        MEMORY_LOCK lock(&memory);
        viewer->FinishConstruction();
    }
    ~STEPPED_VOTE_BENCH()
    {
        viewer.reset();
        ClearToasts();
    }
};

struct VOTE_WINDOW_BATCH_SEEN {
    std::vector<float> welfare;
    std::vector<std::string> elected;
};

VOTE_WINDOW_BATCH_SEEN RunWindowBatch(VOTE_VIEWER* viewer, int32_t rule)
{
    RestartVoteRun();
    viewer->rule = rule;
    viewer->RedoVotes();
    VOTE_WINDOW_BATCH_SEEN seen;
    for (const VOTE_RECORD_t& record : viewer->voteRecords) {
        seen.welfare.push_back(record.welfare);
        const char* name = record.elected ? INTERFACEABLE::GetName(record.elected) : nullptr;
        seen.elected.push_back(name ? name : "(nobody)");
    }
    return seen;
}

// The windows a UI frame drew, by name, in drawing order.
std::vector<std::string> DrawnWindowNames()
{
    std::vector<std::string> names;
    if (const ImDrawData* data = ImGui::GetDrawData())
        for (int i = 0; i < data->CmdListsCount; ++i)
            if (data->CmdLists[i]->_OwnerName && data->CmdLists[i]->VtxBuffer.Size > 0)
                names.emplace_back(data->CmdLists[i]->_OwnerName);
    return names;
}

// While the load runs beside the window, a UI frame of the workbench not yet
// finished shows the loading notice alone: it waits for no lock the load
// holds and reads nothing the load makes. Once finished, the workbench asks
// for its next frame, which is the panel.
TEST(VoteWindow, UntilItIsFinishedTheWorkbenchShowsTheLoadingNotice)
{
    VOTE_TEST_FOLDER folder;
    MEMORY memory;
    const std::string data = PreparePanelMemory(&memory, &folder);
    VOTE_VIEWER viewer(VOTE_VIEWER::DEFERRED_t{}, folder.File("VotingCache.hjon").c_str());
    {
        MEMORY_LOCK lock(&memory);
        viewer.BuildElectorate(&memory, data.c_str());
    }
    EXPECT_FALSE(viewer.IsConstructed());
    PANEL_UI ui;

    // A loading thread holds the memory lock (at most 5 s) while the frame is drawn.
    std::atomic<bool> held{false}, frameDone{false}, frameDoneUnderTheLock{false};
    std::thread loader([&] {
        MEMORY_LOCK lock(&memory);
        held = true;
        for (int i = 0; i < 500 && !frameDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frameDoneUnderTheLock = frameDone.load();
    });
    for (int i = 0; i < 500 && !held; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held.load());
    ui.Frame([&] { viewer.DrawUI(); });
    frameDone = true;
    loader.join();
    EXPECT_TRUE(frameDoneUnderTheLock.load()) << "the frame waited for the load's lock";
    EXPECT_EQ(DrawnWindowNames(), std::vector<std::string>{"Loading"});
    EXPECT_TRUE(ui.AllFinite());

    viewer.uiRedrawWanted = 0;
    {
        MEMORY_LOCK lock(&memory);
        viewer.FinishConstruction();
    }
    EXPECT_TRUE(viewer.IsConstructed());
    EXPECT_EQ(viewer.uiRedrawWanted, 1) << "the workbench's first frame is asked for";
    ui.Frame([&] { viewer.DrawUI(); });
    const std::vector<std::string> names = DrawnWindowNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Test"), names.end()) << "the panel is drawn";
    EXPECT_EQ(std::find(names.begin(), names.end(), "Loading"), names.end()) << "the notice is gone";
    EXPECT_TRUE(ui.AllFinite());
    ClearToasts();
}

TEST(VoteWindow, TheWorkbenchBuiltInStepsIsTheOneStepWorkbench)
{
    // The one-step workbench's batches first, alone in the process as a
    // program's workbench is.
    const int32_t rules[] = {kVoteRuleBorda, kVoteRulePlural};
    std::vector<VOTE_WINDOW_BATCH_SEEN> expected;
    int32_t gridProduct = 0;
    {
        PANEL_BENCH one;
        gridProduct = one.viewer->gridProduct;
        for (int32_t rule : rules)
            expected.push_back(RunWindowBatch(one.viewer.get(), rule));
    }

    STEPPED_VOTE_BENCH stepped;
    const VOTE_VIEWER& s = *stepped.viewer;
    EXPECT_EQ(s.memory, &stepped.memory);
    EXPECT_EQ(s.voterCount, 7);
    EXPECT_EQ(s.optionCount, 3);
    ASSERT_NE(s.axisRanges, nullptr) << "the defaults were made";
    EXPECT_EQ(s.parameters.count, 5);
    EXPECT_EQ(s.numberOfSimulations, 125);
    EXPECT_EQ(s.gridProduct, gridProduct);
    EXPECT_STREQ(s.cachePath, stepped.folder.File("VotingCache.hjon").c_str());
    for (size_t i = 0; i < expected.size(); ++i) {
        const VOTE_WINDOW_BATCH_SEEN seen = RunWindowBatch(stepped.viewer.get(), rules[i]);
        ASSERT_EQ(seen.welfare.size(), 125u) << "rule " << rules[i];
        EXPECT_EQ(seen.welfare, expected[i].welfare) << "rule " << rules[i];
        EXPECT_EQ(seen.elected, expected[i].elected) << "rule " << rules[i];
    }
}

} // namespace

namespace {

// Two workbenches, each on its own memory, alive side by side in one process:
// each one's batches are those of a workbench alone (nothing of one memory
// leaks into the other's votes).
TEST(VoteWindow, TwoWorkbenchesSideBySideGiveTheBatchesOfOneAlone)
{
    const int32_t rules[] = {kVoteRuleBorda, kVoteRulePlural};
    std::vector<VOTE_WINDOW_BATCH_SEEN> alone;
    {
        PANEL_BENCH one;
        for (int32_t rule : rules)
            alone.push_back(RunWindowBatch(one.viewer.get(), rule));
    }
    PANEL_BENCH first;
    PANEL_BENCH second;
    struct {
        const char* name;
        PANEL_BENCH* bench;
    } cases[] = {{"the workbench made first", &first}, {"the workbench made second", &second}};
    for (const auto& c : cases) {
        for (size_t i = 0; i < alone.size(); ++i) {
            const VOTE_WINDOW_BATCH_SEEN seen = RunWindowBatch(c.bench->viewer.get(), rules[i]);
            ASSERT_EQ(seen.welfare.size(), alone[i].welfare.size()) << c.name << ", rule " << rules[i];
            EXPECT_EQ(seen.welfare, alone[i].welfare) << c.name << ", rule " << rules[i];
            EXPECT_EQ(seen.elected, alone[i].elected) << c.name << ", rule " << rules[i];
        }
    }
}

// What a batch draws beyond the process-wide laws comes from the window's
// own random state, which goes on from batch to batch: a workbench's next
// batch differs from its first even with the laws restarted, while a
// workbench made afresh beside it repeats that first batch.
TEST(VoteWindow, AWorkbenchsNextBatchGoesOnFromItsOwnRandomState)
{
    PANEL_BENCH used;
    const VOTE_WINDOW_BATCH_SEEN first = RunWindowBatch(used.viewer.get(), kVoteRuleBorda);
    const uint32_t stateAfterFirst = used.viewer->randomState;
    ASSERT_NE(stateAfterFirst, 0u) << "the batch drew on the window's random state";
    const VOTE_WINDOW_BATCH_SEEN next = RunWindowBatch(used.viewer.get(), kVoteRuleBorda);
    EXPECT_NE(next.welfare, first.welfare);
    PANEL_BENCH fresh;
    EXPECT_EQ(fresh.viewer->randomState, 0u) << "the other window's draws are not this one's";
    EXPECT_EQ(RunWindowBatch(fresh.viewer.get(), kVoteRuleBorda).welfare, first.welfare);
}

// A load started for a window that never comes (no display). Ended once it
// is over, it hands over the whole memory, with the electorate made and the
// memory lock left free. Ended at once, it stops at its next step instead of
// loading on: nothing half-made is handed over (the memory is freed, which
// the leak checker of the sanitizer build sees) and the log says so.
TEST(VoteWindow, ALoadThatGetsNoWindowEndsWithItsMemory)
{
    VOTE_TEST_FOLDER folder;
    // The user key the load makes goes to the test's folder.
    SetUserKeyPathOverride(folder.File("User.ukey").c_str());
    MEMORY_OPTIONS_t options;
    // The program's options without the update thread.
    MakeMemoryOptions(&options, kEntryMemoryOptions | 0x01);
    constexpr uint32_t kLoadEndsWithinMs = 120000;
    struct {
        const char* what;
        bool endedAtOnce;
    } cases[] = {{"ended at once", true}, {"ended once the load is over", false}};
    for (const auto& c : cases) {
        VOTE_WINDOW_START* start = StartVoteLoad("VoteLoadWithoutWindow", options);
        ASSERT_NE(start, nullptr) << c.what;
        if (!c.endedAtOnce) {
            for (uint32_t waited = 0; !VoteLoadHasEnded(start) && waited < kLoadEndsWithinMs; waited += 10)
                platform::SleepMs(10);
            ASSERT_TRUE(VoteLoadHasEnded(start)) << c.what;
        }
        MEMORY* memory = nullptr;
        std::string log;
        {
            TEXT_CAPTURE capture;
            EndVoteLoad(start, &memory);
            log = TEXT_CAPTURE::Log();
        }
        const bool saidStopped = log.find("the load was stopped before its end") != std::string::npos;
        if (c.endedAtOnce) {
            EXPECT_EQ(memory, nullptr) << c.what << ": a load stopped early hands over no memory";
            EXPECT_TRUE(saidStopped) << c.what << ":\n" << log;
            delete memory;
            continue;
        }
        EXPECT_FALSE(saidStopped) << c.what << ":\n" << log;
        ASSERT_NE(memory, nullptr) << c.what;
        EXPECT_NE(memory->internalFlags & kMemoryReady, 0u) << c.what;
        EXPECT_EQ(memory->GetBlockKind(), 2) << c.what;
        // Taken from another thread: nothing of the load still holds it.
        struct LOCK_TRY {
            MEMORY* memory;
            static uint32_t Take(void* argument)
            {
                MEMORY_LOCK lock(static_cast<LOCK_TRY*>(argument)->memory);
                return 1;
            }
        };
        auto* attempt = new LOCK_TRY{memory};
        platform::THREAD* other = platform::CreateThread(LOCK_TRY::Take, attempt);
        ASSERT_NE(other, nullptr) << c.what;
        // A thread still waiting keeps its record and the memory: both are left to it.
        ASSERT_TRUE(platform::WaitThread(other, 10000)) << c.what << ": the memory lock stayed held";
        platform::Release(other);
        delete attempt;
        {
            // The embedded data set's 5000 voters and 10 options were made
            // (beside the few concepts of the test program's base memory).
            MEMORY_LOCK lock(memory);
            EXPECT_GE(memory->GetTableFor(StaticType(ST_CONCEPT))->elements.count, 5010) << c.what;
        }
        delete memory;
    }
    SetUserKeyPathOverride(nullptr);
}

} // namespace
