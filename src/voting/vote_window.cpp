// The vote window: its run (the memory and the electorate load on a thread of
// their own while the window, its context and its shaders are made) and its
// overrides of the viewer's window operations (keys, window options).
#include "voting/vote_window.h"

#include "core/log.h"
#include "core/pool_chunk_heap.h"
#include "core/thread_record.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "platform/thread.h"
#include "voting/vote_viewer.h"

#include <atomic>
#include <optional>
#include <string>

namespace {

// The wait for the load is made of short bounded steps; a load still running
// after this long is said once in the log (a very large memory file), and the
// wait goes on: the window has nothing to show without it.
constexpr uint32_t kLoadWaitStepMs = 100;
constexpr uint32_t kLoadSlowNoticeMs = 30000;

} // namespace

// What the loading thread and the window's thread share. The loading thread
// writes memory and the viewer's electorate; the window's thread reads them
// only after the thread has ended (or when the load ran on it).
struct VOTE_WINDOW_START {
    std::string memoryName;
    MEMORY_OPTIONS_t options;
    MEMORY* memory = nullptr;
    VOTE_VIEWER* viewer = nullptr;
    THREAD_RECORD_t loader{};
    // Set when no window will come: the load ends at its next step.
    std::atomic<bool> stop{false};
    // Written by the loading thread: the load saw the stop before its end,
    // and its memory holds an unfinished electorate at most.
    bool stopped = false;
    bool taken = false;
    // Held by the window's thread from the first frame to the viewer's end.
    std::optional<MEMORY_LOCK> lock;
};

namespace {

// The stop is looked at between the steps: before the memory, within its
// dump's load (between records and sections), after it, and between the
// data set's rows.
void BuildMemoryAndElectorate(VOTE_WINDOW_START* start)
{
    const auto stopAsked = [start] { return start->stop.load(std::memory_order_relaxed); };
    if (stopAsked()) {
        start->stopped = true;
        return;
    }
    // The load is mostly new elements in fresh memory: its first touch runs
    // on a thread beside it.
    POOL_CHUNK_WARMER warmer;
    start->memory = new MEMORY(start->memoryName.c_str(), start->options);
    start->memory->SetBlockReason(2, kVoteWindowTitle);
    if (stopAsked()) {
        start->stopped = true;
        return;
    }
    MEMORY_LOCK lock(start->memory);
    start->viewer->BuildElectorate(start->memory, nullptr, &start->stop);
    start->stopped = stopAsked();
}

uint32_t VoteLoadThread(uintptr_t argument)
{
    BuildMemoryAndElectorate(reinterpret_cast<VOTE_WINDOW_START*>(argument));
    return 1;
}

// Waits for the loading thread, if one runs, and lets its handle go.
void JoinLoader(VOTE_WINDOW_START* start)
{
    if (!start->loader.handle)
        return;
    uint32_t waited = 0;
    bool told = false;
    while (!platform::WaitThread(start->loader.handle, kLoadWaitStepMs)) {
        waited += kLoadWaitStepMs;
        if (!told && waited >= kLoadSlowNoticeMs) {
            LogPrintf("Vote workbench: the memory is still loading after %u s\n", waited / 1000);
            told = true;
        }
    }
    platform::Release(start->loader.handle);
    start->loader.handle = nullptr;
}

// On the window's thread, once: after the window was made, or after it could
// not be.
void TakeLoadedWorkbench(GENERICVIEWER* viewer, void* argument)
{
    auto* start = static_cast<VOTE_WINDOW_START*>(argument);
    if (start->taken)
        return;
    start->taken = true;
    // While the load still runs the window shows its first frame, the
    // loading notice, which also does the window's first-use work.
    if (!VoteLoadHasEnded(start))
        viewer->Paint();
    JoinLoader(start);
    start->lock.emplace(start->memory);
    start->viewer->FinishConstruction();
    // The electorate the workbench starts with, for whoever reads the log
    // (a memory file refused at the load leaves the base memory's).
    LogPrintf("Vote workbench: %d voters, %d options\n", start->viewer->voterCount, start->viewer->optionCount);
}

} // namespace

VOTE_WINDOW_START* StartVoteLoad(const char* memoryName, const MEMORY_OPTIONS_t& options)
{
    auto* start = new VOTE_WINDOW_START;
    start->memoryName = memoryName ? memoryName : "";
    start->options = options;
    start->options.loadStop = &start->stop;
    start->viewer = new VOTE_VIEWER(VOTE_VIEWER::DEFERRED_t{});
    start->loader.name = "Vote Load";
    start->loader.argument = reinterpret_cast<uintptr_t>(start);
    start->loader.function = VoteLoadThread;
    start->loader.threadId = kThreadIdNotFilled;
    // Without a thread the load runs here, before the window, as it must.
    if (!StartNamedThread(&start->loader)) {
        start->loader.handle = nullptr;
        BuildMemoryAndElectorate(start);
        return start;
    }
    // The user key the load asks for once the memory is read: at a first
    // start it is made and flushed to the disk here, beside the load.
    TAV::GetUKey();
    return start;
}

bool VoteLoadHasEnded(VOTE_WINDOW_START* start)
{
    return !start->loader.handle || platform::WaitThread(start->loader.handle, 0);
}

int32_t RunVoteViewer(VOTE_WINDOW_START* start, MEMORY** built)
{
    const int32_t result = ViewerMain(start->viewer, kVoteWindowTitle, nullptr, nullptr, TakeLoadedWorkbench, start);
    // A window that could not be made never reached its first frame.
    TakeLoadedWorkbench(start->viewer, start);
    // The viewer goes before the lock is left: nothing of the window may
    // outlive the lock that its construction and frames ran under.
    delete start->viewer;
    start->lock.reset();
    *built = start->memory;
    delete start;
    return result;
}

int32_t RunVoteViewer(const char* memoryName, const MEMORY_OPTIONS_t& options, MEMORY** built)
{
    return RunVoteViewer(StartVoteLoad(memoryName, options), built);
}

void EndVoteLoad(VOTE_WINDOW_START* start, MEMORY** built)
{
    start->stop.store(true, std::memory_order_relaxed);
    JoinLoader(start);
    {
        // The electorate was made under the lock; the viewer that holds it goes under it too.
        MEMORY_LOCK lock(start->memory);
        delete start->viewer;
    }
    *built = start->memory;
    if (start->stopped) {
        // Nothing of a load cut short is used: its memory goes with it,
        // never written back.
        LogPrintf("Vote workbench: the load was stopped before its end\n");
        if (start->memory)
            __atomic_fetch_and(&start->memory->options, ~kMemoryOptionWritePermission, __ATOMIC_ACQ_REL);
        delete start->memory;
        *built = nullptr;
    }
    delete start;
}

void VOTE_VIEWER::OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled)
{
    GENERICVIEWER::OnKey(message, key, lparam, keyCode, handled);
    RequestRedraw();
}

void VOTE_VIEWER::PreCreateWindow(int32_t rect[4])
{
    (void)rect;
    pixelFormatOptions |= 0x20;
    // Only the UI pass runs, in the paints and in the ticks' UI frames.
    settings.passFlags = VIEWER_PASS_UI;
}
