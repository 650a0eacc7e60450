// CLUSTER_NAME: the name of a cluster, twelve bytes in the cluster's record.
//
// The text is NUL-ended Windows-1252 in a slot of the shared short-text pool
// (core/short_text_pool.h), which reuses the slots of names that end; the
// record keeps its address and length, and the length gives the slot back.
// Without a name the address is null and c_str() reads "".
//
// A borrowed text belongs to someone else (a debugger's copy of a cluster
// reads its name into the copy's own allocator): it is never given to the
// pool; a new Assign replaces it with a pool text of its own.
//
// Packed to four-byte alignment: the address and the length take twelve
// bytes, and the record's next four-byte field follows at once.
#pragma once

#include <cstdint>

struct __attribute__((packed, aligned(4))) CLUSTER_NAME {
    char* text = nullptr;
    uint32_t lengthBits = 0; // the length, and kBorrowed

    static constexpr uint32_t kBorrowed = 0x80000000u;

    CLUSTER_NAME() = default;
    CLUSTER_NAME(const CLUSTER_NAME&) = delete;
    CLUSTER_NAME& operator=(const CLUSTER_NAME&) = delete;
    ~CLUSTER_NAME() { Free(); }

    const char* c_str() const { return text ? text : ""; }
    int32_t Length() const { return static_cast<int32_t>(lengthBits & ~kBorrowed); }
    bool IsBorrowed() const { return (lengthBits & kBorrowed) != 0; }

    // The first n bytes of source (n < 0: up to its NUL), stopping early at a
    // NUL; an empty text leaves no name. source may be this name's own text.
    // When the pool refuses a slot the name is left empty.
    void Assign(const char* source, int32_t n);
    // Takes text (length characters, then a NUL) without copying it; it is
    // never given back.
    void Borrow(char* borrowed, int32_t length);
    // No name; a pool text goes back to the pool.
    void Free();
};
static_assert(sizeof(CLUSTER_NAME) == 12, "an address and a length, no padding");
