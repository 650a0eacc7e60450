// Tests of the grading model: the record's laws, linear and curved grade
// curves, unranked grades, ranking order of a voter's entries, grade jobs
// (data set rows, linear and curved generation), aggregated grades and voter
// and option creation.
#include "electorate_fixture.h"

#include "core/sorting.h"
#include "voting/grading_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <vector>

namespace {

// Slots 0 and 1 give the centre and spread of the inflection law, slots 2 and 3 those of the slope
// width law, both as shares of the number of options: 10 options give 5 and 3, then 4 and 2. Slot
// 4 is the spread of the ranking law and is not scaled.
VOTE_RECORD_t GenerationRecord(int32_t linear, float rankingEntropy = 0.0f)
{
    VOTE_RECORD_t record;
    record.generationSwitch = 1;
    record.linearGrading = linear;
    record.slots[0] = 0.5f;
    record.slots[1] = 0.3f;
    record.slots[2] = 0.4f;
    record.slots[3] = 0.2f;
    record.slots[4] = rankingEntropy;
    return record;
}

TEST(GradeLaws, RecordLaws)
{
    VOTE_RECORD_t record = GenerationRecord(0, 0.7f);
    const int32_t n = 10;
    // The corners follow centre + spread / 3 and centre + spread * 2.5, so the inflection row
    // gives 6 and 12.5. The outer corner may lie past the upper bound of 10: corners are not
    // clipped to the bounds.
    struct {
        const char* name;
        RANDOM_LAW_t law;
        float lower, upper, centre, inner, outer;
    } cases[] = {
        {"inflection point", InflectionPointLaw(record, n), 0, 10, 5, 5 + 3 * 0.33333334f, 5 + 3 * 2.5f},
        {"slope width", SlopeWidthLaw(record, n), 3, 20, 4, 4 + 2 * 0.33333334f, 4 + 2 * 2.5f},
        {"ranking order", RankingOrderLaw(record, n), 0, 10, 0, 0.7f * 0.33333334f, 0.7f * 2.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.law.lower, c.lower) << c.name;
        EXPECT_EQ(c.law.upper, c.upper) << c.name;
        EXPECT_FLOAT_EQ(c.law.centre, c.centre) << c.name;
        EXPECT_FLOAT_EQ(c.law.innerRight, c.inner) << c.name;
        EXPECT_FLOAT_EQ(c.law.outerRight, c.outer) << c.name;
        EXPECT_NE(c.law.draw, nullptr) << c.name;
    }
    // The slope width never centres below 3.
    record.slots[2] = 0.1f;
    // A share of 0.1 of 10 options would centre the law at 1; it is raised to 3, the law's own
    // lower bound.
    EXPECT_EQ(SlopeWidthLaw(record, n).centre, 3.0f);
    // Generation off: all-zero laws.
    record.generationSwitch = 0;
    // A law takes its values from the record when it is built, so the laws are built again after
    // the switch is cleared.
    for (RANDOM_LAW_t law : {InflectionPointLaw(record, n), SlopeWidthLaw(record, n), RankingOrderLaw(record, n)}) {
        EXPECT_EQ(law.draw, nullptr);
        EXPECT_EQ(law.upper, 0.0f);
        EXPECT_EQ(law.height, 0.0f);
    }
}

// Entry i of a linear curve is n * (n - i), so 4 options give 16, 12, 8, 4. The return value is n,
// not the sum of 40.
TEST(GradeCurve, Linear)
{
    struct {
        int32_t n;
        std::vector<float> expected;
    } cases[] = {
        {1, {1}},
        {4, {16, 12, 8, 4}},
        {5, {25, 20, 15, 10, 5}},
    };
    RANDOM_LAW_t unused;
    for (const auto& c : cases) {
        std::vector<float> curve(c.n, -1.0f);
        EXPECT_EQ(BuildGradeCurve(curve.data(), unused, unused, c.n, 1), static_cast<float>(c.n)) << c.n;
        EXPECT_EQ(curve, c.expected) << c.n << " options";
    }
}

TEST(GradeCurve, CurvedSumsToTenAndDecreases)
{
    LAW_STATE_GUARD guard;
    // Counts start at 2 because a single option takes a path that draws nothing, which would fail
    // the check on the generator state below.
    for (int32_t n : {2, 3, 5, 10, 12}) {
        VOTE_RECORD_t record = GenerationRecord(0);
        RANDOM_LAW_t inflection = InflectionPointLaw(record, n);
        RANDOM_LAW_t slope = SlopeWidthLaw(record, n);
        for (int round = 0; round < 20; ++round) {
            std::vector<float> curve(n, -1.0f);
            const uint32_t before = g_RandomLawState;
            ASSERT_EQ(BuildGradeCurve(curve.data(), inflection, slope, n, 0), 10.0f);
            EXPECT_NE(g_RandomLawState, before) << "the curve draws its slope and inflection";
            float sum = 0.0f;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(std::isfinite(curve[i])) << n << " options";
                sum += curve[i];
                if (i > 0) {
                    EXPECT_LE(curve[i], curve[i - 1]) << n << " options, position " << i;
                }
            }
            // The last entry is exactly 0, so no tolerance is needed here, while the sum of the
            // scaled floats may be off by rounding.
            EXPECT_EQ(curve[n - 1], 0.0f) << n << " options";
            EXPECT_NEAR(sum, 10.0f, 1e-4f) << n << " options";
        }
    }
}

