// FormatOneDecimal: a float's tenths counted in integers, the library's
// formatter for the rest.
//
// The exactness it rests on: a float has 24 significant bits, so ten times a
// float's value (at most 4 bits more) is exact in a double, and so is the
// fraction of that product. Rounding that fraction half to even by hand then
// rounds the value itself, as the formatter does, whatever rounding mode the
// thread is in.
#include "core/one_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>

int32_t FormatOneDecimal(char* text, double value)
{
    if (static_cast<double>(static_cast<float>(value)) == value && std::fabs(value) < 1e15) {
        const double tenths = std::fabs(value) * 10.0;
        double whole = std::floor(tenths);
        const double fraction = tenths - whole;
        if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
            whole += 1.0;
        uint64_t count = static_cast<uint64_t>(whole);
        char digits[24];
        int32_t n = 0;
        digits[n++] = static_cast<char>('0' + count % 10);
        digits[n++] = '.';
        count /= 10;
        do {
            digits[n++] = static_cast<char>('0' + count % 10);
            count /= 10;
        } while (count != 0);
        int32_t length = 0;
        if (std::signbit(value))
            text[length++] = '-';
        while (n > 0)
            text[length++] = digits[--n];
        text[length] = 0;
        return length;
    }
    const std::to_chars_result r = std::to_chars(text, text + kOneDecimalRoom - 1, value, std::chars_format::fixed, 1);
    if (r.ec == std::errc()) {
        *r.ptr = 0;
        return static_cast<int32_t>(r.ptr - text);
    }
    const int written = std::snprintf(text, kOneDecimalRoom, "%.1f", value);
    return written < 0 ? 0 : (written < kOneDecimalRoom ? written : kOneDecimalRoom - 1);
}
