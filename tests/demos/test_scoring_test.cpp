// Tests of the expected-versus-found score and its dump record: the worked
// record byte for byte inside a test's array, the scores of the edge cases
// in both variants, a scoring call nested in a test's record, and the visit
// marks' clean test.
#include "../core/test_dump_support.h"
#include "demos/test_scoring.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using TestScoring = TestDumpFile;

// Compares lists of expected and found pointers through the two scoring functions, which return a
// score, take the matched values out of the found list and write a record to the dump. The values
// are addresses of four integers and serve only as distinct identities. Some tests open the dump
// first, so the score's record lands inside an array; others score alone, and the record is then
// keyed by its name. The last test checks the visit-mark rule on raw words and needs no dump.
int g_values[4]; // A, B, C, D: addresses as the found values
void* const A = &g_values[0];
void* const B = &g_values[1];
void* const C = &g_values[2];
void* const D = &g_values[3];

TEST_F(TestScoring, TheWorkedRecordOneLevelDeeper)
{
    // Holding the dump open makes the scoring call write into this array instead of starting a
    // document of its own. It has to be released before Text() is compared, after EndArray has
    // closed the array.
    JsonFileWriter* dump = OpenTestDump();
    dump->writer.BeginArray("tests");
    ALLOC_ARRAY<void*> found;
    for (void* v : {B, C, A})
        *found.Push() = v;
    void* const expected[] = {A, B, B};
    // A and one B are matched, and the second expected B finds no partner: 2 of 3. C is the one
    // extra, so the score is 2/3 * (1 - 1/(3 + 1)) = 0.5.
    EXPECT_FLOAT_EQ(ScoreExpectedFound(expected, 3, &found, "RELATIONS_V2_1::TestGetNextWord"), 0.5f);
    dump->writer.EndArray();
    ReleaseTestDump(dump);
    EXPECT_EQ(Text(), "{\r\n"
                      "\t\"tests\":[\r\n"
                      "\t\t{\r\n"
                      "\t\t\t\"nExpected\":3,\r\n"
                      "\t\t\t\"Name\":\"RELATIONS_V2_1::TestGetNextWord\",\r\n"
                      "\t\t\t\"nFoundExpected\":2,\r\n"
                      "\t\t\t\"nFoundNotExpected\":1,\r\n"
                      "\t\t\t\"fRes\":0.5\r\n"
                      "\t\t}\r\n"
                      "\t]\r\n"
                      "}\r\n");
    EXPECT_EQ(DumpParseError(Text()), "");
    ASSERT_EQ(found.count, 1);
    EXPECT_EQ(found[0], C) << "the value not expected stays";
}

TEST_F(TestScoring, EdgeCasesInBothVariants)
{
    // The two variants must agree on the score but may differ in the order of what they leave.
    // Taking A out of {A, B, C, D}, the first closes the gap and leaves {B, C, D}; the counted one
    // moves the last value into the hole and leaves {D, B, C}. Each found value can satisfy one
    // expected value only, so of three A's against one expected, two are extras.
    struct {
        const char* what;
        std::vector<void*> expected;
        std::vector<void*> found;
        float score;
        std::vector<void*> leftOrdered; // what ScoreExpectedFound leaves
        std::vector<void*> leftSwapped; // what the counted variant leaves
    } cases[] = {
        {"worked example", {A, B, B}, {B, C, A}, 0.5f, {C}, {C}},
        // Nothing expected: 0/0, no score.
        {"nothing expected, nothing found", {}, {}, NAN, {}, {}},
        {"nothing expected, one found", {}, {A}, NAN, {A}, {A}},
        {"surplus duplicates are not expected", {A}, {A, A, A}, 1.0f * (1.0f - 2.0f / 3.0f), {A, A}, {A, A}},
        {"order kept or swapped", {A}, {A, B, C, D}, 1.0f * (1.0f - 3.0f / 4.0f), {B, C, D}, {D, B, C}},
        {"all found in any order", {A, B, C}, {C, A, B}, 1.0f, {}, {}},
        {"nothing found", {A, B}, {}, 0.0f, {}, {}},
    };
    for (const auto& c : cases) {
        ALLOC_ARRAY<void*> found;
        for (void* v : c.found)
            *found.Push() = v;
        // Equal scores, or both not a number.
        auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-6f; };
        const float ordered = ScoreExpectedFound(c.expected.data(), static_cast<int32_t>(c.expected.size()), &found, c.what);
        EXPECT_TRUE(same(ordered, c.score)) << c.what << ": " << ordered;
        EXPECT_EQ(std::vector<void*>(found.begin(), found.end()), c.leftOrdered) << c.what;

        // A fresh copy, because the call above has already removed the matches from its own list.
        std::vector<void*> values = c.found;
        // The spare element keeps data() pointing at real storage when nothing was found. It is
        // not part of the input, since count is taken from c.found.
        values.resize(values.size() + 1);
        int32_t count = static_cast<int32_t>(c.found.size());
        const float counted =
            ScoreExpectedFoundCounted(c.expected.data(), static_cast<int32_t>(c.expected.size()), &count, values.data(), c.what);
        EXPECT_TRUE(same(counted, c.score)) << c.what << ": " << counted;
        // The call lowers count to the number of values left, and whatever lies beyond it in the
        // vector is not compared.
        EXPECT_EQ(std::vector<void*>(values.begin(), values.begin() + count), c.leftSwapped) << c.what;
    }
}

