// Huge pages on Linux: transparent huge pages asked for with madvise.
#include "platform/huge_pages.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

// Rounds the block's start up and its end down to 2 MB bounds and hands the stretch between them
// to madvise, whose result is ignored.
void AdviseHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(block);
    // As bytes is at least kHugePage here, the last test keeps both sums below from wrapping.
    if (!block || bytes < kHugePage || start > UINTPTR_MAX - bytes)
        return;
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace platform
