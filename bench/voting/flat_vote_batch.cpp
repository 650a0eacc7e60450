// The vote road on flat arrays (flat_vote_batch.h): the electorate's load,
// the regeneration with its grade curves and ranking orders, and one
// simulation with its study, show and option orders, both rules and the
// welfare. Where the workbench reads a relation's weight, this reads the
// grade table; where it reorders a voter's relation array, this reorders a
// row of option indices. The laws, permutations and curves are the
// workbench's own functions.
#include "flat_vote_batch.h"

#include "core/sorting.h"
#include "voting/grading_model.h"
#include "voting/vote_rand.h"

#include <cstdlib>
#include <cstring>

namespace {

// A weight written through the workbench's exact grade setter.
float GradeWeight(float w)
{
    return w < 0.0f ? 0.0f : w;
}

// Permutes option indices with the workbench's permutation (which moves
// pointers): index i travels as the pointer value i + 1.
void PermuteIndices(const RANDOM_LAW_t& law, uint8_t* items, int32_t count)
{
    void* moved[kMaxVoteOptions + 1];
    for (int32_t i = 0; i < count; ++i)
        moved[i] = reinterpret_cast<void*>(static_cast<uintptr_t>(items[i]) + 1);
    DrawPermutation(law, moved, count);
    for (int32_t i = 0; i < count; ++i)
        items[i] = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(moved[i]) - 1);
}

int CompareGradePointersDesc(const float* const* left, const float* const* right)
{
    return **right > **left ? 1 : 0;
}

void SumAggregatedGrades(FLAT_ELECTORATE& e)
{
    const int32_t n = e.options;
    std::vector<double> sums(static_cast<size_t>(n), 0.0);
    for (int32_t v = 0; v < e.voters; ++v)
        for (int32_t k = 0; k < n; ++k)
            sums[static_cast<size_t>(k)] += e.grades[static_cast<size_t>(v * n + k)];
    e.aggregated.assign(static_cast<size_t>(n), 0.0f);
    for (int32_t k = 0; k < n; ++k)
        e.aggregated[static_cast<size_t>(k)] = GradeWeight(static_cast<float>(sums[static_cast<size_t>(k)]));
    e.participantWeight = GradeWeight(static_cast<float>(static_cast<int64_t>(e.voters) * n));
}

void RegenerateGrades(FLAT_ELECTORATE& e, const VOTE_RECORD_t& record)
{
    const int32_t n = e.options;
    RANDOM_LAW_t inflection = InflectionPointLaw(record, n);
    RANDOM_LAW_t slopeWidth = SlopeWidthLaw(record, n);
    const RANDOM_LAW_t ranking = RankingOrderLaw(record, n);
    float curve[kMaxVoteOptions] = {};
    uint8_t relations[kMaxVoteOptions];
    for (int32_t v = 0; v < e.voters; ++v) {
        for (int32_t k = 0; k < n; ++k)
            curve[k] = 0.0f;
        // The voter's array in the options list's order, its inheritance last.
        uint8_t* row = &e.order[static_cast<size_t>(v * (n + 1))];
        for (int32_t k = 0; k <= n; ++k)
            row[k] = static_cast<uint8_t>(k);
        BuildGradeCurve(curve, inflection, slopeWidth, n, record.linearGrading);
        for (int32_t k = 0; k < n; ++k)
            relations[k] = static_cast<uint8_t>(k);
        PermuteIndices(ranking, relations, n);
        float* grades = &e.grades[static_cast<size_t>(v * n)];
        for (int32_t j = n - 1; j >= 0; --j)
            grades[relations[j]] = GradeWeight(curve[j]);
        const float greatest = GreatestGrade(curve, n);
        if (greatest > 0.0f) {
            const float factor = static_cast<float>(n) / greatest;
            for (int32_t j = 0; j < n; ++j)
                grades[relations[j]] = GradeWeight(grades[relations[j]] * factor);
        }
    }
    SumAggregatedGrades(e);
}

// The social welfare of the elected option: its aggregated grade over the
// best one (both over the participant type's weight).
float Welfare(const FLAT_ELECTORATE& e, int32_t elected)
{
    const float total = e.participantWeight;
    if (elected < 0 || !(total > 0.0f))
        return 0.0f;
    float best = 0.0f;
    for (float aggregated : e.aggregated) {
        const float value = aggregated / total;
        if (value > best)
            best = value;
    }
    if (!(best > 0.0f))
        return 0.0f;
    return e.aggregated[static_cast<size_t>(elected)] / total / best;
}

} // namespace

