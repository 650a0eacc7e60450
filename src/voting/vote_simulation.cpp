// One vote simulation and the social welfare of its result.
//
// A voter's grades are the weights of its relations <voter, "Finds best",
// option>; an option's aggregated grade is the weight of the type relation
// <"Participant", "Finds best", option>. The temporary arrays live on the
// thread's frame allocator and are released in the reverse order of their
// creation.
#include "voting/vote_simulation.h"

#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "voting/grading_model.h"
#include "voting/random_law.h"
#include "voting/vote_rand.h"
#include "voting/voter_prefetch.h"

#include <utility>

namespace {

// The option order's law: centred on a drawn option of the first simulation
// that has options, spread 10, and never rebuilt.
RANDOM_LAW_t g_referenceLaw;
bool g_referenceLawMade = false;

// The gnome sort of core/sorting.h with the grade predicate (the right one
// greater), on the relations and their grades together.
void SortByGradeDesc(RELATION** ranked, float* grades, int32_t count)
{
    int32_t i = 1;
    while (i < count) {
        if (grades[i] > grades[i - 1]) {
            std::swap(ranked[i - 1], ranked[i]);
            std::swap(grades[i - 1], grades[i]);
            if (i > 1)
                --i;
        } else {
            ++i;
        }
    }
}

INTERFACEABLE* OtherEnd(const RELATION* relation, const INTERFACEABLE* from)
{
    return relation->data.S == from ? relation->data.T : relation->data.S;
}

} // namespace

void ResetReferenceLaw()
{
    g_referenceLaw = RANDOM_LAW_t{};
    g_referenceLawMade = false;
}

float RelativeWelfare(CONCEPT* participantType, CONCEPT* option)
{
    if (!participantType || !option)
        return 0.0f;
    const float total = INTERFACEABLE::GetWeight(participantType);
    if (!(total > 0.0f))
        return 0.0f;
    for (COMPLETE_RELATION* entry : participantType->relationEnds) {
        if (!entry || !entry->relation)
            continue;
        if (OtherEnd(entry->relation, participantType) == option)
            return INTERFACEABLE::GetWeight(entry->relation) / total;
    }
    return 0.0f;
}

float BestRelativeWelfare(CONCEPT* participantType, CONCEPT* optionType)
{
    if (!participantType || !optionType)
        return 0.0f;
    const float total = INTERFACEABLE::GetWeight(participantType);
    if (!(total > 0.0f))
        return 0.0f;
    float best = 0.0f;
    LINK_KIND links;
    for (COMPLETE_RELATION* entry : participantType->relationEnds) {
        if (!entry || !entry->relation)
            continue;
        // The voters' inheritance relations are most of the array and are
        // never options: skip them before the is-a test.
        if (links.IsInheritance(entry->relation->data.L))
            continue;
        CONCEPT* other = AsConcept(OtherEnd(entry->relation, participantType));
        if (!other || !CONCEPT::IsA(other, optionType))
            continue;
        const float value = INTERFACEABLE::GetWeight(entry->relation) / total;
        if (value > best)
            best = value;
    }
    return best;
}

float SocialWelfare(CONCEPT* participantType, CONCEPT* optionType, CONCEPT* elected)
{
    if (!elected)
        return 0.0f;
    const float best = BestRelativeWelfare(participantType, optionType);
    // Every aggregated grade 0 (no voter, or no grade): 0 rather than 0 / 0.
    if (!(best > 0.0f))
        return 0.0f;
    return RelativeWelfare(participantType, elected) / best;
}

