// The grammatical mask's named bits and fixed masks: the bits' names, the
// composite masks that the lexicon, the conjugation and the generator test and
// copy as a whole, and the word classes in their search order. The mask itself
// (WORD_FLAGS_t) and its operations are declared with the memory's lexical
// records (memory/engine/word_meanings.h); word_flags.cpp defines them.
//
// Index of this file:
// [SECTION] Named bits
// [SECTION] Composite masks
// [SECTION] Word classes
//
// Every value here is a compile-time constant: any thread may read them.
#pragma once

#include "memory/engine/word_meanings.h"

#include <cstdint>

constexpr WORD_FLAGS_t WordBit(int32_t bit)
{
    return WORD_FLAGS_t::FromBits(uint64_t{1} << bit);
}

//-------------------------------------------------------------------------
// [SECTION] Named bits
//-------------------------------------------------------------------------

// The names are the word editor's labels. Bits 11-13, 28, 41, 42, 44, 46-48,
// 50, 51 and 55-63 have none.
constexpr WORD_FLAGS_t bNoun = WordBit(0);
constexpr WORD_FLAGS_t bVerb = WordBit(1);
constexpr WORD_FLAGS_t bAdverb = WordBit(2);
constexpr WORD_FLAGS_t bAdjective = WordBit(3);
constexpr WORD_FLAGS_t bArticle = WordBit(4);
constexpr WORD_FLAGS_t bPrep = WordBit(5);
constexpr WORD_FLAGS_t bPronoun = WordBit(6);
constexpr WORD_FLAGS_t bConjunction = WordBit(7);
constexpr WORD_FLAGS_t bInvariable = WordBit(8);
constexpr WORD_FLAGS_t bPropername = WordBit(9);
constexpr WORD_FLAGS_t bInterjection = WordBit(10);
// On the root of a number.
constexpr WORD_FLAGS_t kNumberRootBit = WordBit(11);
// On a suffix: it agrees with a root through a shared verb group.
constexpr WORD_FLAGS_t kVerbGroupSuffixBit = WordBit(14);
constexpr WORD_FLAGS_t bFutureInd = WordBit(15);
constexpr WORD_FLAGS_t bPresentInd = WordBit(16);
constexpr WORD_FLAGS_t bPastContInd = WordBit(17);
constexpr WORD_FLAGS_t bPastInd = WordBit(18);
constexpr WORD_FLAGS_t bPresentCond = WordBit(19);
constexpr WORD_FLAGS_t bPresentSub = WordBit(20);
constexpr WORD_FLAGS_t bPresentImp = WordBit(21);
constexpr WORD_FLAGS_t bPastPart = WordBit(22);
constexpr WORD_FLAGS_t bPresentPart = WordBit(23);
constexpr WORD_FLAGS_t bInfinitive = WordBit(24);
constexpr WORD_FLAGS_t bGroup1 = WordBit(25);
constexpr WORD_FLAGS_t bGroup2 = WordBit(26);
constexpr WORD_FLAGS_t bGroup3 = WordBit(27);
constexpr WORD_FLAGS_t bMBAux = WordBit(29);
constexpr WORD_FLAGS_t bAuxBe = WordBit(30);
constexpr WORD_FLAGS_t bPers1 = WordBit(31);
constexpr WORD_FLAGS_t bPers2 = WordBit(32);
constexpr WORD_FLAGS_t bPers3 = WordBit(33);
constexpr WORD_FLAGS_t bPers1P = WordBit(34);
constexpr WORD_FLAGS_t bPers2P = WordBit(35);
constexpr WORD_FLAGS_t bPers3P = WordBit(36);
constexpr WORD_FLAGS_t bGenderM = WordBit(37);
constexpr WORD_FLAGS_t bGenderF = WordBit(38);
constexpr WORD_FLAGS_t bQtyOne = WordBit(39);
constexpr WORD_FLAGS_t bQtyMul = WordBit(40);
constexpr WORD_FLAGS_t bRef = WordBit(43);
constexpr WORD_FLAGS_t bPossessive = WordBit(45);
constexpr WORD_FLAGS_t bPrevVerb = WordBit(49);
// A pronoun that closes a negation in its own place (rien, personne).
constexpr WORD_FLAGS_t bNegativePronoun = WordBit(50);
constexpr WORD_FLAGS_t bPronomVerb = WordBit(52);
constexpr WORD_FLAGS_t bFigure = WordBit(53);
// On a root that the word analysis made by itself.
constexpr WORD_FLAGS_t kAnalysisRootBit = WordBit(54);
// On a root made for a word of the table of nouns (noun_readings.h): it
// holds that word's forms and is never a piece of another word's cut, so
// that a word read from the table changes no later word's analysis.
constexpr WORD_FLAGS_t kNounTableRootBit = WordBit(55);
// On a base form that the table of nouns made for the forms read from it
// (the noun alarme of alarmes): its own text is analysed as if it were not
// stored, so that it reads the same before and after them (alarme, a form
// of alarmer, stays the verb's).
constexpr WORD_FLAGS_t kNounTableBaseBit = WordBit(56);

// The editor's label of each named bit, in bit order.
struct WORD_FLAG_LABEL {
    int32_t bit;
    const char* label;
};
constexpr int32_t kWordFlagLabelCount = 41;
extern const WORD_FLAG_LABEL kWordFlagLabels[kWordFlagLabelCount];
// The bit a label names; -1 for no label.
int32_t WordFlagBitOfLabel(const char* label);

