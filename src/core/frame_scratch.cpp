// The drawing layer's per-thread scratch stack record, and the exit-time
// release of the main thread's buffer.
#include "core/frame_scratch.h"

#include "core/common_heap.h"

#include <cstdlib>

namespace {

thread_local FRAME_SCRATCH_t t_scratch = {};

// Kept by address: exit-time functions may run on a thread other than the one
// that ran the static initialisers.
FRAME_SCRATCH_t* g_mainScratch = nullptr;

void FreeMainFrameScratch()
{
    FreeFrameScratch(g_mainScratch);
}

// Runs during static initialisation, on the main thread.
struct MAIN_SCRATCH_INIT {
    MAIN_SCRATCH_INIT()
    {
        t_scratch = {};
        g_mainScratch = &t_scratch;
        std::atexit(FreeMainFrameScratch);
    }
};

MAIN_SCRATCH_INIT g_mainScratchInit;

} // namespace

FRAME_SCRATCH_t* GetFrameScratch()
{
    return &t_scratch;
}

void FreeFrameScratch(FRAME_SCRATCH_t* scratch)
{
    if (!scratch)
        return;
    if (scratch->buffer)
        CommonHeapFree(scratch->buffer);
    *scratch = {};
}
