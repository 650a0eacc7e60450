// Vote records, elected counts and the arithmetic of a batch's results.
#include "voting/vote_record.h"


//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

bool VOTE_RECORD_t::SameDataset(const VOTE_RECORD_t& record, const VOTE_RECORD_t& other)
{
    // The rule and slots 5 to 7 are left out, so records that differ only there share a data set.
    // The floats are compared exactly, and a NaN in a compared slot makes the records differ even
    // from themselves.
    return record.slots[2] == other.slots[2] && record.slots[3] == other.slots[3] &&
           record.slots[0] == other.slots[0] && record.slots[1] == other.slots[1] &&
           record.slots[4] == other.slots[4] && record.linearGrading == other.linearGrading;
}

// A first record with slots 0 to 4 at 0, 1, 0, 1, 0 and no linear grading matches this one, so
// SimulateVote generates nothing for it unless forceRegeneration is set.
static VOTE_RECORD_t InitialGeneratedRecord()
{
    VOTE_RECORD_t record;
    record.rule = kVoteRulePlural;
    record.generationSwitch = 1;
    record.SetTemplateSlots();
    return record;
}

static VOTE_RECORD_t g_lastGenerated = InitialGeneratedRecord();

VOTE_RECORD_t& LastGeneratedRecord()
{
    return g_lastGenerated;
}

void ResetLastGeneratedRecord()
{
    g_lastGenerated = InitialGeneratedRecord();
}

//-------------------------------------------------------------------------
// [SECTION] Elected counts
//-------------------------------------------------------------------------

ELECTED_COUNT_t* PushElectedCount(DYN_ARRAY<ELECTED_COUNT_t>* counts)
{
    // The entry may move when a later push grows the array, so the pointer must not be kept across
    // pushes.
    ELECTED_COUNT_t* entry = counts->Push();
    *entry = ELECTED_COUNT_t{};
    return entry;
}

// Null is matched like any option, so simulations without a winner share one entry. Electing A at
// 0.8, B at 0.5 and A again leaves {A, 2, 0.8} and {B, 1, 0.5}.
void CountElected(DYN_ARRAY<ELECTED_COUNT_t>* counts, CONCEPT* option, float welfare)
{
    for (ELECTED_COUNT_t& entry : *counts) {
        if (entry.option == option) {
            entry.count += 1;
            return;
        }
    }
    ELECTED_COUNT_t* entry = PushElectedCount(counts);
    entry->option = option;
    entry->count = 1;
    entry->welfare = welfare;
}

bool CompareElectedByWelfare(const ELECTED_COUNT_t& left, const ELECTED_COUNT_t& right)
{
    // Must stay strict: with >= two equal neighbours would be swapped again and again, and
    // SortElectedCounts would never end.
    return left.welfare > right.welfare;
}

// Welfares 0.9, 0.5, 0.7 become 0.5, 0.9, 0.7 and then 0.5, 0.7, 0.9. With fewer than two entries
// nothing is read.
void SortElectedCounts(ELECTED_COUNT_t* entries, int32_t count,
                       bool (*predicate)(const ELECTED_COUNT_t& left, const ELECTED_COUNT_t& right))
{
    int32_t i = 1;
    while (i < count) {
        if (predicate(entries[i - 1], entries[i])) {
            const ELECTED_COUNT_t held = entries[i - 1];
            entries[i - 1] = entries[i];
            entries[i] = held;
            // At place 1 the index stays, since stepping back to 0 would compare with entries[-1].
            if (i > 1)
                --i;
        } else {
            ++i;
        }
    }
}

int32_t LargestElectedCount(const ELECTED_COUNT_t* entries, int32_t count)
{
    int32_t largest = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].count > largest)
            largest = entries[i].count;
    return largest;
}

//-------------------------------------------------------------------------
// [SECTION] Welfare histogram and accumulation points
//-------------------------------------------------------------------------

int32_t WelfareBin(float welfare)
{
    // The product is rounded to float32 as the stored welfare is: 0.125 * 100
    // is exactly 12.5, whose remainder of exactly 0.5 rounds down.
    const float percent = welfare * 100.0f;
    if (!(percent > 0.0f))
        return 0; // 0, negatives and NaN
    // Has to precede the cast, because converting a float too large for int32_t is undefined.
    if (percent >= static_cast<float>(kWelfareBinCount - 1))
        return kWelfareBinCount - 1;
    int32_t bin = static_cast<int32_t>(percent);
    // Cannot leave the array: percent is below 100 here, so 99.7 gives 99 + 1 = 100, the last bin.
    if (percent - static_cast<float>(bin) > 0.5f)
        bin += 1;
    return bin;
}

void BuildWelfareHistogram(const VOTE_RECORD_t* records, int32_t count, int32_t* bins)
{
    for (int32_t i = 0; i < kWelfareBinCount; ++i)
        bins[i] = 0;
    for (int32_t i = 0; i < count; ++i)
        bins[WelfareBin(records[i].welfare)] += 1;
}

// The total must be the sum of the bins. With 4 records, one in bin 0, two in bin 50 and one in
// bin 100, point 0 is 4, points 1 to 50 are 3 and points 51 to 100 are 1.
void BuildAccumulationPoints(const int32_t* bins, int32_t total, float* points)
{
    int32_t remaining = total;
    points[0] = static_cast<float>(remaining);
    for (int32_t i = 1; i < kWelfareBinCount; ++i) {
        remaining -= bins[i - 1];
        points[i] = static_cast<float>(remaining);
    }
}
