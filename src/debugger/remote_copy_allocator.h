// REMOTE_COPY_ALLOCATOR: where every copy of the watched process's objects,
// arrays and texts lives. A bump allocator with a 10 MB first block and
// overflow blocks when full; its blocks come zeroed, so a copy never holds
// stale bytes; a reload drops all of them at once.
#pragma once

#include "core/allocator.h"
#include "core/dyn_array.h"

#include <cstddef>
#include <cstdint>

class REMOTE_COPY_ALLOCATOR final : public ALLOCATOR {
public:
    static constexpr size_t kFirstBlockSize = 0xA00000;
    // A request larger than this is refused (null): the counts it is sized by
    // come from another process.
    static constexpr size_t kMaxAlloc = 0x10000000;

    REMOTE_COPY_ALLOCATOR() = default;
    REMOTE_COPY_ALLOCATOR(const REMOTE_COPY_ALLOCATOR&) = delete;
    REMOTE_COPY_ALLOCATOR& operator=(const REMOTE_COPY_ALLOCATOR&) = delete;
    ~REMOTE_COPY_ALLOCATOR();

    // Reserves the first block; false when the heap refuses it.
    bool Reserve();

    // size zeroed bytes, 16-aligned; null when refused.
    void* Alloc(size_t size) override;
    // The last block handed out goes back; any other stays until Reset.
    void Free(void* block) override;
    void* Realloc(void* block, size_t newSize, size_t oldSize) override;

    // Drops every copy; keeps the first block.
    void Reset();

    // Bytes handed out and bytes reserved, over every block.
    size_t UsedBytes() const;
    size_t CapacityBytes() const;

private:
    struct BLOCK {
        uint8_t* data;
        size_t size;
        size_t used;
    };
    DYN_ARRAY<BLOCK> blocks_;
    void* last_ = nullptr; // the block Free can give back
    size_t lastSize_ = 0;
};
