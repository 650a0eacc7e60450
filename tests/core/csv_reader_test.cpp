// CSV reader: fields and line ends, unquoting, table loads, every error
// message with its line and column, and the cell blocks in the pool.
#include "core/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks CSV parsing at two levels: CSV_READER hands out raw fields one by one, and CSV_TABLE
// loads a whole text into rows of unquoted cells. AllFields drains a reader into a list that the
// two operators let a test compare and print, and Cells flattens a table in row order. In the
// expected lists, result 0 is a field with another after it on its line, 1 a field that ends its
// line and 2 the field that ends the data. Both classes report trouble through GetError, with
// lines and columns counted from zero.
struct Field {
    int result;
    std::string raw;
};

std::vector<Field> AllFields(const char* text, char separator = ',', char quote = '"')
{
    CSV_READER reader(text, separator, quote);
    std::vector<Field> fields;
    // The end of the data is answered again on every further call, so the loop has to stop itself.
    // The cap of 100 turns a reader that never reaches an end into a failed comparison instead of
    // a hang.
    for (int guard = 0; guard < 100; ++guard) {
        const char* start = nullptr;
        size_t length = 0;
        int result = reader.NextField(&start, &length);
        // After an error start may still be null, so no string is built from it.
        fields.push_back({result, result == kCsvError ? std::string() : std::string(start, length)});
        if (result == kCsvEndOfData || result == kCsvError)
            break;
    }
    return fields;
}

bool operator==(const Field& a, const Field& b)
{
    return a.result == b.result && a.raw == b.raw;
}

std::ostream& operator<<(std::ostream& out, const Field& f)
{
    return out << "{" << f.result << ", \"" << f.raw << "\"}";
}

