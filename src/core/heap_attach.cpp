// Attaching modules to the common heap, and this program's own attach at start.
#include "core/heap_attach.h"

#include <mutex>
#include <new>

namespace {

std::mutex g_heapsLock;
COMMON_HEAP* g_heaps = nullptr; // chain of every handle made; the heap is never destroyed

} // namespace

// Constant-initialised (all zero), so that it is ready before any dynamic
// initialiser runs.
MODULE_HEAP_EXPORTS g_mainHeapExports = {nullptr, 0, nullptr};

COMMON_HEAP* CommonHeapCreate()
{
    COMMON_HEAP* heap = new (std::nothrow) COMMON_HEAP{nullptr};
    if (!heap)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_heapsLock);
    heap->next = g_heaps;
    g_heaps = heap;
    return heap;
}

int CommonHeapAttach(MODULE_HEAP_EXPORTS* mainExports, COMMON_HEAP** ownHeap)
{
    if (!mainExports)
        return 0;
    if (!mainExports->commonheap) {
        if (mainExports->memHook)
            mainExports->memHook();
        mainExports->commonheap = CommonHeapCreate();
    }
    if (ownHeap)
        *ownHeap = mainExports->commonheap;
    if (!mainExports->commonheap)
        return 0;
    // A plain increment: modules attach one at a time, during their start-up.
    ++mainExports->commonheapAttachCount;
    return 1;
}

namespace {

// The program attaches first, as the main module: its own heap variable is
// the exported word itself.
const int g_mainHeapAttached = CommonHeapAttach(&g_mainHeapExports, &g_mainHeapExports.commonheap);

} // namespace
