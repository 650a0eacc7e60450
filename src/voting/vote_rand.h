// The workbench's stand-in for the run-time library's rand(): a private
// generator with the classic recurrence, so that the reference law of the
// simulations and every other "rand()" of the vote code give the same numbers
// whatever C library the program is linked with.
//
// The vote engine's three generators: this one; the process-wide law state
// of random_law.h, which every draw of a voter's curves, orders and amounts
// advances; and the workbench's own recurrence for RANDOM_VALUE parameter
// values (VOTE_VIEWER::randomState).
//
// The draw that decides every batch's figures: the first value of this
// generator is the centre of the reference law of the option order (made at
// the first simulation that has options, vote_simulation.cpp), and so it
// shapes every later batch. Nothing draws from the generator before: the
// viewers' owner tokens come from a counter of their own, where drawing them
// with rand() would have taken the first values and moved that centre.
#pragma once

#include <cstdint>

// Seed of the generator at start, as the run-time library's own.
constexpr uint32_t kVoteRandSeed = 1;

// s = s * 214013 + 2531011 (wrapping at 32 bits); answers (s >> 16) & 0x7FFF,
// a value in [0, 32767]. Process-wide, single-threaded (the viewer thread).
int32_t VoteRand();
// One step of the same recurrence on a state of the caller's (the memory
// viewer keeps one per thread).
int32_t VoteRandStep(uint32_t* state);
// Restarts the sequence from seed.
void VoteSrand(uint32_t seed);
