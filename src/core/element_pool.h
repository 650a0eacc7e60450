// ELEMENT_POOL: the fixed-cell pool behind every registered record type.
//
// Cells come from chunks and are never given back while the pool lives: freed cells go to a free list (reused last in,
// first out, before any never-used cell), live cells sit on a doubly linked
// list so that a type can walk its instances. A pool has no lock: its type's
// lock ("%s CS") is held around every take, give and reserve.
//
// 64-bit layout: a cell is the record rounded up to 8 bytes followed by two
// pointer links (next, then previous live cell); while a cell is free, its
// first 8 bytes hold the free-list link instead. A chunk opens with a
// two-pointer header (the previously allocated chunk, then the chunk's size in
// bytes, which also keeps the cells 16-byte aligned) followed by its cells.
// Chunks come from the pool chunk heap (core/pool_chunk_heap.h). One class serves
// every record size, so the cell size is a field of the pool.
#pragma once

#include <cstdint>

struct ELEMENT_POOL {
    // Live list.
    uint8_t* liveHead;   // most recently taken live cell; null when none
    int32_t liveCount;
    // Chunk part: some users keep only these five fields.
    uint8_t* chunkHead;  // most recently allocated chunk; null when none
    uint8_t* freeHead;   // most recently given-back cell; null when none
    uint8_t* cursor;     // next never-used cell of the newest chunk
    uint8_t* end;        // end of the newest chunk's cells
    int32_t capacity;    // cells in all chunks
    // Not part of the chunk part: FreeChunks keeps it.
    int32_t cellSize;

    // Cells that a chunk made on demand holds, whatever the capacity reached.
    static constexpr int32_t kChunkCells = 100;

    // Cell size for records of recordSize bytes.
    static constexpr int32_t CellSizeFor(int32_t recordSize)
    {
        return ((recordSize < 1 ? 1 : recordSize) + 7) / 8 * 8 + 2 * static_cast<int32_t>(sizeof(void*));
    }

    // An empty pool (all fields 0) for records of recordSize bytes. Pools have
    // no destructor: their chunks live until FreeChunks.
    void Init(int32_t recordSize);

    // Allocates one chunk of n cells and links it at the chunk head; capacity
    // grows by n. Returns its first cell; the caller points cursor and end at
    // it. Null (and nothing changed) when n < 1 or the heap refuses.
    uint8_t* AddChunk(int32_t n);

    // A cell from the chunk part: the free head, else the cell at the cursor,
    // else the first cell of a new chunk of kChunkCells. Not cleared, not
    // linked. Null only when the heap refuses a chunk.
    uint8_t* Acquire();

    // Acquire, then link the cell as the new live head. Null when Acquire fails.
    uint8_t* Take();

    // Unlinks a live cell and pushes it on the free list; its record bytes
    // beyond the first 8 are left as they were. Null is ignored.
    void Give(void* cell);

    // A chunk of exactly n cells becomes the current one, so that the next n
    // takes need no allocation; never-used cells of the previous chunk are
    // abandoned. Does nothing when n < 1 or the heap refuses.
    void Reserve(int32_t n);

    // Bytes of the chunks that n more takes would ask the heap for: the
    // never-used cells of the newest chunk serve first; cells on the free
    // list are not counted.
    int64_t ChunkBytesFor(int64_t n) const;

    // Frees every chunk and clears the chunk part. Live records are neither
    // walked nor destroyed: the live list fields are left as they are.
    void FreeChunks();

    // Live-list links of a live cell.
    uint8_t* NextLive(const void* cell) const { return Links(cell)[0]; }
    uint8_t* PrevLive(const void* cell) const { return Links(cell)[1]; }

private:
    static constexpr int32_t kCacheLine = 64;

    // Asks for every line of a cell about to be written.
    void FetchCell(const uint8_t* cell) const;

    uint8_t** Links(const void* cell) const
    {
        return reinterpret_cast<uint8_t**>(static_cast<uint8_t*>(const_cast<void*>(cell)) + cellSize -
                                           2 * static_cast<int32_t>(sizeof(void*)));
    }
};
