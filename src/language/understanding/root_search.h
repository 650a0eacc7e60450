// Word analysis by root search: a written word that is no stored form is
// cut into prefix + root + suffix. Every root of a plausible length is
// looked for in the word, a prefix before it and a suffix after it; each
// cut is scored and the best fills the analysis. A word no root fits gets
// a root of its own. Also the affix searches the cut uses (suffix and
// prefix candidates, the plural and feminine marks set aside at the end of
// a word) and the edit distance of two words.
//
// Index of this file:
// [SECTION] Affix candidates
// [SECTION] Scores and refusals
// [SECTION] Root search
//
// A candidate is a PIECE_MATCH: start, end, target (what the affix must
// cover), flags (bit 0 a plural "s" or "x", bit 1 a feminine "e" set
// aside) and the piece. Everything runs under the memory lock.
#pragma once

#include "language/understanding/word_analysis.h"
#include "language/understanding/word_key.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Affix candidates
//-------------------------------------------------------------------------

namespace LEXICON {

// Sets aside a final "s" (or "x" unless noX) and then a final "e" of the
// word when the root is plainly nominal; the candidate's flags record them
// (the "e" is no feminine mark on an article that is not masculine).
// Answers the word's length without them.
int32_t StripPluralFeminine(PIECE_MATCH* candidate, const WORD_KEY* key, const WORD_ROOT* root, int32_t noX);
// Kind 2 (suffix) on a root without bVerb: the word needs no suffix after
// the root once its marks are set aside (or, final, when any was set
// aside); the candidate's piece is then null. Answers 1 then, else 0.
int32_t AcceptBareRoot(int32_t kind, const WORD_KEY* key, const PIECE_MATCH* rootMatch, PIECE_MATCH* candidate,
                       int32_t final);
// The suffix that ends the word after the root: lengths from 1, shortest
// first, each kept by KeepBetter. 1 when a suffix (or none, on a bare
// nominal root) completes the word or a suffix was kept.
int32_t FindSuffixCandidate(PIECE_MATCH* candidate, const WORD_KEY* key, const PIECE_MATCH* rootMatch);
// The prefix that covers exactly the letters before the root; 1 when kept.
int32_t FindPrefixCandidate(PIECE_MATCH* candidate, const WORD_KEY* key, const PIECE_MATCH* rootMatch);
inline int32_t FindBestSuffix(PIECE_MATCH* best, const WORD_KEY* key, const PIECE_MATCH* rootMatch)
{
    return FindSuffixCandidate(best, key, rootMatch);
}
inline int32_t FindBestPrefix(PIECE_MATCH* best, const WORD_KEY* key, const PIECE_MATCH* rootMatch)
{
    return FindPrefixCandidate(best, key, rootMatch);
}

} // namespace LEXICON

namespace CANDIDATE {

// Kind 1 (prefix): the target is the root's start; kind 2 (suffix): the
// word's length less the root's; other kinds change nothing.
void SetTarget(PIECE_MATCH* candidate, int32_t kind, const WORD_KEY* key, const PIECE_MATCH* rootMatch);
// The suffix starts at the root's end, or after a letter that is not the
// suffix's first (a doubled letter before a non-verbal suffix is refused).
bool SuffixBoundaryOk(const PIECE_MATCH* candidate, const WORD_KEY* key, const PIECE_MATCH* rootMatch);
// The candidate ends the word (its marks counted for nominal pieces and
// participles).
bool CoversRest(PIECE_MATCH* candidate, const WORD_KEY* rest, const WORD_SNIPPET* root);
// The candidate replaces the best when the best has no piece, or the
// candidate's piece is longer, or as long and starting earlier. True when
// the best then covers its target.
bool KeepBetter(PIECE_MATCH* best, const PIECE_MATCH* candidate);
// The number of marks the flags set aside (0 to 2).
int32_t MarkCount(const PIECE_MATCH* candidate);

} // namespace CANDIDATE

//-------------------------------------------------------------------------
// [SECTION] Scores and refusals
//-------------------------------------------------------------------------

namespace LEXICON {

// The share of the word the cut explains, from the lengths of word,
// prefix, root, suffix and extra text; 0 for a root under a fifth of the
// word, a pronoun root under a third, or more extra text than root (but
// for an article).
float ScoreDecomposition(int32_t word, int32_t prefix, int32_t root, int32_t suffix, int32_t extra,
                         WORD_FLAGS_t mask);
// The cut's score; a root that is only a verb scores only when one of its
// verbs conjugates into the word (the conjugation's mask goes to out).
float ScoreCandidate(const WORD_KEY* key, const WORD_PREFIX* prefix, WORD_ROOT* root, const WORD_SUFFIX* suffix,
                     const char* extra, WORD_FLAGS_t* out);
// True when the cut is refused: a prefix before an article root, or a
// pronoun root with extra text or a suffix (unless a form of it has an
// infix).
bool RejectDecomposition(const char* extra, const WORD_PREFIX* prefix, const WORD_SUFFIX* suffix, const WORD_ROOT* root);

} // namespace LEXICON

// The Levenshtein distance of two texts of at most 47 characters (insert,
// delete and replace cost 1); -1 for a longer text or a null one.
int32_t EditDistance(const char* a, int32_t lengthA, const char* b, int32_t lengthB);

//-------------------------------------------------------------------------
// [SECTION] Root search
//-------------------------------------------------------------------------

namespace LEXICON {

// The shortest root the search tries in a word of that length: the first
// whole number above a fifth of it, or 1 when a fifth of it is whole.
int32_t FirstRootLength(int32_t wordLength);
// The best cut of the word into prefix, root and suffix among the roots of
// the lexicon, or the known form of a root that the word is; fills the
// analysis and answers 1, else 0. The key's text is changed in place
// (c + "oi" searched as "cev", "oy" as "oi"). A noun or adjective of the
// table of nouns (noun_readings.h) is read from it when no verb of the
// lexicon conjugates into the word, before the cuts; flags are the
// analysis' (WORD_ANALYSIS_t::kNoOtherForm: nothing is made for it).
int32_t RecognizeConjugated(WORD_ANALYSIS_t* analysis, MEMORY* memory, WORD_KEY* key, uint32_t flags = 0);
// The tense and the persons of it (or the participle) in which the verb
// writes the text, the first tense in the order a reading prefers;
// empty when the verb never writes it.
WORD_FLAGS_t VerbFormMask(ASSOCIATION* verb, const char* text);

} // namespace LEXICON

// The form of the root the word is best taken for (its key the longest
// share of the word), which fills the analysis; null when none.
ASSOCIATION* BestFormFor(WORD_ROOT* root, const WORD_KEY* key, WORD_ANALYSIS_t* analysis);
// The analysis takes the form's pieces and mask; with match flags
// (ASSOCIATION::MatchFlags), its plural and feminine marks.
ASSOCIATION* FillFromAssociation(ASSOCIATION* form, WORD_ANALYSIS_t* analysis, uint32_t matchFlags);
// A word no root fits: a suffix ending it and the root before it (found,
// or made with the suffix's mask and bit 54), else a root of the whole
// word, a proper noun with bit 54.
WORD_ANALYSIS_t* DecomposeWord(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key);
// The analysis' root and mask: the whole word as its own root, found, or
// made a proper noun with bit 54 (a word over 15 characters keeps its
// first 15), what a word that no suffix ends is taken for.
WORD_ANALYSIS_t* TakeWholeWord(WORD_ANALYSIS_t* analysis, MEMORY* memory, const WORD_KEY* key);
