// One vote simulation: every voter looks through a drawn number of options
// in a drawn order, grades what it looked at and votes under "PLURAL" (one
// vote for its best) or "BORDA" (one vote shared over all options in
// proportion to its grades); the option with the greatest score is elected,
// and the social welfare says how good it is for the voters as a whole.
//
// Single-threaded process state: the reference law of the option order
// (made at the first simulation that has options, kept for the process),
// centred on the first draw of the workbench's rand() (vote_rand.h says why
// that draw decides every batch's figures).
#pragma once

#include "voting/vote_record.h"

struct CONCEPT;

// Runs one simulation with the record's rule, switches and slots, and writes
// the record's welfare and elected option. With no option nobody is elected
// and the welfare is 0.
void SimulateVote(CONCEPT* participantType, CONCEPT* optionType, VOTE_RECORD_t* record);

// The weight of the first relation of the participant type whose other end is
// the option, over the participant type's weight; 0 when there is none or the
// participant type weighs nothing.
float RelativeWelfare(CONCEPT* participantType, CONCEPT* option);
// The greatest RelativeWelfare, from 0, over the participant type's relations
// whose other end is a kind of the option type.
float BestRelativeWelfare(CONCEPT* participantType, CONCEPT* optionType);
// The welfare of an elected option: its aggregated grade over the best
// aggregated grade of any option; 0 without an option or when every
// aggregated grade is 0.
float SocialWelfare(CONCEPT* participantType, CONCEPT* optionType, CONCEPT* elected);

// Forgets the reference law, so that the next simulation makes it again, as
// at start-up (tests and benchmarks that replay a run from its start).
void ResetReferenceLaw();
