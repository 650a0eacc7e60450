// Formatting: printf-style texts built into fixed buffers, always bounded.
//
// Porting rule: "%I64d", "%I64u" and "%I64x" are Windows-only. glibc reads
// them as a 64-column padded field of a 32-bit argument, so the value and
// every argument after it come out wrong. Use the standard 64-bit forms
// everywhere: PRId64, PRIu64, PRIx64 (<cinttypes>) or %lld, %llu, %llx.
//
// Every function here cuts a text that does not fit and NUL-terminates it; none
// writes past the buffer it is given. A null format formats as "".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Formats into buffer, which holds size bytes; returns buffer. A text longer
// than size - 1 characters is cut. size 0 writes nothing.
char* VsprintfTo(char* buffer, size_t size, const char* format, va_list args);

template <size_t N>
char* VsprintfTo(char (&buffer)[N], const char* format, va_list args)
{
    return VsprintfTo(buffer, N, format, args);
}

// VsprintfTo with arguments. The array form takes its size from the buffer.
char* FormatString(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

template <size_t N>
__attribute__((format(printf, 2, 3))) char* FormatString(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VsprintfTo(buffer, N, format, args);
    va_end(args);
    return buffer;
}

// The same as FormatString: the bound on the buffer is the guard.
char* FormatStringGuarded(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

template <size_t N>
__attribute__((format(printf, 2, 3))) char* FormatStringGuarded(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VsprintfTo(buffer, N, format, args);
    va_end(args);
    return buffer;
}

// Formats into [buffer, end). Room (end - buffer) below 1: returns 0 and
// writes nothing. A text that fits returns its length; one that does not is
// cut with a NUL at end - 1 and returns the room.
int32_t BoundedPrintf(char* buffer, char* end, const char* format, ...) __attribute__((format(printf, 3, 4)));

// BoundedPrintf into a 512-byte buffer: the length, or 512 when cut.
int32_t FormatString512(char (&buffer)[512], const char* format, ...) __attribute__((format(printf, 2, 3)));

// Size of the buffer FormatAlloc formats into: longer texts are cut at
// kFormatAllocBufferSize - 1 characters.
constexpr int32_t kFormatAllocBufferSize = 4096;

// The formatted text in a new malloc block that the caller frees (free());
// null only when the heap has no room.
char* FormatAlloc(const char* format, ...) __attribute__((format(printf, 1, 2)));
