// Conjugation: the form of a verb for a tense, mood and person, from one of
// its word forms (usually the infinitive): the stem (the verb's root or one
// of its derived roots carrying that tense and person), the ending of the
// conjugation tables, and a fixed list of French spelling rules at the joint
// of stem and ending; written into a caller's buffer, or made a word form of
// the lexicon linked to the verb. Also the small text tests the rules use,
// and the search of the tense and person that give a written word.
//
// Index of this file:
// [SECTION] Text tests
// [SECTION] Slots
// [SECTION] Conjugation
// [SECTION] Which conjugation gives a word
//
// Texts are Windows-1252: the rules write c-cedilla (0xE7), e-grave (0xE8)
// and e-circumflex (0xEA). The stems and verbs the rules single out are
// recognised by the CRC-32 of their text. Everything runs under the memory
// lock of the verb's memory.
#pragma once

#include "language/understanding/word_pieces.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Text tests
//-------------------------------------------------------------------------

// "$c" stands for any consonant and "$v" for any vowel of IsFrenchVowel,
// every other character for itself. True when the whole pattern was met
// from the start of text (text may be longer).
bool MatchStemPattern(const char* text, const char* pattern);
// The number of text characters the pattern matches ("$c" and "$v" count one).
int32_t StemPatternLength(const char* pattern);
// The last StemPatternLength(pattern) characters of the first length of buffer
// match the pattern.
bool EndsWithStemPattern(const char* buffer, int32_t length, const char* pattern);
// The root's text contains the text.
bool RootTextContains(const WORD_ROOT* root, const char* text);

//-------------------------------------------------------------------------
// [SECTION] Slots
//-------------------------------------------------------------------------

// The tenses and persons a verb is conjugated in, numbered: the present,
// imperfect, future, conditional and present subjunctive in the six persons
// (0-29), the imperative's second singular, first and second plural
// (30-32), the present participle (33) and the past participle (34). An
// infinitive's missing slots (ASSOCIATION::uMissingSlots) count in it.
constexpr int32_t kConjugationSlotCount = 35;
// The tense and person of the slot; empty out of range.
WORD_FLAGS_t ConjugationSlotMask(int32_t slot);
// The slot of a mask's tense and person (a participle's whatever its gender
// and number; the first tense and person of several); -1 for none.
int32_t ConjugationSlotOf(WORD_FLAGS_t mask);

namespace LEXICON {

// The e-grave and doubling rule on the stem written at the end of buffer
// (length characters, room for one more): with an ending that begins with a
// vowel and an "e" before the buffer's last letter c, c is doubled when it
// is r, t, l, m or n (appel -> appell), except for five stems, which take
// e-grave (e-circumflex for one of them); other letters take e-grave, except
// after the stem "dev". Answers the new length.
int32_t ApplyStemVowelChange(char* buffer, int32_t length, const WORD_SUFFIX* ending, const WORD_ROOT* root);

//-------------------------------------------------------------------------
// [SECTION] Conjugation
//-------------------------------------------------------------------------

// The empty mask, a mask with the simple past, and the present imperative
// asked in a first or third singular or third plural person.
bool IsSkippedForm(WORD_FLAGS_t mask);

// The form of the verb of `form` for the requested mask (tense, mood,
// person); nothing for a slot the verb has no form in (its missing slots). With a buffer (bufferSize bytes, the text cut to fit): writes the
// text and answers null, or the stored form it reused. Without one: the
// stored form of that mask, else a new form linked to `form`. Null when the
// form cannot be made (the imperative in a first or third singular or third
// plural person), or `form` has no root.
ASSOCIATION* Conjugate(ASSOCIATION* form, WORD_FLAGS_t mask, char* buffer = nullptr,
                       int32_t bufferSize = ASSOCIATION::kTextMax + 1);

// The pieces a conjugation written into a buffer stands on: the stem (the
// verb's root or a derived root), the table's ending (null when the rules
// dropped it) and the infix; or the stored form it reused.
struct CONJUGATION_PIECES {
    WORD_ROOT* stem = nullptr;
    WORD_SUFFIX* ending = nullptr;
    char infix[ASSOCIATION::kInfixMax + 1] = {};
    ASSOCIATION* stored = nullptr;
};
// Conjugate into the buffer, telling the pieces of the text written; null
// and nothing written when the form cannot be made.
ASSOCIATION* ConjugateInto(ASSOCIATION* form, WORD_FLAGS_t mask, char* buffer, int32_t bufferSize,
                           CONJUGATION_PIECES* pieces);

//-------------------------------------------------------------------------
// [SECTION] Which conjugation gives a word
//-------------------------------------------------------------------------

// The tense and person (each bit of the masks tried, persons outer, tenses
// inner) whose conjugation of the verb has the key text; empty when none,
// when the verb has no class suffix or when a mask is empty.
WORD_FLAGS_t FindFormProducing(ASSOCIATION* verb, const char* keyText, WORD_FLAGS_t tenses, WORD_FLAGS_t persons);
// 1 when a verb form of the root (then of its origin) conjugates into the
// word with the tenses and persons that the suffix and the root share (the
// root's alone without suffix), the conjugation's mask written to out;
// else 0.
float GuessVerbForm(const char* word, WORD_ROOT* root, const WORD_SUFFIX* suffix, WORD_FLAGS_t* out);
inline float MatchConjugation(WORD_ROOT* root, const char* word, const WORD_SUFFIX* suffix, WORD_FLAGS_t* out)
{
    return GuessVerbForm(word, root, suffix, out);
}

} // namespace LEXICON
