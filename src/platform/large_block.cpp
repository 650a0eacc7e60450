// Large blocks on Linux: anonymous private mappings, grown with mremap and
// advised for transparent huge pages.
#include "platform/large_block.h"

#include <sys/mman.h>

namespace platform {

namespace {

// Mappings are whole pages; asking for the huge pages is only advice.
size_t PageRounded(size_t bytes)
{
    constexpr size_t kPage = 4096;
    return (bytes + kPage - 1) / kPage * kPage;
}

void AdviseHuge(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

void* AllocLargeBlock(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const size_t size = PageRounded(bytes);
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    AdviseHuge(block, size);
    return block;
}

void* GrowLargeBlock(void* block, size_t oldBytes, size_t newBytes)
{
    if (!block)
        return AllocLargeBlock(newBytes);
    const size_t oldSize = PageRounded(oldBytes);
    const size_t newSize = PageRounded(newBytes);
    if (newSize <= oldSize)
        return block;
    void* moved = mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        return nullptr;
    AdviseHuge(moved, newSize);
    return moved;
}

void FreeLargeBlock(void* block, size_t bytes)
{
    if (block && bytes > 0)
        munmap(block, PageRounded(bytes));
}

} // namespace platform
