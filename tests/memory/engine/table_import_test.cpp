// Table importer tests: the word-value table (separator, numbers, columns,
// the metadata check and the messages, rescaling, categories, attachment)
// and the comma-separated import (limits, the concepts and relations it
// builds, its thread), on small tables written into a temporary folder.
#include "memory/engine/table_import.h"

#include "../../core/file_test_folder.h"
#include "../model/graph_fixture.h"
#include "core/crc32.h"
#include "memory/model/emotion.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Fixture: a memory with a few words, the message box and lexicon hooks
// captured.
//-------------------------------------------------------------------------

struct SHOWN_MESSAGE {
    std::string caption;
    std::string text;
};
// The hook functions get no context argument, so what they record has to live at file scope. SetUp
// empties the two containers and the counter before each fixture test, because several tests
// compare exact sizes.
std::vector<SHOWN_MESSAGE> g_Shown;
std::map<CONCEPT*, uint64_t> g_Masks;
int g_Normalised = 0;

void CaptureMessage(const char* caption, const char* text)
{
    // The push copies both texts into strings, so an entry stays valid after the importer's own
    // message buffers are gone.
    g_Shown.push_back({caption, text});
}

uint64_t TestGetMask(CONCEPT* word)
{
    // The lookup uses find, not operator[], so reading a word's mask adds no entry. A word without
    // an entry reads as 0, which the "ete" row of the categories test relies on.
    auto found = g_Masks.find(word);
    return found == g_Masks.end() ? 0 : found->second;
}

// Returns the mask unchanged so that tests can compare exact bits; the counter alone shows that
// the hook was called.
uint64_t TestNormalise(uint64_t mask)
{
    ++g_Normalised;
    return mask;
}

void TestSetMask(CONCEPT* word, uint64_t mask)
{
    g_Masks[word] = mask;
}

class TableImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Made());
        g_Shown.clear();
        g_Masks.clear();
        g_Normalised = 0;
        // GetTableImportHooks returns a reference to shared state, so the copy must be taken
        // before the next lines overwrite it. TearDown writes the copy back, which also removes
        // hooks that a single test added.
        saved = GetTableImportHooks();
        TABLE_IMPORT_HOOKS& hooks = GetTableImportHooks();
        // Starts from default hooks, so one that is not set below, such as findAssociationConcept,
        // keeps its default value instead of whatever was installed before.
        hooks = TABLE_IMPORT_HOOKS{};
        hooks.showMessage = CaptureMessage;
        hooks.getWordMask = TestGetMask;
        hooks.normaliseWordMask = TestNormalise;
        hooks.setWordMask = TestSetMask;
    }
    void TearDown() override { GetTableImportHooks() = saved; }

    // Returns the full path because the tests need it twice: to run the import and to build the
    // expected message, which quotes it.
    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = folder / name;
        WriteTestFile(path, content);
        return path;
    }

    IEMOTION* EmotionOf(CONCEPT* node) { return IEMOTION::GetInterface(node); }

    SCOPED_TEST_FOLDER folder;
    // Members are initialised in declaration order: the graph must stay above the concepts, whose
    // initialisers call graph.Make, and below the folder, so that the folder is destroyed after
    // it.
    GRAPH graph;
    CONCEPT* chat = graph.Make("chat", 1);
    CONCEPT* chien = graph.Make("chien", 1);
    CONCEPT* ete = graph.Make("ete", 1);
    TABLE_IMPORT_HOOKS saved;
};

// The three header rows of a word-value table with the given column row;
// every row of the table has as many cells as the column row (the reader
// refuses uneven rows), so the metadata rows are padded to it.
std::string Table(const std::string& columns, const std::string& rows, char sep = ';')
{
    // Counts the cells of the column row as separators plus one. The METADATA and "x" rows already
    // have two cells, so they need cells - 2 more separators: "Word;Valence;Colour" has 3 cells
    // and gives "METADATA;N;". The subtraction is unsigned, so columns must hold at least two
    // cells.
    size_t cells = 1;
    for (char c : columns)
        cells += c == sep;
    std::string pad(cells - 2, sep);
    return std::string("METADATA") + sep + "N" + pad + "\nx" + sep + "2" + pad + "\n" + columns + "\n" + rows;
}

} // namespace

//-------------------------------------------------------------------------
// Word-value table: pieces
//-------------------------------------------------------------------------

