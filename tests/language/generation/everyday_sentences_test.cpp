// The everyday sentences table said whole: every row's relation, built in a
// fresh memory of the base dump, gives exactly the row's French sentence.
#include "everyday_table.h"

#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const char* text)
{
    std::string out(4 * std::string(text).size() + 1, '\0');
    out.resize(AnsiToUtf8(text, static_cast<int32_t>(std::string(text).size()), &out[0]));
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
    for (const EVERYDAY_ROW& row : rows) {
        if (getenv("EVERYDAY_LINE") && atoi(getenv("EVERYDAY_LINE")) != row.line)
            continue;
        DIALOG_MEMORY m("Everyday");
        MEMORY_LOCK lock(m.memory);
        std::string missing;
        RELATION* relation = BuildEverydayRelation(m, row, &missing);
        ASSERT_NE(relation, nullptr) << "line " << row.line << ": no concept " << missing;
        GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation);
        ASSERT_NE(s, nullptr) << "line " << row.line;
        const bool same = row.expected == s->szText;
        exact += same;
        if (getenv("EVERYDAY_DEBUG") && !same) {
            std::printf("line %d kind=%s flags=%llx:", row.line, NameOf(s->pSentenceKind).c_str(), (unsigned long long)s->uGenFlags);
            for (GENERATED_WORD_GROUP* g = s->pFirstGroup; g; g = g->pNext) {
                std::printf(" [r%u %s q%d:", g->uRole, NameOf(g->pConcept).c_str(), g->bQuestioned);
                for (int i = 0; i < g->aWords.count; ++i) std::printf(" %s", Utf8(g->aWords[i]->szText).c_str());
                std::printf("]");
            }
            std::printf("\n");
        }
        EXPECT_TRUE(same) << "line " << row.line << ": " << Utf8(s->szText) << "  instead of  " << row.expectedUtf8;
    }
    std::printf("exact sentences: %d of %zu\n", exact, rows.size());
    ::testing::Test::RecordProperty("exact", exact);
}
