// Small file helpers: formatted writing into an open file, quote stripping for
// path texts, and the developer aid that writes a file as a byte list.
#pragma once

#include <cstdint>
#include <cstdio>

// Formatted writing into an open stream, as vfprintf does; returns its result.
int WriteFormatted(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Copies text without its double-quote characters into output (outputSize
// bytes) and returns output. Null when text is null or empty, holds no double
// quote at all, or what remains (with its NUL) does not fit.
char* StripQuotes(const char* text, char* output, int32_t outputSize);

// Writes the bytes of inputPath into outputPath as a list for source code: a
// line break before every 50th byte (the first included), then each byte as
// "0x%02x,". Returns 1, or 0 when a file cannot be read or written. Nothing in
// the program calls it.
int DumpFileAsByteList(const char* inputPath, const char* outputPath);
