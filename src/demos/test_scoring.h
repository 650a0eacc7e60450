// The expected-versus-found score that the self-tests write into the test
// dump, and the test of an entry's visit marks.
//
//   fRes = (found expected / expected) * (1 - not expected / (expected + not expected))
//
// Each value expected is matched at most once by an equal found value;
// found values left over (surplus duplicates included) are not expected.
// With nothing expected the formula gives 0/0: the score is not a number,
// and its record holds null.
#pragma once

#include "core/alloc_array.h"

#include <cstdint>

// Scores found (which loses its matched values, the others keeping their
// order) and writes the record {"nExpected", "Name", "nFoundExpected",
// "nFoundNotExpected", "fRes"} into the test dump.
float ScoreExpectedFound(void* const* expected, int32_t expectedCount, ALLOC_ARRAY<void*>* found, const char* name);

// The same over a counted array (a count and its values): a matched value
// takes the last one's place and the count drops.
float ScoreExpectedFoundCounted(void* const* expected, int32_t expectedCount, int32_t* foundCount, void** foundValues,
                                const char* name);

// The score alone (counts as above; nExpected 0 answers NaN).
double ExpectedFoundScore(double expected, double foundExpected, double foundNotExpected);

// True when no iterator left a mark in the six words: words 1, 2, 4 and 5
// zero and bit 1 of word 0 clear.
bool IsCleanEntryRecord(const uint32_t words[6]);
