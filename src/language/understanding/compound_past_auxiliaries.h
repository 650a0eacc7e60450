// The auxiliary of a compound tense written like another verb's form:
// "suis" is \xEAtre's present and suivre's, and before a past participle
// ("je suis all\xE9", "je me suis lav\xE9", "je ne suis pas venu") only the
// auxiliary makes sense of the words. Elsewhere ("je suis Pierre", "je
// suis le chien") the word keeps the reading the word analysis gave it.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// The words that may stand between an auxiliary and its participle.
constexpr int32_t kAuxiliaryWordsBetweenMax = 2;

// Replaces, in the analysed words, each conjugated verb form that an
// auxiliary (\xEAtre, avoir) also writes and that a past participle follows
// (an adverb or a pronoun between them: "pas", "d\xE9j\xE0", the subject of
// an inversion) by that auxiliary's reading: the auxiliary's infinitive
// standing for its form, with the tense and persons of the form. The
// number of words replaced.
int32_t ReadAuxiliariesBeforeParticiples(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed);

// Makes the word read as the verb's form that mask gives: the verb's
// infinitive stands for the form (a form the analysis gave another verb,
// or none), with the form's tense and persons.
void ReadAsFormOf(WORD_ANALYSIS_t* word, ASSOCIATION* verb, const WORD_FLAGS_t& mask);

// The form is one of a compound tense's auxiliaries (\xEAtre, avoir), or
// stands for one.
bool IsCompoundAuxiliary(MEMORY* memory, const ASSOCIATION* form);

} // namespace TAL
