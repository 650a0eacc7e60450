// The restriction "ne ... que" ("il ne mange que du pain": he eats bread
// and nothing else). It negates nothing: the sentence states its relation,
// and the restriction itself is no end of it. The recogniser reads the
// sentence without its two words.
#pragma once

#include "language/understanding/word_sequence.h"

namespace TAL {

// Removes "ne" (or "n'") and "que" (or "qu'") of a restriction from the
// words: "ne" before a verb, "que" after that verb, and no second word of a
// negation after "ne" (pas, plus, jamais, or a negative pronoun: rien,
// personne). True when it did.
bool DropRestriction(WORD_SEQUENCE* words);

} // namespace TAL
