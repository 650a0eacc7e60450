// Streaming JSON writer: strict and relaxed forms of every value, escaping,
// separator removal, and texts larger than the buffer in memory and to a file.
#include "core/json_writer.h"
#include "test_dump_support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// Drives a JsonStreamWriter, directly or inside a JsonFileWriter, through short call sequences and
// compares the bytes it holds, or those read back from disk, with expected texts. Memory tests
// take the buffer through Text, and most table cases carry a lambda that runs on a new writer.
// CheckValues does this for the strict and the relaxed value tables, comparing only what follows
// an opening brace. File tests write under a TempPath name and read the result after the close,
// because part of the text can stay in the buffer until then.
std::string Text(const JsonStreamWriter& writer)
{
    return std::string(writer.start, writer.Length());
}

std::string TempPath(const std::string& name)
{
    // The process id keeps two runs of the test program from sharing a file; the name separates
    // the tests within one run.
    return ::testing::TempDir() + "brevanta_json_" + std::to_string(getpid()) + "_" + name;
}

// Closes all it opens, so the writer must end at depth 0. Both containers close just after an
// element, which makes the sample cover the removal of the last comma in an array and in an
// object. Array elements have no name and pass nullptr.
void WriteSample(JsonStreamWriter& w)
{
    w.BeginObject("Name");
    w.WriteInt("a", 1);
    w.BeginArray("b");
    w.WriteInt(nullptr, 1);
    w.WriteInt(nullptr, 2);
    w.EndArray();
    w.EndObject();
}

TEST(JsonWriter, OutputShape)
{
    JsonStreamWriter strict(1);
    WriteSample(strict);
    // Each strict value is written with a comma and a line end. The comma after 1 stays because 2
    // follows; the one after 2 is taken back by EndArray, which leaves the line end in front of
    // the bracket.
    EXPECT_EQ(Text(strict), "\"Name\":{\r\n\t\"a\":1,\r\n\t\"b\":[\r\n\t\t1,\r\n\t\t2\r\n\t]\r\n}\r\n");
    EXPECT_EQ(strict.depth, 0);
    EXPECT_EQ(strict.indentLength, 0);

    JsonStreamWriter relaxed(0);
    WriteSample(relaxed);
    // Relaxed mode has no commas to take back: the line end alone separates the values, and names
    // carry no quotes.
    EXPECT_EQ(Text(relaxed), "Name:{\r\n\ta:1\r\n\tb:[\r\n\t\t1\r\n\t\t2\r\n\t]\r\n}\r\n");
}

TEST(JsonWriter, BracketsAndLineEnds)
{
    // At depth 0 a closed object is followed by a line end but no comma, and a closed array by
    // nothing. Inside another container a closing brace is followed by a comma like any value,
    // until the end of the outer container removes it.
    struct Case {
        const char* what;
        std::function<void(JsonStreamWriter&)> write;
        const char* expected;
    } cases[] = {
        {"empty object", [](JsonStreamWriter& w) { w.BeginObject(); w.EndObject(); }, "{\r\n}\r\n"},
        {"empty array", [](JsonStreamWriter& w) { w.BeginArray(); w.EndArray(); }, "[\r\n]"},
        {"nested empty object",
         [](JsonStreamWriter& w) { w.BeginArray(); w.BeginObject(); w.EndObject(); w.EndArray(); },
         "[\r\n\t{\r\n\t}\r\n]"},
        {"objects in an array",
         [](JsonStreamWriter& w) {
             // Three commas are at stake here. The one after "x":1 goes when the first object
             // ends, the one after that object stays because a second follows, and the one after
             // the second goes when the array ends.
             w.BeginArray("list");
             w.BeginObject();
             w.WriteInt("x", 1);
             w.EndObject();
             w.BeginObject();
             w.EndObject();
             w.EndArray();
         },
         "\"list\":[\r\n\t{\r\n\t\t\"x\":1\r\n\t},\r\n\t{\r\n\t}\r\n]"},
        {"array in an object",
         [](JsonStreamWriter& w) { w.BeginObject(); w.BeginArray("a"); w.EndArray(); w.EndObject(); },
         "{\r\n\t\"a\":[\r\n\t]\r\n}\r\n"},
    };
    for (const Case& c : cases) {
        JsonStreamWriter w(1);
        c.write(w);
        EXPECT_EQ(Text(w), c.expected) << c.what;
    }
}