TEST(WordValueTable, SeparatorIsTheCodeWithTheSameCountOnEveryLine)
{
    // A candidate must occur equally often on every line. In "ab;ab" twice, 'a' and 'b' occur two
    // times and ';' once per line, so all three qualify and 'b' has the highest code. The tab case
    // ends its lines with '\r', a higher code than '\t' and just as regular, so line ends must not
    // compete. Text without any candidate falls back to ','.
    struct {
        const char* text;
        char expected;
    } cases[] = {
        {"a;b;c\n1;2;3\n", ';'},
        {"a,b\n1,2\n3,4\n", ','},
        {"a\tb\tc\r\n1\t2\t3\r\n", '\t'},
        {"a;b,c\n1;2\n", ';'},               // ',' is not on the second line
        {"ab;ab\nab;ab\n", 'b'},             // several candidates to the end: the highest code
        {"METADATA|N\nx|2\nWord|Valence\nchat|1\n", '|'},
        {"", ','},
        {"\n\n", ','},
        {"abc\n", 'c'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectSeparator(c.text, std::strlen(c.text)), c.expected) << "text \"" << c.text << "\"";
}

TEST(WordValueTable, NumbersTakeEitherDecimalMarkAndAMinusAnywhere)
{
    // Two kinds of stop are told apart. A second decimal mark or second minus ends the number and
    // still succeeds with what was read so far, while a foreign character such as 'e', a blank or
    // '+' refuses the whole cell. The minus only sets the sign, so "1-2" reads the digits 12 and
    // gives -12. An empty cell succeeds as 0.
    struct {
        const char* text;
        bool ok;
        float expected;
    } cases[] = {
        {"1.5", true, 1.5f},
        {"1,5", true, 1.5f},
        {"-2", true, -2.0f},
        {"2-", true, -2.0f},
        {"1-2", true, -12.0f},
        {"1.2.3", true, 1.2f},   // a second mark ends the number
        {"1,2.3", true, 1.2f},
        {"--1", true, -0.0f},    // a second minus ends it
        {"", true, 0.0f},
        {"007", true, 7.0f},
        {"1e3", false, 0.0f},
        {" 1", false, 0.0f},
        {"1.5x", false, 0.0f},
        {"+1", false, 0.0f},
        {"100000000000000000000000000000000000000000000000000", false, 0.0f}, // beyond a float
    };
    for (const auto& c : cases) {
        // 99 is no expected value in the table, so a call that reports success without writing its
        // result fails the comparison. After a refusal the value is not looked at.
        float value = 99.0f;
        EXPECT_EQ(ParseWordValueNumber(c.text, &value), c.ok) << "text \"" << c.text << "\"";
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.expected) << "text \"" << c.text << "\"";
        }
    }
}

TEST(WordValueTable, FindTextNoCaseFoldsOnlyAToZ)
{
    // The two accented cases work as a pair: 0xC9 and 0xE9 are the same letter in upper and lower
    // case in Latin-1, but they must differ here, while 'T' still matches 't' in front of an
    // identical 0xE9 byte. An empty pattern matches at position 0, even in an empty text.
    struct {
        const char* text;
        const char* pattern;
        int position; // -1: not found
    } cases[] = {
        {"METADATA", "METADATA", 0},
        {"xx metadata yy", "METADATA", 3},
        {"MetaData", "metadata", 0},
        {"META", "METADATA", -1},
        {"", "", 0},
        {"abc", "", 0},
        {"\xC9t\xE9", "\xE9T\xE9", -1}, // accented letters are not folded
        {"\xC9t\xE9", "T\xE9", 1},
    };
    for (const auto& c : cases) {
        const char* found = FindTextNoCase(c.text, c.pattern);
        // Turns the returned pointer into an offset so that a failed case prints a readable
        // position, with -1 standing for null.
        const int position = found ? static_cast<int>(found - c.text) : -1;
        EXPECT_EQ(position, c.position) << "\"" << c.pattern << "\" in \"" << c.text << "\"";
    }
    // A null text or a null pattern must give null instead of being read.
    EXPECT_EQ(FindTextNoCase(nullptr, "a"), nullptr);
    EXPECT_EQ(FindTextNoCase("a", nullptr), nullptr);
}

TEST(WordValueTable, ColumnIdsAndCategoryBits)
{
    // A header is recognised by the CRC-32 of its exact text, which is why "Valence" is a value
    // column and "valence" is unknown. Value and spread columns carry the index of their emotion
    // dimension; the other kinds carry -1, so their dimension must not be used as an array index.
    struct {
        uint32_t id;
        WORD_COLUMN_KIND kind;
        int32_t dimension;
    } columns[] = {
        {Crc32("Valence"), WC_VALUE, 0},   {0xF3AF9AE0, WC_VALUE, 0},    {0x4E85271B, WC_SPREAD, 0},
        {Crc32("Arousal"), WC_VALUE, 1},   {0x71DC2BFD, WC_SPREAD, 1},   {0x73568862, WC_VALUE, 8},
        {0x06E34894, WC_SPREAD, 8},        {0xEB718DD7, WC_VALUE, 13},   {0x2C2E5DC3, WC_SPREAD, 13},
        {Crc32("Word"), WC_WORD, -1},      {0x36A5CC36, WC_WORD, -1},    {0x81223064, WC_LEVEL, -1},
        {0xF89E7C83, WC_CATEGORIES, -1},   {0x2D896AA3, WC_SKIPPED, -1}, {Crc32("Colour"), WC_UNKNOWN, -1},
        {Crc32("valence"), WC_UNKNOWN, -1}, // ids are of the exact text
    };
    for (const auto& c : columns) {
        WORD_COLUMN got = ClassifyWordColumn(c.id);
        EXPECT_EQ(got.kind, c.kind) << std::hex << "id 0x" << c.id;
        EXPECT_EQ(got.dimension, c.dimension) << std::hex << "id 0x" << c.id;
    }
    // A category without bits of its own, such as "adj", gives 0 and so adds nothing when the bits
    // are combined. "num" is bit 53, far above the low bits of the other categories; the mask test
    // further down depends on that distance.
    struct {
        uint32_t id;
        uint64_t bits;
    } categories[] = {
        {Crc32("nom"), 0x1},      {Crc32("verbe"), 0x2},   {Crc32("adv"), 0x4},
        {0x48B3FF39, 0x4},        {0xAEC4A264, 0x8},       {0x43330237, 0x20},
        {Crc32("num"), 0x0020000000000000ull},               {Crc32("adj"), 0},
    };
    for (const auto& c : categories)
        EXPECT_EQ(CategoryMaskBits(c.id), c.bits) << std::hex << "id 0x" << c.id;
}

