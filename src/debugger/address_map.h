// ADDRESS_MAP: a flat hash map from an address to a small record, for the
// copier's maps, which take a few hundred thousand entries per snapshot and
// are asked at every pointer a copy holds.
//
// Open addressing with linear probing in one array of slots (no allocation
// per entry); an erase shifts the following entries of its run back, so a
// probe never meets a hole inside its run. Key 0 marks a free slot: address
// 0 is never mapped (the copier refuses it). The map grows at half load;
// Clear keeps the slots for the next snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename VALUE>
class ADDRESS_MAP {
public:
    // The value of key, or null when absent. Valid until the next insert.
    VALUE* Find(uintptr_t key)
    {
        if (key == 0 || slots_.empty())
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key)
                return &slots_[i].value;
            if (slots_[i].key == 0)
                return nullptr;
        }
    }
    const VALUE* Find(uintptr_t key) const { return const_cast<ADDRESS_MAP*>(this)->Find(key); }

    // The value of key, inserted as VALUE{} when absent. Valid until the
    // next insert. Key 0 is never entered.
    VALUE& operator[](uintptr_t key)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        size_t i = Home(key);
        for (; slots_[i].key != 0; i = (i + 1) & mask_)
            if (slots_[i].key == key)
                return slots_[i].value;
        slots_[i].key = key;
        slots_[i].value = VALUE{};
        ++count_;
        return slots_[i].value;
    }

    // 1 when the key was there.
    int32_t Erase(uintptr_t key)
    {
        if (key == 0 || slots_.empty())
            return 0;
        size_t i = Home(key);
        for (; slots_[i].key != key; i = (i + 1) & mask_)
            if (slots_[i].key == 0)
                return 0;
        // Back-shift: each later entry of the run whose home is not between
        // the hole and itself moves into the hole.
        for (size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_) {
            const size_t home = Home(slots_[j].key);
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (stays)
                continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i].key = 0;
        --count_;
        return 1;
    }

    size_t Size() const { return count_; }

    // Forgets every entry; the slots stay for the next entries.
    void Clear()
    {
        for (SLOT& slot : slots_)
            slot.key = 0;
        count_ = 0;
    }

    // Room for n entries without growing.
    void Reserve(size_t n)
    {
        while (slots_.size() < n * 2)
            Grow();
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (const SLOT& slot : slots_)
            if (slot.key != 0)
                f(slot.key, slot.value);
    }

private:
    struct SLOT {
        uintptr_t key = 0;
        VALUE value{};
    };

    size_t Home(uintptr_t key) const
    {
        // Fibonacci hashing: the low bits of an address are mostly alignment.
        return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }

    void Grow()
    {
        std::vector<SLOT> old;
        old.swap(slots_);
        const size_t size = old.empty() ? 64 : old.size() * 2;
        slots_.assign(size, SLOT{});
        mask_ = size - 1;
        shift_ = 64;
        for (size_t s = size; s > 1; s >>= 1)
            --shift_;
        count_ = 0;
        for (const SLOT& slot : old)
            if (slot.key != 0)
                (*this)[slot.key] = slot.value;
    }

    std::vector<SLOT> slots_;
    size_t count_ = 0;
    size_t mask_ = 0;
    uint32_t shift_ = 64;
};
