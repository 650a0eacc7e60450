// Expected-versus-found scoring and its dump record.
#include "demos/test_scoring.h"

#include "core/test_dump.h"

#include <limits>

namespace {

// The common end of both scorers: whatever way the matches were counted, the record and the
// returned score come from the same three numbers.
float WriteScore(int32_t expectedCount, double foundExpected, double foundNotExpected, const char* name)
{
    const float score = static_cast<float>(ExpectedFoundScore(expectedCount, foundExpected, foundNotExpected));
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, name);
    w.WriteInt("nExpected", expectedCount);
    w.WriteString("Name", name, kJsonQuoted);
    w.WriteDouble("nFoundExpected", foundExpected, kJsonGeneral);
    w.WriteDouble("nFoundNotExpected", foundNotExpected, kJsonGeneral);
    w.WriteFloat("fRes", score, kJsonGeneral);
    w.EndObject();
    ReleaseTestDump(dump);
    return score;
}

} // namespace

double ExpectedFoundScore(double expected, double foundExpected, double foundNotExpected)
{
    // Nothing expected: 0/0 in the formula. A check that expected nothing
    // measured nothing: no score (not a number), never a pass.
    if (expected <= 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    // With 4 expected, 3 of them found and 1 surplus value: 3/4 * (1 - 1/5) = 0.6. The guard above
    // keeps both divisors positive.
    return (foundExpected / expected) * (1.0 - foundNotExpected / (expected + foundNotExpected));
}

float ScoreExpectedFound(void* const* expected, int32_t expectedCount, ALLOC_ARRAY<void*>* found, const char* name)
{
    // A null list skips the matching and counts as nothing found: 0 when something was expected.
    int32_t matched = 0;
    for (int32_t e = 0; e < expectedCount && found; ++e)
        for (int32_t f = 0; f < found->count; ++f)
            if ((*found)[f] == expected[e]) {
                // The break must follow the removal: it ends the scan whose indexes have just
                // shifted, and keeps one expected value from consuming two equal found ones.
                found->RemoveOrdered(f, 1);
                ++matched;
                break;
            }
    const int32_t left = found ? found->count : 0;
    return WriteScore(expectedCount < 0 ? 0 : expectedCount, matched, left, name);
}

float ScoreExpectedFoundCounted(void* const* expected, int32_t expectedCount, int32_t* foundCount, void** foundValues,
                                const char* name)
{
    int32_t matched = 0;
    for (int32_t e = 0; e < expectedCount && foundCount; ++e)
        for (int32_t f = 0; f < *foundCount; ++f)
            if (foundValues[f] == expected[e]) {
                // Fills the hole with the last value, so the caller's array loses its order and
                // its count is left at the number of unmatched values.
                foundValues[f] = foundValues[*foundCount - 1];
                --*foundCount;
                ++matched;
                break;
            }
    const int32_t left = foundCount ? *foundCount : 0;
    return WriteScore(expectedCount < 0 ? 0 : expectedCount, matched, left, name);
}

bool IsCleanEntryRecord(const uint32_t words[6])
{
    // Word 3 is not looked at, and other bits of word 0 may be set: a first word of 1 passes, 2 or
    // 3 does not.
    return words[1] == 0 && words[2] == 0 && words[4] == 0 && words[5] == 0 && (words[0] & 0x2u) == 0;
}