// Means are shifted and scaled, deviations only scaled. With 0..10 mapped onto -1..1, mean 5
// becomes -1 + 5/10 * 2 = 0 and deviation 2.5 becomes 2.5 * 2/10 = 0.5. The range belongs to the
// dimension, so a mean in pair 1 uses the same one: 10 becomes 1.
TEST_F(TableImportTest, RescalingMapsTheObservedRangeOntoTheTarget)
{
    IEMOTION* record = graph.memory.ConstructEmotion();
    ASSERT_NE(record, nullptr);
    DIMENSION_RANGES ranges;
    ranges.range[0][0] = 0.0f;
    ranges.range[0][1] = 10.0f;
    ranges.range[1][0] = -4.0f;
    ranges.range[1][1] = 4.0f;
    // Equal bounds leave no width to divide by. The expected result is the middle of the target,
    // 0, for the mean and 0 for the deviation.
    ranges.range[2][0] = ranges.range[2][1] = 3.0f; // a single observed value
    record->cells[0][0] = {5.0f, 2.5f};
    record->cells[0][1].mean = 10.0f; // a value written into another pair
    record->cells[1][0].mean = -4.0f;
    record->cells[2][0] = {3.0f, 1.0f};
    const float target[2] = {-1.0f, 1.0f};
    ASSERT_EQ(RescaleDimensions(record, &ranges, target), 1);

    // Cells that were unset before must stay unset: the missing deviations, dimension 3 without
    // any value, and pair 2 of a dimension that was rescaled.
    struct {
        int d, pair;
        bool mean;
        float expected; // NAN: left unset
    } cases[] = {
        {0, 0, true, 0.0f},  {0, 0, false, 0.5f}, {0, 1, true, 1.0f},   {0, 1, false, NAN},
        {1, 0, true, -1.0f}, {1, 0, false, NAN},  {2, 0, true, 0.0f},   {2, 0, false, 0.0f},
        {3, 0, true, NAN},   {0, 2, true, NAN},
    };
    for (const auto& c : cases) {
        const float got = c.mean ? record->cells[c.d][c.pair].mean : record->cells[c.d][c.pair].deviation;
        // NAN compares unequal to everything, itself included, so a float comparison could not
        // pass; these cases ask IsUnset instead.
        if (std::isnan(c.expected))
            EXPECT_TRUE(IEMOTION::IsUnset(got)) << "dimension " << c.d << " pair " << c.pair << " mean " << c.mean;
        else
            EXPECT_FLOAT_EQ(got, c.expected) << "dimension " << c.d << " pair " << c.pair << " mean " << c.mean;
    }
}

// Dimension 0 is valid and comes before the bad value in dimension 5. Checking and writing in a
// single pass would already have turned its mean 5 into 0, so the whole record has to be checked
// before the first cell is written.
TEST_F(TableImportTest, AValueOutsideItsRangeLeavesTheRecordUnchanged)
{
    IEMOTION* record = graph.memory.ConstructEmotion();
    DIMENSION_RANGES ranges;
    ranges.range[0][0] = 0.0f;
    ranges.range[0][1] = 10.0f;
    ranges.range[5][0] = 0.0f;
    ranges.range[5][1] = 1.0f;
    record->cells[0][0] = {5.0f, 1.0f};
    record->cells[5][0].mean = 2.0f; // outside, in a later dimension
    const float target[2] = {-1.0f, 1.0f};
    EXPECT_EQ(RescaleDimensions(record, &ranges, target), 0);
    EXPECT_FLOAT_EQ(record->cells[0][0].mean, 5.0f) << "rescaled half-way";
    EXPECT_FLOAT_EQ(record->cells[0][0].deviation, 1.0f);
    EXPECT_FLOAT_EQ(record->cells[5][0].mean, 2.0f);
}

