// CSV reader: a field tokenizer over comma-separated text, and a table that
// loads every cell into a text pool.
//
// Index of this file:
// [SECTION] CSV_READER
// [SECTION] CSV_TABLE
//
// The table importers of the memory read their files through CSV_TABLE: every
// line must have as many fields as the first; the cells are NUL-terminated
// copies (quotes removed) packed in segments of at least 4096 bytes. Errors
// are results: the reader keeps the first message with the line and column
// (both 0-based) where it stood.
#pragma once

#include "core/chunk_pool.h"
#include "core/dyn_array.h"

#include <cstddef>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] CSV_READER
//-------------------------------------------------------------------------

struct CSV_ERROR {
    const char* message; // null when there is no error
    int32_t line;        // -1 when there is no error
    int32_t column;
};

// Results of CSV_READER::NextField.
enum : int {
    kCsvField = 0,
    kCsvEndOfLine = 1,
    kCsvEndOfData = 2,
    kCsvError = 3,
};

struct CSV_READER {
    char separator;
    char quote;
    const char* text;
    const char* cursor;
    int32_t line = 0;   // 0-based
    int32_t column = 0; // 0-based: separators passed on the current line
    const char* errorMessage = nullptr;
    int32_t errorLine = -1;
    int32_t errorColumn = -1;

    CSV_READER(const char* text = nullptr, char separator = ',', char quote = '"');

    // The next raw field (quotes included) in [start, start + length):
    // kCsvField when a separator ended it, kCsvEndOfLine at a line end (CR LF
    // and LF CR count as one), kCsvEndOfData at the text's NUL (the field is
    // what came before it), kCsvError once an error is recorded.
    int NextField(const char** start, size_t* length);

    void SetError(const char* message);
    CSV_ERROR GetError() const { return {errorMessage, errorLine, errorColumn}; }

    // CsvUnquote with this reader's quote character.
    void CopyField(const char* field, size_t length, char* destination) const;
};

// Copies a raw field into destination (length + 1 bytes) as its cell text: a
// field that does not start with quote is copied as it is; a quoted one loses
// its first and last byte, and of each pair of quote characters inside only
// the second is kept. The copy ends with a NUL.
void CsvUnquote(const char* field, size_t length, char* destination, char quote = '"');

//-------------------------------------------------------------------------
// [SECTION] CSV_TABLE
//-------------------------------------------------------------------------

struct CSV_TABLE {
    // Cell texts take blocks from segments of at least this size.
    static constexpr int32_t kSegmentBytes = 4096;

    CHUNK_POOL pool;
    DYN_ARRAY<char*> cells; // row after row: cell (row, column) is entry row * columns + column
    int32_t columns = 0;
    int32_t rows = 0;
    CSV_READER reader;

    // Loads text at once; a failure shows in the reader's error (GetError).
    CSV_TABLE(const char* text = nullptr, char separator = ',', char quote = '"');
    CSV_TABLE(const CSV_TABLE&) = delete;
    CSV_TABLE& operator=(const CSV_TABLE&) = delete;

    // 1 on success (a null text loads no row); 0 on failure with the reader's
    // error set. The cells read before a failure stay in the table.
    int Load(const char* text, char separator = ',', char quote = '"');

    // Address of the row's first cell pointer (the caller adds the column),
    // null when row is not a loaded row.
    char** Row(int32_t row);

    // Text area of a block of at least n bytes from the pool; null when n is
    // beyond what a block can hold.
    char* AllocText(int32_t n);

    CSV_ERROR GetError() const { return reader.GetError(); }
};
