// The test dump (Windows-1252 text) that run-self-tests wrote on the
// program's memory: one strict JSON object holding the suites' records in
// run order, and each suite's scores as the base knowledge makes them.
#include "../../tests/core/test_dump_support.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class SelfTestsDump : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Strict JSON that the program's own reader takes as well.
        const std::string text = ReadDumpFile(BREVANTA_SELF_TESTS_DUMP);
        parseError = DumpParseError(text);
        doc.Parse(text.c_str(), text.size());
    }
    void SetUp() override { ASSERT_EQ(parseError, "") << BREVANTA_SELF_TESTS_DUMP; }

    static const rapidjson::Value& Record(const char* name)
    {
        static const rapidjson::Value none;
        return doc.HasMember(name) ? doc[name] : none;
    }
    // The "Tests" array of a record as {name: scores in order}.
    static std::map<std::string, std::vector<double>> CheckScores(const rapidjson::Value& record)
    {
        std::map<std::string, std::vector<double>> scores;
        if (record.IsObject() && record.HasMember("Tests") && record["Tests"].IsArray())
            for (const rapidjson::Value& check : record["Tests"].GetArray())
                scores[check["Name"].GetString()].push_back(check["fRes"].GetDouble());
        return scores;
    }

    static rapidjson::Document doc;
    static std::string parseError;
};
rapidjson::Document SelfTestsDump::doc;
std::string SelfTestsDump::parseError;

TEST_F(SelfTestsDump, HoldsEverySuiteInRunOrder)
{
    const std::vector<std::string> expected = {"Relations",        "TestVerb",           "TestWordAnalysis",
                                               "TestGetMainLink",  "TestGetSharedPower", "TestRelationsSpeed",
                                               "MacroActions",     "DesireGeneration"};
    std::vector<std::string> found;
    const rapidjson::Value& records = doc;
    for (auto m = records.MemberBegin(); m != records.MemberEnd(); ++m)
        found.push_back(m->name.GetString());
    EXPECT_EQ(found, expected);
}

TEST_F(SelfTestsDump, RelationSuiteScoresEveryCheck)
{
    const rapidjson::Value& relations = Record("Relations");
    ASSERT_TRUE(relations.IsObject());
    auto scores = CheckScores(relations);
    // Fifteen of the sixteen tests write checks (the childless truck writes
    // its score alone), each check scoring 1.
    EXPECT_EQ(scores.size(), 15u);
    for (const auto& [name, list] : scores)
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_NEAR(list[i], 1.0, 1e-5) << name << " check " << i;
    EXPECT_EQ(scores["RELATIONS_V2_1::TestStateLegacy"].size(), 9u);
    EXPECT_EQ(scores["RELATIONS_V2_1::TestTargetLegacyWithPerform"].size(), 4u);
    EXPECT_EQ(scores["RELATIONS_V2_1::TestGetNextWord"].size(), 3u);
    EXPECT_EQ(scores["TestExistence"].size(), 1u);
    EXPECT_NEAR(relations["fResult"].GetDouble(), 1.0, 1e-5);
}

// The reference forms that the word analysis does not bring back to
// themselves, as {verb, tense index, persons (bit p: person p)}. Tense
// indices follow "Tenses": future, present, imperfect, conditional,
// subjunctive, imperative. Why, by kind:
// - a form of another verb with the same beginning is taken: suis (suivre);
// - a stored noun of the same text is found first, beside which the verb's
//   form is offered for the sentence to choose: avions (les avions).
struct VERB_ANALYSIS_MISS {
    const char* verb; // Windows-1252, as the dump writes it
    int tense;
    unsigned persons;
};
const VERB_ANALYSIS_MISS kVerbAnalysisMisses[] = {
    {"\xEAtre", 1, 0x01},
    {"avoir", 2, 0x08},
};

// The forms of the reference file that have a reference text: the number
// of comparisons in each direction (every listed verb is in the lexicon).
int CountReferenceForms()
{
    const std::string text = ReadDumpFile(BREVANTA_VERBS_TEST_FILE);
    rapidjson::Document reference;
    reference.Parse(text.c_str(), text.size());
    int forms = 0;
    if (!reference.HasParseError() && reference.IsObject() && reference.HasMember("tests"))
        for (const rapidjson::Value& record : reference["tests"].GetArray())
            for (const rapidjson::Value& form : record["pP"].GetArray())
                forms += form.GetStringLength() > 0 ? 1 : 0;
    return forms;
}