//-------------------------------------------------------------------------
// Word-value table: whole imports
//-------------------------------------------------------------------------

TEST_F(TableImportTest, ATableWithoutMetadataIsRefusedWithTheMessage)
{
    // Structural errors share the message for missing metadata: uneven rows and an open quote are
    // refused that way although "METADATA" is in the first cell. The marker counts only in the
    // first cell of the first row, but there it may sit inside other text, in any case, and after
    // a byte-order mark.
    struct {
        const char* what;
        std::string content;
        bool refused;
    } cases[] = {
        {"no marker", "HEADER;N\nx;2\nWord;Valence\nchat;1\n", true},
        {"marker in a later cell", "N;METADATA\nx;2\nWord;Valence\nchat;1\n", true},
        {"empty file", "", true},
        {"uneven rows", "METADATA;N\nx;2;3;4\nWord;Valence\nchat;1\n", true},
        {"unterminated quote", "METADATA;N\n\"x;2\nWord;Valence\nchat;1\n", true},
        {"marker inside the cell, any case", "my MetaData v2;N\nx;2\nWord;Valence\nchat;1\n", false},
        {"after a byte-order mark", "\xEF\xBB\xBFMETADATA;N\nx;2\nWord;Valence\nchat;1\n", false},
    };
    for (const auto& c : cases) {
        // The refused cases expect exactly one message, so those of the previous case must go
        // first.
        g_Shown.clear();
        const std::string path = Write("table.csv", c.content);
        const int32_t result = ImportWordValueTable(&graph.memory, path.c_str());
        if (c.refused) {
            EXPECT_EQ(result, 0) << c.what;
            ASSERT_EQ(g_Shown.size(), 1u) << c.what;
            EXPECT_EQ(g_Shown[0].caption, "Parsing Error") << c.what;
            // The literal is split after \xE9 because the next letter, 'e', is a hexadecimal digit
            // and would otherwise be read as part of the escape.
            EXPECT_EQ(g_Shown[0].text, "Erreur durant le parsing de : \"" + path +
                                           "\".\nPas de metadata trouv\xE9"
                                           "es. Parsing abandonn\xE9.")
                << c.what;
        } else {
            EXPECT_EQ(result, 1) << c.what;
            EXPECT_TRUE(g_Shown.empty()) << c.what;
        }
    }
    // The accepted tables name only "chat", so a record on "chien" would mean that a value went to
    // the wrong word.
    EXPECT_EQ(EmotionOf(chien), nullptr);
}

TEST_F(TableImportTest, AMissingFileOrWordColumnImportsNothingSilently)
{
    // Unlike a missing marker, these failures only show in the return value 0. The second table
    // also has the unknown column "Colour", yet no ignored-column message appears, since nothing
    // is imported.
    EXPECT_EQ(ImportWordValueTable(&graph.memory, (folder / "absent.csv").c_str()), 0);
    const std::string noWord = Write("noword.csv", Table("Mot;Valence;Colour", "chat;1;x\n"));
    EXPECT_EQ(ImportWordValueTable(&graph.memory, noWord.c_str()), 0);
    // The metadata is present, but the file stops before the third row, which has to name the
    // columns.
    const std::string twoRows = Write("short.csv", "METADATA;N\nx;2\n");
    EXPECT_EQ(ImportWordValueTable(&graph.memory, twoRows.c_str()), 0);
    EXPECT_TRUE(g_Shown.empty());
    EXPECT_EQ(EmotionOf(chat), nullptr);
}

