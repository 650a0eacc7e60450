// The verb that joins a subject to its attribute written like another
// verb's form: "suis" is \xEAtre's present and suivre's. Which one the
// sentence means is told by what follows the form, not by which reading
// the word analysis met first: an adjective, a preposition, a noun
// without a determiner or nothing ("je suis grand", "je suis \xE0 la
// maison", "je suis m\xE9decin", "je suis ici") asks for the
// attribute's verb; a noun group, a name or an object pronoun before the
// form ("je suis le chien", "je suis Marie", "je te suis") for the other.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// Replaces, in the analysed words, each finite verb form that the
// attribute's verb (the auxiliary that means the attribute action) also
// writes and that stands before an attribute, as told above, by that
// verb's reading: its infinitive standing for the form, with the tense
// and persons of the form. The number of words replaced.
int32_t ReadAttributeVerbsBeforeAttributes(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed);

} // namespace TAL
