// Vote records: one simulation of a batch (VOTE_RECORD_t), the count of the
// simulations that elected one option (ELECTED_COUNT_t), the record of the
// last generated data set, and the pure arithmetic of a batch's results:
// elected-count sorting, the welfare histogram and the accumulation points.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Elected counts
// [SECTION] Welfare histogram and accumulation points
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

// Voting rules of a record and of the vote window.
constexpr int32_t kVoteRulePlural = 0;
constexpr int32_t kVoteRuleBorda = 1;
// The slots of a record that the parameter values set (VOTE_PARAMETER_VALUE_t::slot).
constexpr int32_t kVoteSlotCount = 8;

// One vote simulation: the rule, the three switches of the vote window, the
// eight parameter values it ran with, and what it gave.
struct VOTE_RECORD_t {
    int32_t rule = kVoteRulePlural;
    int32_t generationSwitch = 0;   // grades come from the generation parameters
    int32_t linearGrading = 0;
    int32_t forceRegeneration = 0;  // regenerate before every simulation
    // 0 grades-differences mean mean, 1 its entropy, 2 grades-differences
    // entropy mean, 3 its entropy, 4 ranking-orders entropy, 5 show-order
    // entropy, 6 research-energy entropy, 7 research-energy mean.
    float slots[kVoteSlotCount] = {};
    float welfare = 0.0f;
    CONCEPT* elected = nullptr;     // null: nobody was elected

    // The values a disabled generation parameter leaves in slots 0-3.
    void SetTemplateSlots()
    {
        slots[0] = 0.0f;
        slots[1] = 1.0f;
        slots[2] = 0.0f;
        slots[3] = 1.0f;
    }
    // True when both records describe the same generated data set: slots 2,
    // 3, 0, 1 and 4 equal and the same linear grading.
    static bool SameDataset(const VOTE_RECORD_t& record, const VOTE_RECORD_t& other);
};

// The record for which the data set was generated last; before the first
// generation: rule 0, generation 1, slots 0-3 = 0, 1, 0, 1, 0 elsewhere.
VOTE_RECORD_t& LastGeneratedRecord();
// Back to the start value (a new run in the same process, for tests).
void ResetLastGeneratedRecord();

//-------------------------------------------------------------------------
// [SECTION] Elected counts
//-------------------------------------------------------------------------

// The simulations of a batch that elected one option (null: nobody).
struct ELECTED_COUNT_t {
    CONCEPT* option = nullptr;
    int32_t count = 0;
    float welfare = 0.0f;  // of the first simulation that elected it
};

// A new zeroed entry at the end (the array grows by (capacity*3+3)/2 when full).
ELECTED_COUNT_t* PushElectedCount(DYN_ARRAY<ELECTED_COUNT_t>* counts);
// The entry of the option, counted once more; appended as {option, 1,
// welfare} when the option has none yet.
void CountElected(DYN_ARRAY<ELECTED_COUNT_t>* counts, CONCEPT* option, float welfare);
// True when the left entry's welfare is greater: the neighbours swap, so the
// sort ends in ascending welfare.
bool CompareElectedByWelfare(const ELECTED_COUNT_t& left, const ELECTED_COUNT_t& right);
// Gnome sort: swaps neighbours when the predicate holds and steps back one
// place. Stable with a strict predicate.
void SortElectedCounts(ELECTED_COUNT_t* entries, int32_t count,
                       bool (*predicate)(const ELECTED_COUNT_t& left, const ELECTED_COUNT_t& right));
// The greatest count among the entries; 0 with none.
int32_t LargestElectedCount(const ELECTED_COUNT_t* entries, int32_t count);

//-------------------------------------------------------------------------
// [SECTION] Welfare histogram and accumulation points
//-------------------------------------------------------------------------

constexpr int32_t kWelfareBinCount = 101;

// The percent bin of a welfare: welfare * 100 truncated, plus 1 when the
// remainder is above 0.5 (0.125 -> 12, 0.13 -> 13). A value that is not a
// number or lies outside [0, 1] is held to the nearest bin, so that a bad
// welfare can never index outside the 101 bins.
int32_t WelfareBin(float welfare);
// bins[kWelfareBinCount] = the number of records per bin.
void BuildWelfareHistogram(const VOTE_RECORD_t* records, int32_t count, int32_t* bins);
// points[kWelfareBinCount]: point 0 = total, point i = point i-1 - bin i-1:
// the number of records whose rounded welfare is at least i percent.
void BuildAccumulationPoints(const int32_t* bins, int32_t total, float* points);
