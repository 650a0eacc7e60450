// A peer for the fuzz programs of the HTTP readers: the input's bytes
// arrive in reads of at most step bytes, then the peer closes (or fails).
#pragma once

#include "core/http/http_response.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct SLICED_STREAM : HTTP_STREAM {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    size_t step = 1;
    int32_t end = 0;   // what a read past the last byte gives: 0 closed, -1 failed
    int32_t Receive(void* buffer, int32_t length, int32_t) override
    {
        if (at >= size)
            return end;
        size_t n = size - at;
        if (n > step)
            n = step;
        if (n > static_cast<size_t>(length))
            n = static_cast<size_t>(length);
        std::memcpy(buffer, data + at, n);
        at += n;
        return static_cast<int32_t>(n);
    }
};
