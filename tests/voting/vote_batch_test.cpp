// Tests of the batch: the grid plan, the grid walk, the data-set stability,
// golden batches whose results do not depend on the random stream, and the
// reproducibility of a run from start-up.
#include "memory/model/concept.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "vote_fixture.h"
#include "voting/soc_dataset.h"
#include "voting/vote_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {


// A workbench with no memory: no voter, no option, every simulation elects
// nobody; enough for the plan and the walk.
struct BARE_BENCH {
    // Declared before the viewer, so that it exists when the viewer's cache path is made from it
    // and is destroyed after the viewer.
    VOTE_TEST_FOLDER folder;
    std::unique_ptr<VOTE_VIEWER> viewer;
    BARE_BENCH() : viewer(new VOTE_VIEWER(nullptr, nullptr, folder.File("VotingCache.hjon").c_str())) {}
    // A reference into the live viewer. The plan holds pointers to these values sorted by their
    // type, so PlanGrid() has to run after a type or an amount is changed.
    VOTE_PARAMETER& P(int i) { return viewer->parameters[i]; }
};

// Leaves the amount alone, as a fixed value does not use it.
void SetFixed(VOTE_PARAMETER_VALUE_t* value, float x)
{
    value->type = FIXED_VALUE;
    value->fixedValue = x;
}

// The amount is the number of points spread over the value's range with both ends included: 5
// points over 0 to 2 give 0, 0.5, 1, 1.5 and 2.
void SetGrid(VOTE_PARAMETER_VALUE_t* value, int32_t amount)
{
    value->type = EQUALY_DISTRIBUTED_VALUE;
    value->amount = amount;
}

