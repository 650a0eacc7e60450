// Tests of the relation checks' tools: the guard that blocks a memory whose
// tables a test changed (and only then, keeping an earlier reason), and
// TestExpectedRelations' scores, masks and limits.
#include "../core/test_dump_support.h"
#include "demos/relation_checker.h"
#include "demos/scoped_concepts.h"
#include "memory/model/memory_lock.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the guard and TestExpectedRelations on a small memory that the fixture builds afresh for
// each test and holds locked throughout. The guard tests open an inner scope, change the tables
// there and look at the block kind and reason once the guard has gone. The scoring tests build a
// few relations, pass a list of expected ones and compare both the returned score and the JSON
// record written to the dump, which Record parses.
class RelationCheck : public TestDumpFile {
protected:
    MEMORY memory;
    // Declared after memory, so it is constructed after it and destroyed before it. In the other
    // order the lock would take a memory not yet built and outlive it.
    MEMORY_LOCK lock{&memory};

    // The single record a check run alone wrote.
    rapidjson::Value& Record(rapidjson::Document& doc, const char* name)
    {
        // The returned value lives inside the caller's doc, so doc must outlive every use of it.
        // The whole dump has to parse as one object with the record as a member, which holds for a
        // check run outside an open test record.
        const std::string text = Text();
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.HasParseError()) << text;
        EXPECT_TRUE(doc.IsObject() && doc.HasMember(name)) << text;
        return doc[name];
    }
};

TEST_F(RelationCheck, AFixtureThatLeavesAnElementBlocksTheMemory)
{
    {
        // The inner braces matter: the guard compares the tables when it is destroyed, so the
        // assertions have to come after the scope closes.
        MEMORY_MODIFICATOR_CHECKER checker(&memory);
        memory.CreateConcept(nullptr, "Left", 0, 1.0f);
    }
    EXPECT_EQ(memory.GetBlockKind(), 2);
    ASSERT_NE(memory.blockReason, nullptr);
    // The reason is ANSI text, with the accented letter as the single byte E9. Saving it as UTF-8
    // here would make the comparison fail.
    EXPECT_STREQ(memory.blockReason, "Un MEMORY_MODIFICATOR_CHECKER a bloqu\xE9");
}

TEST_F(RelationCheck, AFixtureThatCleansUpLeavesTheMemoryUnblocked)
{
    {
        MEMORY_MODIFICATOR_CHECKER checker(&memory);
        // Declared after the guard and therefore destroyed first: the concepts and their relations
        // are gone before the guard looks at the tables. Swapping the two lines would block the
        // memory.
        SCOPED_CONCEPTS c(&memory);
        CONCEPT* a = c.Make("A");
        CONCEPT* likes = c.Make("likes", kConceptAction);
        CONCEPT::CreateRelation(a, likes, c.Make("B"), nullptr, 1.0f, 0x80);
        CONCEPT::AddParent(c.Make("A_"), a, 1.0f, 0x80);
    }
    EXPECT_EQ(memory.GetBlockKind(), 0);
    EXPECT_EQ(memory.blockReason, nullptr);
}

TEST_F(RelationCheck, AnEarlierReasonStays)
{
    // Set before the guard exists. The leftover concept would give kind 2, as in the first test,
    // but a memory already blocked keeps its kind 3 and its text.
    memory.SetBlockReason(3, "earlier");
    {
        MEMORY_MODIFICATOR_CHECKER checker(&memory);
        memory.CreateConcept(nullptr, "Left", 0, 1.0f);
    }
    EXPECT_EQ(memory.GetBlockKind(), 3);
    EXPECT_STREQ(memory.blockReason, "earlier");
}

TEST_F(RelationCheck, AConceptWithoutRelationsScoresZero)
{
    SCOPED_CONCEPTS c(&memory);
    CONCEPT* lonely = c.Make("Lonely");
    CONCEPT* link = c.Make("link");
    const EXPECTED_RELATION_t expected[] = {{lonely, link, lonely}, {lonely, link, link}};
    EXPECT_EQ(TestExpectedRelations(lonely, expected, 2, "Lonely"), 0.0f);
    rapidjson::Document doc;
    rapidjson::Value& record = Record(doc, "Lonely");
    EXPECT_EQ(record["nExpected"].GetInt(), 2);
    EXPECT_EQ(record["nFoundNotExpected"].GetDouble(), 0.0);
    EXPECT_EQ(record["iFound"].GetUint64(), 0u);
}

