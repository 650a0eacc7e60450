// The fixed generation bench on the base dump with the concepts the core
// vocabulary lacks (bench_vocabulary.h): the 26 rows run in order and say
// their sentences, read back from the log; a concept missing ends the
// bench, naming it, before anything is made.
#include "bench_vocabulary.h"
#include "fresh_memories.h"
#include "generation_fixture.h"

#include "core/log.h"
#include "language/generation/generation_test_bench.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>

namespace {

std::string g_benchLog;

void KeepBenchLog(const char* text)
{
    g_benchLog += text;
}

constexpr int kBenchRows = 26;

struct GenerationBench : GENERATION_TEST {
    // Runs the bench; the sentence of each row read back from the log.
    static int Run(MEMORY* memory, std::map<int, std::string>* rows)
    {
        g_benchLog.clear();
        SetLogSink(KeepBenchLog);
        const int result = HLG2::TestGeneration(memory);
        SetLogSink(nullptr);
        const std::string mark = "HLG2::TestGeneration ";
        for (size_t at = g_benchLog.find(mark); at != std::string::npos; at = g_benchLog.find(mark, at + 1)) {
            const size_t colon = g_benchLog.find(": ", at);
            const size_t end = g_benchLog.find('\n', at);
            if (colon == std::string::npos || end == std::string::npos || colon > end)
                continue;
            const std::string number = g_benchLog.substr(at + mark.size(), colon - at - mark.size());
            if (!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])))
                (*rows)[std::stoi(number)] = g_benchLog.substr(colon + 2, end - colon - 2);
        }
        return result;
    }
    static int32_t ConceptCount(MEMORY* memory) { return memory->GetTableFor(StaticType(ST_CONCEPT))->elements.count; }
};

} // namespace

TEST_F(GenerationBench, EveryRowSaysItsSentence)
{
    ASSERT_EQ(AddGenerationBenchVocabulary(m.memory), "");
    std::map<int, std::string> rows;
    ASSERT_EQ(Run(m.memory, &rows), 0) << g_benchLog.substr(0, 2000);
    EXPECT_EQ(m.memory->GetBlockKind(), 2) << "a memory the bench wrote in is not written back";
    ASSERT_EQ(rows.size(), static_cast<size_t>(kBenchRows)) << g_benchLog.substr(0, 2000);
    EXPECT_EQ(rows.begin()->first, 1);
    EXPECT_EQ(rows.rbegin()->first, kBenchRows);

    // The sentence each row must give, reviewed as right French. Rows 2, 3
    // and 18 are shorter than what the relation holds, and true: row 2 says
    // the relation of row 1 by "\xE7" "a", row 3 has no word for the doctor's
    // place, row 18 leaves its opposition out.
    const std::map<int, std::string> reviewed = {
        {1, "Est-ce que je mange les champignons?"},
        {2, "Quand \xE7" "a?"},
        {3, "Vous allez."},
        {4, "Nous voulons que vous mangiez du pain."},
        {5, "Arr\xEAtez-vous pour manger les pommes!"},
        {6, "Je vous propose de garer le v\xE9hicule \xE0 la pharmacie maintenant."},
        {7, "Je vous propose de garer le v\xE9hicule \xE0 la pharmacie maintenant."},
        {8, "La place devant la pharmacie est petite."},
        {9, "Je gare le v\xE9hicule."},
        {10, "Je le gare."},
        {11, "La pharmacie est apr\xE8s ce camion."},
        {12, "La pharmacie est ferm\xE9" "e."},
        {13, "Je continue \xE0 conduire."},
        {14, "Je trouve une pharmacie sur une route."},
        {15, "Voulez-vous l'arr\xEAter?"},
        {16, "La pharmacie est ferm\xE9" "e dans une rue."},
        {17, "Je vous pr\xE9viendrai."},
        {18, "Je trouve une pharmacie sur une route."},
        {19, "Je m'excuse."},
        {20, "Je m'excuse."},
        {21, "Je veux que tu le gares."},
        {22, "Je ne peux pas le garer."},
        {23, "Nous arrivons \xE0 une pharmacie."},
        {24, "Je cherche une place."},
        {25, "Vous me dites o\xF9 je dois aller."},
        {26, "Je vous pr\xE9viens."},
    };
    ASSERT_EQ(reviewed.size(), static_cast<size_t>(kBenchRows));
    int exact = 0;
    for (const auto& [row, text] : rows) {
        const std::string& wanted = reviewed.at(row);
        exact += text == wanted;
        EXPECT_EQ(text, wanted) << "row " << row;
    }
    std::printf("bench rows said as reviewed: %d of %d\n", exact, kBenchRows);
}

