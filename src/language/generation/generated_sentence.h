// A generated sentence and its words, as far as writing a noun, an
// adjective or a participle needs them: each generated word holds the text
// of its base word form, and the sentence adds the plural and feminine
// marks the word carries in it. The sentence names the group and the
// concept that adjectives agree with.
//
// Index of this file:
// [SECTION] Generated words and sentences
// [SECTION] Plural and feminine forms
//
// Texts are Windows-1252 and hold at most 47 characters: every append is
// cut to that size.
#pragma once

#include "memory/engine/word_meanings.h"

#include <cstdint>

struct CONCEPT;

//-------------------------------------------------------------------------
// [SECTION] Generated words and sentences
//-------------------------------------------------------------------------

struct GENERATED_WORD {
    static constexpr int32_t kTextMax = 47;
    char szText[kTextMax + 1] = {};
    // The group of the sentence the word belongs to (-1 for none) and the
    // concept it stands for.
    int32_t group = -1;
    CONCEPT* pConcept = nullptr;

    // The text, cut to 47 characters.
    void SetText(const char* text);
};

// The first word form of the concept (its own, else the one it is reached
// through) whose mask holds every bit of the wish; null when none.
ASSOCIATION* GetWordFormOfConcept(CONCEPT* node, WORD_FLAGS_t wish);

struct GENERATED_SENTENCE {
    // The group whose adjectives agree with a noun, and the concept whose
    // noun form gives them its number and gender; -1 and null for none.
    int32_t agreementGroup = -1;
    CONCEPT* agreementConcept = nullptr;

    //-------------------------------------------------------------------------
    // [SECTION] Plural and feminine forms
    //-------------------------------------------------------------------------

    // Adds to the word's text (the base form's text) the plural and
    // feminine marks of the requested mask: bit 36 plural, 33 singular, 38
    // feminine, 37 masculine. Nouns take "s", "x" or "aux" and "e"/"es"
    // when they have both genders, "euse(s)" for "eur"; adjectives and
    // participles agree ("e", "es", "s"); infinitives never change.
    static void InflectWord(GENERATED_SENTENCE* sentence, const ASSOCIATION* form, GENERATED_WORD* word, int32_t group,
                            WORD_FLAGS_t mask);
    // The plural takes "x" (bijou, cheveu; not pneu, bleu, \xE9meu).
    static bool PluralTakesX(const GENERATED_SENTENCE* sentence, const ASSOCIATION* form);
    // The text ends with "x", "s" or "z": the plural is the same word.
    static bool IsInvariablePlural(const GENERATED_SENTENCE* sentence, const ASSOCIATION* form);
    // The plural ends in "aux" (cheval, travail; not festival, carnaval).
    static bool PluralTakesAux(const GENERATED_SENTENCE* sentence, const ASSOCIATION* form);
};
