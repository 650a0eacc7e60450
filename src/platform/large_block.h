// Large blocks: memory for arrays of many megabytes that grow, taken straight
// from the system. Growing one moves page tables rather than bytes; its start
// is page-aligned; and its pages may be the system's huge pages, so that
// filling it takes a fault per 2 MB instead of one per 4 kB.
#pragma once

#include <cstddef>

namespace platform {

// A block of at least bytes, zero-filled; null when the system refuses.
void* AllocLargeBlock(size_t bytes);
// The block, of oldBytes, grown to at least newBytes with its content kept
// (perhaps moved); null, and the block left as it was, when refused.
void* GrowLargeBlock(void* block, size_t oldBytes, size_t newBytes);
// Gives back a block of that many bytes; null is ignored.
void FreeLargeBlock(void* block, size_t bytes);

// Makes the whole pages inside [start, start + bytes) resident and writable
// without writing anything into them, so that another thread may be filling
// them meanwhile. False when the system cannot, or part of the range is not
// mapped (nothing is harmed then).
bool PrefaultPages(void* start, size_t bytes);

} // namespace platform
