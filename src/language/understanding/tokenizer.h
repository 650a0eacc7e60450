// The tokeniser: one sentence of text becomes its words, each analysed
// through the lexicon, without the euphonic "t" of inverted questions.
//
// Index of this file:
// [SECTION] Word list
// [SECTION] Analysed words
// [SECTION] Word sequence
//
// Everything runs on the caller's thread under the memory lock it holds.
// Nothing is reported but a sentence cut to fit: unknown words and words
// without form are simply left out.
#pragma once

#include "core/dyn_array.h"
#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_sequence.h"

#include <cstdint>

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Word list
//-------------------------------------------------------------------------

// The words of one sentence: NUL-ended stretches of the record's buffer,
// valid until the record is filled again.
struct WORD_LIST {
    static constexpr int32_t kTextMax = 511; // characters of a sentence handled
    DYN_ARRAY<char*> words;
    char text[kTextMax + 1] = {};
};

// The number of words the tokeniser splits the text's first `length`
// characters into: a comma parts words as a blank does, so the words before
// a comma are those of the text cut there.
int32_t TypedWordsBefore(const char* text, size_t length);

// The calling thread's word list (two memories under two locks may be
// tokenised at once on two threads).
WORD_LIST* ThreadWordList();

// The sentence's words as typed, split at blanks into the record
// (NormaliseTypedText): every letter of the code page lowered and kept with
// its marks (the ligatures too), 0-9 and '/' kept, every other byte a blank.
// A sentence longer than kTextMax is cut at its last blank before the limit
// (with one log line); the record's count is the number of words.
void NormaliseAndSplit(const char* text, WORD_LIST* list);
// Fills the record's buffer with the text (at most kTextMax characters) and
// its words with the non-empty stretches between separators.
void SplitAtSeparator(WORD_LIST* list, const char* text, const char* separator);

//-------------------------------------------------------------------------
// [SECTION] Analysed words
//-------------------------------------------------------------------------

// Analyses each listed word (AnalyseWord with the look-up flags) into one
// record of the array, a word without form keeping its record, then drops
// the euphonic "t".
void AnalyseWordList(MEMORY* memory, WORD_LIST* list, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);
// NormaliseAndSplit into the thread's word list, then AnalyseWordList.
void SplitWords(MEMORY* memory, const char* text, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);
// Removes the first pronoun whose form is exactly "t" between a form ending
// with a vowel and the subject pronoun il, elle or on (va-t-il); at most one
// per sentence. A pronoun that only begins with t (tu, te, toi) stays, and
// so does the elided te before any other word ("je t'ai", "Marie t'aime").
void DropEuphonicT(FRAME_ARRAY<WORD_ANALYSIS_t>* analysed);

//-------------------------------------------------------------------------
// [SECTION] Word sequence
//-------------------------------------------------------------------------

// Pushes the word concept (WORD_ANALYSIS_t::GetConcept with the look-up
// flags) and the mask of each analysed word that has a form and a concept,
// then groups the sequence's words (FindWordGroups, meaning required).
void BuildWordSequence(FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, WORD_SEQUENCE* sequence, uint32_t flags);
// The analysed words of a sentence read again beside their neighbours (a
// spelling two kinds of words share, an auxiliary before its participle, a
// reflexive pronoun, a noun after its determiner, a guessed verb that is a
// name), then appended to the sequence as its words and word groups.
void ReadWordsBesideTheirNeighbours(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, WORD_SEQUENCE* sequence,
                                    uint32_t flags);
// The sentence split into the thread's word list, analysed, and appended
// to the sequence as its words and word groups.
void Tokenize(MEMORY* memory, const char* text, WORD_SEQUENCE* sequence, uint32_t flags);
// Tokenize with the caller's word list instead of the thread's.
void TokenizeWordList(MEMORY* memory, const char* text, WORD_LIST* list, WORD_SEQUENCE* sequence, uint32_t flags);

} // namespace TAL
