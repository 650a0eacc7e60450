// MEMORY_WATCH_WINDOW: the process debugger's window. It shows, read-only,
// the knowledge memories of another running instance of this program (the
// target): copies of the target's objects, read with process-memory reads
// and kept current by the watch thread, drawn in the memory viewer's panels.
//
// A copy never keeps an address of the target: every pointer field the
// program follows is converted to a local copy, every other one is cleared.
// Copied memories carry the no-lock flag 0x80, which also makes every viewer
// control that would change them refuse.
//
// The window lock (re-entrant) guards everything the window thread and the
// watch thread share: the copies and maps, the watch rows and the process's
// list of memories, which the copies replace. The loading flag, the window
// handle and the target's end are polled without it (atomics); the change
// test reads only the target and what the window fixed at construction.
//
// The copy of each memory of the target keeps its place, and its viewer
// object, for the window's life: a reload builds the new copy where the old
// one was, so that the viewer's windows and what they built on the memory
// follow it.
//
// Index of this file:
// [SECTION] Records
// [SECTION] MEMORY_WATCH_WINDOW
// [SECTION] Entry point
#pragma once

#include "core/dyn_array.h"
#include "core/named_cs.h"
#include "core/alloc_array.h"
#include "debugger/address_map.h"
#include "debugger/carried_ui_data.h"
#include "debugger/debugger_types.h"
#include "debugger/remote_copy_allocator.h"
#include "debugger/remote_process.h"
#include "memory/model/core_types.h"
#include "memory/model/interfaceable.h"
#include "memory/model/type_registry.h"
#include "memory_ui/memory_window_base.h"

#include <atomic>
#include <vector>
#include <chrono>
#include <thread>
#include <cstdint>
#include <unordered_map>

struct ACCESS_STRUCT_t;
struct COMPLETE_RELATION;
struct CONCEPT;
struct INTERFACEABLE;
struct MEMORY;
struct RELATION;
struct MEMORYGUI;
struct vMEMORY;

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

// One object the user chose to inspect.
struct WATCH_ROW {
    TYPE_DESC* type = nullptr;  // local type of the object; null when not found
    uintptr_t remoteAddress = 0; // what the user typed or clicked; kept across reloads
    void* copy = nullptr;        // local copy; null when none exists
};

// What the debugger keeps of one type descriptor of the target whose type it
// knows by name: the target's record size and pool counters beside the
// local descriptor.
struct REMOTE_TYPE_RECORD {
    TYPE_DESC* local = nullptr;
    uintptr_t remoteAddress = 0;
    int32_t remoteObjectSize = 0;
    POOL_COUNTS remoteCounts = {0, 0};
};

// Blocks of the target read ahead of the copier's need, many with one
// call: the first bytes of objects and arrays an array's elements lead to.
// A block is kept until a later read-ahead takes its slot (round robin);
// a read finds it or reads the target itself.
struct READ_AHEAD {
    static constexpr int32_t kSlots = 8192;
    static constexpr size_t kBlockBytes = 512; // most records, elements and arrays fit
    std::vector<uint8_t> bytes;                 // kSlots blocks
    std::vector<uintptr_t> addresses;           // 0: a free slot
    std::vector<size_t> got;
    ADDRESS_MAP<int32_t> slotOf;                // address -> slot
    int32_t next = 0;
    std::vector<platform::REMOTE_READ> reads;   // of the current call
};

// The readers of the copier, by the type they expect.
enum class READER_KIND : int32_t {
    Interfaceable,
    Concept,
    Relation,
    Association,
    WordPrefix,
    WordRoot,
    WordSuffix,
    VMemory,
    Cluster,
    RelationEnd,
    Update,
    HandleTypeRecord,
};

//-------------------------------------------------------------------------
// [SECTION] MEMORY_WATCH_WINDOW
//-------------------------------------------------------------------------

class MEMORY_WATCH_WINDOW : public MEMORY_WINDOW {
public:
    // Display modes.
    static constexpr int32_t kShowObjects = 0;
    static constexpr int32_t kShowTypes = 1;

