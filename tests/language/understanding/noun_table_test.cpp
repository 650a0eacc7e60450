// Tests of the table of nouns' reader: look-ups by exact text, a table
// damaged in any of its parts refused with its reason, and a file that is
// missing, damaged or too large told (or not) as the program's data files
// are, without a table.
#include "language/understanding/noun_table.h"

#include "core/crc32.h"
#include "core/file_trouble.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct NOUN_TABLE_ROW {
    std::string form, base;
    uint32_t bits;
};

void PutTableWord(std::string* out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

void SetTableWord(std::string* bytes, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        (*bytes)[at + static_cast<size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A table of the rows in the file format, their texts pooled in row order
// (the rows given in the file's order).
std::string NounTableBytes(const std::vector<NOUN_TABLE_ROW>& rows)
{
    std::string pool, records;
    auto offset = [&pool](const std::string& text) {
        const auto at = static_cast<uint32_t>(pool.size());
        pool += text;
        pool.push_back('\0');
        return at;
    };
    for (const NOUN_TABLE_ROW& row : rows) {
        PutTableWord(&records, offset(row.form));
        PutTableWord(&records, offset(row.base));
        PutTableWord(&records, row.bits);
    }
    const std::string body = records + pool;
    std::string bytes = "BRVNOUNS";
    PutTableWord(&bytes, 1);
    PutTableWord(&bytes, static_cast<uint32_t>(rows.size()));
    PutTableWord(&bytes, static_cast<uint32_t>(pool.size()));
    PutTableWord(&bytes, Crc32(body.data(), static_cast<int32_t>(body.size()), 0));
    return bytes + body;
}

// The checksum of a table whose body was changed on purpose.
void ResealNounTable(std::string* bytes)
{
    SetTableWord(bytes, 20, Crc32(bytes->data() + 24, static_cast<int32_t>(bytes->size() - 24), 0));
}

constexpr uint32_t kRowNoun = 0x01, kRowAdjective = 0x02, kRowMasculine = 0x04, kRowFeminine = 0x08, kRowSingular = 0x10,
                   kRowPlural = 0x20;

const std::vector<NOUN_TABLE_ROW>& NounTableRows()
{
    static const std::vector<NOUN_TABLE_ROW> rows = {
        {"belles", "beau", kRowAdjective | kRowFeminine | kRowPlural},
        {"chevaux", "cheval", kRowNoun | kRowMasculine | kRowPlural},
        {"m\xE8re", "m\xE8re", kRowNoun | kRowFeminine | kRowSingular},
        {"portes", "porte", kRowNoun | kRowFeminine | kRowPlural},
        {"portes", "porte", kRowAdjective | kRowMasculine | kRowFeminine | kRowPlural},
        {"\xE9t\xE9s", "\xE9t\xE9", kRowNoun | kRowMasculine | kRowPlural},
    };
    return rows;
}

std::vector<std::string> g_nounTableNotices;

void KeepNounTableNotice(const char* text)
{
    g_nounTableNotices.push_back(text);
}

} // namespace

TEST(NounTable, ATextFindsItsReadingsAsWritten)
{
    const std::string bytes = NounTableBytes(NounTableRows());
    NOUN_TABLE table;
    ASSERT_STREQ(table.Read(bytes.data(), bytes.size()), "");
    struct {
        const char* text;
        int32_t readings;
        const char* base;
        uint32_t bits; // of the first reading
    } cases[] = {
        {"chevaux", 1, "cheval", kRowNoun | kRowMasculine | kRowPlural},
        {"portes", 2, "porte", kRowNoun | kRowFeminine | kRowPlural},
        {"belles", 1, "beau", kRowAdjective | kRowFeminine | kRowPlural},
        {"\xE9t\xE9s", 1, "\xE9t\xE9", kRowNoun | kRowMasculine | kRowPlural},
        // Exact text only: no folding of accents or capitals.
        {"m\xE8re", 1, "m\xE8re", kRowNoun | kRowFeminine | kRowSingular},
        {"mere", 0, nullptr, 0},
        {"Chevaux", 0, nullptr, 0},
        {"cheva", 0, nullptr, 0},
        {"chevauxx", 0, nullptr, 0},
        {"", 0, nullptr, 0},
        {"zzz", 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        NOUN_READING found[4];
        EXPECT_EQ(table.Find(c.text, found, 4), c.readings) << c.text;
        if (c.readings > 0 && c.base) {
            EXPECT_STREQ(found[0].form, c.text) << c.text;
            EXPECT_STREQ(found[0].base, c.base) << c.text;
            EXPECT_EQ(found[0].bits, c.bits) << c.text;
        }
    }
    NOUN_READING one[1];
    EXPECT_EQ(table.Find("portes", one, 1), 1) << "at most the room given";
    EXPECT_TRUE(NounReadingMask(kRowNoun | kRowFeminine | kRowPlural).HasAll(bNoun.Or(bGenderF).Or(bQtyMul)));
    EXPECT_FALSE(NounReadingMask(kRowNoun | kRowFeminine | kRowPlural).Shares(bAdjective.Or(bGenderM).Or(bQtyOne)));
}

// Each damage is refused with a reason, never read in part.
TEST(NounTable, ADamagedTableIsRefusedWithItsReason)
{
    const std::string sound = NounTableBytes(NounTableRows());
    const size_t records = 24, pool = 24 + 12 * NounTableRows().size();
    struct {
        const char* name;
        std::string (*damage)(std::string bytes, size_t records, size_t pool);
    } cases[] = {
        {"no table", [](std::string b, size_t, size_t) { b[0] = 'X'; return b; }},
        {"too short", [](std::string b, size_t, size_t) { return b.substr(0, 20); }},
        {"other version", [](std::string b, size_t, size_t) { SetTableWord(&b, 8, 2); return b; }},
        {"cut short", [](std::string b, size_t, size_t) { return b.substr(0, b.size() - 1); }},
        {"bytes after", [](std::string b, size_t, size_t) { return b + "x"; }},
        {"checksum", [](std::string b, size_t, size_t pool) { b[pool] ^= 1; return b; }},
        {"offset outside",
         [](std::string b, size_t records, size_t) {
             SetTableWord(&b, records + 4, 100000);
             ResealNounTable(&b);
             return b;
         }},
        {"unknown bits",
         [](std::string b, size_t records, size_t) {
             SetTableWord(&b, records + 8, 0x40);
             ResealNounTable(&b);
             return b;
         }},
        {"out of order",
         [](std::string b, size_t records, size_t) {
             // The first two records swapped.
             std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(records),
                              b.begin() + static_cast<std::ptrdiff_t>(records + 12),
                              b.begin() + static_cast<std::ptrdiff_t>(records + 12));
             ResealNounTable(&b);
             return b;
         }},
        {"text not ended",
         [](std::string b, size_t, size_t) {
             b.back() = 'x';
             ResealNounTable(&b);
             return b;
         }},
        {"empty pool with readings",
         [](std::string b, size_t, size_t) {
             // The header's counts made to agree with a pool cut away.
             const size_t n = NounTableRows().size();
             b.resize(24 + 12 * n);
             SetTableWord(&b, 16, 0);
             ResealNounTable(&b);
             return b;
         }},
        {"form longer than any word",
         [](std::string, size_t, size_t) {
             return NounTableBytes({{std::string(kNounTableMaxTextBytes + 1, 'a'), "a", kRowNoun}});
         }},
        {"base longer than any word",
         [](std::string, size_t, size_t) {
             return NounTableBytes({{"a", std::string(kNounTableMaxTextBytes + 1, 'a'), kRowNoun}});
         }},
    };
    for (const auto& c : cases) {
        const std::string bytes = c.damage(sound, records, pool);
        NOUN_TABLE table;
        const char* reason = table.Read(bytes.data(), bytes.size());
        EXPECT_STRNE(reason, "") << c.name;
        EXPECT_EQ(table.Count(), 0) << c.name;
        NOUN_READING found[2];
        EXPECT_EQ(table.Find("chevaux", found, 2), 0) << c.name;
    }
}

// The bound of a text is a length: a text of the bound reads and is found,
// and a table without readings reads as empty, as make_noun_table writes one
// from a dictionary without nouns (no texts at all).
TEST(NounTable, TextsUpToTheBoundAndAnEmptyTableRead)
{
    const std::string longest(kNounTableMaxTextBytes, 'e');
    const std::string bytes = NounTableBytes({{"a", "a", kRowNoun}, {longest, longest, kRowNoun | kRowSingular}});
    NOUN_TABLE table;
    ASSERT_STREQ(table.Read(bytes.data(), bytes.size()), "");
    NOUN_READING found[2];
    ASSERT_EQ(table.Find(longest.c_str(), found, 2), 1);
    EXPECT_EQ(found[0].base, longest);
    EXPECT_EQ(table.Find((longest + "e").c_str(), found, 2), 0) << "longer than any text of the table";

    const std::string empty = NounTableBytes({});
    ASSERT_EQ(empty.size(), 24u) << "a header alone";
    NOUN_TABLE none;
    EXPECT_STREQ(none.Read(empty.data(), empty.size()), "");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Find("a", found, 2), 0);
}

// The records of a hostile table all name one long text: each comparison of
// the order check would read all of it. The text's length is refused once.
TEST(NounTable, RecordsNamingOneLongTextAreRefused)
{
    const size_t textBytes = size_t{1} << 20;
    const uint32_t n = 200;
    std::string records;
    for (uint32_t i = 0; i < n; ++i) {
        PutTableWord(&records, 0);
        PutTableWord(&records, 0);
        PutTableWord(&records, kRowNoun);
    }
    std::string body = records + std::string(textBytes, 'a');
    body.push_back('\0');
    std::string bytes = "BRVNOUNS";
    PutTableWord(&bytes, 1);
    PutTableWord(&bytes, n);
    PutTableWord(&bytes, static_cast<uint32_t>(textBytes + 1));
    PutTableWord(&bytes, Crc32(body.data(), static_cast<int32_t>(body.size()), 0));
    bytes += body;
    NOUN_TABLE table;
    EXPECT_STREQ(table.Read(bytes.data(), bytes.size()), "a text is longer than any word");
    EXPECT_EQ(table.Count(), 0);
}

// A missing, damaged or too large file is told once, naming the file and
// the reason, and gives no table.
TEST(NounTable, AFileMissingDamagedOrTooLargeGivesNoTable)
{
    // A folder of this run's own: the trees' test runs may overlap.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("brevanta_noun_table_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "good.bin").string();
    const std::string damaged = (folder / "damaged.bin").string();
    const std::string large = (folder / "large.bin").string();
    const std::string missing = (folder / "missing.bin").string();
    const std::string empty = (folder / "empty.bin").string();
    {
        std::ofstream(empty, std::ios::binary) << NounTableBytes({});
        const std::string bytes = NounTableBytes(NounTableRows());
        std::ofstream(good, std::ios::binary) << bytes;
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() - 3);
        std::ofstream(large, std::ios::binary) << bytes;
        std::filesystem::resize_file(large, kNounTableMaxBytes + 1);
    }
    SetFileNoticeSink(KeepNounTableNotice);
    struct {
        const std::string& path;
        int32_t read;
        const char* told; // in the one notice; null: no notice
    } cases[] = {
        {good, 1, nullptr},
        {empty, 1, nullptr},
        {missing, 0, "missing"},
        {damaged, 0, "damaged"},
        {large, 0, "larger than"},
    };
    for (const auto& c : cases) {
        g_nounTableNotices.clear();
        NOUN_TABLE_FILE file;
        EXPECT_EQ(LoadNounTableFile(c.path.c_str(), &file), c.read) << c.path;
        EXPECT_EQ(file.table.Count() > 0, c.read == 1 && &c.path != &empty) << c.path;
        if (!c.told) {
            EXPECT_TRUE(g_nounTableNotices.empty()) << c.path;
            continue;
        }
        ASSERT_EQ(g_nounTableNotices.size(), 1u) << c.path;
        EXPECT_NE(g_nounTableNotices[0].find(c.path), std::string::npos) << g_nounTableNotices[0];
        EXPECT_NE(g_nounTableNotices[0].find(c.told), std::string::npos) << g_nounTableNotices[0];
    }
    SetFileNoticeSink(nullptr);
    ReleaseHeldFiles();
    std::filesystem::remove_all(folder);
}
