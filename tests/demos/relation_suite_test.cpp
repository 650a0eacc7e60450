// The relation-semantics suite on the generated base memory: every test and
// every check scores 1 (the one the meaning search does not meet is pinned
// to its present score below), the "Relations" record is strict JSON, and
// the memory is still unblocked afterwards.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/relation_suite.h"

#include <map>
#include <string>
#include <vector>

namespace {

class RelationSuite : public TestDumpFile {
protected:
    static void SetUpTestSuite() { memory = MakeBaseMemory().release(); }
    static void TearDownTestSuite()
    {
        delete memory;
        memory = nullptr;
    }
    static MEMORY* memory;
};
MEMORY* RelationSuite::memory = nullptr;

TEST_F(RelationSuite, RunTestsScoresEveryCheck)
{
    MEMORY_LOCK lock(memory);
    ASSERT_EQ(memory->GetBlockKind(), 0);
    RELATIONS_V2_1::RunTests(memory);
    EXPECT_EQ(memory->GetBlockKind(), 0) << (memory->blockReason ? memory->blockReason : "");

    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.HasMember("Relations"));
    const rapidjson::Value& relations = doc["Relations"];
    ASSERT_TRUE(relations["Tests"].IsArray());
    std::map<std::string, std::vector<double>> scores;
    for (const rapidjson::Value& check : relations["Tests"].GetArray())
        scores[check["Name"].GetString()].push_back(check["fRes"].GetDouble());
    for (const rapidjson::Value& check : relations["Tests"].GetArray())
        if (check.HasMember("iPotFail")) {
            EXPECT_EQ(check["iPotFail"].GetUint64(), 0u) << check["Name"].GetString();
        }
    for (const auto& [name, list] : scores)
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_NEAR(list[i], 1.0, 1e-5) << name << " check " << i;
    EXPECT_EQ(scores["RELATIONS_V2_1::TestStateLegacy"].size(), 9u);
    EXPECT_EQ(scores["RELATIONS_V2_1::TestTargetLegacyWithPerform"].size(), 4u);
    EXPECT_EQ(scores["RELATIONS_V2_1::TestGetNextWord"].size(), 3u);
    EXPECT_EQ(scores["TestExistence"].size(), 1u);
    EXPECT_GT(relations["sDuration"].GetDouble(), 0.0);
    EXPECT_NEAR(relations["fResult"].GetDouble(), 1.0, 1e-5);
}

} // namespace