    // Reads the target's MemProcInfo at its module's base plus memProcInfoOffset
    // and copies its types and memories.
    MEMORY_WATCH_WINDOW(REMOTE_PROCESS* process, uintptr_t memProcInfoOffset);
    ~MEMORY_WATCH_WINDOW() override;

    NAMED_CS windowLock;
    MEM_PROC_INFO memProcInfo = {0, 0, 0}; // addresses in the target
    REMOTE_PROCESS* process;                // not owned
    uintptr_t remoteModuleBase = 0;
    // Remote class table less this amount is the local one (the two load bases' difference).
    uintptr_t classTableShift = 0;

    // The maps: remote class table -> local type; remote type descriptor ->
    // local type; remote memory-like object -> local registry; remote
    // registry -> local registry.
    ADDRESS_MAP<TYPE_DESC*> remoteClassTableToType;
    std::unordered_map<uintptr_t, TYPE_DESC*> remoteTypeToType;
    std::unordered_map<uintptr_t, uintptr_t> remoteObjectToRegistry;
    std::unordered_map<uintptr_t, uintptr_t> remoteRegistryToRegistry;
    // What the change test last read of the target (watch thread only).
    std::vector<uint64_t> changeFingerprint;
    // Kept for the window's life, by remote address: the place of the copy
    // of each MEMORY of the target (on the heap, renewed by a reset and
    // filled again by the next load), and this window's viewer object of it.
    std::unordered_map<uintptr_t, MEMORY*> keptMemories;
    std::unordered_map<uintptr_t, MEMORYGUI*> viewersOfMemories;
    // The snapshot's two maps, each read once per pointer a copy holds:
    // remote address -> {copy, kWrongType, or 0 (tried, retry next time);
    // local type of the copy}, and copy -> {remote address, local type}.
    struct COPY_ENTRY {
        uintptr_t copy;
        TYPE_DESC* type;
    };
    struct COPY_ORIGIN {
        uintptr_t remote;
        TYPE_DESC* type;
    };
    ADDRESS_MAP<COPY_ENTRY> copyMap;
    ADDRESS_MAP<COPY_ORIGIN> copyOrigins;
    static constexpr uintptr_t kWrongType = ~uintptr_t{0};

    // Copies waiting for their second pass, with their type.
    struct PENDING_FIX_UP {
        void* copy;
        TYPE_DESC* type;
    };
    DYN_ARRAY<PENDING_FIX_UP> fixUpList;
    DYN_ARRAY<TYPE_TABLE*> tableCopies;   // the copied memories' tables (heap, per snapshot)
    DYN_ARRAY<OWNER_REGISTRY*> registries; // heap, for the window's life
    DYN_ARRAY<INTERFACEABLE::CLUSTER*> copiedClusters; // their member arrays are on the heap
    // The end record copies with override lists in this process's side
    // table: taken out of it when the copies go.
    DYN_ARRAY<COMPLETE_RELATION*> copiedOverrideEntries;
    // The target's region bases of compact addresses read so far, by region
    // index (a region keeps its base for the process's life).
    std::unordered_map<uint32_t, uintptr_t> remoteRegionBases;
    DYN_ARRAY<vMEMORY*> memoryLikeCopies;              // objects built here: destroyed with the snapshot
    // Memories whose copy could not be read whole: not shown in this snapshot.
    DYN_ARRAY<vMEMORY*> refusedCopies;
    // What the viewers built on those, kept for the next load that copies them.
    WAITING_UI_DATA waitingUiData;
    REMOTE_COPY_ALLOCATOR copies;
    READ_AHEAD readAhead;
    DYN_ARRAY<REMOTE_TYPE_RECORD> remoteTypes;
    int32_t parentIsDebugger = 0;
    std::atomic<int32_t> loading{0}; // set by a reload; cleared by the frame that shows the notice
    // The window as the watch thread sees it.
    static constexpr int32_t kWindowNotYet = 0;
    static constexpr int32_t kWindowOpen = 1;
    static constexpr int32_t kWindowGone = 2;
    std::atomic<int32_t> windowState{kWindowNotYet};
    std::atomic<int32_t> stopWatching{0};
    // The target's end: seen on its handle by the watch thread; then shown
    // (no copy of it is left, the window says it ended).
    std::atomic<int32_t> targetEndSeen{0};
    std::atomic<int32_t> targetEnded{0};
    // A load refused a memory while the target ran: the next quiet poll
    // loads again, a few times in a row at most.
    static constexpr int32_t kRetriesOfRefusedCopies = 3;
    std::atomic<int32_t> retryReload{0};
    int32_t retriesLeft = kRetriesOfRefusedCopies;
    std::atomic<uint32_t> watchPolls{0}; // polls the watch thread has made
    std::thread watchThread;
    // The watch thread's request for a UI frame (private to this process):
    // the window repaints when that frame draws something new.
    static constexpr uint32_t kWatchFrameMessage = WM_USER + 0x200;
    double lastReloadSeconds = 0.0;
    std::atomic<int32_t> reloadCount{0};
    int32_t displayMode = kShowObjects;
    char layoutPath[512] = {};
    DYN_ARRAY<WATCH_ROW> watchRows;