// With one option the first entry is also the last, so a curve that ends at 0 would leave nothing
// to hand out. The option gets all 10 instead, and the generator state stays at its seed.
TEST(GradeCurve, SingleOptionGetsTheWholeGrade)
{
    LAW_STATE_GUARD guard;
    VOTE_RECORD_t record = GenerationRecord(0);
    RANDOM_LAW_t inflection = InflectionPointLaw(record, 1);
    RANDOM_LAW_t slope = SlopeWidthLaw(record, 1);
    float curve[1] = {-1.0f};
    EXPECT_EQ(BuildGradeCurve(curve, inflection, slope, 1, 0), 10.0f);
    EXPECT_EQ(curve[0], 10.0f);
    EXPECT_EQ(g_RandomLawState, kLawRandomSeed) << "no law is drawn for a single option";
    // Nothing to build.
    EXPECT_EQ(BuildGradeCurve(curve, inflection, slope, 0, 0), 0.0f);
}

// Ranked relations with given weights (a voter graded by hand).
struct RANKED {
    ELECTORATE e;
    // relations[i] carries grades[i]. The pointers lead into the electorate above, so a RANKED
    // must outlive whatever is copied out of this list.
    std::vector<RELATION*> relations;
    explicit RANKED(std::vector<float> grades)
    {
        for (size_t i = 0; i < grades.size(); ++i)
            e.AddOptions({"option"});
        CONCEPT* voter = e.AddVoter();
        std::vector<RELATION*> options = e.Options();
        // Entries are matched by option concept, not by position, which also passes over the
        // voter's inheritance entry. The null test is needed for the entry that ends the list.
        for (size_t i = 0; i < grades.size(); ++i)
            for (COMPLETE_RELATION* entry : voter->relationEnds)
                if (entry && entry->relation && entry->relation->data.T == options[i]->data.T &&
                    entry->EndIndex() == 0) {
                    // The record, not SetWeight: SetWeight would read 0 as 1.0.
                    WEIGHT_RECORD record;
                    record.weight = grades[i];
                    INTERFACEABLE::SetWeightRecord(entry->relation, record);
                    relations.push_back(entry->relation);
                }
    }
};

TEST(UnrankedOptionGrade, Cases)
{
    // Curved, grades 10, 9, 4, 3 over 6 options: steps 1, 5, 1; peak at
    // x = 1, d0 = 1, spread 5: law (1, 1 + 5/3, 13.5), height 1 / (5/3 + 12.5),
    // stretched by 6 / 3 on the right. Read at 3: t[3] = D(3) + D(4) (t[5] is
    // 0), both on the plateau (-2/3, 16/3): 2 * height.
    const float twoOnPlateau = 2.0f / (5.0f / 3.0f + 12.5f);
    // The linear rows follow n * (n - n / 2) whatever was ranked: 50 for 10 options, 8 for 4, 18
    // for 6. The curved rows with fewer than three ranked options, so fewer than two steps, come
    // out as 1.
    struct {
        const char* name;
        std::vector<float> ranked;
        int32_t n;
        int32_t linear;
        float expected;
    } cases[] = {
        {"linear, 10 options: 10 * (10 - 5)", {10, 9}, 10, 1, 50.0f},
        {"linear, 4 options", {4}, 4, 1, 8.0f},
        {"linear, single ranked option: n * n / 2", {1}, 6, 1, 18.0f},
        {"curved, single ranked option", {4}, 4, 0, 1.0f},
        {"curved, two ranked options (one step)", {4, 1}, 4, 0, 1.0f},
        {"curved, four ranked options", {10, 9, 4, 3}, 6, 0, twoOnPlateau},
        {"curved, nothing ranked", {}, 4, 0, 1.0f},
    };
    for (const auto& c : cases) {
        RANKED ranked(c.ranked);
        const float got =
            UnrankedOptionGrade(ranked.relations.data(), static_cast<int32_t>(ranked.relations.size()), c.n, c.linear);
        EXPECT_TRUE(std::isfinite(got)) << c.name;
        EXPECT_NEAR(got, c.expected, 1e-5f) << c.name;
    }
}

