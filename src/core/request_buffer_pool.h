// The pool of request buffers: byte arrays that the memory service client
// builds its request bodies in, kept for reuse until the process ends.
#pragma once

#include "core/dyn_array.h"
#include "core/named_cs.h"

#include <cstdint>

using REQUEST_BUFFER = DYN_ARRAY<uint8_t>;

// Bytes reserved in a new request buffer.
constexpr int32_t kRequestBufferReserve = 1024;

struct REQUEST_BUFFER_POOL {
    DYN_ARRAY<REQUEST_BUFFER*> buffers; // given back, waiting for reuse
    NAMED_CS cs;                        // "UnnamedCS", a lock of the pool's own

    REQUEST_BUFFER_POOL() = default;
    REQUEST_BUFFER_POOL(const REQUEST_BUFFER_POOL&) = delete;
    REQUEST_BUFFER_POOL& operator=(const REQUEST_BUFFER_POOL&) = delete;
    // Frees the buffers given back; a buffer still taken belongs to its taker.
    ~REQUEST_BUFFER_POOL();

    // The process-wide pool, built on first use, destroyed at exit.
    static REQUEST_BUFFER_POOL& Get();

    // The first buffer of the list, whose place the last one takes; a new
    // buffer of kRequestBufferReserve bytes when the list is empty. The buffer
    // keeps whatever it held when it was given back.
    REQUEST_BUFFER* Take();

    // Appends buffer to the list.
    void Give(REQUEST_BUFFER* buffer);
};

// A buffer taken from a pool for the life of the scope, given back at its end.
class SCOPED_REQUEST_BUFFER {
public:
    explicit SCOPED_REQUEST_BUFFER(REQUEST_BUFFER_POOL& pool = REQUEST_BUFFER_POOL::Get())
        : pool_(&pool), buffer_(pool.Take())
    {
    }
    ~SCOPED_REQUEST_BUFFER() { pool_->Give(buffer_); }
    SCOPED_REQUEST_BUFFER(const SCOPED_REQUEST_BUFFER&) = delete;
    SCOPED_REQUEST_BUFFER& operator=(const SCOPED_REQUEST_BUFFER&) = delete;

    REQUEST_BUFFER* Buffer() const { return buffer_; }
    REQUEST_BUFFER* operator->() const { return buffer_; }

private:
    REQUEST_BUFFER_POOL* pool_;
    REQUEST_BUFFER* buffer_;
};
