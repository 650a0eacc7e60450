// The watch thread, change detection and reload: the copies are a snapshot;
// the watch thread keeps it current. It redraws the window every 100 ms,
// tells that the target did something from the activity of the threads that
// took its memories' locks, waits until the target is quiet again and then
// rebuilds the whole snapshot. The debugger's own UI data attached to copies
// (through their clusters) follows the objects into the new snapshot.
//
// The thread never ends the process: when the target ends it asks the window
// to close, and it stops when the window is gone; DebugOtherProcess joins it
// before the window is deleted.
//
// Index of this file:
// [SECTION] Watch thread
// [SECTION] Change detection
// [SECTION] Reload
#include "debugger/memory_watch_window.h"

#include "core/crc32.h"
#include "debugger/copy_fix_ups.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "platform/clock.h"
#include "platform/remote_process.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
// The longest a reload waits for the frame to show the loading notice.
constexpr int32_t kLoadingNoticeWaitMs = 2000;

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Watch thread
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::StartWatchThread()
{
    if (!watchThread.joinable())
        watchThread = std::thread([this] { ReloadThread(); });
}

void MEMORY_WATCH_WINDOW::StopWatchThread()
{
    stopWatching.store(1);
    if (watchThread.joinable())
        watchThread.join();
}

bool MEMORY_WATCH_WINDOW::WatchSleep(std::chrono::milliseconds interval)
{
    std::this_thread::sleep_for(interval);
    return !stopWatching.load() && windowState.load() != kWindowGone;
}

