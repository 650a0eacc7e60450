// RandomRange: a draw in [a, b) from a linear congruential state that the
// caller keeps (each user of random draws holds its own state).
#pragma once

#include <cstdint>

// a when a == b. Otherwise the state steps (state * 214013 + 2531011, wrapping
// at 32 bits) and the result is a + ((state >> 8) % (b - a)), the remainder
// taken with signed division: a value in [a, b) for a < b.
int32_t RandomRange(int32_t a, int32_t b, uint32_t& state);
