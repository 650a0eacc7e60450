// Conjugation ending tables: for one tense or mood, the six person endings
// (main row and alternative row) of the verbs of some infinitive classes
// ("er", "ir", "oir"...), with rules on the verb's stem that choose between
// the tables of one tense and class; the stem predicates of those rules and
// of the conjugation; and the 24 tables every memory builds at start.
//
// Index of this file:
// [SECTION] Stem predicates
// [SECTION] ENDING_RULE
// [SECTION] ENDING_TAB
// [SECTION] Look-ups and the tables of a memory
//
// The endings are suffixes of the lexicon, found by the CRC-32 of their text:
// filing one adds the table's tense and the person's bit to its mask. Tables
// are built under the memory lock after the dump is loaded, are never saved,
// and live as long as the memory.
#pragma once

#include "core/dyn_array.h"
#include "language/understanding/word_flags.h"

#include <cstdint>

struct MEMORY;
struct WORD_ROOT;
struct WORD_SNIPPET;
struct WORD_SUFFIX;
struct ENDING_TAB;

//-------------------------------------------------------------------------
// [SECTION] Stem predicates
//-------------------------------------------------------------------------

// On the text of a piece (in practice a root); L is its last letter, P the
// one before. Vowels are the lower-case a, e, i, o, u, y and e-acute.
using STEM_PREDICATE = bool (*)(const WORD_SNIPPET* stem);

bool IsFrenchVowel(char c);
// L is r and P no vowel, or the text ends with "en" (the open "ir" verbs:
// ouvrir, venir).
bool StemEndsConsonantROrEn(const WORD_SNIPPET* stem);
// The text id is one of vau, val, peu, pouv, veu, voul (je vaux, je peux, je veux).
bool StemIsValPeuVeu(const WORD_SNIPPET* stem);
bool StemEndsTwoConsonants(const WORD_SNIPPET* stem);
bool StemEndsVowelSOrN(const WORD_SNIPPET* stem);
bool StemEndsEAcuteConsonant(const WORD_SNIPPET* stem);
bool StemEndsRTOrRDGroup3(const WORD_SNIPPET* stem);
bool StemEndsEn(const WORD_SNIPPET* stem);
// Whether the stem always takes a table's main row.
bool StemTakesMainEndings(const WORD_SNIPPET* stem);
bool StemEndsCev(const WORD_SNIPPET* stem);
bool StemEndsOuv(const WORD_SNIPPET* stem);
bool StemEndsVowelConsonant(const WORD_SNIPPET* stem);
bool StemEndsDOrT(const WORD_SNIPPET* stem);
// An ending that is not heard: "e", "es", "ent"... and "s", "t", "x".
bool IsMuteEnding(const WORD_SUFFIX* ending);
// The form's infix is one letter, the last of its root (appe-l-le).
bool FormDoublesRootLetter(const ASSOCIATION* form);
// The first occurrence of sought within the first length characters of
// text; null for none. An empty sought text is found at the start unless
// length is 0.
const char* FindSubstring(const char* text, int32_t length, const char* sought);

// The same tests under the names the tables and the conjugation use.
inline bool IsOpenIrRoot(const WORD_SNIPPET* stem) { return StemEndsConsonantROrEn(stem); }
inline bool IsModalOirRoot(const WORD_SNIPPET* stem) { return StemIsValPeuVeu(stem); }

//-------------------------------------------------------------------------
// [SECTION] ENDING_RULE
//-------------------------------------------------------------------------

// One infinitive class that a table serves, with the rules on the stem.
struct ENDING_RULE {
    ENDING_TAB* pTable = nullptr;
    WORD_SUFFIX* pInfinitive = nullptr;
    // The rule refuses a stem for which any of these holds...
    DYN_ARRAY<STEM_PREDICATE> aExcluding;
    // ...and accepts it only when all of these hold.
    DYN_ARRAY<STEM_PREDICATE> aRequired;

    // Empties every field but the table.
    static void Clear(ENDING_RULE* rule);
    static bool Accepts(const ENDING_RULE* rule, const WORD_SNIPPET* stem);
    static WORD_SUFFIX* GetClass(const ENDING_RULE* rule) { return rule ? rule->pInfinitive : nullptr; }
    // The predicate becomes required here, and excluding in the rule of the
    // same class of every other table of the memory with the same tense.
    static void AddFilter(ENDING_RULE* rule, STEM_PREDICATE filter);
};
using ENDING_CLASS = ENDING_RULE;

