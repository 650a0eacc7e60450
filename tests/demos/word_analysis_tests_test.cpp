// Tests of the word-analysis and word-group self-tests on the base memory:
// every case's outcome is pinned, so that a case that changes either way
// fails until the table below is updated; and the scoring of a phrase's
// groups on its edge cases.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/word_analysis_tests.h"

#include <map>
#include <string>

namespace {

// The base memory, built once for the word tests.
class WordSelfTests : public TestDumpFile {
protected:
    static void SetUpTestSuite() { wordMemory = MakeBaseMemory().release(); }
    static void TearDownTestSuite()
    {
        delete wordMemory;
        wordMemory = nullptr;
    }
    rapidjson::Document Dump()
    {
        const std::string text = Text();
        EXPECT_EQ(DumpParseError(text), "") << text;
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        return doc;
    }
    static MEMORY* wordMemory;
};
MEMORY* WordSelfTests::wordMemory = nullptr;

TEST_F(WordSelfTests, EveryWordCaseHasItsKnownOutcome)
{
    {
        MEMORY_LOCK lock(wordMemory);
        TestWordAnalysis(wordMemory);
    }
    rapidjson::Document doc = Dump();
    const rapidjson::Value& record = doc["TestWordAnalysis"];
    // The cases that fail, and why; every other case passes.
    const std::map<std::string, const char*> failing = {
        // The expected base form is spelt without its accents: the lexicon
        // has "démarrer" only.
        {"redemarrer", "no form demarrer"},
        {"redemarre", "no form demarrer"},
        // The noun is found, but the form named "boulanger" is the verb's.
        {"boulang\xE8res", "boulanger is also a verb"},
    };
    ASSERT_EQ(record["tests"].Size(), 28u);
    int passed = 0;
    for (const rapidjson::Value& c : record["tests"].GetArray()) {
        const std::string word = c["sz"].GetString();
        const int expected = failing.count(word) ? 0 : 1;
        EXPECT_EQ(c["bSuc"].GetInt(), expected) << word;
        passed += c["bSuc"].GetInt();
    }
    EXPECT_NEAR(record["fResult"].GetDouble(), passed / 28.0, 1e-6);
    // "les" names both forms it may be brought back to.
    const rapidjson::Value& les = record["tests"][6];
    EXPECT_STREQ(les["sz"].GetString(), "les");
    const std::string text = Text();
    const size_t at = text.find("\"sz\":\"les\"");
    ASSERT_NE(at, std::string::npos);
    const std::string lesRecord = text.substr(at, text.find('}', at) - at);
    EXPECT_NE(lesRecord.find("\"res\":\"le\""), std::string::npos) << lesRecord;
    EXPECT_NE(lesRecord.find("\"res\":\"la\""), std::string::npos) << lesRecord;
}

TEST_F(WordSelfTests, EveryGroupCaseHasItsKnownOutcome)
{
    {
        MEMORY_LOCK lock(wordMemory);
        TAL::TestWordGroupRecognition(wordMemory);
    }
    EXPECT_EQ(wordMemory->GetBlockKind(), 2);
    rapidjson::Document doc = Dump();
    const rapidjson::Value& record = doc["TestWordGroupRecognition"];
    const std::map<std::string, double> expected = {
        {"le cuisinier cuisine", 1.0},
        {"dans la cuisine", 1.0},
        {"\xE0 la boulangerie", 1.0},
        {"chez le boulanger", 1.0},
        {"il faut que je", 1.0},
        {"il faut que", 1.0},
        // The recogniser lets a known group that begins with an article
        // ("la", as the tokeniser folds "l\xE0") give way to what follows it.
        {"l\xE0 bas", 0.0},
        {"pour que je ", 1.0},
        {"avoir \xE9t\xE9 ", 1.0},
    };
    std::map<std::string, double> found;
    double sum = 0.0;
    for (const rapidjson::Value& c : record["tests"].GetArray()) {
        found[c["sz"].GetString()] = c["fRes"].GetDouble();
        sum += c["fRes"].GetDouble();
    }
    EXPECT_EQ(found, expected) << Text();
    EXPECT_NEAR(record["fResult"].GetDouble(), sum / 9.0, 1e-6);
}

TEST_F(WordSelfTests, GroupScoresOnTheirEdgeCases)
{
    MEMORY_LOCK lock(wordMemory);
    JsonFileWriter* dump = OpenTestDump();
    dump->writer.BeginArray("cases");
    struct {
        const char* sentence;
        const char* group;
        const char* meaning;
        float score;
    } cases[] = {
        // One group where none is expected.
        {"dans la cuisine", nullptr, nullptr, 0.0f},
        // An expected group but several elements: nothing is found.
        {"le cuisinier cuisine", "WG:dans+WG:la+cuisine", "kitchen", 0.0f},
        // A group that is not a kind of the one expected, no meaning asked.
        {"dans la cuisine", "WG:la+bas", nullptr, 0.5f},
        // The right group with another meaning than the one expected.
        {"dans la cuisine", "WG:dans+WG:la+cuisine", "bakery", 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckWordGroups(wordMemory, c.sentence, c.group, c.meaning), c.score) << c.sentence << " / "
                                                                                        << (c.group ? c.group : "none");
    dump->writer.EndArray();
    ReleaseTestDump(dump);
    rapidjson::Document doc = Dump();
    const rapidjson::Value& records = doc["cases"];
    EXPECT_TRUE(records[0].HasMember("szFoundWg"));
    EXPECT_FALSE(records[1].HasMember("szFoundWg")) << "several elements: no group found";
    EXPECT_EQ(records[2]["bWgOk"].GetInt(), 0);
    EXPECT_EQ(records[3]["bWgOk"].GetInt(), 1);
    EXPECT_EQ(records[3]["bMeaningOk"].GetInt(), 0);
    EXPECT_STREQ(records[3]["szFoundMeaning"].GetString(), "kitchen") << "the group's own best meaning";
}

TEST_F(WordSelfTests, ALongSentenceKeepsItsDebugTextInBounds)
{
    std::string sentence;
    // 42 words of 11 letters: within the sentence's 511 characters, but
    // listed twice (words, then elements) they pass the debug text's 1024.
    for (int i = 0; i < 42; ++i)
        sentence += "boulangerie ";
    {
        MEMORY_LOCK lock(wordMemory);
        CheckWordGroups(wordMemory, sentence.c_str(), nullptr, nullptr);
    }
    rapidjson::Document doc = Dump();
    ASSERT_TRUE(doc.HasMember("unnamed")) << Text();
    const std::string debug = doc["unnamed"]["debug"].GetString();
    EXPECT_LE(debug.size(), 1023u);
    EXPECT_EQ(debug.substr(debug.size() - 3), "...");
}

} // namespace