// Grades 2, 5, 2, 7, 5 come out as positions 3, 1, 4, 0, 2. Pointers are compared because grades
// alone could not show that the two fives and the two twos kept their order; for that the
// comparison has to treat equal grades as a tie.
TEST(CompareGradeDesc, StableSortBestFirst)
{
    RANKED ranked({2, 5, 2, 7, 5});
    std::vector<RELATION*> sorted = ranked.relations;
    GnomeSortPointers(sorted.data(), static_cast<int32_t>(sorted.size()), CompareGradeDesc);
    const std::vector<RELATION*> expected = {ranked.relations[3], ranked.relations[1], ranked.relations[4],
                                             ranked.relations[0], ranked.relations[2]};
    EXPECT_EQ(sorted, expected);
}

TEST(VoterLayout, InheritanceThenGradesInOptionOrder)
{
    ELECTORATE e;
    e.AddOptions({"a", "b", "c"});
    CONCEPT* voter = e.AddVoter();
    std::vector<RELATION*> options = e.Options();
    ASSERT_EQ(options.size(), 3u);
    // The counts are asserted rather than expected because the loop below indexes by them. The
    // reordering test depends on this same layout of four real entries and a null at index 4.
    ASSERT_EQ(voter->relationEnds.count, 5) << "inheritance, three grades, terminating null";
    EXPECT_TRUE(voter->relationEnds[0]->relation->data.IsInheritance(voter, e.participant));
    for (int i = 0; i < 3; ++i) {
        RELATION* grade = voter->relationEnds[i + 1]->relation;
        EXPECT_EQ(grade->data.L, e.gradeLink) << i;
        EXPECT_EQ(grade->data.T, options[i]->data.T) << i;
        EXPECT_EQ(INTERFACEABLE::GetWeight(grade), 1.0f) << i;
    }
    EXPECT_EQ(voter->relationEnds[4], nullptr);
    // Options are instances of the option type; the voter list holds the voter.
    EXPECT_EQ(CONCEPT::IsA(CONCEPT::Cast(options[0]->data.T), e.optionType), 1);
    EXPECT_EQ(e.Voters(), std::vector<CONCEPT*>{voter});
}

TEST(VoteCreationScope, RestoresTheMemoryFlags)
{
    const uint32_t mine = kMemoryNoDerivation | kMemoryNoQueueing;
    struct {
        const char* name;
        uint32_t before;
    } cases[] = {{"neither set", 0}, {"one already set", kMemoryNoDerivation}, {"both set", mine}};
    for (const auto& c : cases) {
        ELECTORATE e;
        // Both flags are cleared before the case's own are set, and the other bits stay as they
        // were. The whole word is kept for the last check, so a scope that disturbed any other bit
        // would fail too.
        e.memory.internalFlags = (e.memory.internalFlags & ~mine) | c.before;
        const uint32_t outside = e.memory.internalFlags;
        {
            VOTE_CREATION_SCOPE outer(&e.memory);
            EXPECT_EQ(e.memory.internalFlags & mine, mine) << c.name;
            {
                // The inner scope finds both flags set. It must put back what it found instead of
                // clearing them, or the rest of the outer scope would run without them.
                VOTE_CREATION_SCOPE inner(&e.memory);
            }
            EXPECT_EQ(e.memory.internalFlags & mine, mine) << c.name << ": an inner scope keeps the outer one's";
        }
        EXPECT_EQ(e.memory.internalFlags, outside) << c.name;
    }
}

