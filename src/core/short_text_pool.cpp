// SHORT_TEXT_POOL: slots cut from shared blocks, reused by size (short_text_pool.h).
#include "core/short_text_pool.h"

#include "core/common_heap.h"
#include "core/spin_lock.h"

#include <cstring>
#include <new>

// The header in front of each block's slots: the chain and the block's size.
// Two words keep the slots behind it 8-byte aligned.
struct SHORT_TEXT_POOL::BLOCK {
    BLOCK* next;
    size_t bytes;
};

SHORT_TEXT_POOL& SHORT_TEXT_POOL::Shared()
{
    alignas(SHORT_TEXT_POOL) static unsigned char storage[sizeof(SHORT_TEXT_POOL)];
    static SHORT_TEXT_POOL* const pool = new (storage) SHORT_TEXT_POOL(!kCommonHeapPerPiece);
    return *pool;
}

// A free slot holds the next free slot of its size in its first bytes; a
// slot may sit at any multiple of kGrain, so the address is copied, not read
// through a pointer.
void SHORT_TEXT_POOL::PushFreeLocked(char* slot, size_t slotBytes)
{
    char*& head = freeLists_[slotBytes / kGrain];
    std::memcpy(slot, &head, sizeof head);
    head = slot;
}

char* SHORT_TEXT_POOL::CutLocked(size_t slot)
{
    if (static_cast<size_t>(end_ - cursor_) < slot) {
        // The rest of the block serves a later text of its size.
        const size_t rest = static_cast<size_t>(end_ - cursor_);
        if (rest >= kSmallestSlot)
            PushFreeLocked(cursor_, rest);
        void* raw = CommonHeapAlloc(sizeof(BLOCK) + kBlockBytes);
        if (!raw)
            return nullptr;
        BLOCK* block = static_cast<BLOCK*>(raw);
        block->next = blocks_;
        block->bytes = sizeof(BLOCK) + kBlockBytes;
        blocks_ = block;
        bytesReserved_ += block->bytes;
        cursor_ = reinterpret_cast<char*>(block + 1);
        end_ = cursor_ + kBlockBytes;
    }
    char* text = cursor_;
    cursor_ += slot;
    return text;
}

char* SHORT_TEXT_POOL::Take(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const size_t slot = SlotBytes(bytes);
    SPIN_GUARD guard(&lock_);
    if (slot > kLargestSlot || !slotsFromBlocks_) {
        char* text = static_cast<char*>(CommonHeapAlloc(bytes));
        if (text) {
            bytesInUse_ += bytes;
            bytesReserved_ += bytes;
        }
        return text;
    }
    char*& head = freeLists_[slot / kGrain];
    char* text = head;
    if (text)
        std::memcpy(&head, text, sizeof head);
    else
        text = CutLocked(slot);
    if (text)
        bytesInUse_ += slot;
    return text;
}

void SHORT_TEXT_POOL::Give(char* text, size_t bytes)
{
    if (!text || bytes == 0)
        return;
    const size_t slot = SlotBytes(bytes);
    SPIN_GUARD guard(&lock_);
    if (slot > kLargestSlot || !slotsFromBlocks_) {
        CommonHeapFree(text);
        bytesInUse_ -= bytes;
        bytesReserved_ -= bytes;
        return;
    }
    PushFreeLocked(text, slot);
    bytesInUse_ -= slot;
}

void SHORT_TEXT_POOL::Release()
{
    SPIN_GUARD guard(&lock_);
    while (blocks_) {
        BLOCK* next = blocks_->next;
        bytesReserved_ -= blocks_->bytes;
        CommonHeapFree(blocks_);
        blocks_ = next;
    }
    cursor_ = end_ = nullptr;
    for (char*& head : freeLists_)
        head = nullptr;
    bytesInUse_ = 0;
}