TEST(VoteGridPlan, Defaults)
{
    BARE_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    EXPECT_EQ(v.rule, kVoteRuleBorda);
    EXPECT_EQ(v.dataView, VOTE_VIEW_ACCUMULATION);
    EXPECT_EQ(v.numberOfSimulations, 125);
    EXPECT_EQ(v.sectionHeight, 110.0f);
    EXPECT_EQ(v.generationSwitch, 0);
    EXPECT_EQ(v.linearGrading, 0);
    EXPECT_EQ(v.forceRegeneration, 0);
    EXPECT_EQ(v.datasetStable, 1);
    EXPECT_EQ(v.randomState, 0u);
    EXPECT_EQ(v.voterCount, 0);
    EXPECT_EQ(v.optionCount, 0);
    ASSERT_NE(v.axisRanges, nullptr);
    for (int32_t i = 0; i < kVoteAxisCount; ++i) {
        EXPECT_EQ(v.axisRanges[i][0], 0.0f) << "axis " << i;
        EXPECT_EQ(v.axisRanges[i][1], 2.0f) << "axis " << i;
    }
    // All RANDOM_VALUE: only the grid's null end, eight leaves, product 1.
    EXPECT_EQ(v.gridProduct, 1);
    // The closing null is counted, so an empty grid has a count of 1 and a grid of two dimensions
    // a count of 3.
    ASSERT_EQ(v.gridValues.count, 1);
    EXPECT_EQ(v.gridValues[0], nullptr);
    // Leaves follow the parameter list, the mean before the entropy. The research mean lives in
    // slot 7 and its entropy in slot 6, so the last two are not in rising order.
    const int16_t leafSlots[] = {0, 1, 2, 3, 4, 5, 7, 6};
    ASSERT_EQ(v.leafValues.count, 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(v.leafValues[i]->slot, leafSlots[i]) << "leaf " << i;
}

TEST(VoteGridPlan, ProductOrderAndRaisedCount)
{
    struct {
        const char* name;
        int32_t meanAmount;     // research mean on the grid (0: random)
        int32_t entropyAmount;  // research entropy on the grid (0: random)
        int32_t simulations;
        int32_t expectedProduct;
        int32_t expectedSimulations;
        int32_t expectedLeaves;
    } cases[] = {
        {"7 x 5 keeps 125", 7, 5, 125, 35, 125, 6},
        {"7 x 5 raises 20 to 35", 7, 5, 20, 35, 35, 6},
        {"one dimension of 3", 3, 0, 1, 3, 3, 7},
        {"an amount of 1", 1, 0, 125, 1, 125, 7},
        {"amounts of 0 count as 1", 0, 0, 125, 1, 125, 8},
    };
    for (const auto& c : cases) {
        BARE_BENCH bench;
        VOTE_VIEWER& v = *bench.viewer;
        // A 0 in the table leaves the value random; it is not a grid of 0 points. Each value moved
        // to the grid takes one leaf away, so two of them turn 8 into 6.
        if (c.meanAmount)
            SetGrid(&bench.P(RESEARCH).mean, c.meanAmount);
        if (c.entropyAmount)
            SetGrid(&bench.P(RESEARCH).entropy, c.entropyAmount);
        v.numberOfSimulations = c.simulations;
        // PlanGrid returns the count as it was asked for, while the member holds the raised one:
        // for 7 x 5 with 20 it returns 20 and stores 35. A count above the product is kept, even
        // when it is no multiple of it.
        EXPECT_EQ(v.PlanGrid(), c.simulations) << c.name;
        EXPECT_EQ(v.gridProduct, c.expectedProduct) << c.name;
        EXPECT_EQ(v.numberOfSimulations, c.expectedSimulations) << c.name;
        EXPECT_EQ(v.leafValues.count, c.expectedLeaves) << c.name;
        ASSERT_GE(v.gridValues.count, 1) << c.name;
        EXPECT_EQ(v.gridValues[v.gridValues.count - 1], nullptr) << c.name;
    }
    // The mean is the outer dimension, the entropy the inner one.
    BARE_BENCH bench;
    SetGrid(&bench.P(RESEARCH).mean, 7);
    SetGrid(&bench.P(RESEARCH).entropy, 5);
    bench.viewer->PlanGrid();
    ASSERT_EQ(bench.viewer->gridValues.count, 3);
    // The list holds the addresses of the viewer's own values, so a later change of an amount is
    // seen through it.
    EXPECT_EQ(bench.viewer->gridValues[0], &bench.P(RESEARCH).mean);
    EXPECT_EQ(bench.viewer->gridValues[1], &bench.P(RESEARCH).entropy);
}

TEST(VoteGridPlan, DisabledParametersLeaveBothLists)
{
    BARE_BENCH bench;
    // Given a grid although it is disabled in the next line: a product of 1 instead of 4 shows
    // that being disabled comes first.
    SetGrid(&bench.P(GRADES_MEAN).mean, 4);
    bench.P(GRADES_MEAN).disabled = 1;
    bench.P(GRADES_ENTROPY).disabled = 1;
    bench.viewer->PlanGrid();
    EXPECT_EQ(bench.viewer->gridProduct, 1);
    // Two disabled parameters with a mean and an entropy each take four of the eight leaves away.
    ASSERT_EQ(bench.viewer->leafValues.count, 4);
    const int16_t leafSlots[] = {4, 5, 7, 6};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(bench.viewer->leafValues[i]->slot, leafSlots[i]) << "leaf " << i;
    // Their slots keep the template values.
    bench.viewer->numberOfSimulations = 3;
    bench.viewer->RedoVotes();
    ASSERT_EQ(bench.viewer->voteRecords.count, 3);
    for (const VOTE_RECORD_t& r : bench.viewer->voteRecords) {
        EXPECT_EQ(r.slots[0], 0.0f);
        EXPECT_EQ(r.slots[1], 1.0f);
        EXPECT_EQ(r.slots[2], 0.0f);
        EXPECT_EQ(r.slots[3], 1.0f);
    }
}

TEST(VoteGridWalk, RecordsFollowTheGrid)
{
    // The walk counts like an odometer whose last dimension turns fastest. In the 3 x 2 case
    // record 3 has show index 3 / 2 = 1 and research index 3 % 2 = 1, so slot 5 is 1.0 and slot 7
    // is 1.0. The pairs in expected give slot 7 first.
    struct {
        const char* name;
        int32_t showAmount;      // show-order entropy (slot 5, range 2), 0: fixed 0.25
        int32_t researchAmount;  // research mean (slot 7, range 1), 0: fixed 0.75
        int32_t simulations;
        std::vector<std::pair<float, float>> expected; // slot 7, slot 5 of each record
    } cases[] = {
        {"one dimension of 5, N 10", 5, 0, 10,
         {{0.75f, 0.0f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.75f, 1.5f}, {0.75f, 2.0f},
          {0.75f, 0.0f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.75f, 1.5f}, {0.75f, 2.0f}}},
        // Research comes after show order in the parameter list: it is inner.
        {"3 x 2, the later parameter varies fastest", 3, 2, 6,
         {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 2.0f}, {1.0f, 2.0f}}},
        {"product 5 does not divide 7: exactly 7 records", 5, 0, 7,
         {{0.75f, 0.0f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.75f, 1.5f}, {0.75f, 2.0f}, {0.75f, 0.0f}, {0.75f, 0.5f}}},
        {"an amount of 1 takes the lowest value", 1, 0, 2, {{0.75f, 0.0f}, {0.75f, 0.0f}}},
        {"no grid: every walk stores one record", 0, 0, 3, {{0.75f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.25f}}},
    };
    for (const auto& c : cases) {
        BARE_BENCH bench;
        VOTE_VIEWER& v = *bench.viewer;
        if (c.showAmount)
            SetGrid(&bench.P(SHOW).entropy, c.showAmount);
        else
            SetFixed(&bench.P(SHOW).entropy, 0.25f);
        if (c.researchAmount)
            SetGrid(&bench.P(RESEARCH).mean, c.researchAmount);
        else
            SetFixed(&bench.P(RESEARCH).mean, 0.75f);
        v.PlanGrid();
        v.numberOfSimulations = c.simulations;
        // Once the grid is used up the walk starts again at its first point, and it stops as soon
        // as the count is reached: with 5 points and 7 records it ends on the second point of the
        // second pass.
        v.RedoVotes();
        ASSERT_EQ(v.voteRecords.count, static_cast<int32_t>(c.expected.size())) << c.name;
        for (int32_t i = 0; i < v.voteRecords.count; ++i) {
            const VOTE_RECORD_t& r = v.voteRecords[i];
            EXPECT_FLOAT_EQ(r.slots[7], c.expected[i].first) << c.name << " record " << i;
            EXPECT_FLOAT_EQ(r.slots[5], c.expected[i].second) << c.name << " record " << i;
            EXPECT_EQ(r.rule, kVoteRuleBorda) << c.name;
            EXPECT_EQ(r.elected, nullptr) << c.name << ": no option, nobody elected";
            EXPECT_EQ(r.welfare, 0.0f) << c.name;
        }
        // One graph per batch, shown, with 101 points starting at N.
        ASSERT_EQ(v.accumulations.graphs.count, 1) << c.name;
        // No cache file was there to read, so the batch's graph is the first in the list.
        const ACCUMULATION_GRAPH* g = v.accumulations.graphs[0];
        EXPECT_EQ(g->shown, 1) << c.name;
        ASSERT_EQ(g->points.count, kWelfareBinCount) << c.name;
        // Point i counts the records whose welfare is at least i hundredths. With a welfare of 0
        // throughout, point 0 holds the whole batch and point 1 nothing.
        EXPECT_EQ(g->points[0], static_cast<float>(c.simulations)) << c.name;
        EXPECT_EQ(g->points[1], 0.0f) << c.name;
        EXPECT_GT(g->timeStamp, 0) << c.name;
    }
}

