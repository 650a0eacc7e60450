// The debugger's reader of a target's memory under libFuzzer: any bytes in
// the target's memory, read as a concept, a relation, a relation end, a
// cluster, a memory update or a memory, are copied or refused without a
// read or write outside a buffer; a watch row resolved there names a copy
// of its type or nothing.
//
// The target is the fuzzer's own process, opened as the debugger opens any
// target, holding a small memory (a cat that likes milk) for the watch
// window to load. Each input is the image of an object at the start of a
// region of that process (zeros after it), its last byte choosing the
// reader (or the watch row), with two kinds of words a file of bytes cannot
// otherwise hold:
//   0xC1A55E00000000nn  the class table of one of this program's classes
//                       (nn picks a concept's, a relation's or a memory's);
//   0xB5EEB5EE0000oooo  the address of byte oooo of the region.
// Every other word reaches the reader as it is, unmapped addresses included.
#include "../fuzz_support.h"
#include "core/named_cs.h"
#include "debugger/copy_fix_ups.h"
#include "debugger/memory_watch_window.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "platform/modules.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unistd.h>

using fuzz_support::Check;

namespace {

constexpr size_t kRegionBytes = 1 << 16;
constexpr uint64_t kClassMark = 0xC1A55E0000000000ull;
constexpr uint64_t kAddressMark = 0xB5EEB5EE00000000ull;

alignas(4096) uint8_t g_region[kRegionBytes];

struct SELF_TARGET {
    MEMORY memory;
    REMOTE_PROCESS process;
    MEMORY_WATCH_WINDOW* window = nullptr;
    uintptr_t classTables[4] = {};

    SELF_TARGET()
    {
        RELATION* relation = nullptr;
        CONCEPT* cat = nullptr;
        {
            MEMORY_LOCK lock(&memory);
            cat = memory.CreateConcept(nullptr, "cat", 0, 1.0f);
            CONCEPT* likes = memory.CreateConcept(nullptr, "likes", 0, 1.0f);
            CONCEPT* milk = memory.CreateConcept(nullptr, "milk", 0, 1.0f);
            relation = memory.NewRelation(RELATION_DATA_t(cat, likes, milk, nullptr, 1.0f, 0), 0);
        }
        const void* objects[3] = {cat, relation, &memory};
        for (int32_t i = 0; i < 3; ++i)
            std::memcpy(&classTables[i], objects[i], sizeof(uintptr_t));
        Check(process.Open(static_cast<uint32_t>(getpid())) == platform::REMOTE_OPEN::Opened);
        platform::PROCESS_MODULE own;
        Check(platform::ModuleOfAddress(&MemProcInfo, &own));
        window = new MEMORY_WATCH_WINDOW(&process, reinterpret_cast<uintptr_t>(&MemProcInfo) - own.base);
        // The inputs are read on this thread alone.
        window->StopWatchThread();
        // Maps sized for a target of a few objects: every input clears them,
        // and the half a million entries a vote workbench needs would take
        // most of the run.
        window->ResetSnapshot();
        window->copyMap = decltype(window->copyMap)();
        window->copyOrigins = decltype(window->copyOrigins)();
    }
};

// The input as the region's image, its marked words replaced.
void PlaceImage(const SELF_TARGET& target, const uint8_t* data, size_t size)
{
    std::memset(g_region, 0, kRegionBytes);
    std::memcpy(g_region, data, size);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, g_region + at, 8);
        if ((word & 0xFFFFFFFFFFFFFF00ull) == kClassMark)
            word = target.classTables[(word & 0xFF) % 3];
        else if ((word & 0xFFFFFFFFFFFF0000ull) == kAddressMark)
            word = reinterpret_cast<uintptr_t>(g_region) + (word & 0xFFFF);
        else
            continue;
        std::memcpy(g_region + at, &word, 8);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kRegionBytes)
        return 0;
    static SELF_TARGET target;
    MEMORY_WATCH_WINDOW* window = target.window;
    CS_GUARD guard(window->windowLock);
    PlaceImage(target, data, size);
    const uintptr_t at = reinterpret_cast<uintptr_t>(g_region);
    // One reader per input, and a fresh snapshot after it: a copy one reader
    // made would answer the next one from the map.
    int32_t failed = 0;
    switch (data[size - 1] % 7) {
    case 0: window->ReadRemoteConcept(at, &failed); break;
    case 1: window->ReadRemoteRelation(at, &failed); break;
    case 2: window->ReadRemoteRelationEnd(at, &failed); break;
    case 3: window->ReadRemoteCluster(at, &failed); break;
    case 4: window->ReadRemoteUpdate(at, &failed); break;
    case 5: window->ReadRemoteVMemory(at, &failed); break;
    default: {
        WATCH_ROW row;
        window->ResolveWatchRow(&row, at);
        Check(!row.type || row.copy);
        break;
    }
    }
    window->RunPendingFixUps();
    window->ResetSnapshot();
    // A memory's copy keeps its place from one snapshot to the next; here
    // each input is a target of its own, and its memory goes with it.
    for (auto& [remote, kept] : window->keptMemories) {
        ReleaseMemoryLikeCopy(kept);
        ::operator delete(static_cast<void*>(kept), std::align_val_t{alignof(MEMORY)});
    }
    window->keptMemories.clear();
    return 0;
}
