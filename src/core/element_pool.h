// ELEMENT_POOL: the fixed-cell pool behind every registered record type.
//
// Cells come from chunks and are never given back while the pool lives: freed cells go to a free list (reused last in,
// first out, before any never-used cell). A pool made with a live list also
// keeps its live cells on a doubly linked list so that its type can walk its
// instances; a pool without one only counts them, and its cells are 8 bytes
// smaller. A pool has no lock: its type's lock ("%s CS") is held around every
// take, give and reserve.
//
// Layout: a cell is the record rounded up to 8 bytes, followed, in a pool
// with a live list, by two 32-bit links (next, then previous live cell). A
// link is a cell number, not an address: half the bytes of two pointers.
// A chunk's cells are numbered from the start of a page of kPageCells
// numbers, and the page table gives the first cell of each page, so a
// number finds its cell with one look-up. The table's first kInlinePages
// entries sit in the pool itself (a pool is never moved or copied), so that
// a small pool needs no heap block for them; a pool without a live list
// numbers no cells and keeps no table. While a cell is free, its first 8
// bytes hold the free-list link and its next link, if any, its own number;
// a pool with compact free links keeps the link in the first 4 bytes only, as
// a compact address (core/compact_address.h), for records of 8 bytes whose
// second word must outlive the release. A
// chunk opens with a two-pointer header (the previously allocated chunk,
// then the chunk's size in bytes, which also keeps the cells 16-byte
// aligned) followed by its cells. Chunks come from the pool chunk heap
// (core/pool_chunk_heap.h). One class serves every record size, so the
// cell size is a field of the pool.
#pragma once

#include <cstdint>

// How a free cell holds the next free cell: a pointer in its first 8 bytes,
// or a compact address in its first 4 (the cell's later bytes untouched).
enum POOL_FREE_LINK : int32_t {
    POOL_FREE_LINK_POINTER = 0,
    POOL_FREE_LINK_COMPACT = 1,
};

// Whether a pool links its live cells so that they can be walked.
enum POOL_LIVE_LIST : int32_t {
    POOL_LIVE_LIST_NONE = 0, // counts only; no walk
    POOL_LIVE_LIST_KEPT = 1,
};

struct ELEMENT_POOL {
    // Live list.
    uint8_t* liveHead;   // most recently taken live cell; null when none or not kept
    int32_t liveCount;
    uint32_t liveHeadNumber; // liveHead's cell number while liveHead is set
    // Chunk part: some users keep only these five fields.
    uint8_t* chunkHead;  // most recently allocated chunk; null when none
    uint8_t* freeHead;   // most recently given-back cell; null when none
    uint8_t* cursor;     // next never-used cell of the newest chunk
    uint8_t* end;        // end of the newest chunk's cells
    int32_t capacity;    // cells in all chunks
    // Not part of the chunk part: FreeChunks keeps it.
    int32_t cellSize;
    // Cell numbers: the first cell of each page (inlinePages or a heap
    // block), and the cursor's number.
    uint8_t** pages;
    int32_t pageCount;
    int32_t pageRoom;
    uint32_t cursorNumber;
    POOL_LIVE_LIST liveList;

    // Cells that a chunk made on demand holds, whatever the capacity reached.
    static constexpr int32_t kChunkCells = 100;
    // Numbers of a page: a chunk starts a page, so a chunk of kChunkCells
    // leaves the rest of its page's numbers unused (numbers, not memory).
    static constexpr int32_t kPageShift = 7;
    static constexpr int32_t kPageCells = 1 << kPageShift;
    // The link of no cell: the end of the live list.
    static constexpr uint32_t kNoCell = 0xFFFFFFFFu;
    static constexpr int32_t kInlinePages = 16;

    uint8_t* inlinePages[kInlinePages];
    POOL_FREE_LINK freeLink;
    // Whether each chunk's range is named in the compact address table while
    // the chunk lives (NameChunksAhead).
    bool namesChunks;

    // Cell size for records of recordSize bytes.
    static constexpr int32_t CellSizeFor(int32_t recordSize, POOL_LIVE_LIST list)
    {
        return ((recordSize < 1 ? 1 : recordSize) + 7) / 8 * 8 +
               (list == POOL_LIVE_LIST_KEPT ? 2 * static_cast<int32_t>(sizeof(uint32_t)) : 0);
    }