    // The copier (remote_copier.cpp). Every reader answers a local copy or
    // null; a typed reader sets *failed only when the remote object's class
    // table names no type of this program and the expected type has one.
    void* CopyRemoteBlock(uintptr_t remoteAddress, size_t size, bool read);
    void* ReadRemoteTyped(READER_KIND kind, uintptr_t remoteAddress, int32_t* failed = nullptr);
    // Reads of the target for the copier (read_ahead.cpp): blocks at the
    // addresses read with one call per 1024; a read served by a block read
    // ahead, else by the target (what arrived of size); all blocks forgotten.
    void ReadAhead(const uintptr_t* addresses, int32_t count);
    size_t ReadRemote(uintptr_t address, void* buffer, size_t size);
    void ForgetReadAhead();
    // The blocks an array's elements lead to, read ahead: each element's
    // first bytes, then its cluster and a concept's relation ends, then a
    // cluster's members and name.
    void ReadAheadOfElements(void* const* elements, int32_t count, READER_KIND kind);
    // The interfaceable readers answer the copy as an INTERFACEABLE: an
    // object of any registered class is copied whole, whatever was expected.
    INTERFACEABLE* ReadRemoteInterfaceable(uintptr_t a, int32_t* failed = nullptr);
    INTERFACEABLE* ReadRemoteConcept(uintptr_t a, int32_t* failed = nullptr);
    INTERFACEABLE* ReadRemoteRelation(uintptr_t a, int32_t* failed = nullptr);
    vMEMORY* ReadRemoteVMemory(uintptr_t a, int32_t* failed = nullptr);
    INTERFACEABLE::CLUSTER* ReadRemoteCluster(uintptr_t a, int32_t* failed = nullptr);
    COMPLETE_RELATION* ReadRemoteRelationEnd(uintptr_t a, int32_t* failed = nullptr);
    MEMORY_UPDATE* ReadRemoteUpdate(uintptr_t a, int32_t* failed = nullptr);
    // A memory's handle: its class is known by its table alone (handles
    // are no pooled type), so it has a reader of its own.
    ACCESS_STRUCT_t* ReadRemoteHandle(uintptr_t a);
    // Array readers: the header's data address (a remote one) becomes a local
    // block of the elements, from the copy allocator. Counts are capped; an
    // array that cannot be read whole becomes empty (no target address stays).
    bool ReadRemoteArray(int32_t* count, int32_t* capacity, void** data, size_t elementSize);
    template <typename T>
    bool ReadRemotePointerArray(DYN_ARRAY<T*>* array)
    {
        return ReadRemoteArray(&array->count, &array->capacity, reinterpret_cast<void**>(&array->data), sizeof(T*));
    }
    // A cluster's members: a lone member is in the header already (the
    // remote address its conversion reads); more are read as an array.
    bool ReadRemoteClusterMembers(CLUSTER_MEMBERS<INTERFACEABLE*>* members)
    {
        if (members->IsInline()) {
            if (members->count >= 0 && members->count <= members->capacity)
                return true;
            members->InitEmpty();
            return false;
        }
        return ReadRemoteArray(&members->count, &members->capacity, reinterpret_cast<void**>(&members->data),
                               sizeof(INTERFACEABLE*));
    }
    // room bytes of the copy allocator, the first bytes of them read from
    // remote; null when the allocator refuses, or the address is refused or
    // cannot be read.
    void* ReadRemoteInto(uintptr_t remote, size_t bytes, size_t room);
    // A text (ALLOC_ARRAY of characters) into the copy allocator.
    bool ReadRemoteBytes(ALLOC_ARRAY<char>* text);
    // A cluster's name into the copy allocator, borrowed by the copy (an
    // unreadable one leaves the copy unnamed).
    bool ReadRemoteClusterName(CLUSTER_NAME* name);
    // Converts each element of a copied pointer array with the reader; with
    // dropNulls, elements that give null leave the array (the last fills
    // their place). 1 when no kept element failed.
    int32_t ConvertElements(void** elements, int32_t* count, READER_KIND kind, bool dropNulls);
    // A relation core at a: a REL_CORE_PTR copy, or the copy of the RELATION
    // that embeds it (*isElement set), or null.
    void* CopyRemoteRelation(uintptr_t a, bool* isElement);
    // A pointer array at a (growable, or allocator-backed), or null.
    PTR_ARRAY* CopyRemotePtrArray(uintptr_t a);
    bool PassesPointerArrayTest(PTR_ARRAY* array, uintptr_t a);
    // The local type whose class table the target's table is; null for none.
    TYPE_DESC* TypeOfRemoteClassTable(uintptr_t remoteTable);
    // Runs the second pass of every copy waiting for it (copy_fix_ups.cpp).
    void RunPendingFixUps();
    // The fix-ups of the copier (copy_fix_ups.cpp).
    void FixUpInterfaceableFirstPass(INTERFACEABLE* copy, TYPE_DESC* type);
    void FixUpRecord(READER_KIND kind, void* copy, uintptr_t remote);
    // The address of the target's override lists of its end record at
    // remoteEntry, read from its side table; 0 when none or unreadable.
    uintptr_t RemoteOverrideListsAddress(uintptr_t remoteEntry);
    // The target's address that a compact address of the target names (read
    // from its table of region bases); 0 for 0 or when unreadable.
    uintptr_t RemoteAddressOfCompact(uint32_t compact);
    // Enters a new copy of remote address a in both maps.
    void RecordCopy(uintptr_t a, void* copy, TYPE_DESC* type);
    // The copy of remote address a (null when none, kWrongType or tried).
    void* CopyAt(uintptr_t a) const;
    // The local type of a copy (null when it is no copy).
    TYPE_DESC* TypeOfCopy(const void* copy) const;
    // The remote address a copy was read from (0 when it is no copy).
    uintptr_t RemoteOfCopy(const void* copy) const;

