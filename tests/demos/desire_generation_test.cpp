// Tests of the desire-generation self-tests on the base memory: the agent
// comes to want the action a person commands and to say something to a
// person whose action makes no sense; the memory is blocked afterwards; a
// memory without the tests' concepts scores 0 and still writes its record.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/desire_generation.h"

#include <map>
#include <string>

namespace {

using DesireTests = TestDumpFile;

// The "Tests" checks of the record as {name: fRes}.
std::map<std::string, double> DesireChecks(const rapidjson::Value& record)
{
    std::map<std::string, double> checks;
    for (const rapidjson::Value& check : record["Tests"].GetArray())
        checks[check["Name"].GetString()] = check["fRes"].GetDouble();
    return checks;
}

TEST_F(DesireTests, BothDesiresAreFormedAndTheMemoryIsBlocked)
{
    auto memory = MakeBaseMemory();
    ASSERT_EQ(memory->GetBlockKind(), 0);
    DesireGeneration(memory.get());
    EXPECT_EQ(memory->GetBlockKind(), 2);
    ASSERT_NE(memory->blockReason, nullptr);
    EXPECT_STREQ(memory->blockReason, "Test DesireGeneration");

    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.HasMember("DesireGeneration")) << text;
    const rapidjson::Value& record = doc["DesireGeneration"];
    const std::map<std::string, double> expected = {{"PerformAskedAction", 1.0}, {"InformNonLogicalEventAction", 1.0}};
    EXPECT_EQ(DesireChecks(record), expected) << text;
    EXPECT_EQ(record["fResult"].GetDouble(), 1.0);
    EXPECT_GE(record["sDuration"].GetDouble(), 0.0);
}

TEST_F(DesireTests, AMemoryWithoutTheConceptsScoresZeroAndWritesItsRecord)
{
    MEMORY bare;
    DesireGeneration(&bare);
    EXPECT_EQ(bare.GetBlockKind(), 2);
    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    const rapidjson::Value& record = doc["DesireGeneration"];
    const std::map<std::string, double> expected = {{"PerformAskedAction", 0.0}, {"InformNonLogicalEventAction", 0.0}};
    EXPECT_EQ(DesireChecks(record), expected);
    EXPECT_EQ(record["fResult"].GetDouble(), 0.0);
}

} // namespace