    // An empty pool for records of recordSize bytes, with or without a live
    // list. Pools have no destructor: their chunks live until FreeChunks.
    void Init(int32_t recordSize, POOL_LIVE_LIST list);

    // Makes free cells keep their link as a compact address, so that a free
    // cell's bytes past the first 4 stay as its record left them; every
    // chunk's range is then named ahead (NameChunksAhead). Only before the
    // pool's first chunk: afterwards it does nothing.
    void KeepCompactFreeLinks();

    // Names every chunk's range in the compact address table when the chunk
    // is made, and forgets it when the chunk is freed, for records whose
    // addresses are held as compact addresses: a record is then named
    // without fail, and a chunk whose range the table cannot take is refused
    // as the heap's refusal is (the take fails). Only before the pool's first
    // chunk: afterwards it does nothing.
    void NameChunksAhead();

    // Allocates one chunk of n cells and links it at the chunk head; capacity
    // grows by n. Returns its first cell, and its number in *firstNumber when
    // given; the caller points cursor and end at it. Null (and nothing
    // changed) when n < 1 or the heap refuses.
    uint8_t* AddChunk(int32_t n, uint32_t* firstNumber = nullptr);

    // A cell from the chunk part: the free head, else the cell at the cursor,
    // else the first cell of a new chunk of kChunkCells. Not cleared, not
    // linked. Null only when the heap refuses a chunk.
    uint8_t* Acquire();

    // Acquire, then count the cell live and, when the pool keeps a live list,
    // link it as the new live head. Null when Acquire fails.
    uint8_t* Take();

    // Unlinks a live cell (when linked) and pushes it on the free list; its
    // record bytes beyond the first 8 (beyond the first 4 with compact free
    // links) are left as they were. Null is ignored.
    void Give(void* cell);

    // A chunk of exactly n cells becomes the current one, so that the next n
    // takes need no allocation; never-used cells of the previous chunk are
    // abandoned. Does nothing when n < 1 or the heap refuses.
    void Reserve(int32_t n);

    // Bytes of the chunks that n more takes would ask the heap for: the
    // never-used cells of the newest chunk serve first; cells on the free
    // list are not counted.
    int64_t ChunkBytesFor(int64_t n) const;

    // Frees every chunk and the page table, and clears the chunk part. Live
    // records are neither walked nor destroyed: the live list fields are left
    // as they are.
    void FreeChunks();

    // A walk of the live cells, newest first. A pool without a live list
    // refuses it: KeepsLiveList answers false and FirstLive null, whatever
    // the live count.
    bool KeepsLiveList() const { return liveList == POOL_LIVE_LIST_KEPT; }
    uint8_t* FirstLive() const { return KeepsLiveList() ? liveHead : nullptr; }
    // Live-list links of a live cell of a pool that keeps the list.
    uint8_t* NextLive(const void* cell) const { return KeepsLiveList() ? CellAt(Links(cell)[0]) : nullptr; }
    uint8_t* PrevLive(const void* cell) const { return KeepsLiveList() ? CellAt(Links(cell)[1]) : nullptr; }

private:
    static constexpr int32_t kCacheLine = 64;

    // A new chunk of kChunkCells becomes the current one; false when the
    // heap refuses it.
    bool StartChunk();

    // Asks for every line of a cell about to be written.
    void FetchCell(const uint8_t* cell) const;

    uint8_t* AcquireNumbered(uint32_t* number);

    uint8_t* NextFree(const uint8_t* cell) const;
    void PushFree(uint8_t* cell);

    uint8_t* CellAt(uint32_t number) const
    {
        if (number == kNoCell)
            return nullptr;
        return pages[number >> kPageShift] +
               static_cast<uintptr_t>(number & (kPageCells - 1)) * static_cast<uintptr_t>(cellSize);
    }

    uint32_t* Links(const void* cell) const
    {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(const_cast<void*>(cell)) + cellSize -
                                           2 * static_cast<int32_t>(sizeof(uint32_t)));
    }
};
