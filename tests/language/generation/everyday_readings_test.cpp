// The table of everyday sentences (data/language/everyday_readings.hjson)
// typed on the memory the program starts from the base dump: once in one
// memory, row after row, and once in a fresh memory per row. Each row's
// reading is held against the table; the score of each kind is printed.
//
// A row marked "known" (with its reason) is a sentence the program does
// not read right yet: it is scored and listed, not asserted. Every other
// row must give its reading. No row, known or not, may state another
// meaning: a statement read as a question or an order, a question read as
// an order.
#include "everyday_readings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SCORE {
    int32_t passed = 0;
    int32_t total = 0;
};

void RunTable(const char* title, bool freshPerRow)
{
    const std::vector<READINGS_ROW> rows = ReadReadingsTable();
    ASSERT_GE(rows.size(), 200u) << "the table is read whole";
    std::map<std::string, SCORE> kinds;
    std::vector<std::string> kindOrder;
    SCORE all;
    std::vector<std::string> knownPassing;
    // A fresh memory per row is a copy of one loaded here, as it stood
    // after its load.
    std::unique_ptr<DIALOG_MEMORY> shared;
    std::unique_ptr<FRESH_MEMORIES> fresh;
    if (freshPerRow)
        fresh = std::make_unique<FRESH_MEMORIES>(std::vector<std::string>{"EverydayFresh"});
    else
        shared = std::make_unique<DIALOG_MEMORY>("EverydayInOrder");
    for (const READINGS_ROW& row : rows) {
        ROW_FIELDS seen;
        std::string ended;
        if (!freshPerRow) {
            seen = ReadingRowFields(*shared, row);
        } else if (!fresh->Run([&](const std::vector<DIALOG_MEMORY*>& m) { return ReadingRowFields(*m[0], row); },
                               &seen, &ended)) {
            ADD_FAILURE() << title << ": " << row.sentence << ": " << ended;
            seen = {ended, "0", ""};
        }
        const std::string& wrong = seen[RF_WRONG];
        if (!kinds.count(row.kind))
            kindOrder.push_back(row.kind);
        SCORE& score = kinds[row.kind];
        ++score.total;
        ++all.total;
        if (wrong.empty()) {
            ++score.passed;
            ++all.passed;
            if (!row.known.empty())
                knownPassing.push_back(row.sentence);
        }
        if (seen[RF_ANOTHER_MEANING] == "1") {
            if (row.known.empty()) {
                ADD_FAILURE() << title << ": states another meaning: " << row.sentence << "\n" << seen[RF_MADE];
            } else {
                std::printf("[%s] known, states another meaning: %s\n", title, row.sentence.c_str());
            }
        }
        if (row.known.empty()) {
            EXPECT_EQ(wrong, "") << title << ": " << row.sentence << "\n" << seen[RF_MADE];
        }
        if (!wrong.empty())
            std::printf("[%s] %s: %s -- %s%s%s\n", title, row.known.empty() ? "wrong" : "known", row.sentence.c_str(),
                        wrong.c_str(), row.known.empty() ? "" : " -- ", row.known.c_str());
    }
    std::printf("[%s] score per kind:\n", title);
    for (const std::string& kind : kindOrder)
        std::printf("  %-28s %3d / %3d  %5.1f %%\n", kind.c_str(), kinds[kind].passed, kinds[kind].total,
                    100.0 * kinds[kind].passed / kinds[kind].total);
    std::printf("  %-28s %3d / %3d  %5.1f %%\n", "all rows", all.passed, all.total, 100.0 * all.passed / all.total);
    for (const std::string& sentence : knownPassing)
        std::printf("[%s] marked known, now read right: %s\n", title, sentence.c_str());
}

} // namespace

TEST(EverydayReadings, ReadInOneMemoryInOrder)
{
    RunTable("in order", false);
}

TEST(EverydayReadings, ReadEachInAFreshMemory)
{
    RunTable("fresh", true);
}

// A row read in a fresh memory copied from one loaded once reads as in a
// memory loaded for it, field by field, whatever this process did in
// another memory meanwhile.
TEST(EverydayReadingsCopies, ACopiedMemoryReadsAsALoadedOne)
{
    const std::vector<READINGS_ROW> rows = ReadReadingsTable();
    ASSERT_GE(rows.size(), 200u) << "the table is read whole";
    const std::vector<READINGS_ROW> sample = ReadingsSampleRows(rows);
    FRESH_MEMORIES fresh({"EverydayFresh"});
    // The loads first: a copy leaves this process's pages shared with it,
    // and a load made after it pays for each page it writes again.
    std::vector<ROW_FIELDS> loaded;
    for (const READINGS_ROW& row : sample)
        loaded.push_back(
            fresh.RunOnLoadedMemories([&](const std::vector<DIALOG_MEMORY*>& m) { return ReadingRowFields(*m[0], row); }));
    DIALOG_MEMORY used("EverydayInOrder");
    for (size_t r = 0; r < sample.size(); ++r) {
        const READINGS_ROW& row = sample[r];
        ROW_FIELDS copied;
        std::string ended;
        ASSERT_TRUE(fresh.Run([&](const std::vector<DIALOG_MEMORY*>& m) { return ReadingRowFields(*m[0], row); },
                              &copied, &ended))
            << row.sentence << ": " << ended;
        ASSERT_EQ(copied.size(), loaded[r].size()) << row.sentence;
        for (size_t i = 0; i < copied.size(); ++i)
            EXPECT_EQ(copied[i], loaded[r][i]) << row.sentence << ", field " << i;
        // This process reads the row meanwhile in a memory of its own.
        ReadingRowFields(used, row);
    }
}
