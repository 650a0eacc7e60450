// The recorder's per-frame analysis (see frame_analysis.h for what the
// transform is and is not).
#include "services/audio/frame_analysis.h"

#include <cmath>
#include <utility>

namespace AUDIO {

int32_t IntPow(int32_t base, int32_t exponent)
{
    int32_t result = 1;
    for (int32_t i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

void FftInt16(int16_t* x, int32_t n)
{
    if (!x || n < 2)
        return;
    const int32_t stages = static_cast<int32_t>(std::log(static_cast<double>(n)) / std::log(2.0) + 0.5);
    // Reordering. With a power of two j stays below n; the bound keeps a
    // frame of another length inside its buffer.
    int32_t j = 1;
    for (int32_t i = 1; i < n - 1; ++i) {
        if (i < j && j < n)
            std::swap(x[i], x[j]);
        int32_t k = n / 2;
        while (k < j && k != 0) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    // The constant is pi as a single-precision value, the factors are doubles.
    const double pi = static_cast<double>(3.1415927f);
    for (int32_t s = 1; s < stages; ++s) {
        const int32_t l = IntPow(2, s);
        const int32_t h = l / 2;
        const double e = std::cos(pi / h);
        double f = 1.0;
        for (int32_t k = 1; k < h; ++k) {
            // m + h < n is m < n for a power of two; for other lengths it
            // keeps the partner inside the frame.
            for (int32_t m = k; m + h < n; m += l) {
                const int32_t t = static_cast<int32_t>(x[m + h] * f);
                x[m + h] = static_cast<int16_t>(x[m] - t);
                x[m] = static_cast<int16_t>(x[m] + t);
            }
            f *= e;
        }
    }
}

uint32_t BandLevel(int16_t* values, int32_t n, int32_t threshold)
{
    if (!values || n <= 0)
        return 0;
    uint32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        int16_t v = values[i];
        if (v < 0)
            v = static_cast<int16_t>(-v); // in 16 bits: -32768 stays -32768
        v = static_cast<int16_t>(v / 4);
        if (v < threshold)
            v = 0;
        values[i] = v;
        sum += static_cast<uint32_t>(v);
    }
    return sum / static_cast<uint32_t>(n);
}

int32_t MeanAbsLevel(const int16_t* samples, int32_t n)
{
    if (!samples || n <= 0)
        return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += samples[i] < 0 ? -static_cast<int32_t>(samples[i]) : samples[i];
    return static_cast<int32_t>(sum / n);
}

} // namespace AUDIO