void MEMORY_WATCH_WINDOW::ReloadThread()
{
    while (windowState.load() == kWindowNotYet && !stopWatching.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The copies the window shows are the target as it is now: their
    // threads' activity is where changes count from, so a quiet target is
    // not reloaded for nothing at the first look.
    HasTargetChanged();
    for (uint32_t poll = 0; process && process->IsRunning(); ++poll) {
        if (!WatchSleep(kPollInterval))
            return;
        if (poll & 1)
            PostMessage(kWatchRedrawMessage, 0, 0);
        if (HasTargetChanged()) {
            // Quiet for one whole interval first: a test 50 ms after the last
            // change that sees none.
            do {
                if (!WatchSleep(kPollInterval))
                    return;
            } while (HasTargetChanged());
            Reload(1);
        }
    }
    // The target has ended: the window closes, and DebugOtherProcess answers 0.
    PostMessage(WM_CLOSE, 0, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Change detection
//-------------------------------------------------------------------------

int32_t MEMORY_WATCH_WINDOW::HasTargetChanged()
{
    CS_GUARD guard(windowLock);
    MEMORIES_LIST* list = GetMemoriesList();
    int32_t changed = 0;
    for (int32_t i = 0; list && i < list->count; ++i)
        if ((*list)[i]->GetTypeId() == MEMORY::kTypeId && copyOrigins.Find(reinterpret_cast<uintptr_t>((*list)[i])))
            changed |= HasTargetThreadChanged(static_cast<MEMORY*>((*list)[i]));
    return changed;
}

int32_t MEMORY_WATCH_WINDOW::HasTargetThreadChanged(MEMORY* memory)
{
    if (!process || !memory)
        return 0;
    // Thread ids are system-wide: only the target's own threads are read.
    uint32_t threads[1024];
    const int32_t threadCount = platform::ListProcessThreads(process->processId, threads, 1024);
    int32_t changed = 0;
    for (const THREAD_RECORD_t& owner : memory->lockOwners) {
        bool listed = false;
        for (int32_t i = 0; i < threadCount && !listed; ++i)
            listed = threads[i] == owner.threadId;
        char activity[512];
        const int32_t length = listed ? platform::ReadThreadActivity(process->processId, owner.threadId, activity,
                                                                      sizeof activity)
                                      : -1;
        if (length < 0)
            continue; // a thread that cannot be read neither triggers nor blocks a reload
        const uint32_t fingerprint = Crc32(activity, length, 0);
        auto found = threadFingerprints.find(owner.threadId);
        if (found == threadFingerprints.end() || found->second != fingerprint) {
            threadFingerprints[owner.threadId] = fingerprint;
            changed = 1;
        }
    }
    return changed;
}

//-------------------------------------------------------------------------
// [SECTION] Reload
//-------------------------------------------------------------------------

void MEMORY_WATCH_WINDOW::ResetSnapshot()
{
    // Cluster member arrays live on the heap (the viewer's UI data joins
    // them): they go first, then every copy at once.
    for (INTERFACEABLE::CLUSTER* cluster : copiedClusters)
        cluster->members.Free();
    copiedClusters.count = 0;
    // The process's list lets go of the memory-like copies before they end,
    // and our viewers of copies show nothing until the next snapshot gives
    // them a copy again (one that gets none would draw a freed memory).
    if (MEMORIES_LIST* list = GetMemoriesList())
        for (int32_t i = list->count - 1; i >= 0; --i) {
            if (memoryLikeCopies.IndexOf((*list)[i]) >= 0) {
                list->RemoveRangeOrdered(i, 1);
                continue;
            }
            if (IsOwnMemoryGui((*list)[i])) {
                MEMORYGUI* viewer = static_cast<MEMORYGUI*>((*list)[i]);
                viewer->memory = nullptr;
                if (viewer->filterWindow)
                    viewer->filterWindow->memory = nullptr;
            }
        }
    for (vMEMORY* copy : memoryLikeCopies)
        ReleaseMemoryLikeCopy(copy);
    memoryLikeCopies.count = 0;
    DropTableCopies();
    copies.Reset();
    copyMap.Clear();
    copyOrigins.Clear();
    ForgetReadAhead();
    fixUpList.count = 0;
}

void MEMORY_WATCH_WINDOW::Reload(int32_t wait)
{
    const int64_t start = platform::PerformanceCounter();
    if (wait) {
        loading.store(1);
        PostMessage(kWatchRedrawMessage, 0, 0);
        for (int32_t ms = 0; loading.load() && ms < kLoadingNoticeWaitMs && !stopWatching.load(); ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loading.store(0);
    }
    CS_GUARD guard(windowLock);

    // The debugger's own UI data lets go of the copies, remembering the
    // remote addresses of what it held: elements whose cluster is a copy
    // (list A), and local clusters holding copies among their members (list B).
    struct HELD_BY_CLUSTER {
        INTERFACEABLE* element;
        uintptr_t remoteCluster;
    };
    struct HELD_IN_CLUSTER {
        INTERFACEABLE::CLUSTER* cluster;
        uintptr_t remoteMember;
    };
    std::vector<HELD_BY_CLUSTER> listA;
    std::vector<HELD_IN_CLUSTER> listB;
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; list && i < list->count; ++i) {
        if (!IsOwnMemoryGui((*list)[i]))
            continue;
        MEMORYGUI* viewer = static_cast<MEMORYGUI*>((*list)[i]);
        for (int32_t t = 0; t < viewer->GetTableCount(); ++t) {
            TYPE_TABLE* table = viewer->GetTableByIndex(t);
            if (!table || !table->type || !table->type->AsElementType())
                continue;
            for (void* object : table->elements) {
                INTERFACEABLE* element = static_cast<INTERFACEABLE*>(object);
                INTERFACEABLE::CLUSTER* cluster = element ? element->cluster : nullptr;
                if (!cluster)
                    continue;
                if (const uintptr_t remote = RemoteOfCopy(cluster)) {
                    listA.push_back({element, remote});
                    element->cluster = nullptr;
                    continue;
                }
                for (int32_t m = cluster->members.count - 1; m >= 0; --m)
                    if (const uintptr_t remote = RemoteOfCopy(cluster->members[m])) {
                        listB.push_back({cluster, remote});
                        cluster->members.RemoveAtSwap(m);
                    }
            }
        }
    }

    ResetSnapshot();
    LoadRemoteMemories();
    for (WATCH_ROW& row : watchRows)
        ResolveWatchRow(&row, row.remoteAddress);

    // Back onto the new copies. A local cluster takes the new copy of each
    // member it held; an element joins the new copy of its cluster. What has
    // no copy any more is left out (no address of the target stays).
    for (const HELD_IN_CLUSTER& held : listB) {
        INTERFACEABLE* member = static_cast<INTERFACEABLE*>(CopyAt(held.remoteMember));
        if (!member || !TypeOfCopy(member) || !TypeOfCopy(member)->AsElementType())
            continue;
        *held.cluster->members.Push() = member;
        member->cluster = held.cluster;
    }
    for (const HELD_BY_CLUSTER& held : listA) {
        if (INTERFACEABLE::CLUSTER* cluster = ReadRemoteCluster(held.remoteCluster))
            INTERFACEABLE::CLUSTER::Add(cluster, held.element);
        if (held.element->cluster)
            held.element->cluster->colour = INTERFACEABLE::ComputeColor(held.element, 0.0f, 0.36f);
    }
    RunPendingFixUps();
    RecolourDescriptionWindows();
    RequestRedrawFromAnyThread();
    lastReloadSeconds = static_cast<double>(platform::PerformanceCounter() - start) /
                        static_cast<double>(platform::PerformanceFrequency());
    reloadCount.fetch_add(1);
}

void MEMORY_WATCH_WINDOW::RecolourDescriptionWindows()
{
    // Every live one of the process, wherever it is filed: the new copies
    // of what they show have no colour of their own yet. A window without a
    // cluster has no colour to give (none is made for it).
    TYPE_DESC* type = StaticType(ST_IM_DESC_WINDOW);
    if (!type)
        return;
    CS_GUARD guard(type->lock);
    for (uint8_t* cell = type->pool.FirstLive(); cell; cell = type->pool.NextLive(cell)) {
        INTERFACEABLE* window = reinterpret_cast<IM_DESC_WINDOW*>(cell);
        if (window->cluster)
            INTERFACEABLE::SetColor(window, INTERFACEABLE::ComputeColor(window, 0.0f, 0.36f));
    }
}

void MEMORY_WATCH_WINDOW::RequestRedrawFromAnyThread()
{
    PostMessage(kWatchRedrawMessage, 0, 0);
}
