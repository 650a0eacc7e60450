// CHUNK_POOL: an arena of byte segments handing out tagged text blocks.
//
// Index of this file:
// [SECTION] Block layout
// [SECTION] CHUNK_POOL
//
// Used as the text pool of the CSV table (segments of at least 4096 bytes) and
// of the translation cache (at least 1024). Blocks are never freed one by one:
// every text lives until the pool is cleared or destroyed. The leftover tail of
// a segment that cannot serve a request becomes a free block that later
// requests may take whole. No lock: a pool belongs to one owner.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Block layout
//-------------------------------------------------------------------------

// Every block is a 4-byte little-endian header {16-bit tag 164, 16-bit payload
// size} followed by its payload; the pool hands out the payload's address. A
// free block keeps the address of the next free block in the first bytes of
// its payload. The size is read unsigned, so a payload may hold up to 65535
// bytes; larger requests are refused rather than wrapped.
struct CHUNK_BLOCK_HEADER {
    uint16_t tag;
    uint16_t size;
};

//-------------------------------------------------------------------------
// [SECTION] CHUNK_POOL
//-------------------------------------------------------------------------

struct CHUNK_POOL {
    static constexpr int32_t kInlineSegments = 32;
    static constexpr uint16_t kBlockTag = 164;
    static constexpr int32_t kHeaderBytes = 4;
    // The smallest block: a header and a 4-byte payload.
    static constexpr int32_t kMinBlockBytes = 8;
    static constexpr int32_t kMaxPayload = 0xFFFF;
    // Default least size of a new segment (the translation cache's pool).
    static constexpr int32_t kSegmentBytes = 1024;

    // Segments beyond the first 32. Its count field holds the number of
    // segments minus 32: -32 while the pool has none.
    DYN_ARRAY<DYN_ARRAY<char>> overflow;
    DYN_ARRAY<char> segments[kInlineSegments];
    // Payload address of the newest free block; null when there is none.
    char* freeBlocks = nullptr;

    // overflowReserve > 0: the overflow array is reserved for that many segments.
    explicit CHUNK_POOL(int32_t overflowReserve = 0);
    ~CHUNK_POOL();
    CHUNK_POOL(const CHUNK_POOL&) = delete;
    CHUNK_POOL& operator=(const CHUNK_POOL&) = delete;

    int32_t SegmentCount() const { return overflow.count + kInlineSegments; }
    DYN_ARRAY<char>& Segment(int32_t i) { return i < kInlineSegments ? segments[i] : overflow.data[i - kInlineSegments]; }
    const DYN_ARRAY<char>& Segment(int32_t i) const
    {
        return i < kInlineSegments ? segments[i] : overflow.data[i - kInlineSegments];
    }

    // Payload of at least n bytes: the first free block that fits, else a
    // fresh block from the last segment or from a new segment reserved to
    // max(n + 4, segmentBytes). Null when n is negative or above kMaxPayload.
    char* Alloc(int32_t n, int32_t segmentBytes = kSegmentBytes);

    // Unlinks and returns the first free block (newest first) whose payload
    // holds at least n bytes; null when none does.
    char* TakeFreeBlock(int32_t n);

    // The next segment: an inline one while fewer than 32 exist, else a new
    // element of the overflow array. outIndex receives its index.
    DYN_ARRAY<char>* AddSegment(int32_t* outIndex = nullptr);

    // 1 when address lies inside the used bytes of some segment (after its
    // first byte), else 0.
    int Contains(const void* address) const;

    // Frees every segment and the overflow array and forgets the free blocks.
    void Clear();

    // Payload size recorded in a block's header (block: a payload address).
    static int32_t BlockSize(const char* block);
};
