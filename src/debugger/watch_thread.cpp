// The watch thread, change detection and reload: the copies are a snapshot;
// the watch thread keeps it current. It asks the window for a UI frame every
// 100 ms (painted only when it draws something new), tells that the target
// changed from what the copies are made of (its list of memories, each
// memory's change counters and its tables' counts, read from the target at
// every poll), waits until the target is quiet again (for a second at most:
// a target that never rests is copied as it is) and then rebuilds the whole
// snapshot, never sooner after the last rebuild than nineteen times its
// length nor than a quarter of a second (a target that never rests costs a
// bounded share of a core, and is shown at a bounded rate). A target whose
// threads only run (an idle window's timers,
// its update thread) changes nothing that is copied and is not reloaded. The
// debugger's own UI data attached to copies (through their clusters) and its
// selections follow the objects into the new snapshot.
//
// Between two polls the thread waits on the target's process handle: its
// end is seen when it comes, whatever the machine's load. A snapshot whose
// load ended after the target did is dropped whole (its last reads gave
// nothing): the window shows no half-made copy, and says the target ended.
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

#include "debugger/carried_ui_data.h"
#include "debugger/copy_fix_ups.h"
#include "memory/model/memory.h"
#include "memory/model/override_lists_table.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/concept_search.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/interfaceable_menu.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "platform/clock.h"
#include "platform/remote_process.h"
#include "platform/thread.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kPollIntervalMs = 50;
// After a reload, the watch thread reloads again only once this many times
// its length has passed: reloads take at most a twentieth of a core,
// whatever the target does.
constexpr int kReloadRest = 19;
// Nor sooner than this after the last one began: a target whose copy takes
// little time is shown at most four times a second.
constexpr auto kShortestReloadGap = std::chrono::milliseconds(250);
// The longest a change waits for the target to be quiet: one that changes
// at every poll is reloaded after this wait, in the middle of its changes.
constexpr auto kLongestQuietWait = std::chrono::milliseconds(1000);
// The longest a reload waits for the frame to show the loading notice.
constexpr auto kLoadingNoticeWait = std::chrono::milliseconds(2000);
// Memories of the target's list beyond this many are not watched (nor copied).
constexpr int32_t kMaxWatchedMemories = 0x10000;
// Nor tables beyond this many in one memory.
constexpr int32_t kMaxWatchedTables = 0x1000;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The words of a MEMORY that the change test reads: every one of them moves
// when the memory gains, loses or reactivates something the copies show.
constexpr size_t kStampCounter = offsetof(MEMORY, stampCounter);
constexpr size_t kReactivationCounter = offsetof(MEMORY, reactivationCounter);
constexpr size_t kHighestLevel = offsetof(MEMORY, highestLevel);
constexpr size_t kTables = offsetof(MEMORY, tables);
constexpr size_t kTableElementCount = offsetof(TYPE_TABLE, elements) + offsetof(TABLE_ELEMENTS, count);
#pragma GCC diagnostic pop
// One read of a memory's first bytes holds them all.
constexpr size_t kMemoryHeadBytes =
    std::max({kStampCounter + sizeof(uint32_t), kReactivationCounter + sizeof(int32_t),
              kHighestLevel + sizeof(int32_t), kTables + sizeof(DYN_ARRAY<TYPE_TABLE*>)});

template <typename T>
T WordAt(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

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
    // The target's end wakes the thread at once.
    const bool ended = !process || process->WaitForEnd(static_cast<uint32_t>(interval.count()));
    if (ended)
        targetEndSeen.store(1);
    return !stopWatching.load() && windowState.load() != kWindowGone;
}

