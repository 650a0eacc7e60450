// Word concepts: the bridge between a written word and the memory. A word
// is looked up through the lexicon into its word form; every word form has
// at most one word concept "word:" + its text, a child of "word" made the
// first time it is needed, with the word types its mask names as parents
// and a meaning (a number's value, its source forms' concepts, or one taken
// from a sibling form of its root); and a concept finds back the forms that
// mean it.
//
// Index of this file:
// [SECTION] Look-up flags
// [SECTION] Look-up and word concepts
// [SECTION] Word forms of a concept
//
// Everything runs on the caller's thread under the memory lock it holds;
// temporary storage comes from the thread's frame allocator. Nothing is
// reported: what cannot be found or made gives null.
#pragma once

#include "language/understanding/word_analysis.h"

#include <cstdint>

struct RITER;

//-------------------------------------------------------------------------
// [SECTION] Look-up flags
//-------------------------------------------------------------------------

// One word the caller passes through the look-up, the tokeniser and the
// word grouping. Bits 0x01 and 0x02 are the analysis' own
// (WORD_ANALYSIS_t::kNoConjugatedForm, kNoOtherForm); no other bit reaches it.
constexpr uint32_t WORDF_ANALYSIS_BITS = 0x03;
constexpr uint32_t WORDF_NO_MEANING = 0x20;               // a new word concept gets no default meaning
constexpr uint32_t WORDF_NO_CREATE = 0x40;                // a form without word concept gives null
constexpr uint32_t WORDF_NO_NEW_MEANING_CONCEPT = 0x80;   // no new concept when no sibling gives a meaning
constexpr uint32_t WORDF_KNOWN_GROUPS_ONLY = 0x100;       // the word grouping stops after known groups
constexpr uint32_t WORDF_GROUPS_AT_START = 0x400;         // known groups only from the first word

//-------------------------------------------------------------------------
// [SECTION] Look-up and word concepts
//-------------------------------------------------------------------------

// The word form the analysis finds or makes for the text (into the caller's
// analysis when given, which the caller has cleared); null when none. The
// analysis' temporary storage is given back before the return.
ASSOCIATION* AnalyseWord(MEMORY* memory, const char* text, uint32_t flags, WORD_ANALYSIS_t* analysis);
// AnalyseWord, then the word concept of the form (WORD_ANALYSIS_t::GetConcept).
CONCEPT* FindWordConcept(MEMORY* memory, const char* text, uint32_t flags, WORD_ANALYSIS_t* analysis);
// The word concept of the text when it is a known word form (made on
// demand, flags 0), else null; nothing new is analysed.
CONCEPT* MakeWordConceptFromText(MEMORY* memory, const char* text);

// WORD_ANALYSIS_t::GetConcept(form, flags) (declared with WORD_ANALYSIS_t):
// the form's word concept: the existing one; else null under
// WORDF_NO_CREATE, else a new one (CreateWordConcept).

// The form's word concept, made when missing: a child of "word" (instance,
// truth 1.0) in the form's cluster. A number written in figures means its
// number concept and takes no word type; otherwise the word types of its
// mask become parents, and it becomes a kind of each source form's word
// concept or, without sources and unless WORDF_NO_MEANING, takes a default
// meaning (AttachDefaultMeaning, no new concept under
// WORDF_NO_NEW_MEANING_CONCEPT). An existing word concept is answered
// untouched.
CONCEPT* CreateWordConcept(ASSOCIATION* form, uint32_t flags);
// The meaning of the best sibling form on the same root (same prefix, same
// infix; an infinitive raises every sibling alike; the first best in the
// root's order); without one, unless noNewConcept, a new concept named
// like the form's text, unknown to the memory's owner.
void AttachDefaultMeaning(ASSOCIATION* form, CONCEPT* parent, int noNewConcept);
// A verb takes a verb sibling as parent, or the actions of its other
// sibling's meanings (true in both cases); a form whose suffix stands for a
// role takes that role of its sibling's actions (true when the suffix names
// one). Otherwise false.
bool DeriveMeaningFromSibling(ASSOCIATION* sibling, ASSOCIATION* form);
// The form's word concept becomes a kind of the other form's (truth 1.0);
// both are made when missing, without default meaning.
RELATION* AddWordParent(ASSOCIATION* form, ASSOCIATION* other);

//-------------------------------------------------------------------------
// [SECTION] Word forms of a concept
//-------------------------------------------------------------------------

// The next word form that means the concept and holds every bit of the
// mask (with an empty mask any form with a mask), walking the words that
// mean it (walk as FindMeaningRelation's stopBranch). The caller's
// iterator, when given, resumes the walk, so repeated calls give the
// further forms; null when the walk ends.
ASSOCIATION* GetWordFormOfConcept(CONCEPT* node, RITER* iterator, WORD_FLAGS_t mask, int walk);
