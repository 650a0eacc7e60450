// Slot words: while a model is matched, the word of the sentence (or the
// concept from outside it: the previous reading's subject, the previously
// understood relation, the link relation's default) that fills one slot of
// the candidate reading, its score, and the record of a filled slot.
//
// Scores: a meaning of the expected kind scores 1.0, 2/3 when a default
// exists and it is not a kind of it; the distance to the link word weighs
// it by 1 / ((d - 1) x 0.25 + 1). Runs under the memory lock.
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// Fills the slot's end; *position moves past the word taken.
bool MatchSlot(CANDIDATE* candidate, CONCEPT* expected, int32_t slot, int32_t* position);
// The score of the best word for the slot from start to limit (0: none);
// *out the meaning taken.
float MatchSlotAt(CANDIDATE* candidate, CONCEPT* expected, INTERFACEABLE** out, int32_t slot, int32_t start,
                  int32_t limit);
// The default of a slot is usable in a strict search only when it is an
// ancestor of Action: <Action, inheriteAction, default> is Action's own or
// inherited.
bool DefaultIsActionAncestor(MEMORY* memory, CONCEPT* fallback);
// The meaning of the best word (null: none); limit -1 all words, start -1
// the candidate's clause start.
CONCEPT* FindSlotWord(CANDIDATE* candidate, CONCEPT* expected, int32_t slot, float* outScore, int32_t limit,
                      int32_t start);
// The word under the word cursor scored; the new best.
float ScoreWord(CANDIDATE* candidate, CONCEPT* expected, CONCEPT* fallback, CONCEPT** out, float best, bool strict,
                int32_t slot);
float ScoreMeaning(CONCEPT* meaning, CONCEPT* expected, CONCEPT* fallback);
// Whether the word under the word cursor may fill the slot (-1: any search).
bool CanFillSlot(const CANDIDATE* candidate, int32_t slot);
// Records the slot filled at the position (a word, or -2); the position
// after the current word.
int32_t RecordSlot(CANDIDATE* candidate, int32_t slot, int32_t position, float score);

// Pronoun lists, by the form's text.
bool IsSubjectPronoun(const ASSOCIATION* form);
bool IsPossibleSubjectPronoun(const ASSOCIATION* form);
// The pronoun's gender is one the words meaning the concept have: le
// never stands for Marie. A concept no word means, or a pronoun of both
// genders (l', les), agrees.
bool GenderAgrees(const ASSOCIATION* pronoun, CONCEPT* k);
// The pronoun en, which takes up a thing said before.
bool IsThingPronoun(const ASSOCIATION* form);
// The word is a question word that asks the relation's goal (pourquoi) or
// its action's way (comment).
bool AsksGoalOrWay(MEMORY* memory, const ELEMENT_INFO& element);
// Every meaning of the word is a negation (ne, pas, plus, jamais).
bool IsNegationWord(MEMORY* memory, const ELEMENT_INFO& element);
// The word is a personal pronoun before the verb, or joined after the verb
// of an order, that stands for the one the action goes to, not its target.
bool StressedPronounToWhom(const CANDIDATE* candidate, int32_t w);
// The candidate reads an order, whose subject is the one spoken to, unsaid.
bool ReadsAnOrder(const CANDIDATE* candidate);

} // namespace TAL
