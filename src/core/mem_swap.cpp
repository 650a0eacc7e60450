/*
 * Exchanges two byte ranges through small local copies, so no buffer of the full size is needed;
 * memcpy moves the words because neither pointer need be aligned.
 */
#include "core/mem_swap.h"

#include <cstdint>
#include <cstring>

void MemSwap(void* a, void* b, size_t size)
{
    uint8_t* pa = static_cast<uint8_t*>(a);
    uint8_t* pb = static_cast<uint8_t*>(b);
    size_t i = 0;
    for (; i + sizeof(uintptr_t) <= size; i += sizeof(uintptr_t)) {
        uintptr_t wa, wb;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        std::memcpy(pa + i, &wb, sizeof wb);
        std::memcpy(pb + i, &wa, sizeof wa);
    }
    // With 8-byte words, a size of 19 leaves bytes 16 to 18 for this loop.
    for (; i < size; ++i) {
        uint8_t t = pa[i];
        pa[i] = pb[i];
        pb[i] = t;
    }
}
