// The drawing layer's per-thread scratch stack record.
//
// Each thread has one, zero at thread start; the drawing layer owns the buffer
// (taken from the common heap) and clears the record at the start of each
// frame. The core only makes sure that the main thread's buffer is given back
// at process exit.
//
// 64-bit: the buffer is a native pointer; the four counters keep 32 bits.
#pragma once

#include <cstdint>

struct FRAME_SCRATCH_t {
    uint8_t* buffer;          // common-heap block, or null
    uint32_t capacity;        // bytes in buffer
    uint32_t top;             // bytes in use
    uint32_t frameHighWater;  // most bytes in use during the current frame
    uint32_t highestHighWater;
};

// The calling thread's record.
FRAME_SCRATCH_t* GetFrameScratch();

// Frees the record's buffer when it has one and clears the record.
void FreeFrameScratch(FRAME_SCRATCH_t* scratch);