TEST(ReorderByRanking, EntriesFollowTheOptionsList)
{
    struct {
        const char* name;
        std::vector<int> order; // indices into the options of creation
    } cases[] = {
        {"reversed", {2, 1, 0}},
        {"rotated", {1, 2, 0}},
        {"creation order", {0, 1, 2}},
        {"only two listed", {2, 0}},
    };
    for (const auto& c : cases) {
        ELECTORATE e;
        e.AddOptions({"a", "b", "c"});
        CONCEPT* voter = e.AddVoter();
        std::vector<RELATION*> options = e.Options();
        std::vector<RELATION*> order;
        for (int i : c.order)
            order.push_back(options[i]);
        // With the rotated order, entries 0 to 2 end up on b, c, a and the inheritance relation
        // moves behind them to index 3. With two options listed, just entries 0 and 1 are fixed;
        // where b and the inheritance land is left open.
        ReorderByRanking(voter, order.data(), static_cast<int32_t>(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(voter->relationEnds[static_cast<int32_t>(i)]->relation->data.T, order[i]->data.T)
                << c.name << ", position " << i;
        EXPECT_EQ(voter->relationEnds[4], nullptr) << c.name << ": the last entry never moves";
        int inheritance = 0;
        // Finding the inheritance exactly once among the four entries shows that they were moved
        // around, not overwritten or duplicated.
        for (int32_t k = 0; k < 4; ++k)
            inheritance += voter->relationEnds[k]->relation->data.IsInheritance(voter, e.participant);
        EXPECT_EQ(inheritance, 1) << c.name;
    }
}

TEST(GenerateGrades, DatasetRowGradesAreKept)
{
    ELECTORATE e;
    e.AddOptions({"a", "b", "c"});
    std::vector<RELATION*> options = e.Options();
    const float row[3] = {1, 3, 2};
    DYN_ARRAY<CONCEPT*> voters;
    // The count of 3 applies the one row to three voters, which are collected in voters. The job
    // holds pointers to the row and the options, so both must live until GenerateGrades returns.
    GRADE_JOB job = MakeGradeJob(GJ_NEW_VOTER_FROM_ROW, 0, 3, &voters);
    job.memory = &e.memory;
    job.participantType = e.participant;
    job.gradeLink = e.gradeLink;
    job.options = options.data();
    job.optionCount = 3;
    job.grades = row;
    VOTE_RECORD_t record;
    record.SetTemplateSlots();
    GenerateGrades(&job, options.data(), 3, record);
    ASSERT_EQ(voters.count, 3) << "a row whose count is 3 makes three voters";
    for (CONCEPT* voter : voters) {
        EXPECT_EQ(e.GradesOf(voter), (std::vector<float>{1, 3, 2}));
        EXPECT_EQ(INTERFACEABLE::GetWeight(voter), 0.0f);
    }
    // Each sum is three times the row's grade: 3, 9, 6. The participant type's weight matches
    // voters times options, 3 * 3 = 9, as it does with 5 * 4 = 20 and 30 * 6 = 180 in the tests
    // below.
    SumOptionGrades(voters.data, voters.count, options.data(), 3, e.participant);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[0]), 3.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[1]), 9.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[2]), 6.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), 9.0f);
    voters.Free();
}

TEST(GenerateGrades, LinearWithRankingEntropyZeroGivesEveryoneTheSameRanking)
{
    LAW_STATE_GUARD guard;
    ELECTORATE e;
    e.AddOptions({"a", "b", "c", "d"});
    for (int i = 0; i < 5; ++i)
        e.AddVoter();
    // The degenerate ranking law takes index 0 every time: the voter's grade
    // relations a, b, c, d come out as a, d, c, b and take 4, 3, 2, 1.
    RegenerateDataset(e.participant, GenerationRecord(1, 0.0f));
    // The order a, d, c, b arises when the last relation fills the gap of the one taken: a goes
    // and d moves to the front, then c does. With 4, 3, 2, 1 given in that order, the grades read
    // 4, 1, 2, 3 by option.
    for (CONCEPT* voter : e.Voters())
        EXPECT_EQ(e.GradesOf(voter), (std::vector<float>{4, 1, 2, 3}));
    std::vector<RELATION*> options = e.Options();
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[0]), 20.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[1]), 5.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), 20.0f);
    EXPECT_EQ(g_RandomLawState, kLawRandomSeed) << "degenerate laws draw nothing";
}

TEST(GenerateGrades, CurvedBestGradeIsTheNumberOfOptions)
{
    LAW_STATE_GUARD guard;
    ELECTORATE e;
    e.AddOptions({"a", "b", "c", "d", "e", "f"});
    for (int i = 0; i < 30; ++i)
        e.AddVoter();
    RegenerateDataset(e.participant, GenerationRecord(0, 1.0f));
    std::set<std::vector<float>> distinct;
    for (CONCEPT* voter : e.Voters()) {
        std::vector<float> grades = e.GradesOf(voter);
        const float best = *std::max_element(grades.begin(), grades.end());
        const float worst = *std::min_element(grades.begin(), grades.end());
        // The curve is scaled until its best entry equals the number of options, which may round,
        // hence the tolerance. The worst grade is compared exactly because 0 stays 0 under any
        // scale.
        EXPECT_NEAR(best, 6.0f, 1e-5f);
        EXPECT_EQ(worst, 0.0f) << "the last rank position's curve entry is 0";
        EXPECT_EQ(INTERFACEABLE::GetWeight(voter), 0.0f);
        distinct.insert(grades);
    }
    EXPECT_GT(distinct.size(), 1u) << "ranking entropy 1 gives voters different rankings";
    // The aggregated grades are the sums over the voters.
    std::vector<RELATION*> options = e.Options();
    for (size_t k = 0; k < options.size(); ++k) {
        double sum = 0.0;
        for (CONCEPT* voter : e.Voters())
            sum += ELECTORATE::GradeOf(voter, options[k]);
        EXPECT_NEAR(INTERFACEABLE::GetWeight(options[k]), sum, 1e-3) << "option " << k;
    }
    EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), 180.0f);
}

