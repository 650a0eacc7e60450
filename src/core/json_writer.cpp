// Streaming JSON writer: buffer handling, value forms and the shared file.
//
// Index of this file:
// [SECTION] Buffer
// [SECTION] Structure
// [SECTION] Values
// [SECTION] Texts
// [SECTION] JsonFileWriter
#include "core/json_writer.h"

#include "core/common_heap.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>

namespace {

// A memory writer grows up to here; beyond it the text is dropped (the heap
// would not have it either).
constexpr size_t kMaxBufferSize = size_t{1} << 30;

const char* const kFormatCodes[] = {"%g", "%f", "%e", "%.16f"};

// True when format holds exactly one conversion and it takes a double:
// [flags][width][.precision] then one of a A e E f F g G. "%%" is plain text.
// Widths and precisions are kept to two digits.
bool IsDoubleFormat(const char* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
            if (++digits > 2)
                return false;
        if (*p == '.') {
            ++p;
            for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
                if (++digits > 2)
                    return false;
        }
        if (!*p || !std::strchr("aAeEfFgG", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Buffer
//-------------------------------------------------------------------------

JsonStreamWriter::JsonStreamWriter(int strictMode) : strict(strictMode ? 1 : 0)
{
    start = static_cast<char*>(CommonHeapAlloc(kBufferSize));
    bufferSize = start ? kBufferSize : 0;
    cursor = start;
    end = start + bufferSize;
    Reset();
}

JsonStreamWriter::~JsonStreamWriter()
{
    CommonHeapFree(start);
}

void JsonStreamWriter::Reset()
{
    depth = 0;
    indentLength = 0;
    indent[0] = 0;
    if (strict) {
        keyQuote = "\"";
        separator = ",";
    } else {
        keyQuote = "";
        separator = "";
        indentOn = 1;
    }
    cursor = start;
}

// Writes up to length buffered bytes to the file; returns how many went out
// and moves the rest to the buffer's start.
size_t JsonStreamWriter::WriteOut(FILE* to, size_t length)
{
    size_t used = Length();
    size_t written = length > 0 ? std::fwrite(start, 1, length, to) : 0;
    if (written > 0) {
        std::memmove(start, start + written, used - written);
        cursor = start + (used - written);
    }
    return written;
}

bool JsonStreamWriter::MakeRoom(size_t wanted)
{
    size_t used = Length();
    if (file) {
        // The last separator and line end stay, so that a closing bracket
        // can still take the separator back.
        size_t keep = std::min(used, static_cast<size_t>(lineEndLength) + 1);
        WriteOut(file, used - keep);
        if (cursor < end)
            return true;
        // The file takes nothing: keep the text in memory instead.
    }
    size_t size = static_cast<size_t>(bufferSize);
    size_t grown = std::max(size * 2, used + wanted);
    if (grown < size || grown > kMaxBufferSize)
        grown = kMaxBufferSize;
    if (grown <= size)
        return false;
    char* fresh = static_cast<char*>(CommonHeapRealloc(start, grown));
    if (!fresh)
        return false;
    start = fresh;
    cursor = fresh + used;
    end = fresh + grown;
    bufferSize = static_cast<int32_t>(grown);
    return true;
}

void JsonStreamWriter::Append(const char* data, size_t length)
{
    while (length > 0) {
        size_t room = static_cast<size_t>(end - cursor);
        if (room == 0) {
            if (!MakeRoom(length))
                return; // no memory left: allocation failures are not reported
            continue;
        }
        size_t n = std::min(room, length);
        std::memcpy(cursor, data, n);
        cursor += n;
        data += n;
        length -= n;
    }
}

void JsonStreamWriter::Append(const char* text)
{
    Append(text, std::strlen(text));
}

int JsonStreamWriter::Flush(FILE* to, int final)
{
    if (!to)
        return 0;
    size_t length = Length();
    if (!final && strict) {
        size_t tail = std::strlen(separator) + static_cast<size_t>(lineEndLength);
        if (length >= tail && std::memcmp(cursor - lineEndLength, lineEnd, lineEndLength) == 0 &&
            std::memcmp(cursor - tail, separator, tail - lineEndLength) == 0)
            length -= tail;
    }
    return WriteOut(to, length) == length ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Structure
//-------------------------------------------------------------------------

// One tab per open level while indentation is on; the indentation buffer
// holds 1023 tabs, deeper levels share the last indentation.
void JsonStreamWriter::SetIndent()
{
    int32_t tabs = indentOn ? std::clamp(depth, 0, kIndentBytes - 1) : 0;
    std::memset(indent, '\t', static_cast<size_t>(tabs));
    indent[tabs] = 0;
    indentLength = tabs;
}

void JsonStreamWriter::WriteKey(const char* name)
{
    Append(indent, static_cast<size_t>(indentLength));
    if (!name)
        return;
    Append(keyQuote);
    if (strict)
        WriteEscaped(name);
    else
        Append(name);
    Append(keyQuote);
    Append(":", 1);
}

void JsonStreamWriter::EndValue()
{
    Append(separator);
    Append(lineEnd, static_cast<size_t>(lineEndLength));
}

void JsonStreamWriter::BeginObject(const char* name)
{
    ++depth;
    WriteKey(name);
    Append("{", 1);
    Append(lineEnd, static_cast<size_t>(lineEndLength));
    SetIndent();
}

void JsonStreamWriter::BeginArray(const char* name)
{
    ++depth;
    WriteKey(name);
    Append("[", 1);
    Append(lineEnd, static_cast<size_t>(lineEndLength));
    SetIndent();
}

void JsonStreamWriter::EndObject()
{
    --depth;
    RemoveTrailingSeparator();
    SetIndent();
    Append(indent, static_cast<size_t>(indentLength));
    Append("}", 1);
    if (depth > 0)
        Append(separator);
    Append(lineEnd, static_cast<size_t>(lineEndLength));
}

void JsonStreamWriter::EndArray()
{
    --depth;
    RemoveTrailingSeparator();
    SetIndent();
    Append(indent, static_cast<size_t>(indentLength));
    Append("]", 1);
    // The outermost array ends without a line end.
    if (depth > 0)
        EndValue();
}

void JsonStreamWriter::RemoveTrailingSeparator()
{
    if (!strict)
        return;
    size_t eol = static_cast<size_t>(lineEndLength);
    if (Length() < eol + 1 || std::memcmp(cursor - eol, lineEnd, eol) != 0 || cursor[-static_cast<ptrdiff_t>(eol) - 1] != ',')
        return;
    std::memmove(cursor - eol - 1, cursor - eol, eol);
    --cursor;
}

//-------------------------------------------------------------------------
// [SECTION] Values
//-------------------------------------------------------------------------

void JsonStreamWriter::WriteInt(const char* name, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WriteKey(name);
    Append(text);
    EndValue();
}

void JsonStreamWriter::WriteUInt64(const char* name, uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    WriteKey(name);
    Append(text);
    EndValue();
}

void JsonStreamWriter::WriteBool(const char* name, int flag)
{
    WriteKey(name);
    Append(flag ? "true" : "false");
    EndValue();
}

void JsonStreamWriter::WriteNumber(const char* name, double value, const char* format)
{
    // Two-digit widths and precisions keep every double (up to 309 integer
    // digits) within the buffer.
    char text[512];
    // JSON has no number for NaN or infinity: such a value is written as
    // null, so that the file stays readable.
    if (std::isfinite(value))
        std::snprintf(text, sizeof text, format, value);
    else
        std::snprintf(text, sizeof text, "null");
    WriteKey(name);
    Append(text);
    EndValue();
}

void JsonStreamWriter::WriteNumberFormatted(const char* name, double value, const char* format)
{
    WriteNumber(name, value, IsDoubleFormat(format) ? format : "%g");
}

void JsonStreamWriter::WriteFloat(const char* name, float value, int code)
{
    WriteDouble(name, static_cast<double>(value), code);
}

void JsonStreamWriter::WriteDouble(const char* name, double value, int code)
{
    WriteNumber(name, value, code >= 0 && code < 4 ? kFormatCodes[code] : "%g");
}

//-------------------------------------------------------------------------
// [SECTION] Texts
//-------------------------------------------------------------------------

int JsonStreamWriter::IsBareToken(const char* text)
{
    if (!text || *text == 0 || std::strchr(" \"',:[]{}", *text))
        return 0;
    return std::strchr(text, '\n') ? 0 : 1;
}

void JsonStreamWriter::WriteEscaped(const char* text, int32_t length)
{
    if (!text)
        return;
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const char* run = text;
    for (const char* p = text; p < text + n; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        char escape[8];
        switch (c) {
        case '\t': std::memcpy(escape, "\\t", 3); break;
        case '\n': std::memcpy(escape, "\\n", 3); break;
        case '\r': std::memcpy(escape, "\\r", 3); break;
        case '"': std::memcpy(escape, "\\\"", 3); break;
        case '\\': std::memcpy(escape, "\\\\", 3); break;
        default:
            // Strict JSON allows no raw control character inside a string.
            if (c >= 0x20 || !strict)
                continue;
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            break;
        }
        Append(run, static_cast<size_t>(p - run));
        Append(escape);
        run = p + 1;
    }
    Append(run, static_cast<size_t>(text + n - run));
}

void JsonStreamWriter::WriteString(const char* name, const char* text, int mode)
{
    if (!text)
        text = "";
    if (mode == kJsonAutomatic)
        mode = strict || !IsBareToken(text) ? kJsonEscaped : kJsonBare;
    switch (mode) {
    case kJsonQuoted:
        WriteKey(name);
        Append("\"", 1);
        // Raw quotes or controls would end the text early in strict JSON.
        if (strict)
            WriteEscaped(text);
        else
            Append(text);
        Append("\"", 1);
        EndValue();
        break;
    case kJsonBare:
        WriteKey(name);
        Append(text);
        EndValue();
        break;
    case kJsonEscaped:
        WriteKey(name);
        Append("\"", 1);
        WriteEscaped(text);
        Append("\"", 1);
        EndValue();
        break;
    default:
        break;
    }
}

//-------------------------------------------------------------------------
// [SECTION] JsonFileWriter
//-------------------------------------------------------------------------

JsonFileWriter::~JsonFileWriter()
{
    if (file) {
        const int flushed = writer.Flush(file, 1);
        if (file == saving.file) {
            if (!flushed)
                saving.finalName[0] = 0; // an incomplete text never replaces the file
            saving.Commit();
        } else {
            std::fclose(file);
        }
        writer.file = nullptr;
    }
}

int JsonFileWriter::Open(const char* path, const char* mode)
{
    ++openCount;
    if (!file && path && mode) {
        if (mode[0] == 'w')
            file = saving.Open(path, mode) ? saving.file : nullptr;
        else
            file = platform::OpenFileForWriting(path, mode, true);
        writer.file = file;
    }
    return file ? 1 : 0;
}

int JsonFileWriter::Close()
{
    if (openCount > 0)
        --openCount;
    // While users remain, the trailing separator stays buffered: the record
    // that holds it may still be closed by one of them.
    int result = writer.Flush(file, openCount == 0 ? 1 : 0);
    // What a release wrote is on disk even while the file stays open.
    if (file && openCount > 0 && std::fflush(file) != 0)
        result = 0;
    if (openCount == 0 && file) {
        if (file == saving.file) {
            if (!result)
                saving.finalName[0] = 0; // an incomplete text never replaces the file
            if (!saving.Commit())
                result = 0;
        } else if (std::fclose(file) != 0) {
            result = 0;
        }
        file = nullptr;
        writer.file = nullptr;
    }
    return result;
}
