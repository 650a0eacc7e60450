// Large blocks on Linux: anonymous private mappings, grown with mremap and
// advised for transparent huge pages or against them; and the C library
// heap's thresholds.
#include "platform/large_block.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define BREVANTA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVANTA_LEAK_CHECKED 1
#endif
#endif
#ifdef BREVANTA_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// The leak checker scans the heap, not private mappings: pointers kept in a
// large block (pool chunks of elements that own heap records) are shown to it
// as roots, or what they hold would be reported as leaked.
void ShowToLeakChecker(void* block, size_t size)
{
#ifdef BREVANTA_LEAK_CHECKED
    __lsan_register_root_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}

void HideFromLeakChecker(void* block, size_t size)
{
#ifdef BREVANTA_LEAK_CHECKED
    __lsan_unregister_root_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}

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
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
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
    HideFromLeakChecker(block, oldSize);
    void* moved = mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        ShowToLeakChecker(block, oldSize);
        return nullptr;
    }
    Advise(moved, newSize, pages);
    ShowToLeakChecker(moved, newSize);
    return moved;
}

bool PrefaultPages(void* start, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t kPage = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kPage - 1);
    if (!start || end <= first)
        return true;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)start;
    (void)bytes;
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
#undef BREVANTA_LEAK_CHECKED
