// SORTED_BLOCKS: distinct values kept in order in short sorted blocks.
//
// A value is found by a binary search over the blocks' last values, then one
// inside its block; a value enters or leaves by moving at most one block's
// values (kBlockMax) and, when a block splits or goes, the directory's block
// handles. Entering n values therefore costs about n times a block, whatever
// their order, where one sorted array moves half of itself for each value
// that does not land at its end. A value above every other is appended to the
// last block, which, once full, is followed by a new one: values entered in
// rising order fill their blocks.
//
// Every block holds at least one value; the values of a block all come
// before those of the next one. Iteration reads them in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

template <typename T, typename LESS = std::less<T>>
class SORTED_BLOCKS {
public:
    static constexpr size_t kBlockMax = 256;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const T& operator*() const { return (*blocks_)[block_][at_]; }
        const T* operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (++at_ == (*blocks_)[block_].size()) {
                ++block_;
                at_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& other) const { return block_ == other.block_ && at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class SORTED_BLOCKS;
        const_iterator(const std::vector<std::vector<T>>* blocks, size_t block, size_t at)
            : blocks_(blocks), block_(block), at_(at)
        {
        }
        const std::vector<std::vector<T>>* blocks_ = nullptr;
        size_t block_ = 0;
        size_t at_ = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(&blocks_, 0, 0); }
    const_iterator end() const { return const_iterator(&blocks_, blocks_.size(), 0); }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // How many blocks hold the values (for checks of the structure).
    size_t BlockCount() const { return blocks_.size(); }
    size_t BlockSize(size_t block) const { return blocks_[block].size(); }

    // Enters the value at its place; false when it is already held.
    bool Insert(const T& value)
    {
        if (blocks_.empty() || less_(blocks_.back().back(), value)) {
            if (blocks_.empty() || blocks_.back().size() >= kBlockMax) {
                blocks_.emplace_back();
                blocks_.back().reserve(kBlockMax);
            }
            blocks_.back().push_back(value);
            count_ += 1;
            return true;
        }
        const size_t block = BlockOf(value);
        std::vector<T>& values = blocks_[block];
        auto at = std::lower_bound(values.begin(), values.end(), value, less_);
        if (at != values.end() && !less_(value, *at))
            return false;
        values.insert(at, value);
        count_ += 1;
        if (values.size() > kBlockMax) {
            // The upper half becomes the next block.
            const size_t half = values.size() / 2;
            std::vector<T> upper;
            upper.reserve(kBlockMax);
            upper.assign(std::make_move_iterator(values.begin() + static_cast<std::ptrdiff_t>(half)),
                         std::make_move_iterator(values.end()));
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
        }
        return true;
    }

    // Takes the value out; false when it is not held. A block left empty
    // goes; a block left short takes in the next one when both fit in half a
    // block, so that erasures leave no trail of tiny blocks.
    bool Erase(const T& value)
    {
        if (blocks_.empty())
            return false;
        const size_t block = BlockOf(value);
        std::vector<T>& values = blocks_[block];
        auto at = std::lower_bound(values.begin(), values.end(), value, less_);
        if (at == values.end() || less_(value, *at))
            return false;
        values.erase(at);
        count_ -= 1;
        if (values.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
        } else if (block + 1 < blocks_.size() && values.size() + blocks_[block + 1].size() <= kBlockMax / 2) {
            std::vector<T>& next = blocks_[block + 1];
            values.insert(values.end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1);
        }
        return true;
    }

    bool Contains(const T& value) const
    {
        if (blocks_.empty())
            return false;
        const std::vector<T>& values = blocks_[BlockOf(value)];
        auto at = std::lower_bound(values.begin(), values.end(), value, less_);
        return at != values.end() && !less_(value, *at);
    }

    void clear()
    {
        blocks_.clear();
        count_ = 0;
    }

private:
    // The block where the value stands or would stand: the first whose last
    // value does not come before it, else the last block. Not empty.
    size_t BlockOf(const T& value) const
    {
        auto at = std::lower_bound(blocks_.begin(), blocks_.end(), value,
                                   [this](const std::vector<T>& values, const T& wanted) {
                                       return less_(values.back(), wanted);
                                   });
        return at == blocks_.end() ? blocks_.size() - 1 : static_cast<size_t>(at - blocks_.begin());
    }

    std::vector<std::vector<T>> blocks_;
    size_t count_ = 0;
    [[no_unique_address]] LESS less_;
};
