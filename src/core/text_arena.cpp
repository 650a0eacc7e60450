// TEXT_ARENA: blocks cut in order, given back all at once (text_arena.h).
#include "core/text_arena.h"

#include "core/common_heap.h"

#include <cstring>

// The header in front of each block's texts: the chain and the block's size.
struct TEXT_ARENA::BLOCK {
    BLOCK* next;
    size_t bytes;
};

char* TEXT_ARENA::NewBlock(size_t size)
{
    const size_t bytes = sizeof(BLOCK) + size;
    auto* block = static_cast<BLOCK*>(CommonHeapAlloc(bytes));
    if (!block)
        return nullptr;
    block->next = blocks_;
    block->bytes = bytes;
    blocks_ = block;
    bytesReserved_ += bytes;
    return reinterpret_cast<char*>(block + 1);
}

void* TEXT_ARENA::Alloc(size_t size)
{
    if (size == 0)
        return nullptr;
    if (size > kBlockBytes) {
        // A block of its own; the current block keeps being cut.
        char* text = NewBlock(size);
        if (text)
            bytesCut_ += size;
        return text;
    }
    if (!cursor_ || static_cast<size_t>(end_ - cursor_) < size) {
        char* start = NewBlock(kBlockBytes);
        if (!start)
            return nullptr;
        cursor_ = start;
        end_ = start + kBlockBytes;
        last_ = nullptr;
        lastSize_ = 0;
    }
    char* text = cursor_;
    cursor_ += size;
    last_ = text;
    lastSize_ = size;
    bytesCut_ += size;
    return text;
}

void TEXT_ARENA::Free(void* block)
{
    if (!block)
        return;
    if (block == last_) {
        cursor_ = last_;
        bytesCut_ -= lastSize_;
        last_ = nullptr;
        lastSize_ = 0;
        return;
    }
    // Any other text keeps its bytes until Release: its size is not kept.
}

void* TEXT_ARENA::Realloc(void* block, size_t newSize, size_t oldSize)
{
    if (!block)
        return Alloc(newSize);
    if (block == last_ && static_cast<size_t>(end_ - last_) >= newSize) {
        cursor_ = last_ + newSize;
        bytesCut_ = bytesCut_ - lastSize_ + newSize;
        lastSize_ = newSize;
        return block;
    }
    void* moved = Alloc(newSize);
    if (!moved)
        return nullptr;
    if (oldSize > 0)
        std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    return moved;
}

void TEXT_ARENA::Release()
{
    while (blocks_) {
        BLOCK* next = blocks_->next;
        CommonHeapFree(blocks_);
        blocks_ = next;
    }
    cursor_ = end_ = last_ = nullptr;
    lastSize_ = 0;
    bytesCut_ = bytesReserved_ = 0;
}
