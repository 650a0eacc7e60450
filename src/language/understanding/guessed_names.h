// A word the lexicon does not hold, that the word analysis took for a
// conjugated verb's form by its ending ("Sophie" sophi-e, "Thomas"
// thom-as), where conjugated forms may not be made (a typed sentence's
// look-up): such a word has no form and would drop out of the sentence,
// leaving its verb without a subject ("Sophie \xE9coute Paul" read as the
// order "\xE9coute Paul") or its object out. The lexicon holds the verbs of
// the conjugation tables, so a word none of them conjugates is read as a
// word that no ending cuts is: a name. After a pronoun or ne, where a verb
// is announced, the word stays the unknown verb it was taken for.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// Replaces, in the analysed words, each such guessed verb form by the
// whole word taken as a name, when the flags allow its form. The number
// replaced.
int32_t ReadLostGuessedVerbsAsNames(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);

} // namespace TAL
