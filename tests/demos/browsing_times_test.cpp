// Tests of the relation-browsing timing: the score of a time against its
// reference, the scores of a run, their weighted mean, the sampling of
// patterns (evenly spaced, reused across concepts when asked), the counted
// searches, a small measured run and its record in the dump; and the reset
// of an understanding test's run.
#include "../core/test_dump_support.h"
#include "../language/understanding/base_memory.h"
#include "demos/base_concepts.h"
#include "demos/browsing_times.h"
#include "language/understanding/test_run_reset.h"
#include "memory/model/concept.h"
#include "memory/model/riter.h"

#include <string>

namespace {

TEST(BrowsingScores, ATimeScoresAgainstItsReference)
{
    struct {
        double time;
        double reference;
        double score;
    } cases[] = {
        {100.0, 100.0, 0.0},  // equal
        {50.0, 100.0, 0.5},   // twice as fast
        {200.0, 100.0, -0.5}, // twice as slow
        {0.0, 100.0, 1.0},
        {1000.0, 100.0, -0.9},
        {100.0, 0.0, 0.0}, // no reference
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(BrowseScore(c.time, c.reference), c.score) << c.time << " against " << c.reference;
}

TEST(BrowsingScores, ARunScoresItsFirstLastAndMeanTimes)
{
    BROWSE_RESULT run;
    run.referenceTime = 100.0;
    for (double t : {50.0, 100.0, 200.0})
        *run.times.Push() = t;
    ComputeBrowseScores(&run);
    EXPECT_DOUBLE_EQ(run.firstScore, 0.5);
    EXPECT_DOUBLE_EQ(run.lastScore, -0.5);
    EXPECT_DOUBLE_EQ(run.meanScore, 0.0);

    // Each run's last score weighs by its share of the summed reference times: 100/400 and
    // 300/400, so 0.125 - 0.375 = -0.25. Two default entries sum to no weight, and the answer must
    // then be 0, not the NaN of 0/0.
    std::vector<BROWSE_RESULT> runs(2);
    runs[0].referenceTime = 100.0;
    runs[0].lastScore = 0.5;
    runs[1].referenceTime = 300.0;
    runs[1].lastScore = -0.5;
    EXPECT_FLOAT_EQ(WeightedBrowseScore(runs), 0.25f * 0.5f - 0.75f * 0.5f);
    EXPECT_EQ(WeightedBrowseScore(std::vector<BROWSE_RESULT>(2)), 0.0f) << "no reference time";
}

// The concept's relations as the sampling walk sees them.
std::vector<RELATION_DATA_t> BrowsingTestRelations(CONCEPT* node)
{
    std::vector<RELATION_DATA_t> out;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // The walk ends at the first step that yields no relation. Each view is copied into the
    // vector, so the list does not depend on where the iterator goes next.
    while (CONCEPT::NextRelation(node, &it)->relation)
        out.push_back(*it.GetCurrentView());
    return out;
}

// The sampler keeps the relations it last read between calls, so the order of the calls below
// matters: each one finds the cache its predecessor left.
TEST(BrowsingSampling, PatternsAreEvenlySpacedAndReusedWhenAsked)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
    CONCEPT* person = BaseConcept(memory.get(), "person");
    ASSERT_TRUE(eat && person);
    const std::vector<RELATION_DATA_t> eatRelations = BrowsingTestRelations(eat);
    const std::vector<RELATION_DATA_t> personRelations = BrowsingTestRelations(person);
    ASSERT_GE(eatRelations.size(), 3u);
    // The two sizes must differ, or the count checked after the reusing call could not tell which
    // concept the cache came from.
    ASSERT_NE(eatRelations.size(), personRelations.size());

    std::vector<RELATION_DATA_t> patterns;
    SampleRelationPatterns(3, eat, &patterns, 0);
    ASSERT_EQ(patterns.size(), 3u);
    // The step is rounded down and each sample is the last relation of its stretch. With 10
    // relations the step is 3 and the samples are at indexes 2, 5 and 8; the remainder at the end
    // is not sampled.
    const size_t step = eatRelations.size() / 3;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(patterns[i].Equals(eatRelations[(i + 1) * step - 1])) << i;

    // Reused: the second concept is not read.
    std::vector<RELATION_DATA_t> reused;
    SampleRelationPatterns(3, person, &reused, 1);
    EXPECT_EQ(SampledRelationCount(), static_cast<int32_t>(eatRelations.size()));
    ASSERT_EQ(reused.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(reused[i].Equals(patterns[i])) << i;
    // Rebuilt without the flag.
    std::vector<RELATION_DATA_t> rebuilt;
    SampleRelationPatterns(1, person, &rebuilt, 0);
    // Only one pattern was asked for, yet the count is that of all the concept's relations: the
    // cache holds the full list, not the sample.
    EXPECT_EQ(SampledRelationCount(), static_cast<int32_t>(personRelations.size()));
    // More than the cache holds: each record once.
    std::vector<RELATION_DATA_t> all;
    SampleRelationPatterns(SampledRelationCount() + 5, person, &all, 1);
    EXPECT_EQ(all.size(), personRelations.size());
}

using BrowsingRecord = TestDumpFile;

// Browse counts are repeatable and are compared exactly; times vary from run to run, so they are
// only checked for sign, number and their relation to the scores.
TEST_F(BrowsingRecord, CountedSearchesAndAMeasuredRunWriteTheirRecord)
{
    {
        auto memory = MakeBaseMemory();
        MEMORY_LOCK lock(memory.get());
        CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
        ASSERT_NE(eat, nullptr);
        // Every relation of the concept once: the first is its own parent link.
        std::vector<RELATION_DATA_t> patterns;
        SampleRelationPatterns(1000, eat, &patterns, 0);
        ASSERT_GE(patterns.size(), 2u);
        {
            // Each search gets a fresh iterator, because a search moves the one it is given and
            // its count must start from the first relation.
            RITER it(eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            EXPECT_EQ(BrowseCountReference(&patterns[0], &it, eat), 1);
        }
        {
            RITER it(eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            EXPECT_EQ(BrowseCountMeasured(&patterns[0], &it, eat), 1);
        }
        {
            // A pattern no relation of the concept matches.
            RELATION_DATA_t none(BaseConcept(memory.get(), "person"), eat, eat, nullptr, 1.0f, 0);
            RITER it(eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            // A failed search answers -1, not the number of relations it went through.
            EXPECT_EQ(BrowseCountReference(&none, &it, eat), -1);
        }

        // The searches are deterministic: each entry's counts are the sums
        // of one pass over its patterns.
        std::vector<BROWSE_RESULT> runs(2);
        MeasureBrowsingReference(eat, &runs, 3);
        MeasureBrowsing(eat, &runs, 3);
        for (size_t i = 0; i < runs.size(); ++i) {
            std::vector<RELATION_DATA_t> sampled;
            // Entry i searches i + 1 patterns: one for the first entry, two for the second.
            SampleRelationPatterns(static_cast<int32_t>(i + 1), eat, &sampled, 1);
            int32_t reference = 0;
            int32_t measured = 0;
            for (const RELATION_DATA_t& p : sampled) {
                RITER a(eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
                reference += BrowseCountReference(&p, &a, eat);
                RITER b(eat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
                measured += BrowseCountMeasured(&p, &b, eat);
            }
            EXPECT_GT(runs[i].referenceTime, 0.0) << i;
            // Three passes were asked for, but the reference count is the sum of a single pass;
            // the measured side keeps one count for each pass.
            EXPECT_EQ(runs[i].referenceBrowseCount, reference) << i;
            ASSERT_EQ(runs[i].times.count, 3) << i;
            ASSERT_EQ(runs[i].browseCounts.count, 3) << i;
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_EQ(runs[i].browseCounts[k], measured) << i << " " << k;
            EXPECT_DOUBLE_EQ(runs[i].lastScore, BrowseScore(runs[i].times[2], runs[i].referenceTime)) << i;
            EXPECT_GE(runs[i].meanScore, -1.0) << i;
            EXPECT_LE(runs[i].meanScore, 1.0) << i;
        }
        BrowsingTimes(runs, 0.5f, WeightedBrowseScore(runs));
    }
    const std::string text = Text();
    // The text must parse before its members are read, since rapidjson's operator[] asserts on a
    // missing member.
    ASSERT_EQ(DumpParseError(text), "") << text;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    const rapidjson::Value& record = doc["BrowsingTimes"];
    ASSERT_TRUE(record["Tests"].IsArray());
    ASSERT_EQ(record["Tests"].Size(), 2u);
    for (rapidjson::SizeType i = 0; i < 2; ++i) {
        const rapidjson::Value& run = record["Tests"][i];
        // The recorded number is the entry's index, so the entry that searched one pattern records
        // 0.
        EXPECT_EQ(run["nRelsToFind"].GetInt(), static_cast<int>(i));
        EXPECT_EQ(run["SumsOfRelsBrowsed"].Size(), 3u);
        EXPECT_EQ(run["Times"].Size(), 3u);
        for (const char* key : {"Reference_SumOfRelsBrowsed", "Reference_TimeTot", "FirstIterationScore",
                                "LastIterationScore", "MeanScoreOnAllIterations"})
            EXPECT_TRUE(run.HasMember(key)) << key;
    }
    EXPECT_FLOAT_EQ(record["sDuration"].GetFloat(), 0.5f);
    EXPECT_TRUE(record.HasMember("fResult"));
}

TEST(TestRunReset, ResultsDurationScoreAndStepTracesGoBackToTheirZeros)
{
    MEMORY bare;
    MEMORY_LOCK lock(&bare);
    // TEST is a type here: gtest's function-like macro of the same name expands only when an
    // opening parenthesis follows it directly.
    TEST test(&bare);
    test.created.Push();
    test.expectedResults.Push()->total = 1.0f;
    test.unwantedResults.Push();
    test.duration = 12.5f;
    test.score = 0.75f;
    DYN_ARRAY<TAL::STEP_TRACE> traces;
    TAL::STEP_TRACE* step = traces.Push();
    step->bestTry = 3;
    step->totalTime = step->modelsTime = step->restTime = 42;
    step->start = 7;
    step->words.Push();
    step->relations.Push();
    step->chosenTry.failingSlot = 2;
    step->chosenTry.score = 0.5f;
    TAL::MODEL_TRACE* model = step->models.Push();
    model->bestTry = 1;
    model->tries.Push();
    test.stepTraces = &traces;

    ResetTestRun(&test);
    EXPECT_EQ(test.created.count, 0);
    EXPECT_EQ(test.expectedResults.count, 0);
    EXPECT_EQ(test.unwantedResults.count, 0);
    EXPECT_EQ(test.duration, 0.0f);
    EXPECT_EQ(test.score, 0.0f);
    EXPECT_EQ(traces.count, 0);
    // The storage is kept: the entry reset in place.
    const TAL::STEP_TRACE& kept = traces.data[0];
    EXPECT_EQ(kept.bestTry, -1);
    EXPECT_EQ(kept.totalTime + kept.modelsTime + kept.restTime + kept.start, 0);
    EXPECT_EQ(kept.words.count + kept.relations.count + kept.models.count, 0);
    EXPECT_EQ(kept.chosenTry.failingSlot, -1);
    EXPECT_EQ(kept.chosenTry.score, 0.0f);
    // The reset goes down into nested entries as well, so a model trace that is reused does not
    // bring back its old best try.
    EXPECT_EQ(kept.models.data[0].bestTry, -1);
    EXPECT_EQ(kept.models.data[0].tries.count, 0);
    // The locals are destroyed in reverse order, traces before test, so the pointer is cleared to
    // keep test from holding an array that is gone.
    test.stepTraces = nullptr;

    ResetTestRun(nullptr); // nothing to reset
    ResetWordEntries(nullptr);
}

} // namespace
