// Verbal groups: the last pass of the word grouping. A run of action words
// (verbs, adverbs, invariable words and verbal groups, with articles and
// object pronouns between them) becomes one "verbalGroupGR" group whose
// meanings are action concepts built from the run: an auxiliary is
// absorbed, a more specific action replaces a general one, and an action
// that follows another becomes the target of a nested action relation.
// Every choice of action per word is tried at once; the combinations that
// fail are dropped with the concepts they made.
//
// Index of this file:
// [SECTION] The pass
// [SECTION] Candidates and combinations
//
// Everything runs on the caller's thread under the memory lock it holds;
// nothing is reported: a run with fewer than two action positions, or whose
// combinations all fail, is left as it is.
#pragma once

#include "language/understanding/word_sequence.h"

#include <cstdint>
#include <vector>

struct ASSOCIATION;
struct CONCEPT;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] The pass
//-------------------------------------------------------------------------

// Groups every verbal run of the sequence in place. Articles and object
// pronouns inside a run move behind its group; a run ends before a fifth
// position without action, and builds at most 256 combinations at once (a
// word's further candidates are not tried beyond).
void GroupVerbalRuns(WORD_SEQUENCE* sequence);
// The action a pronominal verb's known group means ("se lever"), from se
// and the verb's word or its participle's; null when the two make none.
CONCEPT* PronominalVerbAction(CONCEPT* se, CONCEPT* verbWord);

//-------------------------------------------------------------------------
// [SECTION] Candidates and combinations
//-------------------------------------------------------------------------

// The action candidates of one word of a run; null stands for the empty
// candidate of an article or object pronoun.
using ACTION_CANDIDATES = std::vector<CONCEPT*>;

// The positions of a run that hold no action (articles, object pronouns).
constexpr int32_t kPositionsWithoutActionMax = 4;

// Appends the element's actions (each once) to the list, and the empty
// candidate for an article or a pronoun that may stand inside the run; the
// list's count (0 ends the run). The last verb form and whether a question
// placeholder was met are carried from word to word.
int32_t CollectActionCandidates(CONCEPT* element, int first, ACTION_CANDIDATES* list, ASSOCIATION** verbFormSeen,
                                bool* questionSeen);

// The combination's action extended by the candidate found at the word:
// taken (first action, more specific action, question placeholder), or
// nested as the target of a new relation. An auxiliary's action is kept
// apart. False when the candidate does not fit the combination.
bool ExtendActionCombination(CONCEPT** combination, CONCEPT* candidate, CONCEPT* word, bool* negationSeen,
                             CONCEPT** auxiliaryAction, int32_t idLimit);

// Deletes the concept when it was made at or after the id limit and still exists.
void DropTemporaryConcept(CONCEPT* node, int32_t idLimit);

// The memory's next concept identifier: concepts made from now on have one at or above it.
int32_t NextConceptId(CONCEPT* any);

} // namespace TAL