TEST_F(TestScoring, AnEmptyCheckIsRecordedWithoutAScore)
{
    ALLOC_ARRAY<void*> found;
    // With nothing expected the share found is 0/0. JSON has no way to write not-a-number, so the
    // record carries null and the dump still parses.
    EXPECT_TRUE(std::isnan(ScoreExpectedFound(nullptr, 0, &found, "Empty")));
    const std::string text = Text();
    EXPECT_EQ(DumpParseError(text), "") << "the dump stays readable: " << text;
    EXPECT_NE(text.find("\"fRes\":null\r\n"), std::string::npos) << text;
}

TEST_F(TestScoring, ANestedScoreKeepsBothRecordsInOrder)
{
    JsonFileWriter* dump = OpenTestDump();
    BeginTestRecord(&dump->writer, "Outer");
    dump->writer.WriteString("Name", "Outer", kJsonQuoted);
    dump->writer.BeginArray("Tests");
    ALLOC_ARRAY<void*> found;
    *found.Push() = A;
    void* const expected[] = {A};
    ScoreExpectedFound(expected, 1, &found, "Scored");
    // Closed from the inside out: the array, then the Outer record, then the dump itself. The
    // nested score has already closed its own record by then.
    dump->writer.EndArray();
    dump->writer.EndObject();
    ReleaseTestDump(dump);
    const std::string text = Text();
    EXPECT_EQ(DumpParseError(text), "") << text;
    ASSERT_NE(text.find("\"Outer\":{"), std::string::npos) << text;
    EXPECT_LT(text.find("\"Outer\":{"), text.find("\"Name\":\"Scored\"")) << text;
}

TEST_F(TestScoring, AScoreRunAloneIsKeyedByItsName)
{
    ALLOC_ARRAY<void*> found;
    void* const expected[] = {A};
    ScoreExpectedFound(expected, 1, &found, "Alone");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: the name must be the first key of the document.
    EXPECT_EQ(Text().rfind("{\r\n\t\"Alone\":{\r\n\t\t\"nExpected\":1,", 0), 0u) << Text();
    EXPECT_NE(Text().find("\"fRes\":0\r\n"), std::string::npos) << Text();
}

TEST(VisitMarks, CleanEntryRecord)
{
    // Each unclean row sets a single word, so every part of the rule is shown to be sufficient
    // alone.
    struct {
        uint32_t words[6];
        bool clean;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, true},
        {{0x1 | 0x4, 0, 0, 7, 0, 0}, true}, // word 0 bits other than bit 1, and word 3, are free
        {{0x2, 0, 0, 0, 0, 0}, false},
        {{0, 1, 0, 0, 0, 0}, false},
        {{0, 0, 1, 0, 0, 0}, false},
        {{0, 0, 0, 0, 1, 0}, false},
        {{0, 0, 0, 0, 0, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCleanEntryRecord(c.words), c.clean) << c.words[0] << c.words[1] << c.words[2] << c.words[4] << c.words[5];
}

} // namespace