// One call and the bytes it must add. An empty expected text means that the call writes nothing at
// all, not even the indent or the name.
struct ValueCase {
    const char* what;
    std::function<void(JsonStreamWriter&)> write;
    const char* expected; // the text written at depth 1
};

void CheckValues(int strict, const ValueCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        JsonStreamWriter w(strict);
        w.BeginObject();
        // The opening brace and its line end take 3 bytes, so the comparison starts at the indent
        // of the value. The object is left open on purpose: EndObject would take back the comma
        // that the strict cases expect.
        size_t before = w.Length();
        cases[i].write(w);
        // When a call writes nothing, before equals the size of the text and substr gives an empty
        // string, which is what the unknown modes expect.
        EXPECT_EQ(Text(w).substr(before), cases[i].expected) << (strict ? "strict: " : "relaxed: ") << cases[i].what;
    }
}

// Codes 0 to 3 choose the form of a double: 0.5 becomes 0.5, 0.500000, 5.000000e-01 or sixteen
// decimals, and another code such as 9 acts as 0. A caller's format is used only if it suits one
// double: "%s", "%g%g", "%999g" and null all fall back to 2.5, since handing the first two to
// printf with a single double would be undefined. NaN and infinity become null because JSON has no
// number for them.
TEST(JsonWriter, StrictValues)
{
    // In the string cases, modes 0, 2 and 3 quote and escape, while mode 1 copies the bytes as
    // they are, so its caller must pass a complete JSON value such as null or 12. Null text counts
    // as empty. Modes 4 and -1 add nothing, so no name is left without a value. Names go through
    // the same escaping, for objects too, and bytes above 0x7F pass unchanged.
    const ValueCase cases[] = {
        {"int", [](JsonStreamWriter& w) { w.WriteInt("n", -5); }, "\t\"n\":-5,\r\n"},
        {"unnamed int", [](JsonStreamWriter& w) { w.WriteInt(nullptr, 7); }, "\t7,\r\n"},
        {"uint64", [](JsonStreamWriter& w) { w.WriteUInt64("u", UINT64_MAX); }, "\t\"u\":18446744073709551615,\r\n"},
        {"uint64 above 32 bits", [](JsonStreamWriter& w) { w.WriteUInt64(nullptr, 0x100000000ull); },
         "\t4294967296,\r\n"},
        {"true", [](JsonStreamWriter& w) { w.WriteBool("t", 1); }, "\t\"t\":true,\r\n"},
        {"false unnamed", [](JsonStreamWriter& w) { w.WriteBool(nullptr, 0); }, "\tfalse,\r\n"},
        {"code 0", [](JsonStreamWriter& w) { w.WriteDouble("d", 0.5, 0); }, "\t\"d\":0.5,\r\n"},
        {"code 1", [](JsonStreamWriter& w) { w.WriteDouble("d", 0.5, 1); }, "\t\"d\":0.500000,\r\n"},
        {"code 2", [](JsonStreamWriter& w) { w.WriteDouble("d", 0.5, 2); }, "\t\"d\":5.000000e-01,\r\n"},
        {"code 3", [](JsonStreamWriter& w) { w.WriteDouble("d", 0.5, 3); }, "\t\"d\":0.5000000000000000,\r\n"},
        {"unknown code", [](JsonStreamWriter& w) { w.WriteDouble("d", 0.5, 9); }, "\t\"d\":0.5,\r\n"},
        {"float widened", [](JsonStreamWriter& w) { w.WriteFloat("f", 0.25f, 3); }, "\t\"f\":0.2500000000000000,\r\n"},
        {"unnamed float", [](JsonStreamWriter& w) { w.WriteFloat(nullptr, 1e10f, 0); }, "\t1e+10,\r\n"},
        {"format", [](JsonStreamWriter& w) { w.WriteNumberFormatted("x", 3.14159, "%.2f"); }, "\t\"x\":3.14,\r\n"},
        {"format with width", [](JsonStreamWriter& w) { w.WriteNumberFormatted(nullptr, 3.14159, "%6.1f"); },
         "\t   3.1,\r\n"},
        {"format of another type", [](JsonStreamWriter& w) { w.WriteNumberFormatted("x", 2.5, "%s"); },
         "\t\"x\":2.5,\r\n"},
        {"format with two conversions", [](JsonStreamWriter& w) { w.WriteNumberFormatted("x", 2.5, "%g%g"); },
         "\t\"x\":2.5,\r\n"},
        {"format width too large", [](JsonStreamWriter& w) { w.WriteNumberFormatted("x", 2.5, "%999g"); },
         "\t\"x\":2.5,\r\n"},
        {"null format", [](JsonStreamWriter& w) { w.WriteNumberFormatted("x", 2.5, nullptr); }, "\t\"x\":2.5,\r\n"},
        {"not a number", [](JsonStreamWriter& w) { w.WriteDouble("d", std::nan(""), 0); }, "\t\"d\":null,\r\n"},
        {"infinite float", [](JsonStreamWriter& w) { w.WriteFloat(nullptr, -HUGE_VALF, 3); }, "\tnull,\r\n"},
        {"not a number formatted", [](JsonStreamWriter& w) { w.WriteNumberFormatted("x", std::nan(""), "%.2f"); },
         "\t\"x\":null,\r\n"},
        {"mode 0 escapes in strict mode", [](JsonStreamWriter& w) { w.WriteString("s", "a\"b", 0); },
         "\t\"s\":\"a\\\"b\",\r\n"},
        {"mode 0 plain", [](JsonStreamWriter& w) { w.WriteString(nullptr, "caf\xE9", 0); }, "\t\"caf\xE9\",\r\n"},
        {"mode 1 bare", [](JsonStreamWriter& w) { w.WriteString("s", "null", 1); }, "\t\"s\":null,\r\n"},
        {"mode 1 unnamed", [](JsonStreamWriter& w) { w.WriteString(nullptr, "12", 1); }, "\t12,\r\n"},
        {"mode 2", [](JsonStreamWriter& w) { w.WriteString("s", "a\\b\tc", 2); }, "\t\"s\":\"a\\\\b\\tc\",\r\n"},
        {"mode 3 quote and tab", [](JsonStreamWriter& w) { w.WriteString("s", "say \"hi\"\t", 3); },
         "\t\"s\":\"say \\\"hi\\\"\\t\",\r\n"},
        {"mode 3 plain word", [](JsonStreamWriter& w) { w.WriteString("s", "word", 3); }, "\t\"s\":\"word\",\r\n"},
        {"line ends", [](JsonStreamWriter& w) { w.WriteString(nullptr, "a\r\nb", 2); }, "\t\"a\\r\\nb\",\r\n"},
        {"control bytes", [](JsonStreamWriter& w) { w.WriteString("s", "a\x01z\x1F", 2); },
         "\t\"s\":\"a\\u0001z\\u001f\",\r\n"},
        {"null text", [](JsonStreamWriter& w) { w.WriteString("s", nullptr, 2); }, "\t\"s\":\"\",\r\n"},
        {"unknown mode", [](JsonStreamWriter& w) { w.WriteString("s", "x", 4); }, ""},
        {"negative mode", [](JsonStreamWriter& w) { w.WriteString("s", "x", -1); }, ""},
        {"name escaped", [](JsonStreamWriter& w) { w.WriteInt("k\"e\\y", 1); }, "\t\"k\\\"e\\\\y\":1,\r\n"},
        {"object name escaped", [](JsonStreamWriter& w) { w.BeginObject("a\nb"); }, "\t\"a\\nb\":{\r\n"},
    };
    CheckValues(1, cases, std::size(cases));
}

