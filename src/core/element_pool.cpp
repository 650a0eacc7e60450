// ELEMENT_POOL: chunks, the free list and the live list.
#include "core/element_pool.h"

#include "core/pool_chunk_heap.h"

#include <climits>
#include <cstddef>

namespace {

constexpr size_t kChunkHeaderSize = 2 * sizeof(void*);

uint8_t*& FreeLink(uint8_t* cell)
{
    return *reinterpret_cast<uint8_t**>(cell);
}

uint8_t*& ChunkLink(uint8_t* chunk)
{
    return *reinterpret_cast<uint8_t**>(chunk);
}

// The header's second word: the chunk's size, which its heap needs back.
size_t& ChunkBytes(uint8_t* chunk)
{
    return *reinterpret_cast<size_t*>(chunk + sizeof(uint8_t*));
}

} // namespace

void ELEMENT_POOL::FetchCell(const uint8_t* cell) const
{
    for (int32_t offset = 0; offset < cellSize; offset += kCacheLine)
        __builtin_prefetch(cell + offset, 1);
    __builtin_prefetch(cell + cellSize - 1, 1);
}

void ELEMENT_POOL::Init(int32_t recordSize)
{
    liveHead = nullptr;
    liveCount = 0;
    chunkHead = nullptr;
    freeHead = nullptr;
    cursor = nullptr;
    end = nullptr;
    capacity = 0;
    cellSize = CellSizeFor(recordSize);
}

uint8_t* ELEMENT_POOL::AddChunk(int32_t n)
{
    // A failed or absurd request changes nothing: the next take simply tries
    // again instead of running over a chunk that does not exist.
    if (n < 1 || n > INT_MAX - capacity)
        return nullptr;
    const size_t bytes = kChunkHeaderSize + static_cast<size_t>(n) * static_cast<size_t>(cellSize);
    uint8_t* chunk = static_cast<uint8_t*>(PoolChunkAlloc(bytes));
    if (!chunk)
        return nullptr;
    ChunkLink(chunk) = chunkHead;
    ChunkBytes(chunk) = bytes;
    chunkHead = chunk;
    capacity += n;
    return chunk + kChunkHeaderSize;
}

uint8_t* ELEMENT_POOL::Acquire()
{
    // The cell the next take will write is fetched now, so that its lines
    // arrive while the caller fills this one: cells given back lie anywhere,
    // and in a memory larger than the cache even the next never-used cell
    // is far.
    if (freeHead) {
        uint8_t* cell = freeHead;
        freeHead = FreeLink(cell);
        if (freeHead)
            FetchCell(freeHead);
        return cell;
    }
    if (cursor < end) {
        uint8_t* cell = cursor;
        cursor += cellSize;
        if (cursor < end)
            FetchCell(cursor);
        return cell;
    }
    uint8_t* cell = AddChunk(kChunkCells);
    if (!cell)
        return nullptr;
    cursor = cell + cellSize;
    end = cell + static_cast<size_t>(kChunkCells) * static_cast<size_t>(cellSize);
    return cell;
}

uint8_t* ELEMENT_POOL::Take()
{
    uint8_t* cell = Acquire();
    if (!cell)
        return nullptr;
    uint8_t** links = Links(cell);
    links[1] = nullptr;
    links[0] = liveHead;
    if (liveHead)
        Links(liveHead)[1] = cell;
    liveHead = cell;
    ++liveCount;
    return cell;
}

void ELEMENT_POOL::Give(void* given)
{
    if (!given)
        return;
    uint8_t* cell = static_cast<uint8_t*>(given);
    uint8_t** links = Links(cell);
    uint8_t* next = links[0];
    uint8_t* prev = links[1];
    if (liveHead == cell)
        liveHead = next;
    if (prev)
        Links(prev)[0] = next;
    if (next)
        Links(next)[1] = prev;
    FreeLink(cell) = freeHead;
    freeHead = cell;
    --liveCount;
}

void ELEMENT_POOL::Reserve(int32_t n)
{
    uint8_t* cell = AddChunk(n);
    if (!cell)
        return;
    cursor = cell;
    end = cell + static_cast<size_t>(n) * static_cast<size_t>(cellSize);
}

int64_t ELEMENT_POOL::ChunkBytesFor(int64_t n) const
{
    const int64_t unused = cursor < end ? (end - cursor) / cellSize : 0;
    if (n <= unused)
        return 0;
    const int64_t chunks = (n - unused + kChunkCells - 1) / kChunkCells;
    return chunks * (static_cast<int64_t>(kChunkHeaderSize) + int64_t{kChunkCells} * cellSize);
}

void ELEMENT_POOL::FreeChunks()
{
    uint8_t* chunk = chunkHead;
    while (chunk) {
        uint8_t* previous = ChunkLink(chunk);
        PoolChunkFree(chunk, ChunkBytes(chunk));
        chunk = previous;
    }
    chunkHead = nullptr;
    freeHead = nullptr;
    cursor = nullptr;
    end = nullptr;
    capacity = 0;
}