TEST(GenerateGrades, SameStateSameDataset)
{
    std::vector<std::vector<float>> runs[2];
    for (auto& run : runs) {
        // The guard sits inside the loop so that both runs start from state 77, each with an
        // electorate of its own. One guard around the loop would let the second run go on from
        // where the first left the generator.
        LAW_STATE_GUARD guard(77);
        ELECTORATE e;
        e.AddOptions({"a", "b", "c", "d", "e"});
        for (int i = 0; i < 10; ++i)
            e.AddVoter();
        RegenerateDataset(e.participant, GenerationRecord(0, 0.8f));
        for (CONCEPT* voter : e.Voters())
            run.push_back(e.GradesOf(voter));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(GenerateGrades, NewVotersWithoutGenerationKeepTheirGrades)
{
    ELECTORATE e;
    e.AddOptions({"a", "b"});
    std::vector<RELATION*> options = e.Options();
    DYN_ARRAY<CONCEPT*> voters;
    GRADE_JOB job = MakeGradeJob(GJ_NEW_VOTER, 0, 2, &voters);
    job.memory = &e.memory;
    job.participantType = e.participant;
    job.gradeLink = e.gradeLink;
    job.options = options.data();
    job.optionCount = 2;
    // The record is left at its defaults and the job has no row, so the voters keep the 1.0 that
    // grade relations are created with.
    VOTE_RECORD_t record;
    GenerateGrades(&job, options.data(), 2, record);
    ASSERT_EQ(voters.count, 2);
    for (CONCEPT* voter : voters)
        EXPECT_EQ(e.GradesOf(voter), (std::vector<float>{1, 1}));
    voters.Free();
}

TEST(NormaliseGrades, ScalesToTheNumberOfRelations)
{
    // Weights are multiplied by the number of relations over the curve's best entry: 4 / 16 turns
    // 16, 12, 8, 4 into 4, 3, 2, 1, and 2 / 4 turns 4, 0 into 2, 0. A curve of zeros offers
    // nothing to divide by, so its weights stay.
    struct {
        const char* name;
        std::vector<float> weights;
        std::vector<float> curve;
        std::vector<float> expected;
    } cases[] = {
        {"linear 4", {16, 12, 8, 4}, {16, 12, 8, 4}, {4, 3, 2, 1}},
        {"already normal", {3, 2, 1}, {3, 2, 1}, {3, 2, 1}},
        {"curve of zeros is left alone", {2, 5}, {0, 0}, {2, 5}},
        {"a zero grade stays 0", {4, 0}, {4, 0}, {2, 0}},
    };
    for (const auto& c : cases) {
        RANKED ranked(c.weights);
        CONCEPT* voter = CONCEPT::Cast(ranked.relations[0]->data.S);
        NormaliseGrades(voter, ranked.relations.data(), static_cast<int32_t>(ranked.relations.size()), c.curve.data(),
                        static_cast<int32_t>(c.curve.size()));
        std::vector<float> got;
        for (RELATION* relation : ranked.relations)
            got.push_back(INTERFACEABLE::GetWeight(relation));
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(INTERFACEABLE::GetWeight(voter), 0.0f) << c.name << ": the voter's own weight is 0 at the end";
    }
}

TEST(SumOptionGrades, NoVotersGivesZeros)
{
    ELECTORATE e;
    e.AddOptions({"a", "b"});
    std::vector<RELATION*> options = e.Options();
    // The old weight of 7 shows that the sums start from 0 instead of adding to what an option
    // already holds, even when there is no voter to add.
    INTERFACEABLE::SetWeight(options[0], 7.0f);
    SumOptionGrades(nullptr, 0, options.data(), 2, e.participant);
    EXPECT_EQ(INTERFACEABLE::GetWeight(options[0]), 0.0f);
    EXPECT_EQ(INTERFACEABLE::GetWeight(e.participant), 0.0f);
}

} // namespace
