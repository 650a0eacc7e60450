// Words for a concept: a text, an analysed token or an analysed word made a
// word meaning the concept (<word, meanAction, concept>, the CONCEPT
// operations AddWordForText, AddWordForToken and AddWordForWord), and the
// least stand-ins of the lexicon's look-up that they use.
//
// Index of this file:
// [SECTION] The lexicon's look-up
// [SECTION] Word forms (stand-ins of the lexicon)
// [SECTION] Words for a concept
//
// The lexicon, when the program installs it, answers the look-ups through
// the hook table below. Without it a word form is only its text: the analysis
// takes a text of one to 47 characters (the lexicon's word length) as its own
// form and refuses every other, and the word concept of a form is the
// concept "word:" + its text under "word" (the one FindWordByText finds).
// Everything runs under the memory lock held by the caller and reports no
// error: a refused text or a missing handle gives null and creates nothing.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] The lexicon's look-up
//-------------------------------------------------------------------------

// Filled by the lexicon (InstallLexiconHooks); an empty entry leaves the
// stand-in in charge. The flags are the lexicon's look-up flags (the
// kWordf* values below are theirs too).
struct WORD_LOOKUP_HOOKS {
    // The word concept of the text as the lexicon analyses it; null when none.
    CONCEPT* (*findWordConcept)(MEMORY* memory, const char* text, uint32_t flags) = nullptr;
    // Appends the concepts of the sentence's words and word groups; their count.
    int32_t (*tokenize)(MEMORY* memory, const char* text, FRAME_ARRAY<CONCEPT*>* words, uint32_t flags) = nullptr;
    // A new word group of the words under the category, meaning the concept
    // (one the lexicon builds from the words when null).
    CONCEPT* (*makeWordGroup)(CONCEPT* category, const FRAME_ARRAY<CONCEPT*>* words, CONCEPT* meaning) = nullptr;
};
WORD_LOOKUP_HOOKS& GetWordLookupHooks();

//-------------------------------------------------------------------------
// [SECTION] Word forms (stand-ins of the lexicon)
//-------------------------------------------------------------------------

// The longest word form text, its NUL not counted.
constexpr int32_t kWordFormTextMax = 47;

// Look-up flags the stand-ins read (the analysis bits 0x01 and 0x02 forbid
// new forms, and the stand-in makes none).
constexpr uint32_t kWordfNoMeaning = 0x20; // a new word concept gets no default meaning
constexpr uint32_t kWordfNoCreate = 0x40;  // a form without word concept gives null
// How AddWordForText looks its text up.
constexpr uint32_t kWordForTextLookup = 0x38;

// The analysed form of a word: its text in the memory it was analysed for.
struct WORD_FORM {
    MEMORY* memory = nullptr;
    char szText[kWordFormTextMax + 1] = {};
};

// Fills form with the form of the text and answers it; null, form untouched,
// for an empty text, one over kWordFormTextMax characters, or a null
// argument.
WORD_FORM* AnalyseWord(MEMORY* memory, const char* text, uint32_t flags, WORD_FORM* form);
// The word concept of the form: the lexicon's for the form's text when it
// is installed; else the existing "word:" concept of its text, else a new
// one under "word" (instance, truth 1.0) unless kWordfNoCreate.
CONCEPT* GetWordFormConcept(const WORD_FORM* form, uint32_t flags);
// AnalyseWord, then the word concept of the form; null when the analysis fails.
CONCEPT* FindWordConcept(MEMORY* memory, const char* text, uint32_t flags);

//-------------------------------------------------------------------------
// [SECTION] Words for a concept
//-------------------------------------------------------------------------

// The operations are CONCEPT's (declared in memory/model/concept.h, defined
// in word_for_concept.cpp). Each call makes a new meaning relation: a word
// given twice to one concept keeps one word concept and gets two relations.
//
//   CONCEPT::AddWordForText(node, text)   -> <word, meanAction, node>
//   CONCEPT::AddWordForToken(token, node) -> the token's word, now meaning node
//   CONCEPT::AddWordForWord(node, text)   -> the word of the analysed text,
//                                            now meaning node; null, nothing
//                                            made, when the analysis fails
