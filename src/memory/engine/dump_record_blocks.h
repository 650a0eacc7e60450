// Records kept while a dump is read, in large blocks of the system's: the
// set grows without copying, and its memory goes back whole at Clear.
#pragma once

#include "platform/large_block.h"

#include <cstddef>
#include <vector>

template <typename T, platform::LARGE_BLOCK_PAGES kPages>
class DUMP_RECORD_BLOCKS {
public:
    DUMP_RECORD_BLOCKS() = default;
    ~DUMP_RECORD_BLOCKS() { Clear(); }
    DUMP_RECORD_BLOCKS(const DUMP_RECORD_BLOCKS&) = delete;
    DUMP_RECORD_BLOCKS& operator=(const DUMP_RECORD_BLOCKS&) = delete;

    // A new last record, not initialised; null when the system refuses a
    // block.
    T* Append()
    {
        if (count_ == blocks_.size() * kBlockRecords) {
            void* block = platform::AllocLargeBlock(kBlockRecords * sizeof(T), kPages);
            if (!block)
                return nullptr;
            blocks_.push_back(static_cast<T*>(block));
        }
        return &At(count_++);
    }
    T& At(size_t k) { return blocks_[k / kBlockRecords][k % kBlockRecords]; }
    const T& At(size_t k) const { return blocks_[k / kBlockRecords][k % kBlockRecords]; }
    size_t Count() const { return count_; }

    // Gives back the blocks whose records all come before record k, which
    // must never be read again (records read once, in order).
    void ReleaseBefore(size_t k)
    {
        for (size_t b = released_; (b + 1) * kBlockRecords <= k && b < blocks_.size(); ++b) {
            platform::FreeLargeBlock(blocks_[b], kBlockRecords * sizeof(T));
            blocks_[b] = nullptr;
            released_ = b + 1;
        }
    }

    // Forgets every record and gives their blocks back.
    void Clear()
    {
        for (T* block : blocks_)
            platform::FreeLargeBlock(block, kBlockRecords * sizeof(T));
        released_ = 0;
        blocks_.clear();
        blocks_.shrink_to_fit();
        count_ = 0;
    }

private:
    // A block fills one huge page: a mapping of whole 2 MB stretches is
    // what the system backs with huge pages where they are asked for.
    static constexpr size_t kBlockRecords = (size_t{2} << 20) / sizeof(T);

    std::vector<T*> blocks_; // null once given back
    size_t count_ = 0;
    size_t released_ = 0; // blocks given back, from the first
};
