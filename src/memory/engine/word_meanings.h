// Word meanings, lexical tests and negation-aware inheritance: the memory's
// fixed operations on the meaning relation <word, meanAction, meaning>
// (iterate, choose, add, find), the small tests the language layers ask of a
// word concept (verbal, nominal, word type, lexical association, word group),
// the is-a test that respects negated relations, and the word concepts and
// word groups that give a concept a text value.
//
// Index of this file:
// [SECTION] Lexical records
// [SECTION] Meanings (word_meanings.cpp)
// [SECTION] Lexical tests (lexical_tests.cpp)
// [SECTION] Negation-aware inheritance (negated_is_a.cpp)
// [SECTION] Words of a text (text_value.cpp)
//
// Everything runs under the memory lock held by the caller and reports no
// error: a missing relation gives the null pair (whose entry is the shared end
// entry), null or 0.
#pragma once

#include "core/frame_array.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;
struct RITER;
struct ACTUATOR;

//-------------------------------------------------------------------------
// [SECTION] Lexical records
//-------------------------------------------------------------------------

// The 64-bit grammatical mask of a word form, low word first.
struct WORD_FLAGS_t {
    uint32_t low = 0;
    uint32_t high = 0;

    bool Shares(const WORD_FLAGS_t& other) const { return (low & other.low) || (high & other.high); }
    WORD_FLAGS_t And(const WORD_FLAGS_t& other) const { return {low & other.low, high & other.high}; }
    bool operator==(const WORD_FLAGS_t& other) const { return low == other.low && high == other.high; }
    // The article bit, or the noun, adjective or proper-name bit.
    static bool IsNominal(const WORD_FLAGS_t& mask);
};

// Low-word bits the lexical tests read.
constexpr uint32_t kWordNoun = 0x1;
constexpr uint32_t kWordVerb = 0x2;
constexpr uint32_t kWordAdjective = 0x8;
constexpr uint32_t kWordArticle = 0x10;
constexpr uint32_t kWordProperName = 0x200;
// The part of an association mask that tells a word's type.
constexpr WORD_FLAGS_t kWordTypeBits = {0x7FF, 0x200000};

// The lexical association of a word concept: the grammatical mask of its
// form. Only the mask is kept here; the lexicon's other fields are its own.
struct ASSOCIATION : INTERFACEABLE {
    WORD_FLAGS_t mask;

    explicit ASSOCIATION(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    // A new association in the memory's ASSOCIATION table; null when the
    // pool cannot supply one.
    static ASSOCIATION* Create(vMEMORY* memory, WORD_FLAGS_t mask);
    // The element itself when it is one, else the association of its cluster.
    static ASSOCIATION* GetInterface(INTERFACEABLE* element);
};

// A named word type: the class (its cluster's concept) of the words whose
// association mask shares a bit with its mask.
struct WORD_TYPE : INTERFACEABLE {
    WORD_FLAGS_t mask;

    explicit WORD_TYPE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;

