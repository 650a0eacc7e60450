// SHORT_TEXT_POOL: slots for many short texts that come and go one by one,
// such as the names of clusters.
//
// A text of n bytes (its NUL included) takes a slot of n rounded up to
// kGrain bytes (at least kSmallestSlot), cut from blocks of kBlockBytes that
// come from the common heap: no heap header and no rounding to 16 bytes per
// text. The slot keeps no size of its own: whoever gives a text back says how
// long it was, as the owner of a text knows its length anyway. A slot given
// back goes onto the free list of its size and is the next one of that size
// taken, so a pool never holds more than the most texts of each size that
// were alive at once, however many are made and given back in between. The
// end of a block too short for a request goes onto the free list of its own
// size. Texts longer than kLargestSlot take a heap block each.
//
// Blocks are given back only by Release (a pool of its own in a test): the
// shared pool keeps them for the next texts. Under the address checker the
// shared pool gives every text a heap block of its own, so that a text read
// after it was given back, or past its end, is still reported.
//
// A pool has a spin lock of its own: the shared one serves every memory of
// every thread, and each take and give is a few instructions long.
#pragma once

#include <cstddef>
#include <cstdint>

class SHORT_TEXT_POOL {
public:
    static constexpr size_t kGrain = 4;
    static constexpr size_t kSmallestSlot = 8; // a free slot holds the next one's address
    static constexpr size_t kLargestSlot = 512;
    static constexpr size_t kBlockBytes = 64 * 1024;

    // slotsFromBlocks false: every text a heap block of its own.
    explicit SHORT_TEXT_POOL(bool slotsFromBlocks = true) : slotsFromBlocks_(slotsFromBlocks) {}
    SHORT_TEXT_POOL(const SHORT_TEXT_POOL&) = delete;
    SHORT_TEXT_POOL& operator=(const SHORT_TEXT_POOL&) = delete;
    ~SHORT_TEXT_POOL() { Release(); }

    // The process's pool. Never destroyed: a text may be given back by a
    // destructor that runs after every static one.
    static SHORT_TEXT_POOL& Shared();

    // Room for bytes bytes (the caller's NUL included); null for 0 or when
    // the heap refuses a block.
    char* Take(size_t bytes);
    // Gives back a text that Take(bytes) returned, with the same bytes.
    void Give(char* text, size_t bytes);

    // Every block back to the heap. Only when no text of the pool is in use.
    void Release();

    // The slots of the texts in use (heap blocks of long ones at their size).
    size_t BytesInUse() const { return bytesInUse_; }
    // Blocks taken from the heap, and the heap blocks of long texts.
    size_t BytesReserved() const { return bytesReserved_; }

    // False: every text is a heap block of its own.
    bool SlotsFromBlocks() const { return slotsFromBlocks_; }
    // What a text of bytes bytes counts in BytesInUse.
    size_t BytesCounted(size_t bytes) const
    {
        return slotsFromBlocks_ && SlotBytes(bytes) <= kLargestSlot ? SlotBytes(bytes) : bytes;
    }

    // The slot that a text of bytes bytes takes.
    static size_t SlotBytes(size_t bytes)
    {
        const size_t rounded = (bytes + kGrain - 1) / kGrain * kGrain;
        return rounded < kSmallestSlot ? kSmallestSlot : rounded;
    }

private:
    struct BLOCK;
    static constexpr size_t kSizeClasses = kLargestSlot / kGrain + 1;

    char* CutLocked(size_t slot);
    void PushFreeLocked(char* slot, size_t slotBytes);

    const bool slotsFromBlocks_;
    int32_t lock_ = 0;
    BLOCK* blocks_ = nullptr; // the newest first
    char* cursor_ = nullptr;  // the next byte of the newest block never cut
    char* end_ = nullptr;
    char* freeLists_[kSizeClasses] = {};
    size_t bytesInUse_ = 0;
    size_t bytesReserved_ = 0;
};
