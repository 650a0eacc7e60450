// The bounded formatting family: printf into a caller's buffer of a fixed
// number N of characters, one member per size in use.
//
// Each member returns the length of the text, or N when the text did not fit:
// it is then cut and the last character of the buffer is NUL. A null format
// gives "" and an encoding error gives "" and 0. The buffer is taken as an
// array of exactly N characters, so a smaller one does not compile.
//
// The wide members format with the C library's wide printf: "%ls" is a wide
// text and "%s" a narrow one, which the library converts in the current
// locale (in the "C" locale a byte above 0x7F is an encoding error). Wide
// texts are passed with "%ls".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>

// The family's common body over a buffer of n characters (n >= 1).
int32_t BoundedVPrintf(char* buffer, size_t n, const char* format, va_list args);
int32_t BoundedVWPrintf(wchar_t* buffer, size_t n, const wchar_t* format, va_list args);

int32_t Printf8(char (&buffer)[8], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf10(char (&buffer)[10], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf32(char (&buffer)[32], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf256(char (&buffer)[256], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf300(char (&buffer)[300], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf400(char (&buffer)[400], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf520(char (&buffer)[520], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf1024(char (&buffer)[1024], const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Printf2048(char (&buffer)[2048], const char* format, ...) __attribute__((format(printf, 2, 3)));

int32_t WPrintf260(wchar_t (&buffer)[260], const wchar_t* format, ...);
int32_t WPrintf512(wchar_t (&buffer)[512], const wchar_t* format, ...);