TEST(JsonWriter, WidestNumbersAreWrittenWhole)
{
    struct Case {
        double value;
        int code;
    } cases[] = {{-1.7976931348623157e308, 3}, {1.7976931348623157e308, 1}, {-4.9e-324, 2}, {1e300, 0}};
    for (const Case& c : cases) {
        // The longest text here is the negative maximum with code 3: a sign, 309 digits, a point
        // and 16 decimals, 327 characters in all.
        char expected[512];
        // The C library makes the expected text from the format that the code stands for, so no
        // number of 300 digits has to be typed in. The writer is at depth 0, hence no tab before
        // the value.
        std::snprintf(expected, sizeof expected, c.code == 3 ? "%.16f" : c.code == 1 ? "%f" : c.code == 2 ? "%e" : "%g",
                      c.value);
        JsonStreamWriter w(1);
        w.WriteDouble(nullptr, c.value, c.code);
        EXPECT_EQ(Text(w), std::string(expected) + ",\r\n") << c.value << " code " << c.code;
    }
    JsonStreamWriter w(1);
    w.WriteNumberFormatted(nullptr, -1.7976931348623157e308, "%99.99f");
    // A sign, 309 digits, the point, 99 decimals and the 3 bytes of comma and line end make 413.
    // The width of 99 adds no padding, as the number is already longer.
    EXPECT_EQ(w.Length(), 1 + 309 + 1 + 99 + 3u);
}