TEST(VoteGridWalk, RandomLeavesUseTheWindowGeneratorFromZero)
{
    BARE_BENCH bench;
    VOTE_VIEWER& v = *bench.viewer;
    v.numberOfSimulations = 2;
    v.RedoVotes();
    ASSERT_EQ(v.voteRecords.count, 2);
    // s = s * 214013 + 2531011 from 0, x = (s >> 8) / 2^24, value = range * x,
    // in leaf order: slots 0, 1, 2, 3, 4, 5, 7, 6.
    const int16_t leafSlots[] = {0, 1, 2, 3, 4, 5, 7, 6};
    // In leaf order, like leafSlots, not in slot order: the seventh entry belongs to slot 7.
    const float ranges[] = {1.0f, 2.0f, 1.0f, 2.0f, 2.0f, 2.0f, 1.0f, 2.0f};
    uint32_t s = 0;
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t i = 0; i < 8; ++i) {
            // Unsigned arithmetic, so the product wraps at 32 bits. The first step gives 2531011;
            // shifted by 8 that is 9886, and x is about 0.000589.
            s = s * 214013u + 2531011u;
            // The 24 bits left after the shift fit a float exactly, so the values can be compared
            // for equality. The greatest x is (2^24 - 1) / 2^24, which keeps a value below the top
            // of its range.
            const float x = static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
            EXPECT_EQ(v.voteRecords[r].slots[leafSlots[i]], ranges[i] * x) << "record " << r << " leaf " << i;
            EXPECT_LT(v.voteRecords[r].slots[leafSlots[i]], ranges[i]);
        }
    }
    // Two records of eight leaves take 16 draws. A draw made anywhere else in the batch would
    // leave another state here.
    EXPECT_EQ(v.randomState, s);
}

