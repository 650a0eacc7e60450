// A word that is both a noun and a verb's infinitive ("boulanger", "d\xEEner")
// after a determiner ("le boulanger", "un d\xEEner"): the determiner opens a
// noun group, and the word is read as its noun when the lexicon gives
// that noun a meaning.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// The noun form of the same text beside a verb's form ("boulanger" the
// baker beside boulanger the verb), on the root the text names; null when
// there is none.
ASSOCIATION* NounFormBesideVerb(MEMORY* memory, const ASSOCIATION* verb);

// Replaces, in the analysed words, each infinitive standing after a
// determiner by the noun form of the same text. The number replaced.
int32_t ReadNounsAfterDeterminers(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed);

} // namespace TAL
