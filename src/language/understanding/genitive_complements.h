// The genitive de ("le chien de Marie", "la maison du m\xE9decin"): a noun
// group followed by a group that opens with de (de, du, des, d') and names
// one who may own (a kind of ownAction's owner) is one group, meaning one
// of the first group's kind; a reading that takes that group as an end
// makes <owner, ownAction, the end>, as a possessive article does.
// A "de" group that names no owner ("un verre d'eau", "la porte de la
// maison") is left as it is: the memory has no link for it.
#pragma once

#include "language/understanding/word_sequence.h"

struct CONCEPT;

namespace TAL {

// Joins each noun group and the genitive after it.
void GroupGenitives(WORD_SEQUENCE* sequence);
// The owner the genitive of the word (a group GroupGenitives made) names;
// null for any other word.
CONCEPT* GenitiveOwner(CONCEPT* word);

} // namespace TAL