TEST(VoteBatch, IsDatasetStable)
{
    struct {
        const char* name;
        int32_t generation;
        int32_t force;
        bool fixGeneration;     // every generation value FIXED
        bool disableGrades;     // the two grades-differences parameters disabled
        bool fixRankingOnly;
        bool expected;
    } cases[] = {
        {"generation off", 0, 0, false, false, false, true},
        {"generation off, force changes nothing", 0, 1, false, false, false, true},
        {"generation on, random values", 1, 0, false, false, false, false},
        {"generation on, all fixed", 1, 0, true, false, false, true},
        {"generation on, all fixed, forced", 1, 1, true, false, false, false},
        {"disabled grades, ranking fixed", 1, 0, false, true, true, true},
        {"disabled grades, ranking random", 1, 0, false, true, false, false},
    };
    for (const auto& c : cases) {
        BARE_BENCH bench;
        VOTE_VIEWER& v = *bench.viewer;
        v.generationSwitch = c.generation;
        v.forceRegeneration = c.force;
        if (c.fixGeneration) {
            // Both values of each parameter are fixed, since one random value among those that
            // count is enough to make the data set unstable.
            for (int i : {GRADES_MEAN, GRADES_ENTROPY, RANKING}) {
                SetFixed(&bench.P(i).mean, 0.5f);
                SetFixed(&bench.P(i).entropy, 0.5f);
            }
        }
        if (c.disableGrades) {
            bench.P(GRADES_MEAN).disabled = 1;
            bench.P(GRADES_ENTROPY).disabled = 1;
        }
        // The ranking mean stays random here and the data set still counts as stable, so just the
        // entropy of the ranking matters.
        if (c.fixRankingOnly)
            SetFixed(&bench.P(RANKING).entropy, 1.0f);
        // Vote-process parameters never make a data set unstable.
        SetGrid(&bench.P(RESEARCH).mean, 3);
        // Asked once directly and once through a batch, which stores the same answer in
        // datasetStable.
        EXPECT_EQ(v.IsDatasetStable(), c.expected) << c.name;
        v.numberOfSimulations = 1;
        // The research grid of 3 raises the single simulation to 3.
        v.PlanGrid();
        v.RedoVotes();
        EXPECT_EQ(v.datasetStable, c.expected ? 1 : 0) << c.name;
    }
}

//-------------------------------------------------------------------------
// Golden batches on the plurality-versus-Borda electorate
//-------------------------------------------------------------------------

struct ELECTORATE_BENCH {
    VOTE_TEST_FOLDER folder;
    // The viewer keeps working on this memory, so it is declared before the viewer and outlives
    // it.
    MEMORY memory;
    std::unique_ptr<VOTE_VIEWER> viewer;

    explicit ELECTORATE_BENCH(const char* soc)
    {
        // Runs before the viewer exists, so that a bench starts from the same point whatever ran
        // before it. The reproducibility test depends on this.
        RestartVoteRun();
        // The base vocabulary the workbench builds on: the inheritance link
        // (found through its name) and the parents of the type concepts.
        CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        memory.CreateConcept(nullptr, "Actor", 0, 1.0f);
        memory.CreateConcept(nullptr, "performAction", 0, 1.0f);
        const std::string data = folder.Write("fixture.soc", soc);
        // Built last, since it needs both the vocabulary made above and the data file on disk.
        viewer.reset(new VOTE_VIEWER(&memory, data.c_str(), folder.File("VotingCache.hjon").c_str()));
    }
    // The viewer goes before the memory it points to. The order of the members gives the same
    // result; this spells it out.
    ~ELECTORATE_BENCH() { viewer.reset(); }
    VOTE_PARAMETER& P(int i) { return viewer->parameters[i]; }