    // Loading (remote_memories.cpp). LoadRemoteTypes: 1 when every type of
    // the target that this program knows has the same record size here.
    int32_t LoadRemoteTypes();
    TYPE_DESC* LocalTypeOfRemoteType(uintptr_t remoteType) const;
    // True when the target registered the type (by name, with this size).
    bool IsTargetType(const TYPE_DESC* local) const;
    // The local registry standing for a module registry of the target, with
    // object entered under its type identifier; null for none.
    OWNER_REGISTRY* MapRemoteRegistry(uintptr_t remoteRegistry, vMEMORY* object);
    // A memory's per-type tables rebuilt locally from the target's list
    // {count, capacity, remote data}; false (and no table) when the list or
    // one of its tables cannot be read: a memory is never shown half-made.
    bool CopyRemoteTables(MEMORY* memory, int32_t count, int32_t capacity, uintptr_t remoteData);
    void DropTableCopies();
    // Replaces the process's list of memories by copies of the target's; a
    // copied MEMORY gets this window's viewer object.
    void LoadRemoteMemories();
    MEMORYGUI* AttachMemoryGui(MEMORY* memory);
    bool IsOwnMemoryGui(const vMEMORY* object) const;
    // A copy of a MEMORY of the target that the window keeps across reloads.
    bool IsKeptMemoryCopy(const vMEMORY* object) const;