TEST_F(RelationCheck, ScoresMasksAndExtras)
{
    SCOPED_CONCEPTS c(&memory);
    CONCEPT* a = c.Make("A");
    CONCEPT* likes = c.Make("likes");
    CONCEPT* b = c.Make("B");
    CONCEPT* d = c.Make("D");
    CONCEPT::CreateRelation(a, likes, b, nullptr, 1.0f, 0x80);
    CONCEPT::CreateRelation(a, likes, d, nullptr, -1.0f, 0x80);
    // Bit i of found and of potentialFailures stands for expected record i, so 0x5 means records 0
    // and 2. The score is the share of records found, times 1 - extras / (records + extras). In
    // "one extra" one of two is found and the negative relation is the extra: 1/2 * (1 - 1/3) =
    // 1/3.
    struct {
        const char* name;
        std::vector<EXPECTED_RELATION_t> expected;
        float score;
        uint64_t found;
        uint64_t potentialFailures;
    } cases[] = {
        {"exact", {{a, likes, b}, {a, likes, d, -1.0f}}, 1.0f, 0x3, 0},
        // Right relations with the wrong inherited mark: reported, not scored.
        {"wrong marks", {{a, likes, b, 1.0f, 1}, {a, likes, d, -1.0f, 1}}, 1.0f, 0x3, 0x3},
        // The truth sign counts: <A, likes, D> is negative.
        {"one extra", {{a, likes, b}, {a, likes, d}}, 0.5f * (1.0f - 1.0f / 3.0f), 0x1, 0},
        // One relation equal to two records marks the first one only.
        {"twice the same", {{a, likes, b}, {a, likes, b}, {a, likes, d, -1.0f}}, 2.0f / 3.0f, 0x5, 0},
        // A truth of -2 matches either sign.
        {"any truth", {{a, likes, d, -2.0f}, {a, likes, b, -2.0f}}, 1.0f, 0x3, 0},
    };
    for (const auto& k : cases) {
        const float score = TestExpectedRelations(a, k.expected.data(), static_cast<int32_t>(k.expected.size()), k.name);
        EXPECT_FLOAT_EQ(score, k.score) << k.name;
        rapidjson::Document doc;
        rapidjson::Value& record = Record(doc, k.name);
        EXPECT_EQ(record["iFound"].GetUint64(), k.found) << k.name;
        EXPECT_EQ(record["iPotFail"].GetUint64(), k.potentialFailures) << k.name;
        EXPECT_STREQ(record["Name"].GetString(), k.name);
        EXPECT_NEAR(record["fRes"].GetDouble(), k.score, 1e-5) << k.name; // "%g": six digits
    }
}

TEST_F(RelationCheck, MoreThanSixtyFourRecordsAreRefused)
{
    SCOPED_CONCEPTS c(&memory);
    CONCEPT* a = c.Make("A");
    CONCEPT* likes = c.Make("likes");
    CONCEPT* b = c.Make("B");
    CONCEPT::CreateRelation(a, likes, b, nullptr, 1.0f, 0x80);
    // One more than the 64 records that a 64-bit found mask can mark.
    std::vector<EXPECTED_RELATION_t> expected(65, EXPECTED_RELATION_t(a, likes, b));
    EXPECT_EQ(TestExpectedRelations(a, expected.data(), 65, "Many"), 0.0f);
    rapidjson::Document doc;
    rapidjson::Value& record = Record(doc, "Many");
    EXPECT_EQ(record["nExpected"].GetInt(), 65);
    EXPECT_EQ(record["fRes"].GetDouble(), 0.0);
    EXPECT_EQ(record["nFoundExpected"].GetDouble(), 0.0) << "nothing walked";
    // An empty list scores 0 here, whereas ScoreExpectedFound gives not-a-number when nothing is
    // expected.
    EXPECT_EQ(TestExpectedRelations(a, expected.data(), 0, "None"), 0.0f);
    // Sixty-four still work: the single relation matches the first record.
    const float score = TestExpectedRelations(a, expected.data(), 64, "SixtyFour");
    // The other 63 equal records stay unmatched, and no relation is left over to lower the score
    // further.
    EXPECT_FLOAT_EQ(score, 1.0f / 64.0f);
}

} // namespace
