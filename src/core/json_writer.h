// Streaming JSON writer: the test benches' result dumps, written one value per
// line with tab indentation into a buffer that its owner flushes to a file.
//
// Index of this file:
// [SECTION] JsonStreamWriter
// [SECTION] JsonFileWriter
//
// Strict mode writes standard JSON: keys in double quotes, a comma after every
// value (removed again before a closing bracket), and every key and quoted
// text escaped. Relaxed mode writes bare keys and no separators, in the syntax
// of the relaxed reader. Nothing is ever cut: a writer with its own file
// flushes there when its buffer is full, one without grows its buffer. Texts
// are Windows-1252 bytes and pass through as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/temp_file.h"

//-------------------------------------------------------------------------
// [SECTION] JsonStreamWriter
//-------------------------------------------------------------------------

// WriteString modes.
enum : int {
    kJsonQuoted = 0,    // in double quotes (escaped only in strict mode)
    kJsonBare = 1,      // as it is: the caller's own value token
    kJsonEscaped = 2,   // in double quotes, escaped
    kJsonAutomatic = 3, // escaped in strict mode; bare when it can be in relaxed mode
};

// Number format codes of WriteFloat and WriteDouble: "%g", "%f", "%e", "%.16f".
enum : int {
    kJsonGeneral = 0,
    kJsonFixed = 1,
    kJsonExponent = 2,
    kJsonFixed16 = 3,
};

class JsonStreamWriter {
public:
    static constexpr int32_t kBufferSize = 20480;
    static constexpr int32_t kIndentBytes = 1024;

    // The writer's own file: a write that does not fit flushes the text there
    // first. Null: the buffer grows instead.
    FILE* file = nullptr;
    char* start = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    const char* keyQuote = "\"";
    const char* separator = ",";
    int32_t bufferSize = 0;
    int32_t indentLength = 0; // tabs in indent
    int32_t depth = 0;
    int32_t indentOn = 1;
    int32_t strict = 1;
    const char* lineEnd = "\r\n";
    int32_t lineEndLength = 2;
    char indent[kIndentBytes];

    explicit JsonStreamWriter(int strict = 1);
    ~JsonStreamWriter();
    JsonStreamWriter(const JsonStreamWriter&) = delete;
    JsonStreamWriter& operator=(const JsonStreamWriter&) = delete;

    // Depth and indentation 0, quote and separator by mode, buffer emptied.
    void Reset();

    // Bytes held in the buffer.
    size_t Length() const { return static_cast<size_t>(cursor - start); }

    // name null: the unnamed form (an array element or the root).
    void BeginObject(const char* name = nullptr);
    void BeginArray(const char* name = nullptr);
    void EndObject();
    void EndArray();

    void WriteInt(const char* name, int32_t value);
    void WriteUInt64(const char* name, uint64_t value);
    void WriteBool(const char* name, int flag);
    // format: a printf format for one double ("%g", "%.3f", ...). A format
    // with any other conversion is not passed to printf: "%g" is used.
    void WriteNumberFormatted(const char* name, double value, const char* format);
    // code: kJsonGeneral .. kJsonFixed16; any other code writes with "%g".
    // A value that is not finite (NaN, infinity) is written as null, here
    // and in WriteNumberFormatted: JSON has no number for it.
    void WriteFloat(const char* name, float value, int code = kJsonGeneral);
    void WriteDouble(const char* name, double value, int code = kJsonGeneral);
    // mode: kJsonQuoted .. kJsonAutomatic; any other mode writes nothing.
    void WriteString(const char* name, const char* text, int mode);

    // Copies length bytes of text (length < 0: up to its NUL) with tab, LF,
    // CR, double quote and backslash written as \t \n \r \" \\; in strict mode
    // every other control byte is written as \u00XX.
    void WriteEscaped(const char* text, int32_t length = -1);

    // 1 when text may be written bare in relaxed mode: its first byte is none
    // of NUL, blank, '"', '\'', ',', ':', '[', ']', '{', '}' and it has no LF.
    static int IsBareToken(const char* text);

    // Strict mode: when a comma stands just before the final line end, the
    // line end moves back over it.
    void RemoveTrailingSeparator();

    // Writes the buffered text to file and empties the buffer; when not final,
    // a trailing separator and line end stay buffered so that a closing
    // bracket can still remove the separator. Returns 1 when the text reached
    // the file; 0 with no file (nothing happens) or a write error (what was
    // not written stays buffered).
    int Flush(FILE* file, int final);

private:
    void Append(const char* data, size_t length);
    void Append(const char* text);
    bool MakeRoom(size_t wanted);
    size_t WriteOut(FILE* to, size_t length);
    void WriteKey(const char* name);
    void EndValue();
    void WriteNumber(const char* name, double value, const char* format);
    void SetIndent();
};

//-------------------------------------------------------------------------
// [SECTION] JsonFileWriter
//-------------------------------------------------------------------------

// A strict writer bound to one file that several users share: each Open
// counts one user, each Close one less and writes everything buffered; the
// last Close closes the file.
struct JsonFileWriter {
    FILE* file = nullptr; // null while closed
    // A file opened to be written ("w" modes) is written under a temporary
    // name and replaces the old one only when closed complete.
    TEMP_FILE saving;
    JsonStreamWriter writer{1};
    int32_t openCount = 0;

    JsonFileWriter() = default;
    // Writes what is still buffered and closes the file.
    ~JsonFileWriter();
    JsonFileWriter(const JsonFileWriter&) = delete;
    JsonFileWriter& operator=(const JsonFileWriter&) = delete;

    // Counts one more user; opens path with the fopen mode when no file is
    // open. Returns 1 when a file is open, 0 when it could not be opened.
    int Open(const char* path, const char* mode);

    // Counts one user less, writes the buffered text into the file (with no
    // file open the text stays buffered; while users remain, a trailing
    // separator stays buffered) and closes the file when no user is left.
    // Returns 1 when the text reached the file, else 0.
    int Close();
};