TEST(JsonWriter, RelaxedValues)
{
    // Mode 0 leaves an inner quote alone here, although it escapes it in strict mode, and mode 2
    // escapes quotes but keeps the byte 0x01 raw. Mode 3 picks the form by content: word stays
    // bare, while a leading brace, a line feed or an empty text brings quotes and escapes. A bare
    // line feed would read as the end of the value, since only line ends separate values in this
    // mode.
    const ValueCase cases[] = {
        {"int", [](JsonStreamWriter& w) { w.WriteInt("n", -5); }, "\tn:-5\r\n"},
        {"uint64", [](JsonStreamWriter& w) { w.WriteUInt64(nullptr, 42); }, "\t42\r\n"},
        {"bool", [](JsonStreamWriter& w) { w.WriteBool("b", 0); }, "\tb:false\r\n"},
        {"double", [](JsonStreamWriter& w) { w.WriteDouble("d", 0.5, 3); }, "\td:0.5000000000000000\r\n"},
        {"mode 0 unchanged", [](JsonStreamWriter& w) { w.WriteString("s", "a\"b", 0); }, "\ts:\"a\"b\"\r\n"},
        {"mode 1", [](JsonStreamWriter& w) { w.WriteString("s", "x y", 1); }, "\ts:x y\r\n"},
        {"mode 2", [](JsonStreamWriter& w) { w.WriteString("s", "a\"b", 2); }, "\ts:\"a\\\"b\"\r\n"},
        {"mode 2 keeps other controls", [](JsonStreamWriter& w) { w.WriteString("s", "a\x01", 2); },
         "\ts:\"a\x01\"\r\n"},
        {"mode 3 plain word is bare", [](JsonStreamWriter& w) { w.WriteString("s", "word", 3); }, "\ts:word\r\n"},
        {"mode 3 brace is quoted", [](JsonStreamWriter& w) { w.WriteString("s", "{x\t", 3); }, "\ts:\"{x\\t\"\r\n"},
        {"mode 3 line feed is quoted", [](JsonStreamWriter& w) { w.WriteString(nullptr, "a\nb", 3); },
         "\t\"a\\nb\"\r\n"},
        {"mode 3 empty is quoted", [](JsonStreamWriter& w) { w.WriteString("s", "", 3); }, "\ts:\"\"\r\n"},
        {"names are bare", [](JsonStreamWriter& w) { w.BeginArray("list"); }, "\tlist:[\r\n"},
    };
    CheckValues(0, cases, std::size(cases));
}

