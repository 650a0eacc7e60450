// REMOTE_COPY_ALLOCATOR: bump allocation of the debugger's copies.
#include "debugger/remote_copy_allocator.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kAlign = 16;

size_t RoundUp(size_t size)
{
    // Adding 15 and clearing the low four bits works because kAlign is a power of two: 1 becomes
    // 16, 16 stays 16, 17 becomes 32.
    return (size + kAlign - 1) & ~(kAlign - 1);
}

} // namespace

REMOTE_COPY_ALLOCATOR::~REMOTE_COPY_ALLOCATOR()
{
    for (int32_t i = 0; i < blocks_.count; ++i)
        std::free(blocks_[i].data);
    blocks_.Free();
}

bool REMOTE_COPY_ALLOCATOR::Reserve()
{
    if (blocks_.count > 0)
        return true;
    uint8_t* data = static_cast<uint8_t*>(std::aligned_alloc(kAlign, kFirstBlockSize));
    if (!data)
        return false;
    *blocks_.Push() = BLOCK{data, kFirstBlockSize, 0};
    return true;
}

void* REMOTE_COPY_ALLOCATOR::Alloc(size_t size)
{
    if (size == 0 || size > kMaxAlloc)
        return nullptr;
    const size_t rounded = RoundUp(size);
    BLOCK* block = blocks_.count > 0 ? &blocks_[blocks_.count - 1] : nullptr;
    // Only the newest block is tried; what is left at the end of an older one stays unused until
    // Reset.
    if (!block || block->size - block->used < rounded) {
        // A request larger than the usual block gets one of its own size, already a multiple of 16
        // as aligned_alloc requires.
        const size_t blockSize = rounded > kFirstBlockSize ? rounded : kFirstBlockSize;
        uint8_t* data = static_cast<uint8_t*>(std::aligned_alloc(kAlign, blockSize));
        if (!data)
            return nullptr;
        block = blocks_.Push();
        *block = BLOCK{data, blockSize, 0};
    }
    uint8_t* result = block->data + block->used;
    block->used += rounded;
    // Fresh blocks are uninitialised, and Free and Reset hand out used bytes again, so each
    // allocation is cleared here.
    std::memset(result, 0, rounded);
    last_ = result;
    lastSize_ = rounded;
    return result;
}

void REMOTE_COPY_ALLOCATOR::Free(void* pointer)
{
    // Only the latest allocation can be given back, and just one step: last_ is then null, so
    // freeing the one before it does nothing.
    if (!pointer || pointer != last_ || blocks_.count == 0)
        return;
    blocks_[blocks_.count - 1].used -= lastSize_;
    last_ = nullptr;
    lastSize_ = 0;
}

void* REMOTE_COPY_ALLOCATOR::Realloc(void* pointer, size_t newSize, size_t oldSize)
{
    // The old bytes are never extended or released, so they stay readable, also when this fails.
    void* grown = Alloc(newSize);
    if (grown && pointer)
        std::memcpy(grown, pointer, oldSize < newSize ? oldSize : newSize);
    return grown;
}

void REMOTE_COPY_ALLOCATOR::Reset()
{
    // The first block is kept for reuse; every pointer handed out earlier is invalid from here on.
    for (int32_t i = 1; i < blocks_.count; ++i)
        std::free(blocks_[i].data);
    if (blocks_.count > 1)
        blocks_.count = 1;
    if (blocks_.count == 1)
        blocks_[0].used = 0;
    last_ = nullptr;
    lastSize_ = 0;
}

size_t REMOTE_COPY_ALLOCATOR::UsedBytes() const
{
    size_t used = 0;
    // Counts rounded sizes: a 20-byte request adds 32.
    for (int32_t i = 0; i < blocks_.count; ++i)
        used += blocks_[i].used;
    return used;
}

size_t REMOTE_COPY_ALLOCATOR::CapacityBytes() const
{
    size_t capacity = 0;
    for (int32_t i = 0; i < blocks_.count; ++i)
        capacity += blocks_[i].size;
    return capacity;
}