TEST_F(TableImportTest, ImportsRescaledRecordsAndReportsIgnoredColumnsAndFaultyRows)
{
    // "Colour" and "Shade" are no column of the table: each is reported once.
    const std::string path = Write("words.csv", Table("Word;Valence;Colour;Arousal;Shade",
                                                      "Chat;0;blue;4;a\n"
                                                      "chien;10,0;red;-4;b\n"
                                                      "ete;5x;red;0;c\n"));
    // A faulty row does not fail the import: the result is still 1, and the row is named in the
    // message. "10,0" is a decimal comma here, because ',' is not on every line and ';' is the
    // separator.
    ASSERT_EQ(ImportWordValueTable(&graph.memory, path.c_str()), 1);

    // Everything is gathered into one message, ignored columns first in column order, then the
    // faulty rows.
    ASSERT_EQ(g_Shown.size(), 1u);
    EXPECT_EQ(g_Shown[0].caption, "Parsing Error");
    EXPECT_EQ(g_Shown[0].text, "File : " + path +
                                   "\n"
                                   "Column ignored : \"Colour\"\n"
                                   "Column ignored : \"Shade\"\n"
                                   "Error while parsing word : ete\n");

    // The observed ranges are 0..10 for valence and -4..4 for arousal, so each word sits at one
    // end of the target -1..1 in both dimensions.
    struct {
        CONCEPT* word;
        float valence;
        float arousal;
    } cases[] = {
        {chat, -1.0f, 1.0f},
        {chien, 1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        IEMOTION* record = EmotionOf(c.word);
        ASSERT_NE(record, nullptr) << INTERFACEABLE::GetName(c.word);
        EXPECT_FLOAT_EQ(record->cells[0][0].mean, c.valence) << INTERFACEABLE::GetName(c.word);
        EXPECT_FLOAT_EQ(record->cells[1][0].mean, c.arousal) << INTERFACEABLE::GetName(c.word);
        // The table has no spread column, so the deviation must remain unset rather than become 0.
        EXPECT_TRUE(IEMOTION::IsUnset(record->cells[0][0].deviation)) << INTERFACEABLE::GetName(c.word);
        EXPECT_TRUE(IEMOTION::IsUnset(record->cells[2][0].mean)) << INTERFACEABLE::GetName(c.word);
    }
    EXPECT_EQ(EmotionOf(ete), nullptr) << "a faulty row's record was attached";
}

TEST_F(TableImportTest, AFaultyRowDoesNotStretchTheScaleOfTheOthers)
{
    // Without the faulty row's 100 the range is 0..10.
    const std::string path = Write("scale.csv", Table("Word;Valence;Arousal", "chat;0;1\nchien;10;1\nete;100;bad\n"));
    // The 100 is read before "bad" makes the row faulty, so a row may widen the ranges only once
    // all its cells have been read. If the 100 counted, "chien" would get -1 + 10/100 * 2 = -0.8
    // instead of 1.
    ASSERT_EQ(ImportWordValueTable(&graph.memory, path.c_str()), 1);
    ASSERT_NE(EmotionOf(chat), nullptr);
    ASSERT_NE(EmotionOf(chien), nullptr);
    EXPECT_FLOAT_EQ(EmotionOf(chat)->cells[0][0].mean, -1.0f);
    EXPECT_FLOAT_EQ(EmotionOf(chien)->cells[0][0].mean, 1.0f);
    // Both rows gave the same arousal: no scale, the middle of the target.
    EXPECT_FLOAT_EQ(EmotionOf(chien)->cells[1][0].mean, 0.0f);
}

TEST_F(TableImportTest, WordsAreNormalisedAndSkippedWhenTheyAreNoSingleWord)
{
    const std::string longWord(130, 'a');
    // This concept is named by the first 127 letters of the 130-letter word. If the importer cut
    // long words instead of skipping them, it would find this concept and attach a record.
    CONCEPT* longConcept = graph.Make(longWord.substr(0, 127).c_str(), 1);
    // Serves the same purpose for "arc-en-ciel" and "arc(1)": cutting at the hyphen or the
    // parenthesis would find this concept. "chien" does so for "chien noir".
    CONCEPT* arc = graph.Make("arc", 1);
    const std::string path = Write("words.csv", Table("Valence;Word",
                                                      "1;  CHAT\n"         // blanks before, upper case
                                                      "2;\xC9t\xE9\n"      // accented: "ete"
                                                      "3;chien noir\n"     // a blank
                                                      "4;arc-en-ciel\n"    // a hyphen
                                                      "5;arc(1)\n"         // a parenthesis
                                                      "6;" + longWord + "\n"
                                                      "7;inconnu\n"));     // no concept
    ASSERT_EQ(ImportWordValueTable(&graph.memory, path.c_str()), 1);
    struct {
        CONCEPT* word;
        bool attached;
    } cases[] = {
        {chat, true}, {ete, true}, {chien, false}, {arc, false}, {longConcept, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmotionOf(c.word) != nullptr, c.attached) << INTERFACEABLE::GetName(c.word);
    // Skipped and unknown words are no errors, so they are not reported, unlike cells that cannot
    // be read.
    EXPECT_TRUE(g_Shown.empty());
}

TEST_F(TableImportTest, LexiconHooksFindTheWordFormFirst)
{
    // The lambda has no captures, so it can reach only variables with static storage.
    static CONCEPT* s_Form;
    static std::string s_AskedText;
    static uint32_t s_AskedId;
    // Assigned on each run and not in the static's initialiser, which would run just once and keep
    // a pointer into an earlier fixture's graph.
    s_Form = chien;
    // Answers "chien" whatever it is asked. The record landing there and not on the existing
    // concept "chat" shows that the hook's answer wins over the lookup by name.
    GetTableImportHooks().findAssociationConcept = [](MEMORY*, uint32_t textId, const char* text) -> CONCEPT* {
        s_AskedId = textId;
        s_AskedText = text;
        return s_Form;
    };
    const std::string path = Write("form.csv", Table("Word;Valence", "Chat;1\n"));
    ASSERT_EQ(ImportWordValueTable(&graph.memory, path.c_str()), 1);
    // The hook receives the normalised word, and the id is computed from that text, not from the
    // "Chat" of the file.
    EXPECT_EQ(s_AskedText, "chat");
    EXPECT_EQ(s_AskedId, Crc32("chat"));
    EXPECT_NE(EmotionOf(chien), nullptr);
    EXPECT_EQ(EmotionOf(chat), nullptr);
}

TEST_F(TableImportTest, CategoriesReplaceTheLowMaskBitsAndLevelsSetTheRecordLevel)
{
    // The starting masks have their low 12 bits set to show which of them are replaced.
    // "nom/adv/num" turns 0xFFF into 0x805 plus bit 53: the low 11 bits are cleared, bit 11
    // (0x800) survives, then 0x1, 0x4 and the "num" bit are added. "ete" starts at 0 and stays 0,
    // so 0x800 is kept, not added.
    g_Masks[chat] = 0xFFF;
    g_Masks[chien] = 0x1000000000000FFFull;
    // The category and level columns are known by id only (their header
    // texts are not): the row parser is driven with the columns set directly.
    WORD_VALUE_PARSER parser;
    parser.memory = &graph.memory;
    *parser.columns.Push() = {WC_WORD, -1};
    *parser.columns.Push() = {WC_VALUE, 0};
    *parser.columns.Push() = {WC_CATEGORIES, -1};
    *parser.columns.Push() = {WC_LEVEL, -1};
    // The order matters: the last case reads the mask that the first one left on "chat", and bit
    // 53 from "num" is still there although its own categories do not name it. Its level "x" reads
    // as 0 without making the row faulty.
    struct {
        CONCEPT* word;
        const char* categories;
        const char* level;
        uint64_t mask;
        int32_t parsedLevel;
    } cases[] = {
        {chat, "nom/adv/num", "3", 0x805 | 0x0020000000000000ull, 3},
        {chien, "verbe", "1", 0x1000000000000802ull, 1},
        {ete, "", "0", 0x0, 0},
        {chat, "adj/nom", "x", 0x801 | 0x0020000000000000ull, 0}, // keeps the high bits set above
    };
    for (const auto& c : cases) {
        char value[] = "1";
        // The casts only satisfy the parameter type. These cells point at string literals, so the
        // row parser must not write into them.
        char* row[4] = {const_cast<char*>("w"), value, const_cast<char*>(c.categories), const_cast<char*>(c.level)};
        const int before = g_Normalised;
        WORD_VALUE_ENTRY entry = ParseWordValueRow(&parser, c.word, row, "w");
        ASSERT_NE(entry.record, nullptr) << c.categories;
        EXPECT_EQ(entry.level, c.parsedLevel) << c.categories;
        EXPECT_EQ(entry.word, c.word) << c.categories;
        EXPECT_EQ(g_Masks[c.word], c.mask) << std::hex << c.categories;
        EXPECT_EQ(g_Normalised, before + 1) << c.categories;
        // The row parser hands the record back in the entry without anything here keeping it, so
        // the test destroys it before the next row.
        vMEMORY::DestroyOwnedElement(entry.record);
    }
    EXPECT_TRUE(parser.messages.empty());
}

TEST_F(TableImportTest, AFaultyRowIsReportedAndItsRecordDestroyed)
{
    WORD_VALUE_PARSER parser;
    parser.memory = &graph.memory;
    *parser.columns.Push() = {WC_VALUE, 0};
    *parser.columns.Push() = {WC_SPREAD, 3};
    // Looked up before this test makes its first record, so the table may still be null; the count
    // check below is then left out.
    TYPE_TABLE* emotions = graph.memory.GetTableFor(StaticType(ST_IEMOTION));
    const int32_t before = emotions ? emotions->elements.count : 0;
    char value[] = "2";
    // The second decimal mark ends the number, so this cell is a valid 0.5, while the ';' in the
    // other row's cell is a foreign character and refuses it.
    char spread[] = "0.5.";
    char bad[] = "1;";
    char* good[2] = {value, spread};
    char* faulty[2] = {value, bad};
    WORD_VALUE_ENTRY ok = ParseWordValueRow(&parser, chat, good, "chat");
    ASSERT_NE(ok.record, nullptr);
    EXPECT_FLOAT_EQ(ok.record->cells[3][0].deviation, 0.5f);
    EXPECT_FLOAT_EQ(parser.ranges.range[0][0], 2.0f);
    WORD_VALUE_ENTRY no = ParseWordValueRow(&parser, chien, faulty, "chien");
    EXPECT_EQ(no.record, nullptr);
    EXPECT_EQ(no.word, nullptr);
    EXPECT_EQ(parser.messages, "Error while parsing word : chien\n");
    if (emotions) {
        // One more than before is the good row's record, which must still be alive here; it is
        // destroyed only after this check.
        EXPECT_EQ(emotions->elements.count, before + 1) << "the faulty row's record is still in the memory";
    }
    vMEMORY::DestroyOwnedElement(ok.record);
}

//-------------------------------------------------------------------------
// Comma-separated import
//-------------------------------------------------------------------------

namespace {

// Numbers the pieces so that they all differ and puts the separator only between them: "c", 3 and
// "," give "c0,c1,c2".
std::string Repeat(const std::string& piece, int n, const std::string& separator)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? separator : "") + piece + std::to_string(i);
    return out;
}

} // namespace

