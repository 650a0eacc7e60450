// The text of a number with one decimal, as "%.1f" writes it, without the
// formatter's cost for the values that have a float's precision.
#pragma once

#include <cstdint>

// The longest text FormatOneDecimal writes, with its terminating NUL.
constexpr int32_t kOneDecimalRoom = 48;

// Writes value as "%.1f" would (the exact value rounded half to even, a minus
// sign for negative values and negative zero) into text, which has room for
// kOneDecimalRoom characters; answers the length, without the NUL it adds.
// A value that is also a float below 1e15 in magnitude is written from its
// tenths as an integer; any other goes through the library's formatter.
int32_t FormatOneDecimal(char* text, double value);
