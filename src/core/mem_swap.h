// Exchanging two byte ranges: how arrays relocate their elements.
#pragma once

#include <cstddef>

// Swaps the size bytes at a with those at b (machine words first, then the
// remaining bytes). The ranges must not overlap.
void MemSwap(void* a, void* b, size_t size);
