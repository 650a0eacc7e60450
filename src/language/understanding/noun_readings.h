// Nouns and adjectives read from the table of French nouns (noun_table.h):
// a word the lexicon does not store, and that no verb of the lexicon
// conjugates into, is read as the table's form of a base form, with the
// base's class, its gender and its number. Its form is made in the memory
// the first time it is read, on the root of its base form (the stored one
// when the base is a noun or adjective of the lexicon, else a root made for
// it with a base form made for its forms), and linked to its base form.
//
// Runs under the memory lock of the memory that owns the lexicon.
#pragma once

#include "language/understanding/word_analysis.h"

#include <cstdint>

namespace LEXICON {

// Fills the analysis with the table's reading of the key's exact text (its
// root, mask and form) and answers 1; 0 when the table does not hold the
// text. Under WORD_ANALYSIS_t::kNoOtherForm nothing is made: the reading is
// the stored base form (uFlags kFoundBySimilarity), or none.
int32_t ReadFromNounTable(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags);
// An analysis that read the word as a verb's form (its form the verb's
// infinitive or a form of it) keeps that reading and takes the table's when
// the word is a plural or feminine form of a noun or adjective (aides of
// aide and of aider): the word's own form, on its base form's root, holds
// both masks and has both the base form and the infinitive as sources. A
// word that is a base itself keeps the verb's reading alone (donne, lit):
// the table gives no sense of which is meant. 1 when joined; 0 (the
// analysis untouched) when the table does not hold the word as a plural or
// feminine form, the verb's reading is a stored form of the word itself,
// or under WORD_ANALYSIS_t::kNoOtherForm.
int32_t JoinNounReading(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags);
// A stored form of a verb's own spelling (an irregular one the lexicon
// keeps: ch\xE8re of ch\xE9rer) that the table reads as a feminine or plural
// of an adjective the lexicon stores (ch\xE8re of cher): the word's form, on
// the adjective's root, holds both masks, has the adjective's base form and
// the infinitive as sources, and is the form the text finds from then on;
// the sentence chooses. 1 when joined; 0 (the analysis untouched) else, or
// under WORD_ANALYSIS_t::kNoOtherForm.
int32_t JoinStoredVerbForm(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key, uint32_t flags);
// The same for a plural or feminine read on a stored noun or adjective
// (analysis, from its base form base) that the verbal analysis reads as a
// verb's form: the word's form, on the base's pieces, holds both masks and
// has the base and the infinitive as sources. 1 when joined.
int32_t JoinVerbReading(WORD_ANALYSIS_t* analysis, ASSOCIATION* base, const WORD_ANALYSIS_t& verbal, MEMORY* memory,
                        const WORD_KEY* key, uint32_t flags);

} // namespace LEXICON
