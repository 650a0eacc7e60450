// FILE_BUFFER: a whole file read into one buffer (the translation cache's
// loader reads its file this way).
#pragma once

#include <cstdint>
#include <cstdio>

struct FILE_BUFFER {
    int32_t owned = 0;    // 1 when data came from this record's own allocation
    int32_t size = 0;     // bytes read
    int32_t capacity = 0; // bytes of data
    char* data = nullptr;

    FILE_BUFFER() = default;
    FILE_BUFFER(const FILE_BUFFER&) = delete;
    FILE_BUFFER& operator=(const FILE_BUFFER&) = delete;
    // Frees data when owned.
    ~FILE_BUFFER();

    // Reads the whole of an open file, from its start, and closes it; with
    // addNul a NUL follows the bytes read. The buffer is kept when its
    // capacity holds the file (and the NUL), else replaced by a common-heap
    // block of exactly that size (the old one freed when owned). Returns the
    // size: 0 for a null file, and 0 (buffer unchanged, file closed) when the
    // file's size cannot be measured, does not fit a signed 32-bit size, or the
    // heap has no room. A read that stops short gives the bytes it read.
    int32_t ReadAll(std::FILE* file, bool addNul);
};