TEST(JsonWriter, IsBareToken)
{
    // The first character decides for blanks, quotes, commas, colons and brackets: "x,y" is bare
    // but "," is not. A line feed is refused after the first character too, whereas a carriage
    // return inside the text is accepted. Null and empty texts are not bare.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"word", 1}, {"a b", 1}, {"x,y", 1}, {"12", 1}, {"a\rb", 1},
        {"", 0}, {" a", 0}, {"\"a", 0}, {"'a", 0}, {",", 0}, {":", 0},
        {"[", 0}, {"]", 0}, {"{", 0}, {"}", 0}, {"a\nb", 0}, {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonStreamWriter::IsBareToken(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(JsonWriter, RemoveTrailingSeparator)
{
    JsonStreamWriter w(1);
    w.WriteInt(nullptr, 1);
    // Only the comma goes: "1,\r\n" becomes "1\r\n". A second call then finds no comma before the
    // line end and must not eat into the value.
    w.RemoveTrailingSeparator();
    EXPECT_EQ(Text(w), "1\r\n");
    w.RemoveTrailingSeparator();
    EXPECT_EQ(Text(w), "1\r\n") << "no comma left to remove";

    JsonStreamWriter empty(1);
    // With nothing written there are no three bytes to look back at, so the call has to check the
    // length first.
    empty.RemoveTrailingSeparator();
    EXPECT_EQ(empty.Length(), 0u);

    JsonStreamWriter relaxed(0);
    // Mode 1 puts a comma in the text as data, and the line end after it makes the bytes look just
    // like a strict separator. Removing it would lose the value, so the mode has to be checked as
    // well as the bytes.
    relaxed.WriteString(nullptr, ",", 1);
    relaxed.RemoveTrailingSeparator();
    EXPECT_EQ(Text(relaxed), ",\r\n") << "relaxed mode removes nothing";
}

TEST(JsonWriter, ResetAndDeepNesting)
{
    JsonStreamWriter w(1);
    for (int i = 0; i < 1100; ++i)
        w.BeginArray();
    EXPECT_EQ(w.depth, 1100);
    // The depth counts every level, while the indent may not go beyond kIndentBytes - 1.
    EXPECT_EQ(w.indentLength, JsonStreamWriter::kIndentBytes - 1);
    for (int i = 0; i < 1100; ++i)
        w.EndArray();
    EXPECT_EQ(w.depth, 0);
    EXPECT_EQ(w.indentLength, 0);
    // The last bracket but one still has its single tab. Had each close simply shortened a capped
    // indent, it would have run out before depth 1, so the indent has to follow from the depth.
    EXPECT_EQ(Text(w).substr(Text(w).size() - 5), "\t]\r\n]");

    w.Reset();
    EXPECT_EQ(w.Length(), 0u);
    EXPECT_EQ(w.depth, 0);
    // Starts without a tab and without old text, which shows that Reset clears the indent along
    // with the buffer.
    w.WriteInt("a", 1);
    EXPECT_EQ(Text(w), "\"a\":1,\r\n");
}

TEST(JsonWriter, TextLargerThanTheBufferInMemory)
{
    std::string big(50000, 'x');
    // The quote makes the two copies differ: mode 0 escapes it and writes 50001 characters, mode 1
    // copies it raw and writes 50000. The growing buffer therefore has to allow for escapes and
    // not just for the length of the source.
    big[100] = '"';
    JsonStreamWriter w(1);
    w.BeginObject();
    w.WriteString("big", big.c_str(), 0);
    w.WriteString(nullptr, big.c_str(), 1);
    w.EndObject();
    std::string escaped = big;
    escaped.replace(100, 1, "\\\"");
    EXPECT_EQ(Text(w), "{\r\n\t\"big\":\"" + escaped + "\",\r\n\t" + big + "\r\n}\r\n");
    EXPECT_GE(w.bufferSize, static_cast<int32_t>(w.Length()));
}

// What a file writer produces: the same text as a memory writer, whatever
// the offset at which its buffer fills.
TEST(JsonWriter, FileOutputAcrossBufferBoundaries)
{
    const std::string path = TempPath("boundaries.json");
    // A "k" line is 9 bytes long, so twelve prefix lengths move the point where the buffer fills
    // across every byte of such a line, including the places between comma, carriage return and
    // line feed.
    for (int prefix = 0; prefix < 12; ++prefix) {
        std::string expected = "{\r\n\t\"s\":\"" + std::string(static_cast<size_t>(prefix), 'p') + "\",\r\n";
        for (int i = 0; i < 2400; ++i)
            expected += "\t\"k\":1,\r\n";
        // The text ends in a comma and a two-byte line end, so the comma sits 3 bytes from the
        // end.
        expected.erase(expected.size() - 3, 1); // the last comma
        expected += "}\r\n";

        JsonFileWriter writer;
        ASSERT_EQ(writer.Open(path.c_str(), "wb"), 1);
        writer.writer.BeginObject();
        writer.writer.WriteString("s", std::string(static_cast<size_t>(prefix), 'p').c_str(), 0);
        for (int i = 0; i < 2400; ++i)
            writer.writer.WriteInt("k", 1);
        // Has to find the last comma still in the buffer, even if a flush came just before; a
        // comma already in the file could not be taken back.
        writer.writer.EndObject();
        EXPECT_LT(writer.writer.Length(), expected.size()) << "the buffer was flushed on the way";
        EXPECT_EQ(writer.writer.bufferSize, JsonStreamWriter::kBufferSize) << "a file writer does not grow";
        EXPECT_EQ(writer.Close(), 1);
        EXPECT_EQ(ReadDumpFile(path), expected) << "prefix " << prefix;
    }
    std::remove(path.c_str());
}

TEST(JsonWriter, TextLargerThanTheBufferToAFile)
{
    const std::string path = TempPath("big.json");
    // One value larger than the whole buffer, so it must go out in pieces from the middle of a
    // string, and EndArray must still find the comma after it.
    std::string big(100000, 'y');
    JsonFileWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), "wb"), 1);
    writer.writer.BeginArray();
    writer.writer.WriteString(nullptr, big.c_str(), 2);
    writer.writer.EndArray();
    EXPECT_EQ(writer.writer.bufferSize, JsonStreamWriter::kBufferSize);
    EXPECT_EQ(writer.Close(), 1);
    EXPECT_EQ(ReadDumpFile(path), "[\r\n\t\"" + big + "\"\r\n]");
    std::remove(path.c_str());
}

