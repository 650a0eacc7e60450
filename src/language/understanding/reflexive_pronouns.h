// The reflexive pronoun of a pronominal verb ("je me lave", "tu
// t'arr\xEAtes", "Pierre se lave"): before a verb, se (s') always, and me
// (m'), te (t'), nous, vous when the clause's subject is of their person
// (je, tu, nous, vous). Each is read as se, the pronoun that the lexicon's
// pronominal verbs are made with ("se arr\xEAter"), so that the verb's group
// is found for every person; the recogniser gives the subject as the
// verb's object in its place.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// Replaces, in the analysed words, each reflexive pronoun by the analysis
// of se. The number of pronouns replaced.
int32_t ReadReflexivePronounsAsSe(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);

// An order has no subject for its reflexive pronoun to follow: the pronoun
// of the imperative's own person is the reflexive one, after the verb
// ("L\xE8ve-toi", "Levez-vous", "Arr\xEAtons-nous") or before it in a
// negated order ("Ne te l\xE8ve pas", "Ne vous arr\xEAtez pas"). Before a
// verb the lexicon knows as pronominal, it is read as se before the verb,
// where a statement has it, so that the order finds that verb's group. Only for a sentence that asks nothing:
// after the verb of a question, the pronoun is its subject ("Levez-vous
// t\xF4t ?"). True when a pronoun was so read.
bool ReadOrderedReflexivePronounAsSe(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);

} // namespace TAL