void SimulateVote(CONCEPT* participantType, CONCEPT* optionType, VOTE_RECORD_t* record)
{
    record->welfare = 0.0f;
    record->elected = nullptr;
    if (!participantType)
        return;

    // 1. The data set of the record.
    if (record->generationSwitch &&
        (record->forceRegeneration || !VOTE_RECORD_t::SameDataset(*record, LastGeneratedRecord()))) {
        RegenerateDataset(participantType, *record);
        LastGeneratedRecord() = *record;
    }

    DYN_ARRAY<RELATION*> listed;
    const int32_t n = ListOptions(participantType, listed);
    // No option: nobody can vote and nobody is elected (and the reference
    // law, centred on a drawn option, cannot be made).
    if (n <= 0)
        return;
    const float nf = static_cast<float>(n);

    // 2. The option order and the scores of both rules.
    FRAME_ARRAY<RELATION*> options = FRAME_ARRAY<RELATION*>::CreateReserved(n);
    for (int32_t i = 0; i < n; ++i)
        *options.Push() = listed[i];
    FRAME_ARRAY<double> pluralScores = FRAME_ARRAY<double>::CreateReserved(n);
    FRAME_ARRAY<double> bordaScores = FRAME_ARRAY<double>::CreateReserved(n);
    for (int32_t i = 0; i < n; ++i) {
        *pluralScores.Push() = 0.0;
        *bordaScores.Push() = 0.0;
    }

    // 3. How many options each voter ranks.
    RANDOM_LAW_t research = ResearchLaw(*record, n);
    if (research.outerRight >= 1.0f) {
        // 4. The study order of each voter, and the option order.
        RANDOM_LAW_t show = ShowLaw(*record, n);
        if (!g_referenceLawMade) {
            g_referenceLaw.SetCentred(static_cast<float>(VoteRand() % n), 10.0f, 0.0f, nf);
            g_referenceLawMade = true;
        }
        // 5. The permuted order indexes the scores and breaks ties.
        DrawPermutation(g_referenceLaw, options.Data(), n);

        // 6. Every voter studies, ranks and votes.
        FRAME_ARRAY<RELATION*> ranked = FRAME_ARRAY<RELATION*>::CreateReserved(n + 1);
        FRAME_ARRAY<float> grades = FRAME_ARRAY<float>::CreateReserved(n + 1);
        FRAME_ARRAY<INTERFACEABLE*> rankedOptions = FRAME_ARRAY<INTERFACEABLE*>::CreateReserved(n + 1);
        FRAME_ARRAY<INTERFACEABLE*> optionTargets = FRAME_ARRAY<INTERFACEABLE*>::CreateReserved(n);
        grades.Grow(n + 1);
        rankedOptions.Grow(n + 1);
        for (int32_t i = 0; i < n; ++i)
            *optionTargets.Push() = options[i]->data.T;
        LINK_KIND links;
        RITER children(participantType, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        // The walk reads only the participant type's array, which the votes
        // leave as it is: the voters are listed first, so that the loop can
        // ask for each voter's memory ahead of it.
        DYN_ARRAY<CONCEPT*> voters;
        while (CONCEPT* voter = CONCEPT::NextChildConcept(participantType, &children))
            *voters.Push() = voter;
        const VOTER_PREFETCH prefetch(voters.data, voters.count, false);
        DYN_ARRAY<COMPLETE_RELATION*> shuffled;
        for (int32_t v = 0; v < voters.count; ++v) {
            prefetch.Ahead(v);
            CONCEPT* voter = voters[v];
            const float drawn = research.DrawWithin(0.0f, nf);
            const int32_t amount = static_cast<int32_t>(drawn);
            if (amount == 0)
                continue;
            ReorderByRanking(voter, options.Data(), n);
            // All entries but the last, the array's terminating null.
            const int32_t entryCount = voter->relationEnds.count - 1;
            if (entryCount > 0) {
                // The list holds compact references: the draw permutes the
                // records they name, which then go back in the drawn order.
                shuffled.count = 0;
                shuffled.EnsureCapacity(entryCount);
                for (int32_t k = 0; k < entryCount; ++k)
                    *shuffled.Push() = voter->relationEnds[k];
                DrawPermutation(show, shuffled.data, entryCount);
                for (int32_t k = 0; k < entryCount; ++k) {
                    voter->relationEnds[k] = shuffled[k];
                    if (shuffled[k])
                        shuffled[k]->SetPosition(k);
                }
                CONCEPT::NoteRecordsReordered(voter);
            }
            const int32_t wanted = amount + (drawn - static_cast<float>(amount) > 0.5f ? 1 : 0);
            ranked.array.count = 0;
            for (int32_t k = 0; k < entryCount && ranked.Count() < wanted && ranked.Count() < n + 1; ++k) {
                COMPLETE_RELATION* entry = voter->relationEnds[k];
                if (entry && entry->relation && !links.IsInheritance(entry->relation->data.L))
                    *ranked.Push() = entry->relation;
            }
            const int32_t rankedCount = ranked.Count();
            if (rankedCount == 0)
                continue;
            // Grades and options of the ranked relations, read once.
            for (int32_t k = 0; k < rankedCount; ++k)
                grades[k] = INTERFACEABLE::GetWeight(ranked[k]);
            SortByGradeDesc(ranked.Data(), grades.Data(), rankedCount);
            for (int32_t k = 0; k < rankedCount; ++k)
                rankedOptions[k] = OtherEnd(ranked[k], voter);

            float sum = 0.0f;
            for (int32_t k = 0; k < rankedCount; ++k)
                sum += grades[k];
            const float unranked = UnrankedGradeOf(grades.Data(), rankedCount, n, record->linearGrading);
            const float total = static_cast<float>(n - rankedCount) * unranked + sum;
            // A voter whose grades add up to nothing has no share to give:
            // 1 / 0 would turn every BORDA score into infinity or NaN.
            if (total > 0.0f) {
                const float share = 1.0f / total;
                for (int32_t i = 0; i < n; ++i) {
                    const INTERFACEABLE* option = optionTargets[i];
                    float grade = unranked;
                    for (int32_t k = 0; k < rankedCount; ++k) {
                        if (rankedOptions[k] == option) {
                            grade = grades[k];
                            break;
                        }
                    }
                    bordaScores[i] += static_cast<double>(grade * share);
                }
            }
            const INTERFACEABLE* best = rankedOptions[0];
            for (int32_t i = 0; i < n; ++i) {
                if (optionTargets[i] == best) {
                    pluralScores[i] += 1.0;
                    break;
                }
            }
        }
    }

    // 7. The first option whose score beats every earlier one and 0.
    const FRAME_ARRAY<double>& scores = record->rule == kVoteRulePlural ? pluralScores : bordaScores;
    double bestScore = 0.0;
    CONCEPT* elected = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (scores[i] > bestScore) {
            bestScore = scores[i];
            elected = AsConcept(options[i]->data.T);
        }
    }

    // 8. Social welfare.
    record->elected = elected;
    record->welfare = SocialWelfare(participantType, optionType, elected);
}