TEST(CommaSeparatedImport, TablesAreCheckedAgainstTheLimits)
{
    const std::string name255(255, 'n');
    const std::string name256(256, 'n');
    std::string values500 = "A\n";
    std::string values501 = "A\n";
    for (int i = 0; i < 500; ++i)
        values500 += "v" + std::to_string(i) + "\n";
    // Adds one more distinct value to a table that is already at the limit of 500.
    values501 = values500 + "extra\n";
    // The limits are tested on both sides: 500 and 501 columns or values, 255 and 256 characters.
    // A final cell without a line feed must be checked as well, and the empty cell after a
    // trailing comma counts as a cell. Lines of blanks hold no record, and a refused table reports
    // 0 records.
    struct {
        const char* what;
        std::string text;
        TABLE_IMPORT_RESULT result;
        int32_t records;
    } cases[] = {
        {"plain", "Name,Colour\nRex,red\nTom,red\n", TI_OK, 2},
        {"blanks and CR dropped", " Name , Colour \r\n Rex , red \r\n", TI_OK, 1},
        {"last line without line feed", "A,B\n1,2\n3,4", TI_OK, 2},
        {"empty lines hold no record", "A,B\n\n1,2\n \r\n\n", TI_OK, 1},
        {"fewer cells than columns", "A,B,C\n1\n", TI_OK, 1},
        {"header only", "A,B", TI_OK, 0},
        {"empty", "", TI_NO_HEADER, 0},
        {"blank header", " \r\n1,2\n", TI_NO_HEADER, 0},
        {"500 columns", Repeat("c", 500, ",") + "\n", TI_OK, 0},
        {"501 columns", Repeat("c", 501, ",") + "\n", TI_TOO_MANY_COLUMNS, 0},
        {"name of 255", name255 + "\nx\n", TI_OK, 1},
        {"name of 256", name256 + "\nx\n", TI_TEXT_TOO_LONG, 0},
        {"cell of 255", "A\n" + name255 + "\n", TI_OK, 1},
        {"cell of 256", "A\n" + name256 + "\n", TI_TEXT_TOO_LONG, 0},
        {"cell of 256 at the end", "A\n" + name256, TI_TEXT_TOO_LONG, 0},
        {"more cells than columns", "A,B\n1,2,3\n", TI_TOO_MANY_CELLS, 0},
        {"trailing comma past the columns", "A\n1,\n", TI_TOO_MANY_CELLS, 0},
        {"500 values", values500, TI_OK, 500},
        {"501 values", values501, TI_TOO_MANY_VALUES, 0},
        {"repeated values count once", "A,B\nx,x\nx,x\nx,y\n", TI_OK, 3},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the refused cases show that the count is really set to 0.
        int32_t records = -1;
        EXPECT_EQ(CheckImportTable(c.text.c_str(), &records), c.result) << c.what;
        EXPECT_EQ(records, c.records) << c.what;
    }
}

