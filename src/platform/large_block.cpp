// Large blocks on Linux: anonymous private mappings, grown with mremap and
// advised for transparent huge pages or against them; and the C library
// heap's thresholds.
#include "platform/large_block.h"
#include "platform/sanitizer_build.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef BREVANTA_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// The leak checker scans the heap, not private mappings: pointers kept in a
// large block (pool chunks of elements that own heap records) are shown to it
// as roots, or what they hold would be reported as leaked.
void ShowToLeakChecker(void* block, size_t size)
{
#ifdef BREVANTA_ADDRESS_SANITIZER
    __lsan_register_root_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}

void HideFromLeakChecker(void* block, size_t size)
{
#ifdef BREVANTA_ADDRESS_SANITIZER
    __lsan_unregister_root_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t{2} << 20;

// Mappings are whole pages, and a block of a huge page or more takes whole
// huge pages, so that none of its pages lies in a huge page it shares with
// another mapping; asking for the huge pages is only advice. Every call on a
// block sizes it here, from the bytes its caller names.
size_t PageRounded(size_t bytes)
{
    const size_t unit = bytes >= kHugePage ? kHugePage : kPage;
    return (bytes + unit - 1) / unit * unit;
}

// Address rounded up to a multiple of unit (a power of two).
uintptr_t AlignedUp(uintptr_t address, size_t unit)
{
    return (address + unit - 1) & ~(uintptr_t{unit} - 1);
}

// The whole units inside [start, start + bytes): false when there is none.
bool WholeUnitsInside(void* start, size_t bytes, size_t unit, uintptr_t* first, uintptr_t* end)
{
    const auto from = reinterpret_cast<uintptr_t>(start);
    *first = AlignedUp(from, unit);
    *end = (from + bytes) & ~(uintptr_t{unit} - 1);
    return start && *end > *first;
}

// A mapping of size bytes (PageRounded) that starts on a huge page's bound
// when it is a huge page or more: the system backs only the aligned 2 MB
// stretches of a mapping with huge pages, and a block that started anywhere
// else took its first touches page by page at both ends (a third of the
// pages of a 3.5 MB block). The slack mapped to find the bound is given
// back at once.
void* MapAligned(size_t size)
{
    if (size < kHugePage) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    const size_t slack = kHugePage - kPage;
    void* mapped = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = AlignedUp(start, kHugePage);
    const size_t head = aligned - start;
    if (head > 0)
        munmap(mapped, head);
    if (slack > head)
        munmap(reinterpret_cast<void*>(aligned + size), slack - head);
    return reinterpret_cast<void*>(aligned);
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

// Small pages also where the system would otherwise give huge pages unasked.
void AdviseSmall(void* block, size_t bytes)
{
#ifdef MADV_NOHUGEPAGE
    madvise(block, bytes, MADV_NOHUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// The advice for a block on pages of that kind.
void Advise(void* block, size_t bytes, LARGE_BLOCK_PAGES pages)
{
    if (pages == LARGE_BLOCK_PAGES::kSmall)
        AdviseSmall(block, bytes);
    else
        AdviseHuge(block, bytes);
}

} // namespace

void* AllocLargeBlock(size_t bytes, LARGE_BLOCK_PAGES pages)
{
    if (bytes == 0)
        return nullptr;
    const size_t size = PageRounded(bytes);
    void* block = MapAligned(size);
    if (!block)
        return nullptr;
    Advise(block, size, pages);
    ShowToLeakChecker(block, size);
    return block;
}

void* GrowLargeBlock(void* block, size_t oldBytes, size_t newBytes, LARGE_BLOCK_PAGES pages)
{
    if (!block)
        return AllocLargeBlock(newBytes, pages);
    const size_t oldSize = PageRounded(oldBytes);
    const size_t newSize = PageRounded(newBytes);
    if (newSize <= oldSize)
        return block;
    // Advice asked for a part of the block (AdviseHugePages) splits its
    // mapping in two, and the system moves only a range of one mapping: the
    // whole block takes its own kind of pages again first, which joins the
    // parts. Should it stay split, the content is copied into a new block.
    Advise(block, oldSize, pages);
    HideFromLeakChecker(block, oldSize);
    void* moved = mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        ShowToLeakChecker(block, oldSize);
        void* copy = AllocLargeBlock(newSize, pages);
        if (!copy)
            return nullptr;
        std::memcpy(copy, block, oldSize);
        FreeLargeBlock(block, oldBytes);
        return copy;
    }
    Advise(moved, newSize, pages);
    ShowToLeakChecker(moved, newSize);
    return moved;
}

bool PrefaultPages(void* start, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    uintptr_t first = 0, end = 0;
    if (!WholeUnitsInside(start, bytes, kPage, &first, &end))
        return true;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)start;
    (void)bytes;
    return false;
#endif
}

void ReleaseLargeBlockPages(void* start, size_t bytes)
{
    uintptr_t first = 0, end = 0;
    if (WholeUnitsInside(start, bytes, kPage, &first, &end))
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

bool AdviseHugePages(void* start, size_t bytes)
{
    uintptr_t first = 0, end = 0;
    if (!WholeUnitsInside(start, bytes, kHugePage, &first, &end))
        return true;
#ifdef MADV_HUGEPAGE
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

void KeepFreedHeapMemory()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 8 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)kept;
}

int32_t HugePagesAllowedAt(const void* address)
{
    // The mapping's own report: its header line gives its range, and its
    // "THPeligible" line says whether its pages may be huge ones.
    std::FILE* maps = std::fopen("/proc/self/smaps", "r");
    if (!maps)
        return -1;
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    int32_t answer = -1;
    char line[512];
    while (answer < 0 && std::fgets(line, sizeof line, maps)) {
        uintmax_t first = 0;
        uintmax_t end = 0;
        char dash = 0;
        if (std::sscanf(line, "%jx%c%jx", &first, &dash, &end) == 3 && dash == '-') {
            inside = at >= first && at < end;
            continue;
        }
        int eligible = 0;
        if (inside && std::sscanf(line, "THPeligible: %d", &eligible) == 1)
            answer = eligible ? 1 : 0;
    }
    std::fclose(maps);
    return answer;
}

void FreeLargeBlock(void* block, size_t bytes)
{
    if (block && bytes > 0) {
        HideFromLeakChecker(block, PageRounded(bytes));
        munmap(block, PageRounded(bytes));
    }
}

} // namespace platform

// The file may share a unity-build unit with others.
#undef BREVANTA_ADDRESS_SANITIZER
