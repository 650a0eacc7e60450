// Choosing the best reading: which of two candidate readings a step keeps,
// with the French reason of each decision ("elle" is the new candidate,
// "l'actuelle meilleure" the current best). The texts are static: traces
// keep their addresses.
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

extern const char* const kReasonFirst;
extern const char* const kReasonBetterScore;
extern const char* const kReasonShorter;
extern const char* const kReasonEarlier;
extern const char* const kReasonHardCoded;
extern const char* const kReasonWordOrder;
extern const char* const kReasonNotBetter;
extern const char* const kReasonFailed;
extern const char* const kReasonFollowsBest;
extern const char* const kReasonBestFollows;
extern const char* const kReasonCollision;

// The reason why the new candidate is better, or null.
const char* IsBetterCandidate(const CANDIDATE* candidate, const CANDIDATE* best);
// Keeps the better of the two in best (a reading that can still be read
// after the other leaves the first to a later step); traces the decision.
void SelectBestCandidate(CANDIDATE* candidate, CANDIDATE* best);
// True when reading a can still be recognised after reading b was read.
bool CanFollow(const CANDIDATE* a, const CANDIDATE* b);

} // namespace TAL