namespace {

class CommaSeparatedImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()); }

    // Every relation {S, L, T} whose T is the class, as names of S's and L's
    // concepts (S's identity kept through its pointer).
    std::multiset<std::pair<CONCEPT*, std::string>> RecordRelations(CONCEPT* recordClass)
    {
        // A multiset keeps repeated pairs, so a relation built twice would show up in its size.
        std::multiset<std::pair<CONCEPT*, std::string>> out;
        TYPE_TABLE* relations = graph.memory.GetTableFor(StaticType(ST_RELATION));
        for (void* element : relations->elements) {
            RELATION* r = static_cast<RELATION*>(element);
            // Slots of the table may be null. The inheritance link from a record to its class also
            // has the class as T, so it is filtered out to leave only the relations made from
            // cells.
            if (r && r->data.T == recordClass && r->data.L != graph.inherit)
                out.insert({CONCEPT::Cast(r->data.S), INTERFACEABLE::GetName(r->data.L)});
        }
        return out;
    }

    int32_t ConceptCount() { return graph.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count; }

    SCOPED_TEST_FOLDER folder;
    GRAPH graph;
    // Column concepts are expected to inherit from this one, as the first import test checks.
    CONCEPT* attribute = graph.Make("attributeAction", 1);
    CONCEPT* animal = graph.Make("Animal", 1);
};

} // namespace

