// The vote road on flat arrays (flat_vote_batch.h): the electorate's load,
// the regeneration with its grade curves and ranking orders, and one
// simulation with its study, show and option orders, both rules and the
// welfare. Where the workbench reads a relation's weight, this reads the
// grade table; where it reorders a voter's relation array, this reorders a
// row of option indices on the stack. The laws, curves and unranked grade
// are the workbench's own functions, and the permutations draw from the same
// laws in the same order as its permutation. Nothing else is done per voter:
// no pointer array is built for a permutation or a sort, the ranked options
// are sorted as they are picked, and an option's grade and place in the list
// are found by index.
#include "flat_vote_batch.h"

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

// The law a permutation draws its places from: the workbench's permutation
// keeps the law's side probability and reaches and changes only its bounds.
RANDOM_LAW_t PermutationLaw(const RANDOM_LAW_t& law)
{
    RANDOM_LAW_t cut = law;
    cut.lower = 0.0f;
    cut.upper = 0.999f;
    return cut;
}

// The workbench's permutation of count items, drawn from the cut law: each
// place in turn takes an item drawn among those left, whose slot the last
// one left takes.
void Permute(RANDOM_LAW_t& cut, const uint8_t* items, uint8_t* out, int32_t count)
{
    uint8_t pool[kMaxVoteOptions + 1];
    std::memcpy(pool, items, static_cast<size_t>(count));
    int32_t size = count;
    for (int32_t k = 0; k < count; ++k) {
        const float x = cut.DrawWithin(0.0f, 0.999f);
        int32_t i = static_cast<int32_t>(x * static_cast<float>(size));
        if (i >= size)
            i = size - 1;
        if (i < 0)
            i = 0;
        out[k] = pool[i];
        pool[i] = pool[size - 1];
        --size;
    }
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
    RANDOM_LAW_t ranking = PermutationLaw(RankingOrderLaw(record, n));
    float curve[kMaxVoteOptions] = {};
    uint8_t identity[kMaxVoteOptions];
    for (int32_t k = 0; k < n; ++k)
        identity[k] = static_cast<uint8_t>(k);
    uint8_t relations[kMaxVoteOptions];
    for (int32_t v = 0; v < e.voters; ++v) {
        BuildGradeCurve(curve, inflection, slopeWidth, n, record.linearGrading);
        Permute(ranking, identity, relations, n);
        float* grades = &e.grades[static_cast<size_t>(v * n)];
        const float greatest = GreatestGrade(curve, n);
        // The grade as the workbench sets it, then scaled to the count of
        // options as it scales it.
        if (greatest > 0.0f) {
            const float factor = static_cast<float>(n) / greatest;
            for (int32_t j = 0; j < n; ++j)
                grades[relations[j]] = GradeWeight(GradeWeight(curve[j]) * factor);
        } else {
            for (int32_t j = 0; j < n; ++j)
                grades[relations[j]] = GradeWeight(curve[j]);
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
        RANDOM_LAW_t show = PermutationLaw(ShowLaw(*record, n));
        if (!state.referenceLawMade) {
            state.referenceLaw.SetCentred(static_cast<float>(VoteRand() % n), 10.0f, 0.0f, nf);
            state.referenceLawMade = true;
        }
        {
            RANDOM_LAW_t reference = PermutationLaw(state.referenceLaw);
            uint8_t listed[kMaxVoteOptions];
            std::memcpy(listed, options, static_cast<size_t>(n));
            Permute(reference, listed, options, n);
        }
        // A voter's array before the show order: the options in the list's
        // order, its inheritance (n) last; and each option's place in the list.
        uint8_t entries[kMaxVoteOptions + 1];
        int32_t place[kMaxVoteOptions];
        for (int32_t i = 0; i < n; ++i) {
            entries[i] = options[i];
            place[options[i]] = i;
        }
        entries[n] = static_cast<uint8_t>(n);

        uint8_t shown[kMaxVoteOptions + 1];
        uint8_t rankedOptions[kMaxVoteOptions + 1];
        float rankedGrades[kMaxVoteOptions + 1];
        float gradeOf[kMaxVoteOptions];
        for (int32_t v = 0; v < e.voters; ++v) {
            const float drawn = research.DrawWithin(0.0f, nf);
            const int32_t amount = static_cast<int32_t>(drawn);
            if (amount == 0)
                continue;
            Permute(show, entries, shown, n + 1);
            const float* grades = &e.grades[static_cast<size_t>(v * n)];
            const int32_t wanted = amount + (drawn - static_cast<float>(amount) > 0.5f ? 1 : 0);
            // The first options shown, best grade first, equal grades in the
            // order shown (the workbench's sort swaps only neighbours strictly
            // out of order).
            int32_t rankedCount = 0;
            for (int32_t k = 0; k <= n && rankedCount < wanted; ++k) {
                const uint8_t option = shown[k];
                if (option == n)
                    continue;
                const float grade = grades[option];
                int32_t at = rankedCount++;
                for (; at > 0 && grade > rankedGrades[at - 1]; --at) {
                    rankedGrades[at] = rankedGrades[at - 1];
                    rankedOptions[at] = rankedOptions[at - 1];
                }
                rankedGrades[at] = grade;
                rankedOptions[at] = option;
            }
            if (rankedCount == 0)
                continue;

            float sum = 0.0f;
            for (int32_t k = 0; k < rankedCount; ++k)
                sum += rankedGrades[k];
            const float unranked = UnrankedGradeOf(rankedGrades, rankedCount, n, record->linearGrading);
            const float total = static_cast<float>(n - rankedCount) * unranked + sum;
            if (total > 0.0f) {
                const float share = 1.0f / total;
                for (int32_t k = 0; k < n; ++k)
                    gradeOf[k] = unranked;
                for (int32_t k = 0; k < rankedCount; ++k)
                    gradeOf[rankedOptions[k]] = rankedGrades[k];
                for (int32_t i = 0; i < n; ++i)
                    bordaScores[i] += static_cast<double>(gradeOf[options[i]] * share);
            }
            pluralScores[place[rankedOptions[0]]] += 1.0;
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