    // Every value fixed; nobody's order depends on the random stream: the
    // show order has entropy 0 and the research law sits at mean * n.
    void FixAll(float researchMean, float researchEntropy)
    {
        // Each value is fixed, the mean as well as the entropy, because one left random would draw
        // from the stream.
        for (int i : {GRADES_MEAN, GRADES_ENTROPY, RANKING, SHOW}) {
            SetFixed(&P(i).mean, 0.0f);
            SetFixed(&P(i).entropy, 0.0f);
        }
        SetFixed(&P(RESEARCH).mean, researchMean);
        SetFixed(&P(RESEARCH).entropy, researchEntropy);
        // The plan from the constructor still lists these values as random leaves; without a new
        // plan the batch would not follow the fixed types.
        viewer->PlanGrid();
    }
    // Searches the options counted in the last batch, so it needs RedoVotes() first. The entry for
    // nobody has a null option and is skipped; an option that was never elected gives null.
    CONCEPT* OptionNamed(const char* name)
    {
        for (const ELECTED_COUNT_t& e : viewer->electedCounts)
            if (e.option && std::string(INTERFACEABLE::GetName(reinterpret_cast<INTERFACEABLE*>(e.option))) == name)
                return e.option;
        return nullptr;
    }
};

TEST(VoteGoldenBatch, ElectorateIsLoaded)
{
    ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
    EXPECT_EQ(bench.viewer->voterCount, 7);
    EXPECT_EQ(bench.viewer->optionCount, 3);
}

TEST(VoteGoldenBatch, FullRankingUnderEachRule)
{
    // Welfare is the winner's Borda count over the greatest one. For Alpha that is 13 / 16 =
    // 0.8125, which reaches point 81 of the graph but not 82.
    struct {
        const char* name;
        int32_t rule;
        const char* winner;
        float welfare;
        int32_t bin;
    } cases[] = {
        // Beta has the greatest Borda count: BORDA elects it, welfare 1.
        {"BORDA", kVoteRuleBorda, "Beta", 1.0f, 100},
        // Alpha has the most first places; its Borda count 13 over Beta's 16.
        {"PLURAL", kVoteRulePlural, "Alpha", 13.0f / 16.0f, 81},
    };
    for (const auto& c : cases) {
        ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
        VOTE_VIEWER& v = *bench.viewer;
        // A research mean of 1 with entropy 0 puts the law at 1 x 3 options, so each voter ranks
        // the whole list.
        bench.FixAll(1.0f, 0.0f);
        v.rule = c.rule;
        v.numberOfSimulations = 12;
        v.RedoVotes();
        ASSERT_EQ(v.voteRecords.count, 12) << c.name;
        for (const VOTE_RECORD_t& r : v.voteRecords) {
            ASSERT_NE(r.elected, nullptr) << c.name;
            EXPECT_STREQ(INTERFACEABLE::GetName(reinterpret_cast<INTERFACEABLE*>(r.elected)), c.winner) << c.name;
            EXPECT_NEAR(r.welfare, c.welfare, 1e-6) << c.name;
        }
        // The same winner in 12 simulations makes a single entry with a count of 12.
        ASSERT_EQ(v.electedCounts.count, 1) << c.name;
        EXPECT_EQ(v.electedCounts[0].count, 12) << c.name;
        EXPECT_EQ(v.largestElectedCount, 12) << c.name;
        EXPECT_EQ(v.datasetStable, 1) << c.name;
        // Graphs are added at the end, so the last one belongs to this batch.
        const ACCUMULATION_GRAPH* g = v.accumulations.graphs[v.accumulations.graphs.count - 1];
        EXPECT_EQ(g->rule, c.rule) << c.name;
        EXPECT_NEAR(g->averageWelfare, c.welfare, 1e-5) << c.name;
        // The curve is a step: 12 up to and including the winner's point, 0 after it.
        for (int32_t i = 0; i < kWelfareBinCount; ++i)
            EXPECT_EQ(g->points[i], i <= c.bin ? 12.0f : 0.0f) << c.name << " point " << i;
    }
}

