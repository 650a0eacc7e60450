// ELEMENT_POOL: chunks, the page table, the free list and the live list (when kept).
#include "core/element_pool.h"

#include "core/common_heap.h"
#include "core/compact_address.h"
#include "core/pool_chunk_heap.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kChunkHeaderSize = 2 * sizeof(void*);
// Pages a pool may number: the last page's numbers stay below kNoCell.
constexpr int32_t kMaxPages = (1 << (32 - ELEMENT_POOL::kPageShift)) - 1;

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

void ELEMENT_POOL::Init(int32_t recordSize, POOL_LIVE_LIST list)
{
    liveList = list == POOL_LIVE_LIST_KEPT ? POOL_LIVE_LIST_KEPT : POOL_LIVE_LIST_NONE;
    liveHead = nullptr;
    liveCount = 0;
    chunkHead = nullptr;
    freeHead = nullptr;
    cursor = nullptr;
    end = nullptr;
    capacity = 0;
    cellSize = CellSizeFor(recordSize, liveList);
    pages = inlinePages;
    pageCount = 0;
    pageRoom = kInlinePages;
    cursorNumber = 0;
    liveHeadNumber = 0;
    freeLink = POOL_FREE_LINK_POINTER;
    namesChunks = false;
}

void ELEMENT_POOL::KeepCompactFreeLinks()
{
    if (chunkHead == nullptr && capacity == 0) {
        freeLink = POOL_FREE_LINK_COMPACT;
        namesChunks = true;
    }
}

void ELEMENT_POOL::NameChunksAhead()
{
    if (chunkHead == nullptr && capacity == 0)
        namesChunks = true;
}

uint8_t* ELEMENT_POOL::NextFree(const uint8_t* cell) const
{
    if (freeLink == POOL_FREE_LINK_COMPACT) {
        uint32_t compact = 0;
        std::memcpy(&compact, cell, sizeof compact);
        return static_cast<uint8_t*>(AddressOfCompact(compact));
    }
    return FreeLink(const_cast<uint8_t*>(cell));
}

void ELEMENT_POOL::PushFree(uint8_t* cell)
{
    if (freeLink == POOL_FREE_LINK_COMPACT) {
        // Every cell's range was named when its chunk came: this cannot fail.
        const uint32_t compact = CompactAddressOf(freeHead);
        std::memcpy(cell, &compact, sizeof compact);
    } else {
        FreeLink(cell) = freeHead;
    }
    freeHead = cell;
}

uint8_t* ELEMENT_POOL::AddChunk(int32_t n, uint32_t* firstNumber)
{
    // A failed or absurd request changes nothing: the next take simply tries
    // again instead of running over a chunk that does not exist.
    if (n < 1 || n > INT_MAX - capacity)
        return nullptr;
    // Without a live list no cell is ever looked up by number: no pages.
    const int32_t chunkPages = KeepsLiveList() ? (n - 1) / kPageCells + 1 : 0;
    if (chunkPages > kMaxPages - pageCount)
        return nullptr;
    if (pageCount + chunkPages > pageRoom) {
        int32_t room = pageRoom;
        while (room < pageCount + chunkPages)
            room = room > kMaxPages / 2 ? kMaxPages : room * 2;
        uint8_t** grown = static_cast<uint8_t**>(CommonHeapAlloc(static_cast<size_t>(room) * sizeof(uint8_t*)));
        if (!grown)
            return nullptr;
        std::memcpy(grown, pages, static_cast<size_t>(pageCount) * sizeof(uint8_t*));
        if (pages != inlinePages)
            CommonHeapFree(pages);
        pages = grown;
        pageRoom = room;
    }
    const size_t bytes = kChunkHeaderSize + static_cast<size_t>(n) * static_cast<size_t>(cellSize);
    uint8_t* chunk = static_cast<uint8_t*>(PoolChunkAlloc(bytes));
    if (!chunk)
        return nullptr;
    if (namesChunks && !NameCompactRange(chunk, bytes)) {
        PoolChunkFree(chunk, bytes);
        return nullptr;
    }
    ChunkLink(chunk) = chunkHead;
    ChunkBytes(chunk) = bytes;
    chunkHead = chunk;
    capacity += n;
    uint8_t* first = chunk + kChunkHeaderSize;
    const size_t pageBytes = static_cast<size_t>(kPageCells) * static_cast<size_t>(cellSize);
    if (firstNumber)
        *firstNumber = static_cast<uint32_t>(pageCount) << kPageShift;
    for (int32_t p = 0; p < chunkPages; ++p)
        pages[pageCount++] = first + static_cast<size_t>(p) * pageBytes;
    return first;
}

