// The bounded formatting family over vsnprintf and vswprintf.
#include "core/bounded_printf.h"

#include <cerrno>
#include <climits>
#include <cstdio>

int32_t BoundedVPrintf(char* buffer, size_t n, const char* format, va_list args)
{
    if (!buffer || n == 0)
        return 0;
    if (n > INT_MAX)
        n = INT_MAX;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    int result = std::vsnprintf(buffer, n, format, args);
    if (result < 0) {
        // The buffer is undefined after an encoding error.
        buffer[0] = 0;
        return 0;
    }
    if (static_cast<size_t>(result) < n)
        return result;
    buffer[n - 1] = 0;
    return static_cast<int32_t>(n);
}

int32_t BoundedVWPrintf(wchar_t* buffer, size_t n, const wchar_t* format, va_list args)
{
    if (!buffer || n == 0)
        return 0;
    if (n > INT_MAX)
        n = INT_MAX;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    // vswprintf answers -1 both for a text that does not fit (the buffer then
    // holds its first n - 1 characters, not always terminated) and for an
    // encoding error; only the second sets EILSEQ.
    int savedErrno = errno;
    errno = 0;
    int result = std::vswprintf(buffer, n, format, args);
    bool encodingError = result < 0 && errno == EILSEQ;
    errno = savedErrno;
    if (encodingError) {
        buffer[0] = 0;
        return 0;
    }
    if (result >= 0 && static_cast<size_t>(result) < n)
        return result;
    buffer[n - 1] = 0;
    return static_cast<int32_t>(n);
}

#define BOUNDED_PRINTF_MEMBER(name, n)                                                                           \
    int32_t name(char (&buffer)[n], const char* format, ...)                                                     \
    {                                                                                                            \
        va_list args;                                                                                            \
        va_start(args, format);                                                                                  \
        int32_t result = BoundedVPrintf(buffer, n, format, args);                                                \
        va_end(args);                                                                                            \
        return result;                                                                                           \
    }

BOUNDED_PRINTF_MEMBER(Printf8, 8)
BOUNDED_PRINTF_MEMBER(Printf10, 10)
BOUNDED_PRINTF_MEMBER(Printf32, 32)
BOUNDED_PRINTF_MEMBER(Printf256, 256)
BOUNDED_PRINTF_MEMBER(Printf300, 300)
BOUNDED_PRINTF_MEMBER(Printf400, 400)
BOUNDED_PRINTF_MEMBER(Printf520, 520)
BOUNDED_PRINTF_MEMBER(Printf1024, 1024)
BOUNDED_PRINTF_MEMBER(Printf2048, 2048)

#undef BOUNDED_PRINTF_MEMBER

int32_t WPrintf260(wchar_t (&buffer)[260], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t result = BoundedVWPrintf(buffer, 260, format, args);
    va_end(args);
    return result;
}

int32_t WPrintf512(wchar_t (&buffer)[512], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t result = BoundedVWPrintf(buffer, 512, format, args);
    va_end(args);
    return result;
}