TEST(VoteGoldenBatch, NoResearchEnergyMeansNobodyVotes)
{
    for (int32_t rule : {kVoteRulePlural, kVoteRuleBorda}) {
        ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
        VOTE_VIEWER& v = *bench.viewer;
        // A research mean of 0 puts the law at 0 options, so no voter ranks anything under either
        // rule.
        bench.FixAll(0.0f, 0.0f);
        v.rule = rule;
        v.numberOfSimulations = 5;
        v.RedoVotes();
        ASSERT_EQ(v.voteRecords.count, 5) << "rule " << rule;
        for (const VOTE_RECORD_t& r : v.voteRecords) {
            EXPECT_EQ(r.elected, nullptr) << "rule " << rule;
            EXPECT_EQ(r.welfare, 0.0f) << "rule " << rule;
        }
        // Having nobody elected is counted too, as an entry whose option is null.
        ASSERT_EQ(v.electedCounts.count, 1) << "rule " << rule;
        EXPECT_EQ(v.electedCounts[0].option, nullptr) << "rule " << rule;
        EXPECT_EQ(v.electedCounts[0].count, 5) << "rule " << rule;
        const ACCUMULATION_GRAPH* g = v.accumulations.graphs[0];
        EXPECT_EQ(g->averageWelfare, 0.0f) << "rule " << rule;
        EXPECT_EQ(g->points[0], 5.0f) << "rule " << rule;
        for (int32_t i = 1; i < kWelfareBinCount; ++i)
            EXPECT_EQ(g->points[i], 0.0f) << "rule " << rule << " point " << i;
    }
}

TEST(VoteGoldenBatch, ElectedCountsSortedByWelfare)
{
    // Research mean on the grid: 0 (nobody votes, welfare 0) and 1 (full
    // ranking): under PLURAL Alpha at 0.8125, and nobody at 0.
    ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
    VOTE_VIEWER& v = *bench.viewer;
    bench.FixAll(1.0f, 0.0f);
    // Replaces the fixed research mean set by FixAll, so the plan has to be made again. Two points
    // over the range 0 to 1 are the values 0 and 1, and the six simulations alternate between
    // them, three each.
    SetGrid(&bench.P(RESEARCH).mean, 2);
    v.PlanGrid();
    v.rule = kVoteRulePlural;
    v.numberOfSimulations = 6;
    v.RedoVotes();
    ASSERT_EQ(v.electedCounts.count, 2);
    // The entries rise with welfare: nobody at 0 comes before Alpha at 0.8125. The average over
    // the six is 0.40625.
    EXPECT_EQ(v.electedCounts[0].option, nullptr);
    EXPECT_EQ(v.electedCounts[0].count, 3);
    EXPECT_EQ(v.electedCounts[1].option, bench.OptionNamed("Alpha"));
    EXPECT_EQ(v.electedCounts[1].count, 3);
    EXPECT_NEAR(v.accumulations.graphs[0]->averageWelfare, 0.8125f / 2.0f, 1e-5);
}

//-------------------------------------------------------------------------
// Reproducibility and numeric safety of random batches
//-------------------------------------------------------------------------

struct RUN_RESULT {
    // One line of text for each record. Nine significant digits tell any two different floats
    // apart, so equal lines mean equal values.
    std::vector<std::string> records;
    std::string cache;
};

