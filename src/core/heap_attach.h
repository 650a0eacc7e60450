// Attaching a module to the common heap: the start-up protocol by which every
// module of the process (the program, later its plug-ins) shares one heap.
//
// The main module publishes a record of exports: the heap word (the handle of
// the common heap, set by the first module that attaches), the attach count,
// and an optional hook called before the heap is created. Each module runs
// CommonHeapAttach once at its start, then allocates through its own heap
// variable. On this platform every module already allocates from the one C
// run-time heap (core/common_heap.h): a COMMON_HEAP handle only stands for it.
#pragma once

#include <cstdint>

// The handle of the common heap. Never destroyed: it ends with the process.
struct COMMON_HEAP {
    COMMON_HEAP* next; // every handle ever made, kept reachable until exit
};

// The main module's exports that the protocol reads and writes.
// 64-bit: the heap word holds a handle, so it is pointer-sized; the attach
// count keeps its 32 bits.
struct MODULE_HEAP_EXPORTS {
    COMMON_HEAP* commonheap;        // 0 until the first module attaches
    int32_t commonheapAttachCount;  // modules attached so far
    void (*memHook)();              // TAV_MEMHOOK::Hook when the module has one, else null
};

// This program's own exports, attached once by a static initialiser.
extern MODULE_HEAP_EXPORTS g_mainHeapExports;

// Makes a handle for the common heap (initial size 4096 bytes, growable).
// Null when no memory is left for it.
COMMON_HEAP* CommonHeapCreate();

// Attaches a module: when the heap word is 0, calls the hook when present and
// then creates the heap anyway (the hook's own effect on the word is
// overwritten); copies the word into *ownHeap (the word itself for the main
// module). Returns 0 when there is still no heap (or no exports record), else
// counts the module in and returns 1.
int CommonHeapAttach(MODULE_HEAP_EXPORTS* mainExports, COMMON_HEAP** ownHeap);
