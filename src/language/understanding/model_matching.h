// Model matching: one sentence model fitted onto the remaining words, once
// per locutionary pattern, or once per order of every sentence structure of
// the memory; each try finds the link word, fills the other slots in the
// order's sequence, scores the whole and offers it to the model's best
// candidate. Every try is traced with its decision.
//
// Score of a try: ((F + D/2) / 4) x mean x (F / L), F the filled slots, D the
// defaulted ones, L the span of words; a try is accepted when its mean slot
// score is above 0.49. Runs under the memory lock.
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// The model's candidate (initialised by the caller) receives the best
// accepted try; true when one was accepted.
bool MatchModel(CANDIDATE* modelCandidate, MODEL* model);
// One pattern with one order (trace may be null: nothing is traced).
bool MatchPattern(CANDIDATE* candidate, const PATTERN* pattern, const ORDER_RECORD* order, CANDIDATE* modelCandidate,
                  MODEL_TRACE* trace, int32_t linkStart);
bool FindLinkWord(CANDIDATE* candidate, CONCEPT* link, int32_t start);
bool MatchSlots(CANDIDATE* candidate, const PATTERN* pattern, const ORDER_RECORD* order, CANDIDATE* modelCandidate,
                MODEL_TRACE* trace);
bool OfferCandidate(CANDIDATE* candidate, int32_t tryIndex, CANDIDATE* modelCandidate, MODEL_TRACE* trace,
                    bool accepted);
// Completes the candidate's ends from the model and tells whether it holds.
bool IsValidCandidate(CANDIDATE* candidate);
// The acceptance threshold of a try's mean slot score (strictly above).
constexpr float kAcceptedMean = 0.49f;
inline bool AcceptsMean(float rawScore, int32_t divisor)
{
    return divisor > 0 && rawScore / static_cast<float>(divisor) > kAcceptedMean;
}

} // namespace TAL
