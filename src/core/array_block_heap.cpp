// The array heap: small blocks on the common heap, large ones from the
// system, large ones given back kept for the next large array.
#include "core/array_block_heap.h"

#include "core/common_heap.h"
#include "core/spin_lock.h"
#include "platform/large_block.h"

#include <cstring>

namespace {

constexpr bool kHeaders = !kCommonHeapPerPiece;
constexpr platform::LARGE_BLOCK_PAGES kPages = platform::LARGE_BLOCK_PAGES::kSmall;
constexpr size_t kPageBytes = 4096;

// Opens every block: the caller's bytes follow it. A large block's mapping
// starts with it, so that its caller's bytes stay 16-byte aligned.
struct BLOCK_HEADER {
    size_t room;  // the caller's bytes the block holds
    size_t large; // mapped bytes of a large block, header included; 0 on the common heap
};
static_assert(sizeof(BLOCK_HEADER) == 16, "the caller's bytes stay 16-byte aligned");

struct KEPT_BLOCKS {
    int32_t lock = 0;
    BLOCK_HEADER* blocks[kArrayBlocksKept + 1] = {};
    int32_t count = 0;
    size_t bytes = 0; // mapped
};

KEPT_BLOCKS& Kept()
{
    static KEPT_BLOCKS kept;
    return kept;
}

BLOCK_HEADER* HeaderOf(void* block)
{
    return static_cast<BLOCK_HEADER*>(block) - 1;
}

void* BytesOf(BLOCK_HEADER* header)
{
    return header + 1;
}

size_t Mapped(size_t bytes)
{
    return (bytes + sizeof(BLOCK_HEADER) + kPageBytes - 1) / kPageBytes * kPageBytes;
}

// The smallest kept block that holds bytes, taken from the kept ones; null
// when none does.
BLOCK_HEADER* TakeKept(size_t bytes)
{
    KEPT_BLOCKS& kept = Kept();
    SPIN_GUARD guard(&kept.lock);
    int32_t best = -1;
    for (int32_t i = 0; i < kept.count; ++i)
        if (kept.blocks[i]->room >= bytes && (best < 0 || kept.blocks[i]->large < kept.blocks[best]->large))
            best = i;
    if (best < 0)
        return nullptr;
    BLOCK_HEADER* header = kept.blocks[best];
    kept.bytes -= header->large;
    kept.blocks[best] = kept.blocks[--kept.count];
    return header;
}

// A fresh large block of the system's; null when refused.
BLOCK_HEADER* MapLarge(size_t bytes)
{
    const size_t mapped = Mapped(bytes);
    auto* header = static_cast<BLOCK_HEADER*>(platform::AllocLargeBlock(mapped, kPages));
    if (header)
        *header = {mapped - sizeof(BLOCK_HEADER), mapped};
    return header;
}

// Keeps a large block nobody holds any more, within the bounds; the blocks
// past them go back to the system, the smallest first.
void KeepLarge(BLOCK_HEADER* header)
{
    KEPT_BLOCKS& kept = Kept();
    BLOCK_HEADER* released[kArrayBlocksKept + 1] = {};
    size_t releasedBytes[kArrayBlocksKept + 1] = {};
    int32_t releasedCount = 0;
    {
        SPIN_GUARD guard(&kept.lock);
        kept.blocks[kept.count++] = header;
        kept.bytes += header->large;
        while (kept.count > kArrayBlocksKept || kept.bytes > kArrayBytesKept) {
            int32_t smallest = 0;
            for (int32_t i = 1; i < kept.count; ++i)
                if (kept.blocks[i]->large < kept.blocks[smallest]->large)
                    smallest = i;
            released[releasedCount] = kept.blocks[smallest];
            releasedBytes[releasedCount++] = kept.blocks[smallest]->large;
            kept.bytes -= kept.blocks[smallest]->large;
            kept.blocks[smallest] = kept.blocks[--kept.count];
        }
    }
    for (int32_t i = 0; i < releasedCount; ++i)
        platform::FreeLargeBlock(released[i], releasedBytes[i]);
}

} // namespace

void* ArrayBlockAlloc(size_t bytes)
{
    return ArrayBlockRealloc(nullptr, bytes);
}

void* ArrayBlockRealloc(void* block, size_t bytes)
{
    if constexpr (!kHeaders)
        return CommonHeapRealloc(block, bytes);
    BLOCK_HEADER* header = block ? HeaderOf(block) : nullptr;
    if (header && header->room >= bytes)
        return block;
    if (bytes < kArrayBlockLarge) {
        // Small blocks stay on the common heap, which grows them in place
        // where it can.
        auto* grown = static_cast<BLOCK_HEADER*>(CommonHeapRealloc(header, bytes + sizeof(BLOCK_HEADER)));
        if (!grown)
            return nullptr;
        *grown = {bytes, 0};
        return BytesOf(grown);
    }
    // A kept block costs a copy of pages already resident, where the
    // system's fresh pages would cost a fault each.
    BLOCK_HEADER* large = TakeKept(bytes);
    if (!large && header && header->large) {
        auto* grown =
            static_cast<BLOCK_HEADER*>(platform::GrowLargeBlock(header, header->large, Mapped(bytes), kPages));
        if (!grown)
            return nullptr;
        *grown = {Mapped(bytes) - sizeof(BLOCK_HEADER), Mapped(bytes)};
        return BytesOf(grown);
    }
    if (!large)
        large = MapLarge(bytes);
    if (!large)
        return nullptr;
    if (header) {
        std::memcpy(BytesOf(large), block, header->room);
        if (header->large)
            KeepLarge(header);
        else
            CommonHeapFree(header);
    }
    return BytesOf(large);
}

void ArrayBlockFree(void* block)
{
    if (!block)
        return;
    if constexpr (!kHeaders) {
        CommonHeapFree(block);
        return;
    }
    BLOCK_HEADER* header = HeaderOf(block);
    if (header->large)
        KeepLarge(header);
    else
        CommonHeapFree(header);
}

int32_t ArrayBlocksKept()
{
    KEPT_BLOCKS& kept = Kept();
    SPIN_GUARD guard(&kept.lock);
    return kept.count;
}

size_t ArrayBlockBytesKept()
{
    KEPT_BLOCKS& kept = Kept();
    SPIN_GUARD guard(&kept.lock);
    return kept.bytes;
}

void ArrayBlockReleaseKept()
{
    KEPT_BLOCKS& kept = Kept();
    BLOCK_HEADER* released[kArrayBlocksKept + 1] = {};
    int32_t count = 0;
    {
        SPIN_GUARD guard(&kept.lock);
        for (int32_t i = 0; i < kept.count; ++i)
            released[count++] = kept.blocks[i];
        kept.count = 0;
        kept.bytes = 0;
    }
    for (int32_t i = 0; i < count; ++i)
        platform::FreeLargeBlock(released[i], released[i]->large);
}