bool FLAT_ELECTORATE::Load(const std::string& text)
{
    const char* at = text.c_str();
    auto nextLine = [&at]() -> const char* {
        const char* line = at;
        const char* end = std::strchr(at, '\n');
        at = end ? end + 1 : at + std::strlen(at);
        return line;
    };
    options = static_cast<int32_t>(std::strtol(nextLine(), nullptr, 10));
    if (options < 1 || options > kMaxVoteOptions)
        return false;
    for (int32_t k = 0; k < options; ++k)
        nextLine();
    nextLine(); // voters, sum of counts, distinct rankings
    voters = 0;
    grades.clear();
    while (*at && *at != '\n' && *at != '\r') {
        char* field = nullptr;
        const long count = std::strtol(nextLine(), &field, 10);
        float row[kMaxVoteOptions];
        for (int32_t j = 0; j < options; ++j) {
            const long option = std::strtol(field + 1, &field, 10);
            if (option < 1 || option > options)
                return false;
            row[option - 1] = static_cast<float>(options - j);
        }
        for (long c = 0; c < count; ++c) {
            grades.insert(grades.end(), row, row + options);
            voters += 1;
        }
    }
    // A new voter's array: its inheritance, then its grades in option order.
    order.assign(static_cast<size_t>(voters) * static_cast<size_t>(options + 1), 0);
    for (int32_t v = 0; v < voters; ++v) {
        uint8_t* entries = &order[static_cast<size_t>(v * (options + 1))];
        entries[0] = static_cast<uint8_t>(options);
        for (int32_t k = 0; k < options; ++k)
            entries[k + 1] = static_cast<uint8_t>(k);
    }
    SumAggregatedGrades(*this);
    return voters > 0;
}

FLAT_VOTE_STATE::FLAT_VOTE_STATE()
{
    ResetLastGeneratedRecord();
    lastGenerated = LastGeneratedRecord();
}

int32_t FlatSimulateVote(FLAT_ELECTORATE& e, FLAT_VOTE_STATE& state, VOTE_RECORD_t* record)
{
    record->welfare = 0.0f;
    record->elected = nullptr;
    if (record->generationSwitch &&
        (record->forceRegeneration || !VOTE_RECORD_t::SameDataset(*record, state.lastGenerated))) {
        RegenerateGrades(e, *record);
        state.lastGenerated = *record;
    }
    const int32_t n = e.options;
    if (n <= 0)
        return -1;
    const float nf = static_cast<float>(n);
    uint8_t options[kMaxVoteOptions];
    double pluralScores[kMaxVoteOptions] = {};
    double bordaScores[kMaxVoteOptions] = {};
    for (int32_t i = 0; i < n; ++i)
        options[i] = static_cast<uint8_t>(i);

    RANDOM_LAW_t research = ResearchLaw(*record, n);
    if (research.outerRight >= 1.0f) {
        RANDOM_LAW_t show = ShowLaw(*record, n);
        if (!state.referenceLawMade) {
            state.referenceLaw.SetCentred(static_cast<float>(VoteRand() % n), 10.0f, 0.0f, nf);
            state.referenceLawMade = true;
        }
        PermuteIndices(state.referenceLaw, options, n);

        const float* ranked[kMaxVoteOptions + 1];
        float rankedGrades[kMaxVoteOptions + 1];
        for (int32_t v = 0; v < e.voters; ++v) {
            const float drawn = research.DrawWithin(0.0f, nf);
            const int32_t amount = static_cast<int32_t>(drawn);
            if (amount == 0)
                continue;
            // The array in the option order, its inheritance last; then the show order.
            uint8_t* row = &e.order[static_cast<size_t>(v * (n + 1))];
            for (int32_t k = 0; k < n; ++k)
                row[k] = options[k];
            row[n] = static_cast<uint8_t>(n);
            PermuteIndices(show, row, n + 1);
            const float* grades = &e.grades[static_cast<size_t>(v * n)];
            const int32_t wanted = amount + (drawn - static_cast<float>(amount) > 0.5f ? 1 : 0);
            int32_t rankedCount = 0;
            for (int32_t k = 0; k <= n && rankedCount < wanted && rankedCount < n + 1; ++k)
                if (row[k] != n)
                    ranked[rankedCount++] = grades + row[k];
            if (rankedCount == 0)
                continue;
            GnomeSortPointers(ranked, rankedCount, CompareGradePointersDesc);

            float sum = 0.0f;
            for (int32_t k = 0; k < rankedCount; ++k) {
                rankedGrades[k] = *ranked[k];
                sum += rankedGrades[k];
            }
            const float unranked = UnrankedGradeOf(rankedGrades, rankedCount, n, record->linearGrading);
            const float total = static_cast<float>(n - rankedCount) * unranked + sum;
            if (total > 0.0f) {
                const float share = 1.0f / total;
                for (int32_t i = 0; i < n; ++i) {
                    float grade = unranked;
                    for (int32_t k = 0; k < rankedCount; ++k) {
                        if (ranked[k] - grades == options[i]) {
                            grade = *ranked[k];
                            break;
                        }
                    }
                    bordaScores[i] += static_cast<double>(grade * share);
                }
            }
            const int32_t best = static_cast<int32_t>(ranked[0] - grades);
            for (int32_t i = 0; i < n; ++i) {
                if (options[i] == best) {
                    pluralScores[i] += 1.0;
                    break;
                }
            }
        }
    }

    const double* scores = record->rule == kVoteRulePlural ? pluralScores : bordaScores;
    double bestScore = 0.0;
    int32_t elected = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (scores[i] > bestScore) {
            bestScore = scores[i];
            elected = options[i];
        }
    }
    record->welfare = Welfare(e, elected);
    return elected;
}