TEST(JsonWriter, FlushKeepsTheLastSeparatorUnlessFinal)
{
    const std::string path = TempPath("flush.json");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    JsonStreamWriter w(1);
    w.BeginObject();
    w.WriteInt("a", 1);
    EXPECT_EQ(w.Flush(f, 0), 1);
    // A flush that is not final holds back the last 3 bytes. EndObject then drops the comma from
    // them and adds the brace, so the file gets "1\r\n}" and not "1,\r\n}".
    EXPECT_EQ(Text(w), ",\r\n");
    w.EndObject();
    EXPECT_EQ(w.Flush(f, 1), 1);
    EXPECT_EQ(w.Length(), 0u);
    std::fclose(f);
    EXPECT_EQ(ReadDumpFile(path), "{\r\n\t\"a\":1\r\n}\r\n");
    std::remove(path.c_str());

    // Without a file the result is 0 even when the buffer is empty.
    EXPECT_EQ(w.Flush(nullptr, 1), 0);
    w.WriteInt(nullptr, 3);
    EXPECT_EQ(w.Flush(nullptr, 1), 0);
    EXPECT_EQ(Text(w), "3,\r\n") << "no file: the text stays";
}

TEST(JsonWriter, FileWriterSharedByCount)
{
    const std::string path = TempPath("shared.json");
    JsonFileWriter writer;
    EXPECT_EQ(writer.Open(path.c_str(), "wb"), 1);
    FILE* first = writer.file;
    // While a file is open, a further Open only raises the count; its path is not used, so it
    // succeeds with a name that was never created.
    EXPECT_EQ(writer.Open("ignored-while-open", "wb"), 1);
    EXPECT_EQ(writer.file, first);
    EXPECT_EQ(writer.openCount, 2);

    writer.writer.BeginObject();
    writer.writer.WriteInt("x", 1);
    writer.writer.EndObject();
    // Nothing is held back at a release, not even a last separator. Each user should therefore
    // close its containers before calling Close, as a comma already written cannot be removed.
    EXPECT_EQ(writer.Close(), 1);
    EXPECT_EQ(writer.openCount, 1);
    EXPECT_EQ(writer.file, first) << "still open for the other user";
    EXPECT_EQ(writer.writer.Length(), 0u) << "every release writes the whole buffer";

    writer.writer.BeginObject();
    writer.writer.EndObject();
    EXPECT_EQ(writer.Close(), 1);
    EXPECT_EQ(writer.openCount, 0);
    EXPECT_EQ(writer.file, nullptr);
    EXPECT_EQ(writer.writer.file, nullptr);
    EXPECT_EQ(ReadDumpFile(path), "{\r\n\t\"x\":1\r\n}\r\n{\r\n}\r\n");

    // A release too many changes nothing.
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_EQ(writer.openCount, 0);
    std::remove(path.c_str());
}

