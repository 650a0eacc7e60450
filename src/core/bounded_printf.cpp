// The bounded formatting family over vsnprintf and vswprintf.
#include "core/bounded_printf.h"

#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

// The frame the narrow and the wide body share over a buffer of n characters:
// the bound, the null format and the reading of the library's answer.
// print(room, &encodingError) formats into buffer with at most room
// characters and answers as the library does (the text's full length, or a
// negative value), telling an encoding error apart in encodingError.
template <typename CHAR, typename PRINT>
int32_t BoundedBody(CHAR* buffer, size_t n, const CHAR* format, PRINT print)
{
    if (!buffer || n == 0)
        return 0;
    if (n > INT_MAX)
        n = INT_MAX;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    bool encodingError = false;
    int result = print(n, &encodingError);
    if (encodingError) {
        // The buffer is undefined after an encoding error.
        buffer[0] = 0;
        return 0;
    }
    if (result >= 0 && static_cast<size_t>(result) < n)
        return result;
    buffer[n - 1] = 0;
    return static_cast<int32_t>(n);
}

} // namespace

int32_t BoundedVPrintf(char* buffer, size_t n, const char* format, va_list args)
{
    return BoundedBody(buffer, n, format, [&](size_t room, bool* encodingError) {
        int result = std::vsnprintf(buffer, room, format, args);
        *encodingError = result < 0;
        return result;
    });
}

int32_t BoundedVWPrintf(wchar_t* buffer, size_t n, const wchar_t* format, va_list args)
{
    return BoundedBody(buffer, n, format, [&](size_t room, bool* encodingError) {
        // vswprintf answers -1 both for a text that does not fit (the buffer
        // then holds its first room - 1 characters, not always terminated)
        // and for an encoding error; only the second sets EILSEQ.
        int savedErrno = errno;
        errno = 0;
        int result = std::vswprintf(buffer, room, format, args);
        *encodingError = result < 0 && errno == EILSEQ;
        errno = savedErrno;
        return result;
    });
}

#define BOUNDED_PRINTF_MEMBER(name, CHAR, body, n)                                                               \
    int32_t name(CHAR (&buffer)[n], const CHAR* format, ...)                                                     \
    {                                                                                                            \
        va_list args;                                                                                            \
        va_start(args, format);                                                                                  \
        int32_t result = body(buffer, n, format, args);                                                          \
        va_end(args);                                                                                            \
        return result;                                                                                           \
    }

BOUNDED_PRINTF_MEMBER(Printf8, char, BoundedVPrintf, 8)
BOUNDED_PRINTF_MEMBER(Printf10, char, BoundedVPrintf, 10)
BOUNDED_PRINTF_MEMBER(Printf32, char, BoundedVPrintf, 32)
BOUNDED_PRINTF_MEMBER(Printf256, char, BoundedVPrintf, 256)
BOUNDED_PRINTF_MEMBER(Printf300, char, BoundedVPrintf, 300)
BOUNDED_PRINTF_MEMBER(Printf400, char, BoundedVPrintf, 400)
BOUNDED_PRINTF_MEMBER(Printf520, char, BoundedVPrintf, 520)
BOUNDED_PRINTF_MEMBER(Printf1024, char, BoundedVPrintf, 1024)
BOUNDED_PRINTF_MEMBER(Printf2048, char, BoundedVPrintf, 2048)
BOUNDED_PRINTF_MEMBER(WPrintf260, wchar_t, BoundedVWPrintf, 260)
BOUNDED_PRINTF_MEMBER(WPrintf512, wchar_t, BoundedVWPrintf, 512)

#undef BOUNDED_PRINTF_MEMBER