void MEMORY_WATCH_WINDOW::ReloadThread()
{
    platform::SetCurrentThreadName("Watch Reload");
    while (windowState.load() == kWindowNotYet && !stopWatching.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::chrono::milliseconds interval(kPollIntervalMs);
    // A change seen while the last reload's rest runs waits for its end.
    bool changeWaiting = false;
    auto nextReloadAt = std::chrono::steady_clock::now();
    for (uint32_t poll = 0; !targetEndSeen.load(); ++poll) {
        if (!WatchSleep(interval))
            return;
        if (targetEndSeen.load())
            break;
        if (poll & 1)
            PostMessage(kWatchFrameMessage, 0, 0);
        const bool retry = retryReload.exchange(0) != 0;
        const bool changed = HasTargetChanged() != 0;
        changeWaiting = changeWaiting || changed || retry;
        if (changeWaiting && std::chrono::steady_clock::now() >= nextReloadAt) {
            // Quiet for one whole interval first (a test 50 ms after the last
            // change that sees none), or changing still once the longest wait
            // is over.
            const auto quietWaitEnd = std::chrono::steady_clock::now() + kLongestQuietWait;
            do {
                if (!WatchSleep(interval))
                    return;
            } while (!targetEndSeen.load() && HasTargetChanged() && std::chrono::steady_clock::now() < quietWaitEnd);
            if (targetEndSeen.load())
                break;
            const auto start = std::chrono::steady_clock::now();
            Reload(1);
            changeWaiting = false;
            // A target that never rests is reloaded at most a share of the
            // time: the reload's own length times kReloadRest passes first.
            const auto end = std::chrono::steady_clock::now();
            nextReloadAt = std::max(end + (end - start) * kReloadRest, start + kShortestReloadGap);
        }
        watchPolls.fetch_add(1);
    }
    // The target has ended: the window says so and closes, and
    // DebugOtherProcess answers 0.
    targetEnded.store(1);
    PostMessage(kWatchFrameMessage, 0, 0);
    PostMessage(WM_CLOSE, 0, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Change detection
//-------------------------------------------------------------------------

bool MEMORY_WATCH_WINDOW::ReadChangeFingerprint(std::vector<uint64_t>* values)
{
    values->clear();
    if (!process || memProcInfo.memories == 0)
        return false;
    // The list of memories: its count and its objects.
    DYN_ARRAY<void*> list;
    const bool listRead = process->ReadAll(memProcInfo.memories, static_cast<void*>(&list), sizeof list);
    const int32_t count = list.count;
    const uintptr_t data = AddressOf(list.data);
    list.InitEmpty(); // the target's block is not ours
    if (!listRead || count < 0 || count > kMaxWatchedMemories)
        return false;
    std::vector<uintptr_t> objects(static_cast<size_t>(count));
    if (count > 0 && !process->ReadAll(data, objects.data(), objects.size() * sizeof(uintptr_t)))
        return false;
    values->push_back(static_cast<uint64_t>(count));
    values->insert(values->end(), objects.begin(), objects.end());

    // Each object's first bytes, in one call: its class table tells a MEMORY.
    std::vector<uint8_t> heads(objects.size() * kMemoryHeadBytes);
    std::vector<platform::REMOTE_READ> reads;
    for (size_t i = 0; i < objects.size(); ++i)
        reads.push_back({objects[i], &heads[i * kMemoryHeadBytes], kMemoryHeadBytes, 0});
    process->ReadBatch(reads.data(), reads.size());
    const uintptr_t memoryClassTable = AddressOf(ClassTableOfType(StaticType(ST_MEMORY))) + classTableShift;
    std::vector<uintptr_t> tableLists;
    std::vector<int32_t> tableCounts;
    for (size_t i = 0; i < objects.size(); ++i) {
        const uint8_t* head = &heads[i * kMemoryHeadBytes];
        if (reads[i].got < kMemoryHeadBytes || remoteModuleBase == 0 ||
            WordAt<uintptr_t>(head, 0) != memoryClassTable)
            continue;
        const int32_t tableCount = WordAt<int32_t>(head, kTables + offsetof(DYN_ARRAY<TYPE_TABLE*>, count));
        values->push_back(WordAt<uint32_t>(head, kStampCounter));
        values->push_back(static_cast<uint32_t>(WordAt<int32_t>(head, kReactivationCounter)));
        values->push_back(static_cast<uint32_t>(WordAt<int32_t>(head, kHighestLevel)));
        values->push_back(static_cast<uint32_t>(tableCount));
        if (tableCount > 0 && tableCount <= kMaxWatchedTables) {
            tableLists.push_back(WordAt<uintptr_t>(head, kTables + offsetof(DYN_ARRAY<TYPE_TABLE*>, data)));
            tableCounts.push_back(tableCount);
        }
    }

    // The tables of every memory, then the element count of each table.
    std::vector<std::vector<uintptr_t>> tables(tableLists.size());
    reads.clear();
    for (size_t m = 0; m < tableLists.size(); ++m) {
        tables[m].assign(static_cast<size_t>(tableCounts[m]), 0);
        reads.push_back({tableLists[m], tables[m].data(), tables[m].size() * sizeof(uintptr_t), 0});
    }
    process->ReadBatch(reads.data(), reads.size());
    std::vector<uintptr_t> tableAddresses;
    for (size_t m = 0; m < tables.size(); ++m)
        if (reads[m].got == reads[m].size)
            tableAddresses.insert(tableAddresses.end(), tables[m].begin(), tables[m].end());
        else
            values->push_back(~uint64_t{0}); // unreadable now: a change when it reads again
    std::vector<int32_t> elementCounts(tableAddresses.size(), -1);
    reads.clear();
    for (size_t t = 0; t < tableAddresses.size(); ++t)
        reads.push_back({tableAddresses[t] + kTableElementCount, &elementCounts[t], sizeof(int32_t), 0});
    process->ReadBatch(reads.data(), reads.size());
    for (size_t t = 0; t < tableAddresses.size(); ++t)
        values->push_back(reads[t].got == sizeof(int32_t) ? static_cast<uint32_t>(elementCounts[t]) : ~uint64_t{0});
    return true;
}

int32_t MEMORY_WATCH_WINDOW::HasTargetChanged()
{
    std::vector<uint64_t> now;
    // A target that cannot be read now (it is ending) is no change: its end
    // is seen on its handle.
    if (!ReadChangeFingerprint(&now))
        return 0;
    if (now == changeFingerprint)
        return 0;
    changeFingerprint.swap(now);
    return 1;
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
    // The lists themselves are copies: they go with the others.
    for (COMPLETE_RELATION* entry : copiedOverrideEntries)
        RemoveOverrideLists(entry);
    copiedOverrideEntries.count = 0;
    remoteRegionBases.clear();
    // The process's list lets go of the memory-like copies before they end,
    // and our viewers of copies show nothing until the next snapshot gives
    // them their memory again; what their element lists held is gone.
    if (MEMORIES_LIST* list = GetMemoriesList())
        for (int32_t i = list->count - 1; i >= 0; --i) {
            if (memoryLikeCopies.IndexOf((*list)[i]) >= 0) {
                list->RemoveRangeOrdered(i, 1);
                continue;
            }
            if (IsOwnMemoryGui((*list)[i])) {
                MEMORYGUI* viewer = static_cast<MEMORYGUI*>((*list)[i]);
                viewer->memory = nullptr;
                if (viewer->filterWindow) {
                    viewer->filterWindow->memory = nullptr;
                    viewer->filterWindow->results.count = 0;
                    viewer->filterWindow->settings |= kFilterRebuild;
                }
            }
        }
    // A memory's copy keeps its place for the next snapshot (a fresh one is
    // built there): what the viewer built on it (its panels, monitor and
    // persona) keeps its object.
    for (vMEMORY* copy : memoryLikeCopies)
        if (IsKeptMemoryCopy(copy))
            RenewMemoryCopy(static_cast<MEMORY*>(copy));
        else
            ReleaseMemoryLikeCopy(copy);
    memoryLikeCopies.count = 0;
    refusedCopies.count = 0;
    DropTableCopies();
    copies.Reset();
    copyMap.Clear();
    copyOrigins.Clear();
    ForgetReadAhead();
    fixUpList.count = 0;
}

bool MEMORY_WATCH_WINDOW::TargetGone() const
{
    if (!process || !process->IsRunning())
        return true;
    // Its memory goes before its handle says it ended: the list of memories,
    // which every instance holds for its whole run, is read once more.
    uintptr_t word = 0;
    return memProcInfo.memories != 0 && !process->ReadAll(memProcInfo.memories, &word, sizeof word);
}

void MEMORY_WATCH_WINDOW::DropSnapshotOfEndedTarget()
{
    // Its last reads gave nothing: no copy of it is shown half-made.
    ResetSnapshot();
    for (WATCH_ROW& row : watchRows) {
        row.copy = nullptr;
        row.type = nullptr;
    }
    targetEnded.store(1);
}

namespace {

// What the debugger's own UI data held of the old snapshot: elements whose
// cluster is a copy (list A), by the identity of the concept or relation
// they stand for (else by the cluster's remote address), local clusters
// holding copies among their members (list B), the viewer's other
// references to copies (its selections), each with its place and the type
// of what it held, and what the graphs hold outside their records.
struct HELD_BY_CLUSTER {
    INTERFACEABLE* element;
    uintptr_t remoteCluster;
    ELEMENT_IDENTITY identity;
};
struct HELD_IN_CLUSTER {
    INTERFACEABLE::CLUSTER* cluster;
    uintptr_t remoteMember;
    ELEMENT_IDENTITY identity;
};
struct HELD_REFERENCE {
    void* place; // of a pointer to an element: written whole (memcpy)
    uintptr_t remote;
    TYPE_DESC* type;
    ELEMENT_IDENTITY identity;
};

struct HELD_UI_DATA {
    std::vector<HELD_BY_CLUSTER> byCluster;
    std::vector<HELD_IN_CLUSTER> inCluster;
    std::vector<HELD_REFERENCE> references;
    std::vector<std::pair<MEMORYGUI*, std::vector<HELD_GRAPH>>> graphs;
};

template <typename T>
void HoldReference(MEMORY_WATCH_WINDOW* window, T** place, HELD_UI_DATA* held)
{
    static_assert(std::is_base_of_v<INTERFACEABLE, T>, "a reference to an element");
    // A reference to an object of this process (none of the copies) stays.
    if (const uintptr_t remote = window->RemoteOfCopy(*place)) {
        ELEMENT_IDENTITY identity;
        IdentityOfCopy(window, *place, &identity);
        held->references.push_back({static_cast<void*>(place), remote, window->TypeOfCopy(*place), identity});
        *place = nullptr;
    }
}

// A search's pick follows the same concept; its results are looked up again.
void HoldSearch(MEMORY_WATCH_WINDOW* window, CONCEPT_SEARCH_STATE* search, HELD_UI_DATA* held)
{
    HoldReference(window, &search->picked, held);
    search->results.count = 0;
}

// The viewer's references to copies outside the clusters: the picked
// concept, the concept window's searches and actuator, the graphs' kinds,
// searches and editing selections.
// Lists built from the old snapshot (found elements, the behaviour editor's
// behaviours, the menu's targets) are emptied and built again.
void HoldViewerReferences(MEMORY_WATCH_WINDOW* window, MEMORYGUI* viewer, HELD_UI_DATA* held)
{
    HoldReference(window, &viewer->pickedConcept, held);
    if (viewer->menu) {
        viewer->menu->Clear();
        viewer->menu->CancelCommand();
    }
    if (viewer->testInputs) {
        for (CONCEPT_SEARCH_STATE& search : viewer->testInputs->searches)
            HoldSearch(window, &search, held);
        viewer->testInputs->list.count = 0;
    }
    if (viewer->actuatorEdit)
        HoldReference(window, &viewer->actuatorEdit->concept_, held);
    if (BEHAVIOUR_EDITOR_STATE* editor = viewer->behaviourEditor) {
        editor->behaviours.count = 0;
        editor->selectedBehaviour = nullptr;
        editor->selectedIndex = 0;
        editor->relationCounter = 0;
        editor->rebuildGraph = 1;
    }
    for (CONCEPT_GRAPH* graph : viewer->createdGraphs) {
        for (ALLOC_ARRAY<CONCEPT*>* kinds : {&graph->excludedKinds, &graph->requiredKinds})
            for (CONCEPT*& kind : *kinds)
                HoldReference(window, &kind, held);
        graph->draggedElement = nullptr;
        HoldSearch(window, &graph->optionsMenu.wantedSearch, held);
        HoldSearch(window, &graph->optionsMenu.excludedSearch, held);
        if (GRAPH_ADD_POPUP* popup = graph->editingPopup) {
            HoldSearch(window, &popup->search, held);
            HoldReference(window, &popup->previousSelection, held);
            HoldReference(window, &popup->linkStart, held);
            popup->recentLinks.count = 0;
        }
    }
}

// The graphs' kind lists keep only the kinds that have a copy again.
void DropEmptyKinds(MEMORYGUI* viewer)
{
    for (CONCEPT_GRAPH* graph : viewer->createdGraphs)
        for (ALLOC_ARRAY<CONCEPT*>* kinds : {&graph->excludedKinds, &graph->requiredKinds}) {
            int32_t kept = 0;
            for (int32_t i = 0; i < kinds->count; ++i)
                if ((*kinds)[i])
                    (*kinds)[kept++] = (*kinds)[i];
            kinds->count = kept;
        }
}

} // namespace

void MEMORY_WATCH_WINDOW::WaitForLoadingNotice()
{
    loading.store(1);
    PostMessage(kWatchFrameMessage, 0, 0);
    // A frame may be slow to come on a loaded machine; the target's end or
    // the window's stops the wait at once.
    const auto end = std::chrono::steady_clock::now() + kLoadingNoticeWait;
    while (loading.load() && !stopWatching.load() && std::chrono::steady_clock::now() < end)
        if (!process || process->WaitForEnd(1))
            break;
    loading.store(0);
}

void MEMORY_WATCH_WINDOW::Reload(int32_t wait)
{
    const int64_t start = platform::PerformanceCounter();
    if (wait)
        WaitForLoadingNotice();
    CS_GUARD guard(windowLock);

    // The debugger's own UI data lets go of the copies, remembering the
    // remote addresses of what it held.
    HELD_UI_DATA held;
    // What waited for a memory the last load could not copy whole is held
    // again, for this load to try.
    WAITING_UI_DATA waiting;
    std::swap(waiting, waitingUiData);
    for (const auto& [element, identity] : waiting.elements)
        if (!IsDestroyedElement(element))
            held.byCluster.push_back({element, 0, identity});
    for (const auto& [cluster, identity] : waiting.members)
        held.inCluster.push_back({cluster, 0, identity});
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; list && i < list->count; ++i) {
        if (!IsOwnMemoryGui((*list)[i]))
            continue;
        MEMORYGUI* viewer = static_cast<MEMORYGUI*>((*list)[i]);
        held.graphs.emplace_back(viewer, std::vector<HELD_GRAPH>());
        HoldGraphs(this, viewer, waiting, &held.graphs.back().second);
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
                    ELEMENT_IDENTITY identity;
                    IdentityOfCopy(this, element, &identity);
                    held.byCluster.push_back({element, remote, identity});
                    element->cluster = nullptr;
                    continue;
                }
                for (int32_t m = cluster->members.count - 1; m >= 0; --m)
                    if (const uintptr_t remote = RemoteOfCopy(cluster->members[m])) {
                        ELEMENT_IDENTITY identity;
                        IdentityOfCopy(this, cluster->members[m], &identity);
                        held.inCluster.push_back({cluster, remote, identity});
                        cluster->members.RemoveAtSwap(m);
                    }
            }
        }
        HoldViewerReferences(this, viewer, &held);
    }

    ResetSnapshot();
    LoadRemoteMemories();
    for (WATCH_ROW& row : watchRows)
        ResolveWatchRow(&row, row.remoteAddress);
    if (TargetGone()) {
        // The UI data stays detached: nothing of the target is left to hold.
        DropSnapshotOfEndedTarget();
    } else {
        // Back onto the new copies. A local cluster takes the new copy of
        // each member it held; an element joins the new copy of the concept
        // or relation it stood for, found by identity (one whose element the
        // target no longer has goes, as it would with the element), else the
        // new copy of its cluster; a reference takes the new copy of what it
        // held, when of the same type. What has no copy any more is left out
        // (no address of the target stays).
        COPY_IDENTITIES identities;
        std::vector<INTERFACEABLE::CLUSTER*> orphaned; // of a concept or relation gone
        for (const HELD_IN_CLUSTER& member : held.inCluster) {
            INTERFACEABLE* copy = nullptr;
            if (member.identity.kind != kIdentityNone && !COPY_IDENTITIES::Copied(member.identity.memory)) {
                waitingUiData.members.push_back({member.cluster, member.identity});
                continue;
            }
            if (member.identity.kind != kIdentityNone) {
                copy = identities.Find(member.identity);
                if (!copy) {
                    if (std::find(orphaned.begin(), orphaned.end(), member.cluster) == orphaned.end())
                        orphaned.push_back(member.cluster);
                    continue;
                }
            } else {
                copy = static_cast<INTERFACEABLE*>(CopyAt(member.remoteMember));
            }
            if (!copy || !TypeOfCopy(copy) || !TypeOfCopy(copy)->AsElementType())
                continue;
            *member.cluster->members.Push() = copy;
            copy->cluster = member.cluster;
        }
        // What stood for a gone element goes with it; the cluster ends with
        // its last member.
        for (INTERFACEABLE::CLUSTER* cluster : orphaned) {
            std::vector<INTERFACEABLE*> members;
            for (int32_t m = 0; m < cluster->members.count; ++m)
                if (!RemoteOfCopy(cluster->members[m]))
                    members.push_back(cluster->members[m]);
            for (INTERFACEABLE* element : members)
                vMEMORY::DestroyOwnedElement(element);
        }
        for (const HELD_BY_CLUSTER& element : held.byCluster) {
            if (element.identity.kind != kIdentityNone && !COPY_IDENTITIES::Copied(element.identity.memory)) {
                waitingUiData.elements.push_back({element.element, element.identity});
                continue;
            }
            if (element.identity.kind != kIdentityNone) {
                INTERFACEABLE* copy = identities.Find(element.identity);
                if (!copy) {
                    vMEMORY::DestroyOwnedElement(element.element);
                    continue;
                }
                if (copy->cluster)
                    INTERFACEABLE::CLUSTER::Add(copy->cluster, element.element);
                else
                    INTERFACEABLE::Attach(copy, element.element, 0);
            } else if (INTERFACEABLE::CLUSTER* cluster = ReadRemoteCluster(element.remoteCluster)) {
                INTERFACEABLE::CLUSTER::Add(cluster, element.element);
            }
            if (element.element->cluster)
                element.element->cluster->colour = INTERFACEABLE::ComputeColor(element.element, 0.0f, 0.36f);
        }
        for (const HELD_REFERENCE& reference : held.references) {
            // By identity when it has one: a selection of an element the
            // target dropped is dropped, not moved to the one made in its place.
            void* copy = reference.identity.kind != kIdentityNone ? identities.Find(reference.identity)
                                                                  : CopyAt(reference.remote);
            if (copy && TypeOfCopy(copy) == reference.type)
                std::memcpy(reference.place, &copy, sizeof copy);
        }
        for (const auto& [viewer, graphs] : held.graphs)
            CarryGraphs(viewer, graphs, &identities, &waitingUiData);
        RunPendingFixUps();
    }
    for (int32_t i = 0; list && i < list->count; ++i)
        if (IsOwnMemoryGui((*list)[i]))
            DropEmptyKinds(static_cast<MEMORYGUI*>((*list)[i]));
    RecolourDescriptionWindows();
    RequestFrameFromAnyThread();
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

void MEMORY_WATCH_WINDOW::RequestFrameFromAnyThread()
{
    PostMessage(kWatchFrameMessage, 0, 0);
}
