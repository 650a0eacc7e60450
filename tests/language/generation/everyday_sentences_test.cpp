// The everyday sentences table said whole: every row's relation, built in a
// fresh memory of the base dump, gives exactly the row's French sentence.
// Rows the base lexicon's data still spoils (marked "lexicon" in the table)
// are counted in the score and listed, not failed: their sentence stays the
// right one, and a row that comes out right is told so that its mark goes.
#include "everyday_table.h"

#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const char* text)
{
    const std::string ansi(text);
    std::string out(4 * ansi.size() + 1, '\0');
    out.resize(AnsiToUtf8(ansi.c_str(), static_cast<int32_t>(ansi.size()), &out[0]));
    return out;
}

} // namespace

TEST(EverydaySentences, EveryRowGivesItsSentence)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    EXPECT_EQ(error, "");
    ASSERT_GE(rows.size(), 150u);
    int exact = 0;
    std::string spoiled;
    for (const EVERYDAY_ROW& row : rows) {
        DIALOG_MEMORY m("Everyday");
        MEMORY_LOCK lock(m.memory);
        std::string missing;
        RELATION* relation = BuildEverydayRelation(m, row, &missing);
        ASSERT_NE(relation, nullptr) << "line " << row.line << ": no concept " << missing;
        GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation);
        ASSERT_NE(s, nullptr) << "line " << row.line;
        const bool same = row.expected == s->szText;
        exact += same;
        const std::string said = "line " + std::to_string(row.line) + ": \"" + Utf8(s->szText) + "\" for \"" +
                                 row.expectedUtf8 + "\"";
        if (row.Has("lexicon")) {
            spoiled += same ? said + " (now right: its lexicon mark can go)\n" : said + "\n";
            continue;
        }
        EXPECT_TRUE(same) << said;
    }
    std::printf("everyday sentences said exactly: %d of %zu\n%s", exact, rows.size(), spoiled.c_str());
    ::testing::Test::RecordProperty("exact", exact);
    ::testing::Test::RecordProperty("rows", static_cast<int>(rows.size()));
}

TEST(EverydaySentences, ASayingAgainFollowsWhatTheMemoryLearntSince)
{
    // Pierre does not eat the apple; then the memory learns that he ate it:
    // the same negated relation, said again, is "no longer", and the apple
    // just named is taken up by its pronoun.
    DIALOG_MEMORY m("EverydayLearnt");
    MEMORY_LOCK lock(m.memory);
    EVERYDAY_ROW row;
    row.act = "inform";
    row.ends[0] = "personPierre";
    row.ends[1] = "eatAction";
    row.ends[2] = "+apple";
    row.ends[3] = "-";
    row.truth = -1.0f;
    RELATION* negated = BuildEverydayRelation(m, row, nullptr);
    ASSERT_NE(negated, nullptr);
    GENERATED_SENTENCE* first = SayEverydayRow(m, row, negated);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Utf8(first->szText), "Pierre ne mange pas de pomme.");
    CONCEPT* apple = CONCEPT::Cast(negated->data.End(2));
    ASSERT_NE(CONCEPT::CreateRelation(m.Find("personPierre"), m.Find("eatAction"), apple, nullptr, 1.0f, 0), nullptr);
    GENERATED_SENTENCE* again = SayEverydayRow(m, row, negated);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Utf8(again->szText), "Pierre ne la mange plus.");
}
