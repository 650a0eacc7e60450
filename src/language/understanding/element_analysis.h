// The description of one element of a word sequence (a word concept or a
// word-group concept) that the recogniser's sentence models read: the
// element's distinct meanings (at most 50) and a few grammatical role
// flags. One record may gather the meanings of several elements.
//
// Runs on the caller's thread under the memory lock it holds; nothing fails:
// missing concepts, forms or meanings only leave flags clear.
#pragma once

#include "memory/engine/word_meanings.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;

namespace TAL {

// Element flags.
constexpr uint32_t ELEM_ALL_ACTIONS = 0x01;     // every meaning kept is an action (and there is one)
constexpr uint32_t ELEM_INFINITIVE = 0x02;      // an action group whose tense and mood are the infinitive
constexpr uint32_t ELEM_AUXILIARY_B = 0x04;     // an action group conjugated with an auxiliary of kind auxilaryB
constexpr uint32_t ELEM_ARTICLE = 0x08;         // a single word that is an article and nothing else
constexpr uint32_t ELEM_HAS_PREPOSITION = 0x10; // a nominal group with a preposition
constexpr uint32_t ELEM_HAS_NOUN = 0x20;        // a nominal group with a noun (not also a preposition)
constexpr uint32_t ELEM_QUESTION_WORD = 0x40;   // the word, or a member word, means whWord
constexpr uint32_t ELEM_PRONOMINAL = 0x80;      // an action group that means, with the se before it, a pronominal verb

struct ELEMENT_INFO {
    static constexpr int32_t kMeaningsMax = 50;
    int32_t meaningCount = 0;
    CONCEPT* meanings[kMeaningsMax] = {};
    uint32_t flags = 0;
    // For a group: its first member word that has a word form.
    CONCEPT* firstMemberWord = nullptr;
};

// Adds the element's meanings not yet in the record (up to the limit) and
// sets its flags from the element, its members and its mask (for a group,
// the union of its members' masks). The record is not cleared first.
void AnalyseElement(ELEMENT_INFO* info, CONCEPT* element, WORD_FLAGS_t mask);
// True when one of the record's actions aims at a place (its defining
// relation's target is a kind of the geographic position's target): with
// the auxiliary "\xEAtre" such a verb tells a move, not a passive.
bool AimsAtPlace(const ELEMENT_INFO& info, MEMORY* memory);

} // namespace TAL
