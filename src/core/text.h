// STRING: the program's text, a NUL-counted array of Windows-1252 bytes.
//
// The text lives in an ALLOC_ARRAY of char whose count includes the
// terminating NUL: a text of n characters has count n + 1, an empty STRING
// count 0 (and maybe no storage). Storage is reserved exactly, through the
// array's allocator (the common heap when it has none). Texts that come from
// outside may be UTF-8: the Assign family converts them (text_encoding.h).
#pragma once

#include "core/alloc_array.h"

#include <cstdint>

class STRING {
public:
    // Size of the buffer Format and AppendFormat format into: longer texts are
    // cut at kFormatBufferSize - 1 characters.
    static constexpr int32_t kFormatBufferSize = 4096;

    ALLOC_ARRAY<char> text;

    STRING() = default;
    // An empty STRING on the heap, then Resize(length).
    explicit STRING(int32_t length);
    STRING(STRING&& other) noexcept;
    STRING& operator=(STRING&& other) noexcept;
    STRING(const STRING&) = delete;
    STRING& operator=(const STRING&) = delete;

    // Texts on the calling thread's frame allocator (defined with the frame containers).
    static STRING CreateOnFrame(int32_t n);
    static STRING CreateOnFrameFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A heap STRING holding the formatted text (defined with the formatting helpers).
    static STRING CreateFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The text, "" when the STRING is empty.
    const char* c_str() const { return text.count > 0 ? text.Data() : ""; }
    // Characters before the terminating NUL.
    int32_t Length() const { return text.count > 0 ? text.count - 1 : 0; }

    // Null text: count 0 (the storage, when any, starts with a NUL). Else the
    // first n bytes of text (n < 0: up to its NUL), stopping early at a NUL of
    // the source and padding with NULs, then a NUL at n; count n + 1. text may
    // point into this STRING's own storage.
    void Assign(const char* text, int32_t n);
    // n > 0: room for n characters, the first ones kept, a NUL at n, count
    // n + 1. Bytes beyond the old text are NULs. n <= 0 changes nothing.
    void Resize(int32_t n);
    // The Windows-1252 conversion of a UTF-8 text (IsUtf8Text), else a copy.
    void AssignDetect(const char* text);
    // AssignDetect of the other STRING's text.
    void AssignString(const STRING& other);
    // isUtf8: AssignFromUtf8, else Assign(text, -1).
    void AssignMaybeUtf8(const char* text, bool isUtf8);
    // Assign of the text converted from UTF-8 to Windows-1252.
    void AssignFromUtf8(const char* text);

    // Formats into a kFormatBufferSize buffer and assigns the result.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats into a kFormatBufferSize buffer and appends the result.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