TEST(CsvReader, NextFieldResultsAndLineEnds)
{
    // Raw fields keep their outer and doubled quotes. A line end at the end of the text leaves one
    // more, empty field: "a,b\r\n1,2\r\n" gives five fields, the last one empty with result 2.
    struct Case {
        const char* text;
        std::vector<Field> expected;
    } cases[] = {
        {"a,b\r\n1,2\r\n", {{0, "a"}, {1, "b"}, {0, "1"}, {1, "2"}, {2, ""}}},
        {"a,b", {{0, "a"}, {2, "b"}}},
        {"x\n\ry", {{1, "x"}, {2, "y"}}},            // LF CR is one line end
        {"x\r\n\ry", {{1, "x"}, {1, ""}, {2, "y"}}},  // CR LF, then a lone CR
        {"x\n\ny", {{1, "x"}, {1, ""}, {2, "y"}}},    // LF LF is two
        {"x\ry", {{1, "x"}, {2, "y"}}},
        {",,", {{0, ""}, {0, ""}, {2, ""}}},
        {"\"a,b\",\"c\r\nd\"\n", {{0, "\"a,b\""}, {1, "\"c\r\nd\""}, {2, ""}}},
        {"\"x\"\"y\",z", {{0, "\"x\"\"y\""}, {2, "z"}}},
        {"", {{2, ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllFields(c.text), c.expected) << "text \"" << c.text << "\"";

    // Another separator and quote character.
    EXPECT_EQ(AllFields("'a;b';c\n", ';', '\''), (std::vector<Field>{{0, "'a;b'"}, {1, "c"}, {2, ""}}));
}

TEST(CsvReader, PositionsAndRepeatedEnd)
{
    CSV_READER reader("a,b\r\nc");
    const char* start;
    size_t length;
    reader.NextField(&start, &length);
    // The column is that of the next field: 1 after "a", and back to 0 on the next line once "b"
    // has ended the first.
    EXPECT_EQ(reader.column, 1);
    reader.NextField(&start, &length);
    EXPECT_EQ(reader.line, 1);
    EXPECT_EQ(reader.column, 0);
    EXPECT_EQ(reader.NextField(&start, &length), kCsvEndOfData);
    // The end is answered again, with an empty field.
    EXPECT_EQ(reader.NextField(&start, &length), kCsvEndOfData);
    EXPECT_EQ(length, 0u);
}

TEST(CsvReader, ReaderErrors)
{
    struct Case {
        const char* text;
        const char* message;
        int32_t line;
        int32_t column;
    } cases[] = {
        {nullptr, "No data.", 0, 0},
        {"a,b\r\nx,y\"z", "Found a string delimiter in a non-escaped field.", 1, 1},
        {"a,\"bc", "Unterminated string.", 0, 1},
        {"a\n\"b\nc", "Unterminated string.", 1, 0}, // line ends inside quotes are not counted
    };
    for (const Case& c : cases) {
        std::vector<Field> fields = AllFields(c.text);
        EXPECT_EQ(fields.back().result, kCsvError) << c.message;
        CSV_READER reader(c.text);
        const char* start;
        size_t length;
        // kCsvError lies above kCsvEndOfData, so this loop ends on either one.
        while (reader.NextField(&start, &length) < kCsvEndOfData) {
        }
        CSV_ERROR error = reader.GetError();
        ASSERT_NE(error.message, nullptr) << c.message;
        EXPECT_STREQ(error.message, c.message);
        EXPECT_EQ(error.line, c.line) << c.message;
        EXPECT_EQ(error.column, c.column) << c.message;
        // Once recorded, the error is the answer to every further call.
        EXPECT_EQ(reader.NextField(&start, &length), kCsvError) << c.message;
        EXPECT_STREQ(reader.GetError().message, c.message);
    }

    CSV_READER clean("a");
    EXPECT_EQ(clean.GetError().message, nullptr);
    // With no error recorded, line and column are -1, which no real position can be.
    EXPECT_EQ(clean.GetError().line, -1);
    EXPECT_EQ(clean.GetError().column, -1);
}

TEST(CsvReader, Unquote)
{
    struct Case {
        std::string field;
        std::string cell;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\"b", "a\"b"},          // not quoted: as it is
        {"\"abc\"", "abc"},
        {"\"x\"\"y\"", "x\"y"},
        {"\"\"", ""},
        {"\"\"\"\"", "\""},
        {"\"", ""},                // one quote: nothing between first and last
        {"\"a\"\"\"\"b\"", "a\"\"b"},
        {"\"a,b\r\nc\"", "a,b\r\nc"},
    };
    for (const Case& c : cases) {
        // Unquoting never lengthens a field, so its size plus one for the NUL is enough. The '#'
        // filling makes a missing NUL show up as extra characters.
        std::string out(c.field.size() + 1, '#');
        CsvUnquote(c.field.data(), c.field.size(), out.data());
        EXPECT_STREQ(out.c_str(), c.cell.c_str()) << "field " << c.field;
    }
    // The reader has no text here; it only lends its quote character to CopyField.
    CSV_READER reader(nullptr, ',', '\'');
    char out[8];
    reader.CopyField("'a''b'", 6, out);
    EXPECT_STREQ(out, "a'b");
}

// Copies the cells into strings, so that tests compare contents and not the pointers a row holds.
std::vector<std::string> Cells(CSV_TABLE& table)
{
    std::vector<std::string> cells;
    for (int32_t r = 0; r < table.rows; ++r)
        for (int32_t c = 0; c < table.columns; ++c)
            cells.push_back(table.Row(r)[c]);
    return cells;
}

TEST(CsvTable, Loads)
{
    // The first line sets the column count and is itself row 0, so a header and one data line make
    // two rows. A last line end adds no further row.
    struct Case {
        const char* text;
        int32_t columns;
        int32_t rows;
        std::vector<std::string> cells;
    } cases[] = {
        {"a,b\r\n1,2\r\n", 2, 2, {"a", "b", "1", "2"}},
        {"a,b\r\n1,2", 2, 2, {"a", "b", "1", "2"}},
        {"a,b\n1,2\n", 2, 2, {"a", "b", "1", "2"}},
        {"a,b\n\r1,2\n\r", 2, 2, {"a", "b", "1", "2"}},
        {"a,b\r1,2", 2, 2, {"a", "b", "1", "2"}},
        {"name,text\r\nx,\"x\"\"y\"\r\n", 2, 2, {"name", "text", "x", "x\"y"}},
        {"a,b\r\n\"1,5\",\"two\r\nlines\"\r\n", 2, 2, {"a", "b", "1,5", "two\r\nlines"}},
        {"a,b,c\r\n,,\r\n", 3, 2, {"a", "b", "c", "", "", ""}},
        {"h\r\n\r\nx\r\n", 1, 3, {"h", "", "x"}}, // an empty line is an empty cell
        {"only", 1, 1, {"only"}},
        {"\"\"", 1, 1, {""}},                     // a quoted empty name is a column
    };
    for (const Case& c : cases) {
        CSV_TABLE table(c.text);
        const char* message = table.GetError().message;
        EXPECT_EQ(message, nullptr) << c.text << ": " << (message ? message : "");
        EXPECT_EQ(table.columns, c.columns) << c.text;
        EXPECT_EQ(table.rows, c.rows) << c.text;
        EXPECT_EQ(Cells(table), c.cells) << c.text;
        // Row answers null just past either end of the range 0 to rows - 1.
        EXPECT_EQ(table.Row(table.rows), nullptr) << c.text;
        EXPECT_EQ(table.Row(-1), nullptr) << c.text;
    }

    CSV_TABLE semicolons("a;'b;c'\n1;'it''s'\n", ';', '\'');
    EXPECT_EQ(Cells(semicolons), (std::vector<std::string>{"a", "b;c", "1", "it's"}));
}

TEST(CsvTable, NullTextLoadsNoRow)
{
    CSV_TABLE table(nullptr);
    EXPECT_EQ(table.GetError().message, nullptr);
    // Null text counts as a successful load of nothing, unlike "", which fails with "Empty data."
    EXPECT_EQ(table.Load(nullptr), 1);
    EXPECT_EQ(table.rows, 0);
    EXPECT_EQ(table.columns, 0);
    EXPECT_EQ(table.Row(0), nullptr);
}

TEST(CsvTable, LoadErrors)
{
    // 70000 characters are beyond the 65534 that still load in CellsArePackedInTheTextPool.
    std::string longCell = "a\r\n" + std::string(70000, 'x') + "\r\n";
    struct Case {
        std::string text;
        const char* message;
        int32_t line;
        int32_t column;
    } cases[] = {
        {"", "Empty data.", 0, 0},
        {"\r\n1\r\n", "First line is empty.", 1, 0},
        {"a,b\r\n1,2,3\r\n", "Column count mismatch on EOL.", 2, 0},
        {"a,b\r\n1,2,3", "Column count mismatch on EOL.", 1, 2},
        // Four fields are two rows' worth of cells, yet one line.
        {"a,b\r\n1,2,3,4\r\n5,6\r\n", "Column count mismatch on EOL.", 2, 0},
        {"a,b\r\n\r\n1,2\r\n", "Column count mismatch on EOL.", 2, 0},
        {"a,b\r\n1\r\n", "Column count mismatch on EOL.", 2, 0},
        {"a,b\r\n1,", "Column count mismatch on EOF.", 1, 1},
        {"a,b\r\n1,2,", "Column count mismatch on EOF.", 1, 2},
        {"a\r\n1,", "Column count mismatch on EOF.", 1, 1},
        {"a,b\r\nx,y\"z\r\n", "Found a string delimiter in a non-escaped field.", 1, 1},
        {"a,b\r\n1,\"2\r\n", "Unterminated string.", 1, 1},
        {longCell, "Field too long.", 2, 0},
    };
    for (const Case& c : cases) {
        CSV_TABLE table(c.text.c_str());
        CSV_ERROR error = table.GetError();
        std::string shown = c.text.substr(0, 20);
        ASSERT_NE(error.message, nullptr) << shown;
        EXPECT_STREQ(error.message, c.message) << shown;
        EXPECT_EQ(error.line, c.line) << shown << ": " << c.message;
        EXPECT_EQ(error.column, c.column) << shown << ": " << c.message;
        // A failed load leaves the table usable for another Load, which must fail again with no
        // rows.
        EXPECT_EQ(table.Load(c.text.c_str()), 0) << shown;
        EXPECT_EQ(table.rows, 0) << shown;
    }
}

TEST(CsvTable, CellsReadBeforeAFailureStay)
{
    CSV_TABLE table("a,b\r\n1,2\r\n3,\"4");
    EXPECT_STREQ(table.GetError().message, "Unterminated string.");
    // The five cells are a, b, 1, 2 and the 3 of the unfinished row; the unterminated field adds
    // none.
    ASSERT_EQ(table.cells.count, 5);
    EXPECT_STREQ(table.cells[4], "3");
}

TEST(CsvTable, CellsArePackedInTheTextPool)
{
    // One-byte cells take 8-byte blocks, 512 to a 4096-byte segment.
    std::string text;
    // 512 blocks of 8 bytes fill the 4096 exactly, so row 513 is the one that needs a second
    // segment.
    for (int i = 0; i < 513; ++i)
        text += "x\r\n";
    CSV_TABLE table(text.c_str());
    ASSERT_EQ(table.rows, 513);
    ASSERT_EQ(table.pool.SegmentCount(), 2);
    EXPECT_EQ(table.pool.segments[0].capacity, 4096);
    EXPECT_EQ(table.pool.segments[0].count, 4096);
    // The text starts 4 bytes into its block; with "x" and its NUL that makes 6 bytes, which the
    // 8-byte block holds.
    EXPECT_EQ(table.Row(0)[0], table.pool.segments[0].data + 4);
    EXPECT_EQ(table.Row(512)[0], table.pool.segments[1].data + 4);
    for (int32_t r = 0; r < table.rows; ++r)
        ASSERT_STREQ(table.Row(r)[0], "x") << "row " << r;

    // The longest cell a block holds.
    std::string longest = "a\r\n" + std::string(65534, 'y');
    // With its NUL this cell takes 65535 bytes.
    CSV_TABLE wide(longest.c_str());
    EXPECT_EQ(wide.GetError().message, nullptr);
    ASSERT_EQ(wide.rows, 2);
    EXPECT_EQ(std::string(wide.Row(1)[0]).size(), 65534u);
}

TEST(CsvTable, AllocTextUsesTheFreeList)
{
    CSV_TABLE table(nullptr);
    char* a = table.AllocText(4000); // 4004 used, 92 left
    char* b = table.AllocText(200);  // the 92 become a free block of 88
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(table.pool.SegmentCount(), 2);
    // The free block starts at 4004 and its text 4 bytes later, at 4008. The 80 bytes fit into its
    // 88, so the first segment is used again although a second one exists.
    EXPECT_EQ(table.AllocText(80), table.pool.segments[0].data + 4008);
    EXPECT_EQ(table.AllocText(-1), nullptr);
}

} // namespace
