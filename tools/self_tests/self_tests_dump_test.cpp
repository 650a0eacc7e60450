// The test dump (Windows-1252 text) that run-self-tests wrote on the program's memory: one strict
// JSON object holding the suites' records in run order, and each suite's
// scores as the base knowledge makes them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class SelfTestsDump : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string text;
        if (FILE* f = std::fopen(BREVANTA_SELF_TESTS_DUMP, "rb")) {
            char chunk[8192];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
                text.append(chunk, n);
            std::fclose(f);
        }
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError())
            parseError = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at " +
                         std::to_string(doc.GetErrorOffset());
        else if (!doc.IsObject())
            parseError = "not an object";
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
    const std::vector<std::string> expected = {"Relations",          "TestGetMainLink", "TestGetSharedPower",
                                               "TestRelationsSpeed", "MacroActions",    "DesireGeneration"};
    std::vector<std::string> found;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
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
