// The workbench's stand-in for the run-time library's rand(): a private
// generator with the classic recurrence, so that the reference law of the
// simulations and every other "rand()" of the vote code give the same numbers
// whatever C library the program is linked with.
#pragma once

#include <cstdint>

// Seed of the generator at start, as the run-time library's own.
constexpr uint32_t kVoteRandSeed = 1;

// s = s * 214013 + 2531011 (wrapping at 32 bits); answers (s >> 16) & 0x7FFF,
// a value in [0, 32767]. Process-wide, single-threaded (the viewer thread).
int32_t VoteRand();
// Restarts the sequence from seed.
void VoteSrand(uint32_t seed);
