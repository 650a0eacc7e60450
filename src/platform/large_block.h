// Large blocks: memory for arrays of many megabytes that grow, taken straight
// from the system. Growing one moves page tables rather than bytes; its start
// is page-aligned, and a new block of 2 MB or more starts on a 2 MB bound and
// spans whole 2 MB stretches; and its pages may be the system's huge pages, so
// that filling it takes a fault per 2 MB instead of one per 4 kB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The pages a large block asks the system for. Huge pages cost a fault per
// 2 MB where the system has them ready. Small pages are the steadier choice
// where fresh huge pages are slow to come: under a hypervisor that takes back
// the guest's free memory, a huge page is backed again 4 kB by 4 kB at its
// first touch, and filling it can take ten times as long as with 4 kB pages.
enum class LARGE_BLOCK_PAGES : uint8_t {
    kHuge,
    kSmall,
};

// A block of at least bytes, zero-filled; null when the system refuses.
void* AllocLargeBlock(size_t bytes, LARGE_BLOCK_PAGES pages = LARGE_BLOCK_PAGES::kHuge);
// The block, of oldBytes, grown to at least newBytes with its content kept
// (perhaps moved), the whole of it on pages of that kind; null, and the block
// left as it was, when refused.
void* GrowLargeBlock(void* block, size_t oldBytes, size_t newBytes,
                     LARGE_BLOCK_PAGES pages = LARGE_BLOCK_PAGES::kHuge);
// Gives back a block of that many bytes; null is ignored.
void FreeLargeBlock(void* block, size_t bytes);

// Makes the whole pages inside [start, start + bytes) resident and writable
// without writing anything into them, so that another thread may be filling
// them meanwhile. False when the system cannot, or part of the range is not
// mapped (nothing is harmed then).
bool PrefaultPages(void* start, size_t bytes);

// Gives back to the system the whole pages inside [start, start + bytes) of
// a large block whose content nothing will read again: the block keeps its
// room, and those pages read as zeros if they are touched again. A range
// holding no whole page is left as it is.
void ReleaseLargeBlockPages(void* start, size_t bytes);

// Asks for huge pages over the whole 2 MB stretches inside [start, start +
// bytes) of memory the caller holds, whoever mapped it (an array of many
// megabytes about to be filled): their first touches then take a fault per
// 2 MB. A range holding no whole stretch is left as it is. False when the
// system refused. A large block so advised in part still grows, and the
// whole of the grown block then takes its own kind of pages again.
bool AdviseHugePages(void* start, size_t bytes);

// Sets the C run time's heap, for the rest of the process, to keep up to
// 64 MB of freed memory and to serve blocks up to 8 MB itself, where its
// defaults hand a freed megabyte back to the system at once: memory freed by
// the megabyte and asked for again (a renderer's per-flush scenes, the
// relation-end arrays of a memory made again as large) would fault in every
// page again, tens of microseconds a page on a virtual machine. Once; later
// calls change nothing.
void KeepFreedHeapMemory();

// Whether the system may back the page holding address with a huge page:
// 1 yes, 0 no, -1 when it cannot tell (no such mapping, no such report).
int32_t HugePagesAllowedAt(const void* address);

} // namespace platform
