// TEXT_ARENA: an allocator for many short texts that all end together, such
// as the names of one memory's clusters.
//
// Texts are cut one after the other from blocks of kBlockBytes taken from the
// common heap: no header, no alignment (they are chars), so a text of n bytes
// costs n bytes instead of a heap block with its header and rounding. A text
// longer than a block gets a block of its own. Free gives the bytes back only
// when they are the last ones cut (a text freed or regrown right after it was
// made); any other freed or outgrown text keeps its bytes until Release hands
// every block back at once. The owner calls Release only
// when no text of the arena is in use any more.
//
// No lock: the arena belongs to its owner's lock.
#pragma once

#include "core/allocator.h"

#include <cstddef>
#include <cstdint>

class TEXT_ARENA final : public ALLOCATOR {
public:
    static constexpr size_t kBlockBytes = 64 * 1024;

    TEXT_ARENA() = default;
    TEXT_ARENA(const TEXT_ARENA&) = delete;
    TEXT_ARENA& operator=(const TEXT_ARENA&) = delete;
    ~TEXT_ARENA() { Release(); }

    // Null for a size of 0 or when the heap refuses the block.
    void* Alloc(size_t size) override;
    void Free(void* block) override;
    // In place when block is the last text cut and the rest of its block has
    // room; else a new text with the first oldSize bytes copied (the old one
    // abandoned).
    void* Realloc(void* block, size_t newSize, size_t oldSize) override;

    // Every block back to the heap; the arena is empty and usable again.
    void Release();

    // Bytes of texts cut and not given back: live texts, and the freed or
    // outgrown ones that wait for Release.
    size_t BytesCut() const { return bytesCut_; }
    // Bytes taken from the heap, block headers included.
    size_t BytesReserved() const { return bytesReserved_; }

private:
    struct BLOCK;

    char* NewBlock(size_t size);

    BLOCK* blocks_ = nullptr; // the newest first
    char* cursor_ = nullptr;  // the next free byte of the current block
    char* end_ = nullptr;     // the end of the current block
    char* last_ = nullptr;    // the last text cut from the current block
    size_t lastSize_ = 0;
    size_t bytesCut_ = 0;
    size_t bytesReserved_ = 0;
};
