// Tests of the test dump: the object around the records, records keyed by
// their name when written alone, nested users, tests one after another, texts
// with JSON's special characters, and a folder where the file cannot be made.
#include "core/log.h"
#include "test_dump_support.h"

#include <string>
#include <vector>

namespace {

// A record as a check run alone writes it.
void WriteCheck(const char* name, int value)
{
    JsonFileWriter* dump = OpenTestDump();
    BeginTestRecord(&dump->writer, name);
    dump->writer.WriteInt("n", value);
    dump->writer.WriteString("Name", name, kJsonQuoted);
    dump->writer.EndObject();
    ReleaseTestDump(dump);
}

using TestDump = TestDumpFile;

TEST_F(TestDump, ACheckRunAloneIsKeyedByItsName)
{
    WriteCheck("Check", 3);
    EXPECT_EQ(Text(), "{\r\n\t\"Check\":{\r\n\t\t\"n\":3,\r\n\t\t\"Name\":\"Check\"\r\n\t}\r\n}\r\n");
    EXPECT_EQ(DumpParseError(Text()), "");
}

TEST_F(TestDump, TwoTestsInARowLeaveOnlyTheSecond)
{
    WriteCheck("First", 1);
    WriteCheck("Second", 2);
    const std::string text = Text();
    EXPECT_EQ(text.find("First"), std::string::npos) << text;
    EXPECT_NE(text.find("Second"), std::string::npos) << text;
    EXPECT_EQ(DumpParseError(text), "");
}

TEST_F(TestDump, ANestedUserAppendsInsideTheOuterRecord)
{
    JsonFileWriter* dump = OpenTestDump();
    dump->writer.BeginObject("Suite");
    dump->writer.BeginArray("Tests");
    WriteCheck("Inner", 1); // its release writes out, the file stays open
    // Into the temporary file: the dump replaces the previous one only whole,
    // once its last user is done.
    const std::string written = ReadDumpFile(dump->saving.tempName);
    EXPECT_NE(written.find("\"Name\":\"Inner\"\r\n\t\t\t}"), std::string::npos)
        << "written out, the trailing separator still buffered: " << written;
    WriteCheck("Inner2", 2);
    dump->writer.EndArray();
    dump->writer.WriteDouble("fResult", 0.5);
    dump->writer.EndObject();
    ReleaseTestDump(dump);
    const std::string text = Text();
    EXPECT_EQ(DumpParseError(text), "") << text;
    EXPECT_LT(text.find("Inner\""), text.find("Inner2")) << "in the order written";
    EXPECT_EQ(text.find("\"Inner\":{"), std::string::npos) << "unnamed inside the array";
}

TEST_F(TestDump, TextsAreEscaped)
{
    const char* name = "quote\" backslash\\ line\nend";
    WriteCheck(name, 1);
    const std::string text = Text();
    EXPECT_NE(text.find("\"quote\\\" backslash\\\\ line\\nend\":{"), std::string::npos) << text;
    EXPECT_EQ(DumpParseError(text), "") << text;
}

std::vector<std::string> g_dumpLines;
void CaptureDumpLine(const char* text)
{
    g_dumpLines.push_back(text);
}

TEST_F(TestDump, AFileThatCannotBeMadeKeepsTheTextForTheNextOpen)
{
    const std::string blocked = DumpTestPath("no-such-folder") + "/NLU_TestDump.json";
    SetTestDumpPath(blocked.c_str());
    g_dumpLines.clear();
    SetLogSink(CaptureDumpLine);
    WriteCheck("Kept", 1);
    SetLogSink(nullptr);
    ASSERT_EQ(g_dumpLines.size(), 1u);
    EXPECT_NE(g_dumpLines[0].find(blocked), std::string::npos) << g_dumpLines[0];
    EXPECT_NE(g_dumpLines[0].find("No such file"), std::string::npos) << g_dumpLines[0];

    SetTestDumpPath(path.c_str());
    WriteCheck("Next", 2);
    const std::string text = Text();
    EXPECT_NE(text.find("\"Kept\":{"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Next\":{"), std::string::npos) << text;
    EXPECT_EQ(DumpParseError(text), "") << text;

    // Written out: the next test starts a file of its own.
    WriteCheck("Alone", 3);
    EXPECT_EQ(Text().find("Kept"), std::string::npos);
}

TEST_F(TestDump, NothingIsCutPastTheBuffer)
{
    JsonFileWriter* dump = OpenTestDump();
    dump->writer.BeginArray("Tests");
    for (int i = 0; i < 5000; ++i)
        WriteCheck("Many", i);
    dump->writer.EndArray();
    ReleaseTestDump(dump);
    const std::string text = Text();
    EXPECT_GT(text.size(), static_cast<size_t>(JsonStreamWriter::kBufferSize) * 4);
    EXPECT_NE(text.find("\"n\":4999"), std::string::npos);
    EXPECT_EQ(DumpParseError(text), "");
}

} // namespace
