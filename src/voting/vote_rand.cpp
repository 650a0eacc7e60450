// The workbench's private rand(): the classic recurrence, seed 1.
#include "voting/vote_rand.h"

namespace {
uint32_t g_VoteRandState = kVoteRandSeed;
}

int32_t VoteRandStep(uint32_t* state)
{
    *state = *state * 214013u + 2531011u;
    return static_cast<int32_t>((*state >> 16) & 0x7FFFu);
}

int32_t VoteRand()
{
    return VoteRandStep(&g_VoteRandState);
}

void VoteSrand(uint32_t seed)
{
    g_VoteRandState = seed;
}