TEST_F(CommaSeparatedImportTest, BuildsOneConceptPerRecordAndPerDistinctValue)
{
    const std::string path = folder / "animals.csv";
    // Mixes both line ends, blanks after commas, an empty line and a last line without a line
    // feed; three records must come out.
    WriteTestFile(path, "Name, Colour\r\nRex,red\r\nTom, red\n\nMia,grey");
    TABLE_IMPORT_JOB job;
    job.memory = &graph.memory;
    job.path = path;
    job.recordClass = animal;
    ASSERT_EQ(RunTableImport(&job), TI_OK);

    CONCEPT* name = graph.memory.FindConceptByName("Name");
    CONCEPT* colour = graph.memory.FindConceptByName("Colour");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(name, attribute));
    EXPECT_TRUE(CONCEPT::IsA(colour, attribute));
    // A value's concept is named column, underscore, value, which keeps equal texts in different
    // columns apart. "red" occurs twice but has one concept, shared by Rex and Tom.
    struct {
        const char* value;
        CONCEPT* column;
    } values[] = {
        {"Name_Rex", name}, {"Name_Tom", name}, {"Name_Mia", name}, {"Colour_red", colour}, {"Colour_grey", colour},
    };
    for (const auto& v : values) {
        CONCEPT* c = graph.memory.FindConceptByName(v.value);
        ASSERT_NE(c, nullptr) << v.value;
        EXPECT_TRUE(CONCEPT::IsA(c, v.column)) << v.value;
    }

    const auto relations = RecordRelations(animal);
    // Three records with two cells each give six relations.
    ASSERT_EQ(relations.size(), 6u);
    std::map<CONCEPT*, std::set<std::string>> byRecord;
    for (const auto& r : relations) {
        ASSERT_NE(r.first, nullptr);
        EXPECT_TRUE(CONCEPT::IsA(r.first, animal));
        byRecord[r.first].insert(r.second);
    }
    // The test has no names for the record concepts, so each record is compared by its set of
    // value names, independent of the order in which they were made.
    std::set<std::set<std::string>> records;
    for (const auto& entry : byRecord)
        records.insert(entry.second);
    const std::set<std::set<std::string>> expected = {
        {"Name_Rex", "Colour_red"}, {"Name_Tom", "Colour_red"}, {"Name_Mia", "Colour_grey"}};
    EXPECT_EQ(records, expected);
}

TEST_F(CommaSeparatedImportTest, ARefusedTableLeavesTheMemoryAsItWas)
{
    // Taken once before all cases, so anything left behind by one case also fails the later ones.
    // In the first case a valid row precedes the bad one, so the table must be checked to its end
    // before any concept is made.
    const int32_t before = ConceptCount();
    struct {
        const char* what;
        std::string content;
        TABLE_IMPORT_RESULT result;
    } cases[] = {
        {"cells past the columns", "A,B\n1,2\n1,2,3\n", TI_TOO_MANY_CELLS},
        {"long cell", "A\n" + std::string(300, 'x') + "\n", TI_TEXT_TOO_LONG},
        {"too many columns", Repeat("c", 600, ",") + "\n1\n", TI_TOO_MANY_COLUMNS},
    };
    for (const auto& c : cases) {
        const std::string path = folder / "bad.csv";
        WriteTestFile(path, c.content);
        TABLE_IMPORT_JOB job;
        job.memory = &graph.memory;
        job.path = path;
        job.recordClass = animal;
        EXPECT_EQ(RunTableImport(&job), c.result) << c.what;
        // The result is both returned and stored in the job, and the two must agree.
        EXPECT_EQ(job.result, c.result) << c.what;
        EXPECT_EQ(ConceptCount(), before) << c.what;
    }
    TABLE_IMPORT_JOB missing;
    missing.memory = &graph.memory;
    missing.path = folder / "absent.csv";
    missing.recordClass = animal;
    EXPECT_EQ(RunTableImport(&missing), TI_NO_FILE);
}

TEST_F(CommaSeparatedImportTest, TheImportThreadEndsWithItsResult)
{
    const std::string good = folder / "good.csv";
    WriteTestFile(good, "Name\nRex\n");
    const std::string bad = folder / "bad.csv";
    WriteTestFile(bad, "A\n1,2\n");
    // The exit code only tells success, 1, from failure, 0; a refused table and a missing file
    // look alike. Each case has its own class name, so the lookup in the loop cannot find a class
    // made by an earlier case.
    struct {
        std::string path;
        const char* recordClass;
        uint32_t exitCode;
    } cases[] = {
        {good, "Dog", 1},
        {bad, "Cat", 0},
        {folder / "absent.csv", "Bird", 0},
    };
    for (const auto& c : cases) {
        platform::THREAD* thread = StartTableImport(&graph.memory, c.path.c_str(), c.recordClass);
        ASSERT_NE(thread, nullptr) << c.path;
        // The exit code and the graph are read only after the thread has ended, since it works on
        // the same memory.
        ASSERT_TRUE(platform::WaitThread(thread, 10000)) << c.path;
        EXPECT_EQ(platform::ThreadExitCode(thread), c.exitCode) << c.path;
        platform::Release(thread);
        EXPECT_NE(graph.memory.FindConceptByName(c.recordClass), nullptr) << "the record class is made first";
    }
    CONCEPT* dog = graph.memory.FindConceptByName("Dog");
    ASSERT_NE(dog, nullptr);
    // One record with one column makes a single relation.
    EXPECT_EQ(RecordRelations(dog).size(), 1u);
    EXPECT_NE(graph.memory.FindConceptByName("Name_Rex"), nullptr);
}
