// CSV reader: the field tokenizer, unquoting and the table loader.
//
// Index of this file:
// [SECTION] CSV_READER
// [SECTION] CSV_TABLE
#include "core/csv_reader.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] CSV_READER
//-------------------------------------------------------------------------

CSV_READER::CSV_READER(const char* text, char separator, char quote)
    : separator(separator), quote(quote), text(text), cursor(text)
{
}

void CSV_READER::SetError(const char* message)
{
    errorMessage = message;
    errorLine = line;
    errorColumn = column;
}

int CSV_READER::NextField(const char** start, size_t* length)
{
    if (errorMessage)
        return kCsvError;
    if (!text) {
        SetError("No data.");
        return kCsvError;
    }
    *start = cursor;
    *length = 0;
    if (*cursor == 0)
        return kCsvEndOfData;

    const bool quoted = *cursor == quote;
    bool inside = quoted;
    const char* p = quoted ? cursor + 1 : cursor;
    for (;; ++p) {
        char c = *p;
        if (c == quote && c != 0) {
            if (!quoted) {
                SetError("Found a string delimiter in a non-escaped field.");
                return kCsvError;
            }
            // A doubled quote leaves and re-enters: it stays inside.
            inside = !inside;
            continue;
        }
        if (inside) {
            if (c == 0) {
                SetError("Unterminated string.");
                return kCsvError;
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            *length = static_cast<size_t>(p - *start);
            char other = c == '\n' ? '\r' : '\n';
            cursor = p[1] == other ? p + 2 : p + 1;
            ++line;
            column = 0;
            return kCsvEndOfLine;
        }
        // The NUL is tested before the separator: a NUL separator must not
        // move the cursor past the text's end.
        if (c == 0) {
            // The cursor stays on the NUL: the next call answers the end again.
            *length = static_cast<size_t>(p - *start);
            cursor = p;
            return kCsvEndOfData;
        }
        if (c == separator) {
            *length = static_cast<size_t>(p - *start);
            cursor = p + 1;
            ++column;
            return kCsvField;
        }
    }
}

void CSV_READER::CopyField(const char* field, size_t length, char* destination) const
{
    CsvUnquote(field, length, destination, quote);
}

void CsvUnquote(const char* field, size_t length, char* destination, char quote)
{
    if (length == 0 || field[0] != quote) {
        if (length > 0)
            std::memcpy(destination, field, length);
        destination[length] = 0;
        return;
    }
    char* out = destination;
    // Between the first and the last byte; a field of one quote has nothing there.
    const char* end = field + length - 1;
    for (const char* p = field + 1; p < end; ++p) {
        if (*p == quote) {
            if (++p == end)
                break; // a lone quote before the closing one: nothing to keep
        }
        *out++ = *p;
    }
    *out = 0;
}

//-------------------------------------------------------------------------
// [SECTION] CSV_TABLE
//-------------------------------------------------------------------------

CSV_TABLE::CSV_TABLE(const char* text, char separator, char quote) : reader(nullptr, ',', '"')
{
    Load(text, separator, quote);
}

char* CSV_TABLE::AllocText(int32_t n)
{
    return pool.Alloc(n, kSegmentBytes);
}

char** CSV_TABLE::Row(int32_t row)
{
    if (row < 0 || row >= rows)
        return nullptr;
    return cells.data + static_cast<int64_t>(row) * columns;
}

int CSV_TABLE::Load(const char* text, char separator, char quote)
{
    // Counts of an earlier load would not describe the cells read now.
    cells.count = 0;
    columns = 0;
    rows = 0;
    reader = CSV_READER(text, separator, quote);
    if (!text)
        return 1;

    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int32_t lineCells = 0; // cells of the line being read
    for (;;) {
        const char* start = nullptr;
        size_t length = 0;
        int result = reader.NextField(&start, &length);
        if (result == kCsvError) {
            if (!reader.errorMessage)
                reader.SetError("Internal Error 1.");
            return 0;
        }
        if (result != kCsvField && result != kCsvEndOfLine && result != kCsvEndOfData) {
            reader.SetError("Internal Error 2.");
            return 0;
        }
        // An empty field at the end of the data is no field: the text ended
        // with a line end (or is empty).
        bool hasField = result != kCsvEndOfData || length > 0;
        if (hasField) {
            // A cell beyond a block's 16-bit size is refused, never wrapped.
            char* cell = length < static_cast<size_t>(CHUNK_POOL::kMaxPayload)
                             ? AllocText(static_cast<int32_t>(length) + 1)
                             : nullptr;
            if (!cell) {
                reader.SetError("Field too long.");
                return 0;
            }
            reader.CopyField(start, length, cell);
            *cells.Push() = cell;
            ++lineCells;
        }
        if (hasField && result != kCsvField) {
            if (rowCount == 0) {
                // A first line with nothing before its end names no column.
                if (lineCells == 0 || (lineCells == 1 && length == 0)) {
                    reader.SetError("First line is empty.");
                    return 0;
                }
                columnCount = lineCells;
            } else if (lineCells != columnCount) {
                // Each line is checked on its own: a line with twice the
                // columns would otherwise shift every later row.
                reader.SetError("Column count mismatch on EOL.");
                return 0;
            }
            ++rowCount;
            lineCells = 0;
        }
        if (result == kCsvEndOfData)
            break;
    }
    if (rowCount == 0) {
        reader.SetError("Empty data.");
        return 0;
    }
    // Cells left on a line that the data's end cut after a separator.
    if (lineCells != 0) {
        reader.SetError("Column count mismatch on EOF.");
        return 0;
    }
    columns = columnCount;
    rows = rowCount;
    return 1;
}
