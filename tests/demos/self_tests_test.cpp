// Tests of the self-test runner and of the main-link, shared-power and
// macro-action tests: on a memory without the base knowledge every suite
// fails and the run still writes every record in order; on the base memory
// the small tests score 1 and leave the memory's tables as they were.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/base_concepts.h"
#include "demos/link_macro_tests.h"
#include "demos/relation_checker.h"
#include "demos/self_tests.h"
#include "memory/model/concept.h"
#include "memory/model/static_types.h"

#include <string>
#include <vector>

namespace {

using SelfTestRunner = TestDumpFile;

rapidjson::Document ParsedSelfTestDump(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    return doc;
}

TEST_F(SelfTestRunner, FailingSuitesDoNotStopTheRun)
{
    MEMORY bare;
    RunSelfTests(&bare);
    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc = ParsedSelfTestDump(text);
    int32_t count = 0;
    const char* const* names = SelfTestRecordNames(&count);
    std::vector<std::string> expected(names, names + count);
    std::vector<std::string> found;
    const rapidjson::Value& records = doc;
    for (auto m = records.MemberBegin(); m != records.MemberEnd(); ++m)
        found.push_back(m->name.GetString());
    EXPECT_EQ(found, expected);
    // Without "morning" there is no main link; the macro-actions need nothing
    // of the base knowledge; without its concepts no desire is formed.
    EXPECT_STREQ(doc["TestGetMainLink"]["ConceptFound"].GetString(), "NULL");
    EXPECT_EQ(doc["TestGetMainLink"]["fResult"].GetDouble(), 0.0);
    EXPECT_FALSE(doc["TestGetSharedPower"]["fResult"].GetBool());
    EXPECT_EQ(doc["DesireGeneration"]["fResult"].GetDouble(), 0.0);
    EXPECT_LT(doc["Relations"]["fResult"].GetDouble(), 1.0) << "the base-knowledge checks fail";
}

TEST_F(SelfTestRunner, SmallMemoryTestsPassOnTheBaseMemory)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    // Held as the runner holds it: the three records land in one file.
    JsonFileWriter* dump = OpenTestDump();
    EXPECT_EQ(TestGetMainLink(memory.get()), 1.0f);
    EXPECT_EQ(TestGetSharedPower(memory.get()), 1.0f);
    EXPECT_EQ(TestPlaceholder(memory.get()), 1.0f);
    EXPECT_EQ(TestMacroActions(memory.get()), 1.0f);
    ReleaseTestDump(dump);
    // The detection with creation makes the macro-action's instance in the
    // memory: the guard blocks a memory whose tables the test changed.
    EXPECT_EQ(memory->GetBlockKind(), 2);
    ASSERT_NE(memory->blockReason, nullptr);
    EXPECT_STREQ(memory->blockReason, MEMORY_MODIFICATOR_CHECKER::kBlockReason);

    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc = ParsedSelfTestDump(text);
    for (const char* record : {"TestGetMainLink", "TestGetSharedPower", "MacroActions"})
        ASSERT_TRUE(doc.HasMember(record)) << record << " in " << text;
    EXPECT_STREQ(doc["TestGetMainLink"]["ConceptFound"].GetString(), "endHourAction");
    EXPECT_EQ(doc["TestGetMainLink"]["fResult"].GetDouble(), 1.0);
    EXPECT_TRUE(doc["TestGetSharedPower"]["fResult"].GetBool());
    const rapidjson::Value& macro = doc["MacroActions"];
    const char* const checks[] = {"R1 seule", "R1 avec R2", "R2 (avec R1)", "R1 apr\xE8s d\xE9tection de MA",
                                  "R2 apr\xE8s d\xE9tection de MA"};
    ASSERT_EQ(macro["Tests"].Size(), 5u);
    for (rapidjson::SizeType i = 0; i < 5; ++i) {
        EXPECT_STREQ(macro["Tests"][i]["Name"].GetString(), checks[i]);
        EXPECT_EQ(macro["Tests"][i]["fRes"].GetDouble(), 1.0) << checks[i];
    }
    EXPECT_EQ(macro["fResult"].GetDouble(), 1.0);
}

TEST_F(SelfTestRunner, MacroActionChecksScoreWhatTheDetectionAnswers)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    // No relation: nothing is detected, which scores 1 only when nothing was expected.
    CONCEPT* someAction = memory->GetAccessConcept(AX_Action);
    ASSERT_NE(someAction, nullptr);
    EXPECT_EQ(CheckMacroAction(nullptr, "none expected", nullptr, 0), 1.0f);
    EXPECT_EQ(CheckMacroAction(nullptr, "one expected", someAction, 0), 0.0f);
    rapidjson::Document doc = ParsedSelfTestDump(Text());
    ASSERT_FALSE(doc.HasParseError()) << Text();
}

TEST_F(SelfTestRunner, NicknameMergeLeavesItsDogsInTheMemory)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    const int32_t before = concepts->elements.count;
    TestNicknameMerge(memory.get());
    // The nicknames' class, 20 anonymous concepts, 4 dogs and their 4 names;
    // the merge folds at most one dog into the other.
    CONCEPT* nickname = BaseConcept(memory.get(), "nomSympa");
    ASSERT_NE(nickname, nullptr);
    CONCEPT* nameResult = CONCEPT::GetSubElement(BaseConcept(memory.get(), "nameAction"), 5, 0);
    EXPECT_TRUE(CONCEPT::IsA(nickname, nameResult));
    EXPECT_GE(concepts->elements.count - before, 1 + 20 + 8 - 1);
    EXPECT_EQ(Text(), "") << "the merge test writes nothing";
}

} // namespace
