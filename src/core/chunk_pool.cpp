// CHUNK_POOL: segment management and block allocation.
#include "core/chunk_pool.h"

#include <algorithm>
#include <cstring>

namespace {

// The largest block: a segment is never reserved beyond it, so that every
// leftover tail and every absorbed block still fits the 16-bit size.
constexpr int32_t kMaxBlockBytes = CHUNK_POOL::kMaxPayload + CHUNK_POOL::kHeaderBytes;

// A free block links to the next one through its payload; a leftover whose
// payload is shorter than the link stays a tagged block outside the list (a
// 64-bit address does not fit the 4-byte payload of the smallest block).
constexpr int32_t kLinkBytes = static_cast<int32_t>(sizeof(char*));

// Offset of n new bytes at the end of the segment's used bytes. The callers
// have made the room already; growth follows the push factor regardless.
int32_t Extend(DYN_ARRAY<char>& segment, int32_t n)
{
    if (segment.capacity < segment.count + n) {
        int32_t c = segment.capacity;
        while (c < segment.count + n)
            c = (c * 3 + 3) / 2;
        segment.Reserve(c);
    }
    int32_t offset = segment.count;
    segment.count += n;
    return offset;
}

void WriteHeader(char* at, int32_t payload)
{
    CHUNK_BLOCK_HEADER header{CHUNK_POOL::kBlockTag, static_cast<uint16_t>(payload)};
    std::memcpy(at, &header, sizeof header);
}

// Payloads start 4 bytes into their blocks, so links are unaligned: copy them.
char* ReadLink(const char* block)
{
    char* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void WriteLink(char* block, char* next)
{
    std::memcpy(block, &next, sizeof next);
}

} // namespace

CHUNK_POOL::CHUNK_POOL(int32_t overflowReserve)
{
    overflow.count = -kInlineSegments;
    if (overflowReserve > 0)
        overflow.Reserve(overflowReserve);
}

CHUNK_POOL::~CHUNK_POOL()
{
    Clear();
}

int32_t CHUNK_POOL::BlockSize(const char* block)
{
    CHUNK_BLOCK_HEADER header;
    std::memcpy(&header, block - kHeaderBytes, sizeof header);
    return header.size;
}

char* CHUNK_POOL::TakeFreeBlock(int32_t n)
{
    char* previous = nullptr;
    for (char* block = freeBlocks; block; block = ReadLink(block)) {
        if (BlockSize(block) >= n) {
            if (previous)
                WriteLink(previous, ReadLink(block));
            else
                freeBlocks = ReadLink(block);
            return block;
        }
        previous = block;
    }
    return nullptr;
}

DYN_ARRAY<char>* CHUNK_POOL::AddSegment(int32_t* outIndex)
{
    int32_t index = SegmentCount();
    DYN_ARRAY<char>* segment;
    if (index < kInlineSegments) {
        // The overflow count climbs towards 0 while the inline segments fill.
        overflow.count += 1;
        segment = &segments[index];
    } else {
        segment = overflow.Push();
    }
    if (outIndex)
        *outIndex = index;
    return segment;
}

char* CHUNK_POOL::Alloc(int32_t n, int32_t segmentBytes)
{
    // A larger payload would wrap the 16-bit size of its header.
    if (n < 0 || n > kMaxPayload)
        return nullptr;
    if (char* block = TakeFreeBlock(n))
        return block;

    int32_t need = std::max(n + kHeaderBytes, kMinBlockBytes);
    int32_t count = SegmentCount();
    DYN_ARRAY<char>* segment = count > 0 ? &Segment(count - 1) : nullptr;
    if (!segment || segment->capacity - segment->count < need) {
        if (segment) {
            int32_t rest = segment->capacity - segment->count;
            if (rest > 0) {
                char* tail = segment->data + Extend(*segment, rest);
                // A tail too short for a header (never left by this pool) is
                // only marked used.
                if (rest >= kHeaderBytes) {
                    WriteHeader(tail, rest - kHeaderBytes);
                    if (rest - kHeaderBytes >= kLinkBytes) {
                        WriteLink(tail + kHeaderBytes, freeBlocks);
                        freeBlocks = tail + kHeaderBytes;
                    }
                }
            }
        }
        segment = AddSegment();
        int32_t bytes = std::max(need, std::clamp(segmentBytes, kMinBlockBytes, kMaxBlockBytes));
        if (segment->capacity < bytes)
            segment->Reserve(bytes);
    }

    // A tail under 8 bytes could never serve a block: this one absorbs it.
    int32_t rest = segment->capacity - segment->count;
    if (rest - need < kMinBlockBytes && rest <= kMaxBlockBytes)
        need = rest;
    char* block = segment->data + Extend(*segment, need);
    WriteHeader(block, need - kHeaderBytes);
    return block + kHeaderBytes;
}

int CHUNK_POOL::Contains(const void* address) const
{
    // Addresses compare as integers: the address may belong to no segment.
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    int32_t count = SegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const DYN_ARRAY<char>& segment = Segment(i);
        uintptr_t start = reinterpret_cast<uintptr_t>(segment.data);
        if (segment.data && start < at && at < start + static_cast<uintptr_t>(segment.count))
            return 1;
    }
    return 0;
}

void CHUNK_POOL::Clear()
{
    for (DYN_ARRAY<char>& segment : segments)
        segment.Free();
    // Freeing the overflow array destroys every overflow segment with it.
    overflow.Free();
    overflow.count = -kInlineSegments;
    freeBlocks = nullptr;
}