TEST(JsonWriter, FileThatCannotBeOpened)
{
    JsonFileWriter writer;
    EXPECT_EQ(writer.Open("/nonexistent-directory/x/dump.json", "wb"), 0);
    // A failed Open still counts, so it needs its own Close, which returns 0 because there is
    // nowhere to write.
    EXPECT_EQ(writer.openCount, 1);
    writer.writer.WriteInt("a", 1);
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_EQ(writer.openCount, 0);
    EXPECT_EQ(Text(writer.writer), "\"a\":1,\r\n") << "the text stays buffered";
}

TEST(JsonWriter, DestructionWritesWhatIsBuffered)
{
    const std::string path = TempPath("destroyed.json");
    {
        // There is no Close in this block: the destructor at its end must flush and close before
        // the file is read.
        JsonFileWriter writer;
        ASSERT_EQ(writer.Open(path.c_str(), "wb"), 1);
        writer.writer.BeginArray();
        writer.writer.EndArray();
    }
    EXPECT_EQ(ReadDumpFile(path), "[\r\n]");
    std::remove(path.c_str());
}

} // namespace

// A file opened to be written replaces the old one whole when it closes,
// never before: a second name of the old file keeps the old text, and until
// the close the file's name still gives the old text.
TEST(JsonWriter, AWrittenFileReplacesTheOldOneWholeAtTheClose)
{
    const std::string path = TempPath("replaced.json");
    const std::string previous = path + ".previous";
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "old";
    }
    // link fails if the new name exists, so a file left by an earlier run has to go first.
    std::remove(previous.c_str());
    // Both names now lead to the same file. Writing in place would change the text under both,
    // while putting a new file under path leaves previous with "old".
    ASSERT_EQ(link(path.c_str(), previous.c_str()), 0);
    JsonFileWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), "wb"), 1);
    writer.writer.BeginObject();
    writer.writer.WriteString("s", std::string(20000, 'n').c_str(), 0);
    EXPECT_EQ(ReadDumpFile(path), "old") << "the name gives the old text until the close";
    writer.writer.EndObject();
    EXPECT_EQ(writer.Close(), 1);
    EXPECT_NE(ReadDumpFile(path).find("nnnn"), std::string::npos);
    EXPECT_EQ(ReadDumpFile(previous), "old") << "written in place";
    std::remove(previous.c_str());
    std::remove(path.c_str());
}
