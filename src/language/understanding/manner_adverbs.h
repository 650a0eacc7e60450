// Adverbs of manner made on an adjective with "-ment" (lentement on lente,
// prudemment on prudent, vraiment on vrai): read as adverbs, never cut as a
// verb's form or guessed as a name.
#pragma once

#include "language/understanding/word_analysis.h"

namespace LEXICON {

// The adverb form of the word when it is an adjective's "-ment" adverb (the
// adjective found in the noun table), made once and found again; null for
// any other word.
ASSOCIATION* FindMannerAdverb(MEMORY* memory, const WORD_KEY* key);

} // namespace LEXICON