TEST_F(SelfTestsDump, VerbsConjugateAsTheReferenceAndAnalyseBackButForTheKnownMisses)
{
    const rapidjson::Value& record = Record("TestVerb");
    ASSERT_TRUE(record.IsObject());
    EXPECT_FALSE(record.HasMember("error"));
    EXPECT_EQ(record["Verbs"].Size(), 69u);
    EXPECT_EQ(record["Tenses"].Size(), 6u);
    EXPECT_EQ(record["nTestVerbs"].GetUint64(), 69u * 6u * 6u);
    EXPECT_EQ(record["fResNLG"].GetDouble(), 1.0);
    EXPECT_FALSE(record.HasMember("FailedNLG"));

    std::map<std::pair<std::string, int>, unsigned> expected, found;
    int expectedCount = 0;
    for (const VERB_ANALYSIS_MISS& miss : kVerbAnalysisMisses) {
        expected[{miss.verb, miss.tense}] = miss.persons;
        expectedCount += __builtin_popcount(miss.persons);
    }
    ASSERT_TRUE(record.HasMember("FailedNLU"));
    for (const rapidjson::Value& failure : record["FailedNLU"].GetArray())
        found[{failure["v"].GetString(), failure["t"].GetInt()}] |= 1u << failure["p"].GetInt();
    EXPECT_EQ(found, expected) << "a form the analysis now finds, or no longer finds: update the table";
    EXPECT_EQ(static_cast<int>(record["FailedNLU"].Size()), expectedCount);
    const int forms = CountReferenceForms();
    ASSERT_GT(forms, 0);
    EXPECT_NEAR(record["fResNLU"].GetDouble(), 1.0 - static_cast<double>(expectedCount) / forms, 1e-5);
}

TEST_F(SelfTestsDump, WordsComeBackToTheirBaseFormsButForTheKnownMisses)
{
    const rapidjson::Value& record = Record("TestWordAnalysis");
    ASSERT_TRUE(record.IsObject());
    // The misses and their reasons are those of the word tests of the demos:
    // an accent-less base form the lexicon lacks (demarrer, twice) and the
    // verb "boulanger" named by the noun's text.
    const std::set<std::string> misses = {"redemarrer", "redemarre", "boulang\xE8res"};
    ASSERT_EQ(record["tests"].Size(), 28u);
    for (const rapidjson::Value& c : record["tests"].GetArray())
        EXPECT_EQ(c["bSuc"].GetInt(), misses.count(c["sz"].GetString()) ? 0 : 1) << c["sz"].GetString();
    EXPECT_NEAR(record["fResult"].GetDouble(), 25.0 / 28.0, 1e-6);
}

TEST_F(SelfTestsDump, MorningEndsAtTwelve)
{
    const rapidjson::Value& record = Record("TestGetMainLink");
    ASSERT_TRUE(record.IsObject());
    EXPECT_STREQ(record["ConceptFound"].GetString(), "endHourAction");
    EXPECT_EQ(record["fResult"].GetDouble(), 1.0);
    EXPECT_GE(record["sDuration"].GetDouble(), 0.0);
}

TEST_F(SelfTestsDump, SharedPowerOfAKindEqualsItsOwn)
{
    const rapidjson::Value& record = Record("TestGetSharedPower");
    ASSERT_TRUE(record.IsObject());
    ASSERT_TRUE(record["fResult"].IsBool());
    EXPECT_TRUE(record["fResult"].GetBool());
}

TEST_F(SelfTestsDump, RelationSpeedScansAreSound)
{
    const rapidjson::Value& record = Record("TestRelationsSpeed");
    ASSERT_TRUE(record.IsObject());
    EXPECT_FALSE(record.HasMember("error")) << record["error"].GetString();
    EXPECT_EQ(record["fResult"].GetDouble(), 1.0);
}

TEST_F(SelfTestsDump, MacroActionDetectedOnceFromBothSubActions)
{
    const rapidjson::Value& record = Record("MacroActions");
    ASSERT_TRUE(record.IsObject());
    const auto scores = CheckScores(record);
    const char* const checks[] = {"R1 seule", "R1 avec R2", "R2 (avec R1)", "R1 apr\xE8s d\xE9tection de MA",
                                  "R2 apr\xE8s d\xE9tection de MA"};
    EXPECT_EQ(scores.size(), 5u);
    for (const char* check : checks) {
        ASSERT_EQ(scores.count(check), 1u) << check;
        ASSERT_EQ(scores.at(check).size(), 1u) << check;
        EXPECT_EQ(scores.at(check)[0], 1.0) << check;
    }
    EXPECT_EQ(record["fResult"].GetDouble(), 1.0);
}

TEST_F(SelfTestsDump, DesiresFormedForACommandAndANonLogicalAction)
{
    const rapidjson::Value& record = Record("DesireGeneration");
    ASSERT_TRUE(record.IsObject());
    const auto scores = CheckScores(record);
    EXPECT_EQ(scores.size(), 2u);
    for (const char* check : {"PerformAskedAction", "InformNonLogicalEventAction"}) {
        ASSERT_EQ(scores.count(check), 1u) << check;
        EXPECT_EQ(scores.at(check)[0], 1.0) << check;
    }
    EXPECT_EQ(record["fResult"].GetDouble(), 1.0);
}

} // namespace