RUN_RESULT RunFromStartUp(int32_t generation, int32_t linear)
{
    RUN_RESULT result;
    // A new bench restarts the run, which makes two calls of this function comparable.
    ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
    VOTE_VIEWER& v = *bench.viewer;
    v.generationSwitch = generation;
    v.linearGrading = linear;
    v.numberOfSimulations = 15;
    SetGrid(&bench.P(SHOW).entropy, 3);
    v.PlanGrid();
    // The second rule goes on from the state the first batch left, so the comparison also covers
    // what one batch passes to the next.
    for (int32_t rule : {kVoteRulePlural, kVoteRuleBorda}) {
        v.rule = rule;
        v.RedoVotes();
        // A batch replaces the records of the one before, so they are collected after each: 15 for
        // each rule, 30 in all.
        for (const VOTE_RECORD_t& r : v.voteRecords) {
            EXPECT_FALSE(std::isnan(r.welfare));
            EXPECT_GE(r.welfare, 0.0f);
            EXPECT_LE(r.welfare, 1.0f);
            char line[512];
            std::snprintf(line, sizeof(line), "%d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g -> %s %.9g", r.rule,
                          r.generationSwitch, r.slots[0], r.slots[1], r.slots[2], r.slots[3], r.slots[4], r.slots[5],
                          r.slots[6], r.slots[7],
                          r.elected ? INTERFACEABLE::GetName(reinterpret_cast<INTERFACEABLE*>(r.elected)) : "-",
                          r.welfare);
            result.records.push_back(line);
        }
    }
    // The time stamps come from the clock and would differ between two runs, so they are cleared
    // before the cache is written.
    for (ACCUMULATION_GRAPH* g : v.accumulations.graphs)
        g->timeStamp = 0;
    EXPECT_EQ(v.SaveCache(), 1);
    FILE* f = std::fopen(v.cachePath, "rb");
    char buffer[16384];
    // A file that cannot be opened gives a length of 0 and an empty text. At most 16384 bytes are
    // compared.
    const size_t n = f ? std::fread(buffer, 1, sizeof(buffer), f) : 0;
    if (f)
        std::fclose(f);
    result.cache.assign(buffer, n);
    return result;
}

TEST(VoteReproducibility, SameRunSameResults)
{
    struct {
        const char* name;
        int32_t generation;
        int32_t linear;
    } cases[] = {
        {"data set as loaded", 0, 0},
        {"regenerated, curved grades", 1, 0},
        {"regenerated, linear grades", 1, 1},
    };
    for (const auto& c : cases) {
        const RUN_RESULT first = RunFromStartUp(c.generation, c.linear);
        // The bench of the first call is gone by now, so both runs build their memory, folder and
        // viewer anew.
        const RUN_RESULT second = RunFromStartUp(c.generation, c.linear);
        ASSERT_EQ(first.records.size(), 30u) << c.name;
        EXPECT_EQ(first.records, second.records) << c.name;
        EXPECT_EQ(first.cache, second.cache) << c.name;
        // The first point of a graph is the batch size, here 15. Finding it shows that the two
        // equal texts are not both empty.
        EXPECT_NE(first.cache.find("\"pts\":[15,"), std::string::npos) << c.name;
    }
}

} // namespace

//-------------------------------------------------------------------------
// Numeric edge cases and the window's cache
//-------------------------------------------------------------------------