bool ELEMENT_POOL::StartChunk()
{
    uint32_t first = 0;
    uint8_t* cell = AddChunk(kChunkCells, &first);
    if (!cell)
        return false;
    cursor = cell;
    end = cell + static_cast<size_t>(kChunkCells) * static_cast<size_t>(cellSize);
    cursorNumber = first;
    return true;
}

// The cell Acquire hands out, with its number in *number in a pool that
// keeps its live list (a free cell holds its own number in its next link).
inline uint8_t* ELEMENT_POOL::AcquireNumbered(uint32_t* number)
{
    // The cell the next take will write is fetched now, so that its lines
    // arrive while the caller fills this one: cells given back lie anywhere,
    // and in a memory larger than the cache even the next never-used cell
    // is far.
    if (freeHead) {
        uint8_t* cell = freeHead;
        freeHead = NextFree(cell);
        if (KeepsLiveList())
            *number = Links(cell)[0];
        if (freeHead)
            FetchCell(freeHead);
        return cell;
    }
    if (cursor >= end && !StartChunk())
        return nullptr;
    uint8_t* cell = cursor;
    cursor += cellSize;
    *number = cursorNumber++;
    if (cursor < end)
        FetchCell(cursor);
    return cell;
}

uint8_t* ELEMENT_POOL::Acquire()
{
    uint32_t number = kNoCell;
    return AcquireNumbered(&number);
}

uint8_t* ELEMENT_POOL::Take()
{
    if (!KeepsLiveList()) {
        uint8_t* cell = Acquire();
        if (cell)
            ++liveCount;
        return cell;
    }
    // The pool's fields are read before the links are written, which the
    // compiler must otherwise assume may overwrite them.
    uint32_t number = kNoCell;
    uint8_t* cell = AcquireNumbered(&number);
    if (!cell)
        return nullptr;
    uint8_t* head = liveHead;
    const uint32_t headNumber = liveHeadNumber;
    const int32_t count = liveCount;
    uint32_t* links = Links(cell);
    links[1] = kNoCell;
    links[0] = head ? headNumber : kNoCell;
    if (head)
        Links(head)[1] = number;
    liveHead = cell;
    liveHeadNumber = number;
    liveCount = count + 1;
    return cell;
}

void ELEMENT_POOL::Give(void* given)
{
    if (!given)
        return;
    uint8_t* cell = static_cast<uint8_t*>(given);
    if (!KeepsLiveList()) {
        PushFree(cell);
        --liveCount;
        return;
    }
    uint32_t* links = Links(cell);
    const uint32_t next = links[0];
    const uint32_t prev = links[1];
    // The cell's own number is its neighbour's link to it, or the head's.
    uint32_t number = liveHeadNumber;
    if (liveHead == cell) {
        liveHead = CellAt(next);
        liveHeadNumber = next;
    }
    if (prev != kNoCell) {
        uint32_t* prevLinks = Links(CellAt(prev));
        number = prevLinks[0];
        prevLinks[0] = next;
    }
    if (next != kNoCell)
        Links(CellAt(next))[1] = prev;
    links[0] = number;
    PushFree(cell);
    --liveCount;
}

void ELEMENT_POOL::Reserve(int32_t n)
{
    uint32_t first = 0;
    uint8_t* cell = AddChunk(n, &first);
    if (!cell)
        return;
    cursor = cell;
    cursorNumber = first;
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
        if (namesChunks)
            ForgetCompactRange(chunk, ChunkBytes(chunk));
        PoolChunkFree(chunk, ChunkBytes(chunk));
        chunk = previous;
    }
    chunkHead = nullptr;
    freeHead = nullptr;
    cursor = nullptr;
    end = nullptr;
    capacity = 0;
    if (pages != inlinePages)
        CommonHeapFree(pages);
    pages = inlinePages;
    pageCount = 0;
    pageRoom = kInlinePages;
    cursorNumber = 0;
}
