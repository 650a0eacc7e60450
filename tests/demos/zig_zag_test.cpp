// Tests of the zig-zag verification: its result from the counts, two walks
// that agree on a few fresh concepts, where a missing result's chain was
// lost, and its record in the dump.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/base_concepts.h"
#include "demos/zig_zag.h"
#include "memory/model/concept.h"

#include <string>
#include <vector>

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

// The base memory's person, meat and eating, and a fresh eater and steak
// under person and meat, named after the prefix.
struct EATING {
    CONCEPT* person = nullptr;
    CONCEPT* meat = nullptr;
    CONCEPT* eat = nullptr;
    CONCEPT* eater = nullptr;
    CONCEPT* steak = nullptr;

    bool Make(MEMORY* memory, const std::string& prefix)
    {
        person = BaseConcept(memory, "person");
        meat = BaseConcept(memory, "meat");
        eat = BaseConcept(memory, "eatAction");
        if (!person || !meat || !eat)
            return false;
        eater = memory->CreateConcept(person, (prefix + "Eater").c_str(), 0, 1.0f);
        steak = memory->CreateConcept(meat, (prefix + "Steak").c_str(), 0, 1.0f);
        return eater && steak;
    }
};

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
        EATING e;
        ASSERT_TRUE(e.Make(memory.get(), "zigzag"));
        ASSERT_NE(CONCEPT::CreateRelation(e.eater, e.eat, e.steak, nullptr, 1.0f, 0), nullptr);
        ZigZagConcepts({e.eater, e.steak}, &stats);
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

std::string Printed(const RELATION* relation)
{
    char printed[256];
    relation->data.Print(printed, sizeof printed);
    return printed;
}

// A chain of three steps, nearest first: through r0 onto the steak, through
// r1 onto the meat, and the step on the concept itself through r2. The
// second walk's states are the chain's own, changed as each case says.
TEST(ZigZagLostChain, TheFirstStepTheSecondWalkDidNotTakeTheSameWayIsTheLostOne)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    EATING e;
    ASSERT_TRUE(e.Make(memory.get(), "lost"));
    CONCEPT *person = e.person, *meat = e.meat, *eat = e.eat, *eater = e.eater, *steak = e.steak;
    RELATION* r0 = CONCEPT::CreateRelation(steak, eat, meat, nullptr, 1.0f, 0);
    RELATION* r1 = CONCEPT::CreateRelation(eater, eat, steak, nullptr, 1.0f, 0);
    RELATION* r2 = CONCEPT::CreateRelation(eater, eat, meat, nullptr, 1.0f, 0);
    ASSERT_TRUE(r0 && r1 && r2);
    const std::vector<ITER_FILTER_t> chain = {
        {r0->FindEndEntry(0), steak, 0, 1.0f, eat, 0x4u | (2u << 6), 0},
        {r1->FindEndEntry(0), meat, 0, 1.0f, eat, 0x4u, 0},
        {r2->FindEndEntry(0), meat, 0, 0.5f, eat, 0x4u, 0},
    };
    const std::string p0 = Printed(r0), p1 = Printed(r1), p2 = Printed(r2);
    ASSERT_NE(p0, p1);
    ASSERT_NE(p1, p2);

    enum Change { kNone, kDrop, kOtherElement, kOtherLink, kOtherSign, kOtherBudgetBit, kOtherSlot, kOtherEntry };
    const struct {
        const char* name;
        size_t step; // which chain step's state the second walk changes
        Change change;
        int32_t diffFound;
        std::vector<std::string> beginning;
        std::string lost;
    } cases[] = {
        {"same states", 0, kNone, 0, {p2, p1, p0}, ""},
        {"middle step dropped", 1, kDrop, 1, {p2}, p1},
        {"middle step onto another element", 1, kOtherElement, 1, {p2}, p1},
        {"middle step through another link", 1, kOtherLink, 1, {p2}, p1},
        {"middle step of the other truth sign", 1, kOtherSign, 1, {p2}, p1},
        {"middle step with the other budget bit", 1, kOtherBudgetBit, 1, {p2}, p1},
        {"middle step through another record", 1, kOtherEntry, 1, {p2}, p1},
        {"nearest step dropped", 0, kDrop, 1, {p2, p1}, p0},
        {"another slot still matches", 0, kOtherSlot, 0, {p2, p1, p0}, ""},
        {"the step on the concept is not looked for", 2, kDrop, 0, {p2, p1, p0}, ""},
    };
    for (const auto& c : cases) {
        std::vector<ITER_FILTER_t> second;
        // Unrelated states come first, as the second walk queues many.
        second.push_back({r2->FindEndEntry(0), person, 0, 1.0f, eat, 0, 0});
        for (size_t i = 0; i < chain.size(); ++i) {
            ITER_FILTER_t state = chain[i];
            if (i == c.step) {
                switch (c.change) {
                case kNone: break;
                case kDrop: continue;
                case kOtherElement: state.element = person; break;
                case kOtherLink: state.link = meat; break;
                case kOtherSign: state.weight = -state.weight; break;
                case kOtherBudgetBit: state.bits ^= kViewBudgetStep; break;
                case kOtherSlot: state.bits ^= 1u << 6; break;
                case kOtherEntry: state.entry = r0->FindEndEntry(0); break;
                }
            }
            second.push_back(state);
        }
        ZIGZAG_DEBUG_RECORD record;
        TraceLostChain(chain, second, &record);
        EXPECT_EQ(record.diffFound, c.diffFound) << c.name;
        EXPECT_EQ(record.chainBeginning, c.beginning) << c.name;
        EXPECT_EQ(record.firstLost, c.lost) << c.name;
    }

    // Only the first loss counts; a result of the concept's own has no chain.
    ZIGZAG_DEBUG_RECORD record;
    TraceLostChain(chain, {}, &record);
    EXPECT_EQ(record.diffFound, 1);
    EXPECT_EQ(record.firstLost, p1);
    EXPECT_EQ(record.chainBeginning, std::vector<std::string>{p2});
    ZIGZAG_DEBUG_RECORD own;
    TraceLostChain({}, chain, &own);
    EXPECT_EQ(own.diffFound, 0);
    EXPECT_TRUE(own.chainBeginning.empty());
}

