// A word the lexicon stores as one kind whose spelling a verb form shares
// ("entre" the preposition and the present of entrer, "gare" the station
// and the present of garer, "march\xE9" the market and marcher's past
// participle): the word analysis offers both, and the sentence's structure
// chooses. A sentence needs a verb, one per clause; a preposition governs a
// noun group or a pronoun; after a determiner or a preposition a word opens
// or continues a noun group, so that a spelling the analysis reads as a
// verb's form alone is there the dictionary's noun ("la marche"); after a
// compound tense's auxiliary comes a participle.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// Reads as its verb form each analysed word whose offered verb form the
// sentence's structure asks for: a past participle right after an
// auxiliary (adverbs and pronouns between); a preposition's spelling that
// governs nothing ("Le chat entre et dort."); in a sentence with no other
// verb, the first such word that opens the sentence before its complement
// (an order) or follows its subject or the negation's ne. The number read.
int32_t ReadVerbFormsOfSharedSpellings(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed);

// Reads as the dictionary's noun of its spelling each word the analysis
// read as a finite verb form alone that stands after a determiner or a
// preposition ("la marche", "le sort"), where no finite verb stands; le,
// la, l', les or en that are the object's pronoun before the verb ("Pierre
// la ferme.") determine nothing. The number read.
int32_t ReadNounsOfSharedSpellings(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);

} // namespace TAL
