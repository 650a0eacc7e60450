// Relative clauses: "qui", "que" or "o\xF9" right after a noun group opens a
// clause about that noun ("le gar\xE7on qui court", "la pomme que Marie
// ach\xE8te", "la maison o\xF9 Marie habite").
// The recogniser reads one relation per clause in word order: the words of
// a relative clause are moved after the main clause's, with the antecedent
// in the relative pronoun's place (subject for qui, object for que), so that
// the main clause keeps its subject and the relative clause is no question.
#pragma once

#include "language/understanding/word_sequence.h"

namespace TAL {

// Rewrites the sequence as above; the number of relative clauses moved.
// *mainEnd: the position the moved clauses start at (the main clause ends
// there), the sequence's count when none moved.
int32_t MoveRelativeClauses(WORD_SEQUENCE* words, int32_t* mainEnd = nullptr);

// The word is o\xF9, which after a noun and before a subject and its verb
// opens a clause about the place that noun names.
bool IsPlaceRelative(CONCEPT* word);

} // namespace TAL