//-------------------------------------------------------------------------
// [SECTION] Composite masks
//-------------------------------------------------------------------------

constexpr WORD_FLAGS_t VERB_GROUP_MASK = bGroup1.Or(bGroup2).Or(bGroup3);
constexpr WORD_FLAGS_t PERSON_MASK = bPers1.Or(bPers2).Or(bPers3).Or(bPers1P).Or(bPers2P).Or(bPers3P);
constexpr WORD_FLAGS_t GENDER_MASK = bGenderM.Or(bGenderF);
constexpr WORD_FLAGS_t NOUN_MASK = bNoun;
// What an analysed verb form takes from its root.
constexpr WORD_FLAGS_t VERB_FORM_MASK = bVerb.Or(bAuxBe).Or(bPronomVerb);
// Every tense and mood but the present participle.
constexpr WORD_FLAGS_t TENSE_MASK = bFutureInd.Or(bPresentInd)
                                        .Or(bPastContInd)
                                        .Or(bPastInd)
                                        .Or(bPresentCond)
                                        .Or(bPresentSub)
                                        .Or(bPresentImp)
                                        .Or(bPastPart)
                                        .Or(bInfinitive);
// What an analysed verb form takes from its suffix.
constexpr WORD_FLAGS_t TENSE_PERSON_MASK = TENSE_MASK.Or(PERSON_MASK);
// The number bits.
constexpr WORD_FLAGS_t NUMBER_MASK = bQtyOne.Or(bQtyMul);
// A word's categories: bits 0 to 10 and bFigure.
constexpr WORD_FLAGS_t CATEGORY_MASK = WORD_FLAGS_t::FromBits(0x7FF).Or(bFigure);

// The same masks under the names the analysis and the generator use.
constexpr WORD_FLAGS_t VERB_GROUPS = VERB_GROUP_MASK;
constexpr WORD_FLAGS_t PERSONS = PERSON_MASK;
constexpr WORD_FLAGS_t GENDERS = GENDER_MASK;
constexpr WORD_FLAGS_t NOUN_ONLY = NOUN_MASK;
constexpr WORD_FLAGS_t ROOT_VERB_FEATURES = VERB_FORM_MASK;
constexpr WORD_FLAGS_t TENSES = TENSE_MASK;
constexpr WORD_FLAGS_t SUFFIX_VERB_FEATURES = TENSE_PERSON_MASK;

static_assert(VERB_GROUPS.Bits() == 0x000000000E000000u);
static_assert(PERSONS.Bits() == 0x0000001F80000000u);
static_assert(GENDERS.Bits() == 0x0000006000000000u);
static_assert(ROOT_VERB_FEATURES.Bits() == 0x0010000040000002u);
static_assert(TENSES.Bits() == 0x00000000017F8000u);
static_assert(SUFFIX_VERB_FEATURES.Bits() == 0x0000001F817F8000u);

//-------------------------------------------------------------------------
// [SECTION] Word classes
//-------------------------------------------------------------------------

// For each word class, the features that a word of that class may keep.
constexpr WORD_FLAGS_t CLASS_NOUN = bNoun.Or(GENDER_MASK).Or(bPossessive);
constexpr WORD_FLAGS_t CLASS_VERB = {};
constexpr WORD_FLAGS_t CLASS_ADVERB = bAdverb;
constexpr WORD_FLAGS_t CLASS_ADJECTIVE = CLASS_NOUN.Or(bAdjective);
constexpr WORD_FLAGS_t CLASS_PRONOUN = bPronoun.Or(PERSON_MASK);
constexpr WORD_FLAGS_t CLASS_ARTICLE = CLASS_NOUN.Or(bArticle).Or(bPrep);
constexpr WORD_FLAGS_t CLASS_PREP = bNoun.Or(bPrep).Or(GENDER_MASK);
constexpr WORD_FLAGS_t CLASS_CONJUNCTION = bConjunction;
constexpr WORD_FLAGS_t CLASS_INVARIABLE = bInvariable;
constexpr WORD_FLAGS_t CLASS_PROPERNAME = bPropername;
constexpr WORD_FLAGS_t CLASS_INTERJECTION = bInterjection;

static_assert(CLASS_NOUN.Bits() == 0x0000206000000001u);
static_assert(CLASS_ADJECTIVE.Bits() == 0x0000206000000009u);
static_assert(CLASS_ARTICLE.Bits() == 0x0000206000000031u);
static_assert(CLASS_PREP.Bits() == 0x0000006000000021u);
static_assert(CLASS_PRONOUN.Bits() == 0x0000001F80000040u);

// The classes in the order WORD_FLAGS_t::ClassOf searches them: a mask that
// is both noun and article is of the noun class. The verb class, empty,
// closes the list and never matches.
constexpr int32_t kWordClassCount = 10;
constexpr WORD_FLAGS_t WORD_CLASS_TABLE[kWordClassCount] = {
    CLASS_NOUN,   CLASS_ADVERB,      CLASS_ADJECTIVE,  CLASS_PRONOUN,    CLASS_ARTICLE,
    CLASS_PREP,   CLASS_CONJUNCTION, CLASS_INVARIABLE, CLASS_PROPERNAME, CLASS_INTERJECTION,
};

// The longest canonical text of a mask, and the buffer that holds it.
constexpr int32_t kWordFlagsTextMax = 348;
constexpr int32_t kWordFlagsTextBuffer = 512;
