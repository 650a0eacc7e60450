// Huge pages for a large array of the common heap: the whole 2 MB pages
// inside a block are offered to the system's huge pages, so that filling a
// fresh array of many megabytes takes a page fault per 2 MB instead of one
// per 4 kB. Only advice: where the system does not take it, nothing changes.
#pragma once

#include <cstddef>

namespace platform {

// Advises the huge pages for the 2 MB-aligned part of [block, block + bytes);
// a block that holds no whole huge page is left alone.
void AdviseHugePages(void* block, size_t bytes);

} // namespace platform