//-------------------------------------------------------------------------
// [SECTION] ENDING_TAB
//-------------------------------------------------------------------------

constexpr int32_t kPersonCount = 6;

// A plain pooled record of its memory's ENDING_TAB table.
struct ENDING_TAB {
    int32_t id = -1; // the table's slot store
    MEMORY* owner = nullptr;
    // Per person: first, second, third singular, first, second, third plural.
    WORD_SUFFIX* apEndings[kPersonCount] = {};
    WORD_SUFFIX* apAltEndings[kPersonCount] = {}; // used first when present
    DYN_ARRAY<ENDING_RULE*> aRules;
    WORD_FLAGS_t Tense;

    ENDING_TAB(MEMORY* memory, WORD_FLAGS_t tense) : owner(memory), Tense(tense) {}
    ENDING_TAB(const ENDING_TAB&) = delete;
    ENDING_TAB& operator=(const ENDING_TAB&) = delete;
    ~ENDING_TAB();

    // A new table in the memory's ENDING_TAB table; null when the pool
    // cannot supply one.
    static ENDING_TAB* Create(MEMORY* memory, WORD_FLAGS_t tense);
    // Files the six endings (a null text leaves its slot alone) in the main
    // row (row 0) or the alternative row (row 1). Nothing is created: a
    // text that is no suffix of the memory leaves its slot empty.
    static void SetEndings(ENDING_TAB* table, MEMORY* memory, WORD_FLAGS_t tense, const char* const texts[kPersonCount],
                           int32_t row);
    // The suffix takes the tense and the person and fills that slot.
    static void SetEnding(ENDING_TAB* table, WORD_FLAGS_t tense, WORD_SUFFIX* suffix, WORD_FLAGS_t person, int32_t row);
    // The ending of the mask's person: the alternative one when there is one
    // and mainOnly is 0, else the main one; null for an empty slot.
    static WORD_SUFFIX* GetEnding(const ENDING_TAB* table, WORD_FLAGS_t mask, int32_t mainOnly);
    // A new rule for the class; it excludes what the same class's rules in
    // the memory's other tables of this tense require.
    static ENDING_RULE* AddClass(ENDING_TAB* table, WORD_SUFFIX* cls);
    static ENDING_RULE* AddInfinitiveClass(ENDING_TAB* table, WORD_SUFFIX* cls) { return AddClass(table, cls); }
    // ENDING_RULE::AddFilter on the table's rule for the class, when the
    // table has that tense and such a rule.
    static void AddFilterFor(ENDING_TAB* table, STEM_PREDICATE filter, WORD_SUFFIX* cls, WORD_FLAGS_t tense);
    static void SetRule(ENDING_TAB* table, STEM_PREDICATE filter, WORD_SUFFIX* cls, WORD_FLAGS_t tense)
    {
        AddFilterFor(table, filter, cls, tense);
    }
    // The table's rule for the class; null when none.
    static ENDING_RULE* FindRule(const ENDING_TAB* table, const WORD_SUFFIX* cls);
    // The slot of a mask's person: its one person bit, else slot 0.
    static int32_t PersonSlot(WORD_FLAGS_t mask);
};

//-------------------------------------------------------------------------
// [SECTION] Look-ups and the tables of a memory
//-------------------------------------------------------------------------

namespace LEXICON {

// A new table of the tense with the six endings in its main row and one
// rule per class, in order, until the first null class (count at most).
ENDING_TAB* AddEndingTab(MEMORY* memory, WORD_FLAGS_t tense, const char* const endings[kPersonCount],
                         WORD_SUFFIX* const* classes, int32_t count);
// The first table of the memory (creation order) of exactly that tense
// with a rule for the class that accepts the stem (any rule without stem);
// null when none. The memory is the class's.
ENDING_TAB* FindEndingTab(WORD_FLAGS_t tense, WORD_SUFFIX* cls, const WORD_SNIPPET* stem);
// The ending of a verb form: the mask's tense (tenses, infinitive and the
// present participle), the table of that tense for the class and root, the
// root's person slot and row; null without table or for an empty slot.
WORD_SUFFIX* FindEnding(WORD_FLAGS_t mask, WORD_ROOT* root, WORD_SUFFIX* cls);
// Builds the memory's 24 tables. Called twice, it builds a second set; the
// first keeps being found first.
void InitConjugation(MEMORY* memory);

} // namespace LEXICON
