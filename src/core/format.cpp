// Formatting: the bounded printf-style helpers over the C run time's vsnprintf.
#include "core/format.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// vsnprintf into room bytes (room >= 1); returns what vsnprintf returns, the
// full length of the text or a negative value on an encoding error.
int FormatBounded(char* buffer, size_t room, const char* format, va_list args)
{
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    return std::vsnprintf(buffer, room, format, args);
}

// The body of BoundedPrintf and FormatString512 over room bytes (at least 1):
// the length of a text that fits, else a NUL at room - 1 and room. An encoding
// error counts as a text that does not fit.
int32_t BoundedPrintfV(char* buffer, ptrdiff_t room, const char* format, va_list args)
{
    // The result is a 32-bit count: a larger room is used only up to INT_MAX.
    if (room > INT_MAX)
        room = INT_MAX;
    int result = FormatBounded(buffer, static_cast<size_t>(room), format, args);
    if (result >= 0 && result < room)
        return result;
    buffer[room - 1] = 0;
    return static_cast<int32_t>(room);
}

} // namespace

char* VsprintfTo(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0)
        return buffer;
    // On an encoding error vsnprintf leaves the buffer undefined: answer "".
    if (FormatBounded(buffer, size, format, args) < 0)
        buffer[0] = 0;
    return buffer;
}

char* FormatString(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VsprintfTo(buffer, size, format, args);
    va_end(args);
    return buffer;
}

char* FormatStringGuarded(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VsprintfTo(buffer, size, format, args);
    va_end(args);
    return buffer;
}

int32_t BoundedPrintf(char* buffer, char* end, const char* format, ...)
{
    if (!buffer || !end || end - buffer < 1)
        return 0;
    va_list args;
    va_start(args, format);
    int32_t result = BoundedPrintfV(buffer, end - buffer, format, args);
    va_end(args);
    return result;
}

int32_t FormatString512(char (&buffer)[512], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t result = BoundedPrintfV(buffer, sizeof buffer, format, args);
    va_end(args);
    return result;
}

char* FormatAlloc(const char* format, ...)
{
    char buffer[kFormatAllocBufferSize];
    va_list args;
    va_start(args, format);
    VsprintfTo(buffer, format, args);
    va_end(args);
    size_t length = std::strlen(buffer);
    char* block = static_cast<char*>(std::malloc(length + 1));
    if (block)
        std::memcpy(block, buffer, length + 1);
    return block;
}
