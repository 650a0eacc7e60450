// Paths beside the executable: every data file of the system lives under
// "Res/" in the executable's own folder ("Res/MemDumpV2.json").
//
// The folder comes from the running executable's real location, never from
// the current folder, so that the program finds its data wherever it is
// started from.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The executable's folder is kept in a buffer of this many bytes.
constexpr int32_t kExeDirectoryCapacity = 512;

// Writes the folder of the running executable, without a trailing separator,
// into buffer (size bytes) and returns its length. 0 with an empty buffer when
// the folder cannot be told or does not fit; an executable in the root
// folder also gives 0 and "", its folder text without the separator.
int32_t GetExeDirectory(int32_t size, char* buffer);

// output = the executable's folder, '/', then the formatted name: callers
// pass relative names such as "Res/MemDumpV2.json". Returns output. A path
// that does not fit in outputSize bytes, or an unknown folder, leaves output
// empty: a cut path would name another file.
char* MakeExePath(char* output, size_t outputSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
char* MakeExePathV(char* output, size_t outputSize, const char* format, va_list args);

template <size_t N>
__attribute__((format(printf, 2, 3))) char* MakeExePath(char (&output)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MakeExePathV(output, N, format, args);
    va_end(args);
    return output;
}
