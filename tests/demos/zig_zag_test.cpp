// Tests of the zig-zag verification: its result from the counts, two walks
// that agree on a few fresh concepts, and its record in the dump.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/base_concepts.h"
#include "demos/zig_zag.h"
#include "memory/model/concept.h"

#include <string>

namespace {

TEST(ZigZagResult, MissingAndUnexplainedExtraResultsEachCostUpToAHalf)
{
    struct {
        int32_t v1, v2, missing, notOverride;
        float result;
    } cases[] = {
        {4, 4, 0, 0, 1.0f},   // the walks agree
        {4, 4, 2, 0, 0.75f},  // half of the first walk missing
        {4, 4, 4, 0, 0.5f},   // all missing
        {4, 6, 0, 1, 0.75f},  // one of two extra results not an override
        {4, 6, 4, 2, 0.0f},   // everything wrong
        {4, 4, 0, 3, 1.0f},   // no extra results: the second term is 0
        {0, 0, 0, 0, 1.0f},   // nothing walked
    };
    for (const auto& c : cases) {
        ZIGZAG_STATS s;
        s.resultsV1 = c.v1;
        s.resultsV2 = c.v2;
        s.missingResultsOnRef = c.missing;
        s.additionalResultsNOvr = c.notOverride;
        EXPECT_FLOAT_EQ(ZigZagResult(s), c.result) << c.v1 << " " << c.v2 << " " << c.missing << " " << c.notOverride;
    }
}

using ZigZagRecord = TestDumpFile;

// Fresh concepts under the base knowledge, one relation each, and nothing
// that overrides anything: both walks return the same results by the same
// chains.
TEST_F(ZigZagRecord, WalksThatAgreeScoreOneWithConsistentCounts)
{
    ZIGZAG_STATS stats;
    {
        auto memory = MakeBaseMemory();
        MEMORY_LOCK lock(memory.get());
        CONCEPT* person = BaseConcept(memory.get(), "person");
        CONCEPT* meat = BaseConcept(memory.get(), "meat");
        CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
        ASSERT_TRUE(person && meat && eat);
        CONCEPT* eater = memory->CreateConcept(person, "zigzagEater", 0, 1.0f);
        CONCEPT* steak = memory->CreateConcept(meat, "zigzagSteak", 0, 1.0f);
        ASSERT_TRUE(eater && steak);
        ASSERT_NE(CONCEPT::CreateRelation(eater, eat, steak, nullptr, 1.0f, 0), nullptr);
        ZigZagConcepts({eater, steak}, &stats);
        WriteZigZagVerification(stats);
    }
    EXPECT_GT(stats.resultsV1, 2) << "own relations and inherited ones";
    EXPECT_EQ(stats.resultsV2, stats.resultsV1);
    EXPECT_EQ(stats.sameResultSameChainOnRef + stats.sameResultDiffChainOnRef + stats.missingResultsOnRef,
              stats.resultsV1);
    EXPECT_EQ(stats.missingResultsOnRef, 0);
    EXPECT_EQ(stats.sameResultSameChainOnRef, stats.resultsV1);
    EXPECT_EQ(stats.sameResultSameChainOnAdditional + stats.sameResultDiffChainOnAdditional +
                  stats.newResultOnAdditional,
              0);
    EXPECT_EQ(stats.additionalResultsOvr + stats.additionalResultsNOvr, 0);
    EXPECT_TRUE(stats.debug.empty());
    EXPECT_FLOAT_EQ(stats.result, 1.0f);

    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    const rapidjson::Value& record = doc["ZigZagVerification"];
    EXPECT_FLOAT_EQ(record["fResult"].GetFloat(), 1.0f);
    ASSERT_EQ(record["Tests"].Size(), 1u);
    const rapidjson::Value& run = record["Tests"][0];
    EXPECT_EQ(run["nResultsV1"].GetInt(), stats.resultsV1);
    EXPECT_EQ(run["nSameResultSameChainOnRefCount"].GetInt(), stats.resultsV1);
    EXPECT_EQ(run["nMissingResultsOnRefCount"].GetInt(), 0);
    EXPECT_TRUE(run["HelpDbgData"].IsArray());
    EXPECT_EQ(run["HelpDbgData"].Size(), 0u);
    for (const char* key : {"sDurationV1", "sDurationV2", "nResultsV2", "nOverridesV1", "nOverridesV2",
                            "nSameResultDiffChainOnRefCount", "nSameResultSameChainOnAdditionalCount",
                            "nSameResultDiffChainOnAdditionalCount", "nNewResultOnAdditionalCount",
                            "nAdditionalResultsOvr", "nAdditionalResultsNOvr"})
        EXPECT_TRUE(run.HasMember(key)) << key;
}

// Three records told apart by their ends; the probes are the last of them
// and one the source does not hold.
TEST(ZigZagWindow, TheWindowMovesPastTheOffsetOrCountsAMiss)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    CONCEPT* a = BaseConcept(memory.get(), "person");
    CONCEPT* b = BaseConcept(memory.get(), "meat");
    CONCEPT* c = BaseConcept(memory.get(), "bread");
    CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
    ASSERT_TRUE(a && b && c && eat);
    const std::vector<RELATION_DATA_t> source = {
        {a, eat, b, nullptr, 1.0f, 0}, {b, eat, c, nullptr, 1.0f, 0}, {c, eat, a, nullptr, 1.0f, 0}};
    const std::vector<RELATION_DATA_t> probes = {source[2], {a, eat, a, nullptr, 1.0f, 0}};

    std::vector<RELATION_DATA_t> window = source;
    int32_t position = 0;
    int32_t offset = 0;
    int32_t misses = 0;
    // Past the first entry: the window is the last two, the probe at 1 in it.
    AdvanceResultWindow(&position, &offset, 0, &window, probes, source, &misses);
    EXPECT_EQ(position, 1);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_TRUE(window[0].Equals(source[1]));
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(misses, 0);
    // The offset is the window's last entry: a miss.
    AdvanceResultWindow(&position, &offset, 0, &window, probes, source, &misses);
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(window.size(), 2u);
    // From -1 the window moves by nothing; a probe it does not hold gives -1.
    AdvanceResultWindow(&position, &offset, 1, &window, probes, source, &misses);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(window.size(), 2u);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(misses, 1);
}

} // namespace
