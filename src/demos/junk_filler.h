// The junk filler: a load test of the knowledge memory. Each press of the
// memory window's chord "Fill memory with junk" starts one more thread that,
// ten times a second, adds under the memory lock one instance of the owner's
// class, the relation <owner, linkAction, instance> and that relation's
// concept.
//
// A filler ends with its memory: each pass first reads the memory's stop
// flag, and the thread is counted among those that took the lock from its
// start, so the memory's shut-down (which sets that flag, then joins every
// such thread within its bound) finds it ended before the memory is freed.
#pragma once

#include <cstdint>

struct MEMORY;

// Period of the filler's passes.
constexpr uint32_t kJunkFillerPeriodMs = 100;

// Starts one filler thread on the memory, whose lock the caller holds (the
// memory window's frame). Refused, with one log line, for a memory that
// panels may not change (a debugger's copy). 1 when a thread was started.
int32_t StartFillMemoryWithJunk(MEMORY* memory);

// The thread's procedure (argument: the memory); returns when the memory's
// stop flag is set.
uint32_t FillMemoryWithJunkData_Proc(void* argument);