// One missing result whose chain was lost and one whose was not: only the
// first carries its chain's beginning and its lost relation.
TEST_F(ZigZagRecord, MissingResultsCarryTheirLostChainWhenADifferenceWasFound)
{
    ZIGZAG_STATS stats;
    stats.resultsV1 = 4;
    stats.resultsV2 = 2;
    stats.missingResultsOnRef = 2;
    ZIGZAG_DEBUG_RECORD lost;
    lost.conceptBrowsed = "eater";
    lost.missing = "<eater, eatAction, steak>";
    lost.diffFound = 1;
    lost.chainBeginning = {"<eater, isA, person>", "<person, eatAction, meat>"};
    lost.firstLost = "<meat, isA, food>";
    ZIGZAG_DEBUG_RECORD kept;
    kept.conceptBrowsed = "steak";
    kept.missing = "<steak, isA, meat>";
    kept.chainBeginning = {"<steak, isA, meat>"};
    stats.debug = {lost, kept};
    stats.result = ZigZagResult(stats);
    WriteZigZagVerification(stats);

    const std::string text = Text();
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    const rapidjson::Value& debug = doc["ZigZagVerification"]["Tests"][0]["HelpDbgData"];
    ASSERT_EQ(debug.Size(), 2u);
    EXPECT_STREQ(debug[0]["ResNotFound"].GetString(), "<eater, eatAction, steak>");
    EXPECT_STREQ(debug[0]["ConceptBrowsed"].GetString(), "eater");
    EXPECT_EQ(debug[0]["bDiffFound"].GetInt(), 1);
    ASSERT_EQ(debug[0]["ChainRefBeginning"].Size(), 2u);
    EXPECT_STREQ(debug[0]["ChainRefBeginning"][0].GetString(), "<eater, isA, person>");
    EXPECT_STREQ(debug[0]["ChainRefBeginning"][1].GetString(), "<person, eatAction, meat>");
    EXPECT_STREQ(debug[0]["CRelFirstLostHerit"].GetString(), "<meat, isA, food>");
    EXPECT_EQ(debug[1]["bDiffFound"].GetInt(), 0);
    EXPECT_FALSE(debug[1].HasMember("ChainRefBeginning"));
    EXPECT_FALSE(debug[1].HasMember("CRelFirstLostHerit"));
    EXPECT_FLOAT_EQ(doc["ZigZagVerification"]["fResult"].GetFloat(), 0.75f);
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