namespace {

TEST(VoteNumericEdges, NoOptionsMeansNoElection)
{
    ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
    VOTE_VIEWER& v = *bench.viewer;
    // Takes the options away after the file was loaded; the voters stay.
    ASSERT_EQ(SetOptionCount(&bench.memory, v.participantType, v.gradeLink, v.optionType, 0, v.MakeTemplateRecord()),
              1);
    // A research law that reaches past 1 even with no option: the batch must
    // still not draw an option that does not exist.
    bench.FixAll(1.0f, 2.0f);
    // The two rules pick a winner in different ways, so each is run with nothing to choose from.
    for (int32_t rule : {kVoteRulePlural, kVoteRuleBorda}) {
        v.rule = rule;
        v.numberOfSimulations = 4;
        v.RedoVotes();
        ASSERT_EQ(v.voteRecords.count, 4);
        for (const VOTE_RECORD_t& r : v.voteRecords) {
            EXPECT_EQ(r.elected, nullptr) << "rule " << rule;
            EXPECT_EQ(r.welfare, 0.0f) << "rule " << rule;
        }
    }
}

TEST(VoteNumericEdges, WelfareWithoutAggregatedGrades)
{
    ELECTORATE_BENCH bench(kPluralityVsBordaSoc);
    VOTE_VIEWER& v = *bench.viewer;
    CONCEPT* option = nullptr;
    for (COMPLETE_RELATION* entry : v.participantType->relationEnds) {
        // Skips empty entries and inheritance links; what remains ties the participant type to the
        // options, and the last one found is used below.
        if (!entry || !entry->relation || (ConceptFlagsOf(entry->relation->data.L) & kConceptInheritanceLink))
            continue;
        option = AsConcept(entry->relation->data.T);
        // The weight record reads a 0 as "level 0, weight 1": a negative
        // weight is what the record cuts to 0.
        INTERFACEABLE::SetWeight(entry->relation, -1.0f);
        ASSERT_EQ(INTERFACEABLE::GetWeight(entry->relation), 0.0f);
    }
    ASSERT_NE(option, nullptr);
    struct {
        const char* name;
        float participantWeight;
    } cases[] = {
        {"every aggregated grade 0", 21.0f},
        {"participant type weighs nothing", -1.0f},
    };
    // The grades stay 0 in both cases; the second also takes the participant type's weight to 0.
    // Each ratio then has a zero on top and, in places, below: dividing 0 by 0 would give NaN,
    // while 0 is expected.
    for (const auto& c : cases) {
        INTERFACEABLE::SetWeight(v.participantType, c.participantWeight);
        EXPECT_EQ(RelativeWelfare(v.participantType, option), 0.0f) << c.name;
        EXPECT_EQ(BestRelativeWelfare(v.participantType, v.optionType), 0.0f) << c.name;
        const float welfare = SocialWelfare(v.participantType, v.optionType, option);
        EXPECT_FALSE(std::isnan(welfare)) << c.name;
        EXPECT_EQ(welfare, 0.0f) << c.name;
    }
    // A null option stands for nobody elected and counts as a welfare of 0.
    EXPECT_EQ(SocialWelfare(v.participantType, v.optionType, nullptr), 0.0f);
}

TEST(VoteWindowCache, ReadAtConstructionAndSaved)
{
    VOTE_TEST_FOLDER folder;
    // The lists end with a comma before the closing bracket, which the reader has to accept. One
    // graph is stored as shown and one as hidden, so the two lists of the viewer differ in length.
    const std::string cache = folder.Write("VotingCache.hjon", "{\n\t\"accumulations\":[\n"
                                                               "\t\t{\"t\":1,\"b\":1,\"r\":0,\"avg\":0.5,\"n\":\"shown\",\"pts\":[2,1,],},\n"
                                                               "\t\t{\"t\":2,\"b\":0,\"r\":1,\"avg\":1,\"n\":\"hidden\",\"pts\":[2,2,],},\n"
                                                               "\t],\n}\n");
    VOTE_VIEWER v(nullptr, nullptr, cache.c_str());
    ASSERT_EQ(v.accumulations.graphs.count, 2);
    ASSERT_EQ(v.accumulations.shown.count, 1);
    EXPECT_STREQ(v.accumulations.shown[0]->name.c_str(), "shown");
    EXPECT_EQ(v.accumulations.graphs[1]->shown, 0);
    // A batch adds a third graph, shown at once; saving keeps all three.
    v.numberOfSimulations = 2;
    v.RedoVotes();
    ASSERT_EQ(v.accumulations.graphs.count, 3);
    EXPECT_EQ(v.accumulations.shown.count, 2);
    ASSERT_EQ(v.SaveCache(), 1);
    // Reads the file just saved while the first viewer still exists, so what it finds comes from
    // the disk.
    VOTE_VIEWER again(nullptr, nullptr, cache.c_str());
    ASSERT_EQ(again.accumulations.graphs.count, 3);
    EXPECT_EQ(again.accumulations.shown.count, 2);
    // Order and shown state survive the round trip: the hidden graph is still second and still
    // absent from the shown list.
    EXPECT_STREQ(again.accumulations.graphs[1]->name.c_str(), "hidden");
    // The new graph comes back with its full number of points and the default rule it was run
    // under.
    EXPECT_EQ(again.accumulations.graphs[2]->points.count, kWelfareBinCount);
    EXPECT_EQ(again.accumulations.graphs[2]->rule, kVoteRuleBorda);
}

} // namespace