    static WORD_TYPE* Create(vMEMORY* memory, WORD_FLAGS_t mask);
    static WORD_TYPE* GetInterface(INTERFACEABLE* element);
};

// Completes the two types the object model registered in their least form;
// runs at start-up, may be called again.
void RegisterLexicalRecordTypes();

//-------------------------------------------------------------------------
// [SECTION] Meanings (word_meanings.cpp)
//-------------------------------------------------------------------------

// {entry, meaning}; the null pair marks the end.
using MEANING_PAIR = RELATION_PAIR;

// The next meaning relation of the word through the caller's iterator (a
// local one without): a fresh iterator on the default filter is narrowed to
// meanAction; the relation that defines meanAction is never answered.
MEANING_PAIR* NextMeaning(CONCEPT* word, MEANING_PAIR* out, RITER* iterator);
MEANING_PAIR* GetFirstMeaning(CONCEPT* word, MEANING_PAIR* out);
// The meaning of the strongest meaning relation; a more specific meaning
// keeps its place against a stronger one it is a kind of.
CONCEPT* GetBestMeaning(CONCEPT* word);
// <word, meanAction, meaning>, truth 1.0, the given creation flags.
RELATION* AddMeaning(CONCEPT* word, CONCEPT* meaning, int32_t flags);
// The relation <word, meanAction, meaning> of truth 1.0 among the word's own.
MEANING_PAIR* FindMeaning(MEANING_PAIR* out, CONCEPT* word, CONCEPT* meaning);
// 1 when every meaning is an action (concept flag 0x20), or there is none.
int32_t HasOnlyActionMeanings(CONCEPT* word);
// {utterance entry, sentence}: the sentence meaning the concept that the
// speaker said to the listener (default: the utterance link's target role).
MEANING_PAIR* FindUtteranceMeaning(CONCEPT* node, MEANING_PAIR* out, CONCEPT* speaker, CONCEPT* listener,
                                   CONCEPT** linkOut);
// A new word instance meaning the concept's target role, the text as its
// value; answers <value, followAction, word>.
RELATION* CreateWordForTarget(CONCEPT* node, const char* text);
// The word-form concept "word:" + text; null for a text over 250 characters.
CONCEPT* FindWordByText(MEMORY* memory, const char* text);
constexpr int32_t kWordTextMax = 250;

//-------------------------------------------------------------------------
// [SECTION] Lexical tests (lexical_tests.cpp)
//-------------------------------------------------------------------------

int32_t IsVerbalWord(CONCEPT* node);
int32_t IsNominalWord(CONCEPT* node);
int32_t IsSimpleWordType(const WORD_FLAGS_t& mask);
// The association mask's type bits; without association {1, 0} for a kind
// of "nominalGR", else {0, 0}. Written to out when given.
WORD_FLAGS_t GetWordTypeMask(CONCEPT* node, WORD_FLAGS_t* out);
// Makes the concept a child of exactly the word types sharing a mask bit
// (the concept's association mask without a mask).
void SyncWordTypeParents(CONCEPT* node, const WORD_FLAGS_t* mask);
// The association of the concept, else of its nearest ancestor (depth first,
// parents in array order; only kinds of cls when given). Null for none, and
// when the walk meets a cycle deeper than the walk allows.
ASSOCIATION* FindAssociation(CONCEPT* node, CONCEPT* cls);
ASSOCIATION* GetWordAssociation(CONCEPT* node);
// The "wordGroup" that holds the element, through the caller's iterator.
CONCEPT* GetWordGroupOf(CONCEPT* element, RITER* iterator);
// The next element of class "word" of the group; null at the end.
CONCEPT* NextWordOfGroup(CONCEPT* group, RITER* iterator);
// The successor of the element in the group that the word is a kind of;
// score 1.0 when found.
CONCEPT* FindFollowingWord(CONCEPT* element, CONCEPT* word, CONCEPT* group, float* score);
// Appends the element (or a new instance of it) to the group; the element added.
CONCEPT* AddWordToGroup(CONCEPT* group, CONCEPT* element, int makeInstance);
// 1 when an "Actor" element of the group is, or is grouped in, a word meaning the element.
int32_t GroupHoldsWordFor(CONCEPT* group, CONCEPT* element);
constexpr int32_t kGroupWordsMax = 10;

//-------------------------------------------------------------------------
// [SECTION] Negation-aware inheritance (negated_is_a.cpp)
//-------------------------------------------------------------------------

// Null truth: |truth| below this.
constexpr float kNullTruth = 0.0001f;
// The element has a relation face of truth < 0 (or null with the flag).
int32_t IsNegatedRelation(INTERFACEABLE* element, int nullCounts);
// The negative-inheritance test for a negated relation concept, else IsA.
int32_t IsAOrNegated(CONCEPT* node, CONCEPT* parent, int nullCounts);

//-------------------------------------------------------------------------
// [SECTION] Words of a text (text_value.cpp)
//-------------------------------------------------------------------------

namespace TAL {
// Appends the word concept of each word of the text (separated by blanks and
// punctuation), each found or made as the word form "word:" + its text under
// "word"; the count of words appended.
int32_t Tokenize(MEMORY* memory, const char* text, FRAME_ARRAY<CONCEPT*>* words, uint32_t options);
} // namespace TAL

// A new word group under the category with the words as its chained
// elements, named "WG:" + the words' texts joined by '+', meaning the concept
// (when given); null when the category is null.
CONCEPT* MakeWordGroupConcept(CONCEPT* category, const FRAME_ARRAY<CONCEPT*>* words, CONCEPT* meaning);
