// Case-insensitive comparison of ASCII texts (URL schemes, host names, font
// family names): bytes outside A-Z compare as they are, whatever the locale.
#pragma once

#include <cstddef>

// <0, 0 or >0 as strcmp, over at most count bytes, letters A-Z taken as a-z.
inline int AsciiCompareNoCase(const char* a, const char* b, size_t count = static_cast<size_t>(-1))
{
    for (size_t i = 0; i < count; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y || x == 0)
            return x - y;
    }
    return 0;
}