TEST(GenerationBenchNames, AMissingConceptEndsTheBenchNamingIt)
{
    struct {
        const char* what;
        bool vocabulary;
        const char* renamed; // a concept the case takes away by renaming it
        const char* named;
    } cases[] = {
        {"the base dump alone", false, nullptr, nullptr}, // whichever the bench checks first of those it lacks
        {"no pharmacy", true, "pharmacy", "pharmacy"},
        {"no link of a row", true, "stopMovePosAction", "stopMovePosAction"},
        {"no time of a row", true, "14:hour", "14:hour"},
    };
    // What a case's copy gives back: each step done or not, the bench's
    // answer and log, the rows it said, the concepts before and after it,
    // the concept the log names first (and whether the memory holds it),
    // and whether Tobrel was made.
    enum {
        kVocabulary, kTaken, kRenamed, kAnswer, kLog, kRows, kBefore, kAfter, kNamed, kNamedHeld, kTobrel, kFields
    };
    const std::string lead = "no concept named \"";
    FRESH_MEMORIES fresh({"BenchMissing"});
    for (const auto& c : cases) {
        ROW_FIELDS f;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    ROW_FIELDS out(kFields);
                    MEMORY* memory = m.memory;
                    if (c.vocabulary) {
                        out[kVocabulary] = AddGenerationBenchVocabulary(memory);
                        if (!out[kVocabulary].empty())
                            return out;
                    }
                    if (c.renamed) {
                        CONCEPT* taken = memory->FindConceptByName(c.renamed);
                        out[kTaken] = taken ? "found" : "none";
                        if (!taken)
                            return out;
                        taken->SetName("%sTakenAway", c.renamed);
                        out[kRenamed] = memory->FindConceptByName(c.renamed) ? "still found" : "renamed";
                        if (out[kRenamed] != "renamed")
                            return out;
                    }
                    out[kBefore] = std::to_string(GenerationBench::ConceptCount(memory));
                    std::map<int, std::string> rows;
                    out[kAnswer] = std::to_string(GenerationBench::Run(memory, &rows));
                    out[kLog] = g_benchLog;
                    out[kRows] = std::to_string(rows.size());
                    out[kAfter] = std::to_string(GenerationBench::ConceptCount(memory));
                    const size_t at = g_benchLog.find(lead);
                    if (at != std::string::npos) {
                        const size_t from = at + lead.size();
                        out[kNamed] = g_benchLog.substr(from, g_benchLog.find('"', from) - from);
                        out[kNamedHeld] = memory->FindConceptByName(out[kNamed].c_str()) ? "held" : "none";
                    }
                    out[kTobrel] = memory->FindConceptByName("Tobrel") ? "made" : "none";
                    return out;
                },
                &f, c.what, kFields))
            continue;
        if (c.vocabulary) {
            ASSERT_EQ(f[kVocabulary], "") << c.what;
        }
        if (c.renamed) {
            ASSERT_EQ(f[kTaken], "found") << c.what;
            ASSERT_EQ(f[kRenamed], "renamed") << c.what;
        }
        const std::string& log = f[kLog];
        EXPECT_EQ(f[kAnswer], "-1") << c.what;
        if (c.named) {
            EXPECT_NE(log.find(std::string("no concept named \"") + c.named + "\""), std::string::npos)
                << c.what << ": " << log;
        } else {
            ASSERT_NE(log.find(lead), std::string::npos) << c.what << ": " << log;
            EXPECT_FALSE(f[kNamed].empty()) << c.what;
            EXPECT_EQ(f[kNamedHeld], "none") << c.what << ": " << f[kNamed];
        }
        EXPECT_EQ(f[kRows], "0") << c.what;
        EXPECT_EQ(f[kAfter], f[kBefore]) << c.what << ": nothing is made";
        EXPECT_EQ(f[kTobrel], "none") << c.what;
    }
}
