// The recorder's per-frame analysis: the 16-bit in-place transform, the band
// level (the detection level) and the mean absolute level.
//
// The transform is the recorder's own measure, not a spectrum: it has no
// imaginary part, its first stage changes nothing, the first position of
// every group is never combined and every store wraps to 16 bits. The voice
// detector's thresholds are tuned to it, so it stays exactly as it is.
#pragma once

#include <cstdint>

namespace AUDIO {

// base^exponent in integers (exponent >= 0).
int32_t IntPow(int32_t base, int32_t exponent);

// The frame transform of n values of x, in place.
void FftInt16(int16_t* x, int32_t n);

// Each value becomes |v| / 4 (truncated; -32768 keeps its sign), or 0 below
// threshold; returns the sum of the new values divided by n (0 for n <= 0).
uint32_t BandLevel(int16_t* values, int32_t n, int32_t threshold);

// Sum of the absolute sample values divided by n (0 for n <= 0).
int32_t MeanAbsLevel(const int16_t* samples, int32_t n);

} // namespace AUDIO