    // 1 when the target's parent is a framework program whose path holds
    // requiredText (any path when null), else 0.
    int32_t CheckParentDebugger(const char* requiredText);

    // The watch thread (watch_thread.cpp): started by the constructor,
    // stopped and joined by StopWatchThread (DebugOtherProcess, destructor).
    void StartWatchThread();
    void StopWatchThread();
    void ReloadThread();
    // One poll interval; false when the thread must stop.
    bool WatchSleep(std::chrono::milliseconds interval);
    // 1 when what the copies are made of changed in the target since the
    // last test: its list of memories, a memory's change counters (stamp,
    // reactivation, highest level) or the count of one of its tables.
    int32_t HasTargetChanged();
    // Reads those values from the target; false when they cannot be read.
    bool ReadChangeFingerprint(std::vector<uint64_t>* values);
    // Rebuilds the snapshot; with wait, the frame shows the loading notice first.
    void Reload(int32_t wait);
    void WaitForLoadingNotice();
    void ResetSnapshot();
    // True when the target has ended, or is ending (its memory can no longer
    // be read): a load that finishes so gave nothing whole.
    bool TargetGone() const;
    // After a load that ended after the target: no copy is kept.
    void DropSnapshotOfEndedTarget();
    // Gives every description window of the process its default colour.
    void RecolourDescriptionWindows();
    // Asks the window's thread for a UI frame (see kWatchFrameMessage).
    void RequestFrameFromAnyThread();

    // The UI frame (watch_frame.cpp).
    void DrawFrame();
    void DrawMemoryList();
    void DrawObjectView(const WATCH_ROW& row);
    void DrawTypeList();
    // The first viewer object of the process's list, or null.
    MEMORYGUI* FindFirstMemoryGui();

    // Parses "0x" and hexadecimal digits, else a signed decimal number, and
    // watches that address.
    void WatchAddressText(const char* text);
    // Adds a row for the remote address (nothing for 0) and raises the window.
    void AddWatchRow(uintptr_t remoteAddress);
    // Fills the row from what lies at the remote address.
    void ResolveWatchRow(WATCH_ROW* row, uintptr_t remoteAddress);

    // Window operations.
    const char* GetLayoutFileName() override { return layoutPath; }
    void OnMouseMove(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled) override;
    void OnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled) override;
    void OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled) override;
    void OnDropFile(const char* path, int32_t index, int32_t count) override;
    void OnUserMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled) override;
    void PreCreateWindow(int32_t rect[4]) override;
    void OnInit() override;
    void DrawUI() override;
};

// 1 when the program file at path exports the framework's shared-heap
// record and its path holds requiredText (any path when null); else 0.
int32_t IsFrameworkDebuggerProgram(const char* path, const char* requiredText);

// Addresses that are never read: none, all ones, and the fill patterns of a
// debugging heap.
bool IsRefusedAddress(uintptr_t a);

// The address a watch text names: "0x" and hexadecimal digits (the first
// other character ends it), else a signed decimal number after blanks (no
// digit gives 0).
uintptr_t ParseWatchAddress(const char* text);

//-------------------------------------------------------------------------
// [SECTION] Entry point
//-------------------------------------------------------------------------

// Called on the window's thread once a watch window has opened. A test finds
// the window of a DebugOtherProcess run through it: the process's memories
// list may not be walked from another thread while the window fills it.
// Null (the default) calls nothing.
using WATCH_WINDOW_OPENED_HOOK = void (*)(MEMORY_WATCH_WINDOW* window);
void SetWatchWindowOpenedHook(WATCH_WINDOW_OPENED_HOOK hook);

// Exit status of a debugger run that could not open its target.
constexpr int32_t kDebuggerRefused = 2;

// Opens the watch window on the running instance processId (its
// "MemProcInfo" lies memProcInfoOffset after its module's base), watching the
// address of watchAddress when given; returns 0 once the window has closed or
// the target has ended. A target that cannot be opened (no such process,
// another program or build, not permitted) is refused on standard error and,
// with a display, in a message box: no window, kDebuggerRefused.
int32_t DebugOtherProcess(uint32_t processId, uint32_t memProcInfoOffset, const char* watchAddress);
