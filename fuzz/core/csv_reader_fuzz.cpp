// CSV reader under libFuzzer: any text loads into a table or stops with an
// error, every cell a NUL-terminated copy inside the table's pool, and the
// table's shape as the reader says.
//
// Input: byte 0 picks the separator, byte 1 the quote; the rest is the text.
#include "../fuzz_support.h"
#include "core/csv_reader.h"

#include <cstdint>
#include <cstring>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20))
        return 0;
    static const char kSeparators[] = {',', ';', '\t', '|'};
    static const char kQuotes[] = {'"', '\''};
    const char separator = kSeparators[data[0] % sizeof kSeparators];
    const char quote = kQuotes[data[1] % sizeof kQuotes];
    // The reader takes a NUL-terminated text: one inside ends it early.
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    CSV_TABLE table;
    const int loaded = table.Load(text.c_str(), separator, quote);
    const CSV_ERROR error = table.GetError();
    Check((loaded == 1) == (error.message == nullptr));
    Check(table.rows >= 0 && table.columns >= 0);
    Check(table.cells.count >= static_cast<int64_t>(table.rows) * table.columns);
    for (int32_t r = 0; r < table.rows; ++r) {
        char** row = table.Row(r);
        Check(row != nullptr);
        for (int32_t c = 0; c < table.columns; ++c) {
            Check(row[c] != nullptr);
            // A cell is no longer than the text it came from.
            Check(std::strlen(row[c]) <= text.size());
        }
    }
    Check(table.Row(table.rows) == nullptr);
    return 0;
}
