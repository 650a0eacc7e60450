// Word groups: several words of a sentence that act as one element. A group
// is a concept whose elements are its words (chained in order, see
// memory/engine/structure/groups.h) and which means something. The
// tokeniser asks MatchWordGroups whether the words at a position start a
// known group and makes a new group with MakeWordGroupConcept otherwise.
//
// Index of this file:
// [SECTION] Word runs
// [SECTION] Known groups and new groups
//
// Everything runs on the caller's thread under the memory lock it holds;
// nothing is reported: what cannot be matched or made gives null.
#pragma once

#include <cstdint>

struct CONCEPT;
struct RELATION;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Word runs
//-------------------------------------------------------------------------

// A run of words of a word sequence, as the word grouping hands it to the
// group operations.
struct WORD_RUN {
    int32_t wordCount = 0;       // set by a match: the words the known group covers
    int32_t runLength = 0;       // the words from the first one (all available ones for a match)
    CONCEPT** words = nullptr;   // the run's first entry in the sequence's concept array
    float score = 0.0f;          // 1.0 after a match
    int32_t makeNewConcept = 1;  // 1: a new group is made; 0 (a match): the known group is the group
};

//-------------------------------------------------------------------------
// [SECTION] Known groups and new groups
//-------------------------------------------------------------------------

// The longest word-group name, its NUL not counted.
constexpr int32_t kGroupNameMax = 255;

} // namespace TAL

// The known word group (a kind of "wordGroup" holding the first word) whose
// word elements are taken by the run's words in their chained order; the
// run's word count, score and make-new flag tell the match. With
// meaningRequired only groups that mean something count. Null (make-new
// flag 1) when none.
CONCEPT* MatchWordGroups(CONCEPT* first, TAL::WORD_RUN* run, int meaningRequired);

// How MakeWordGroupConcept gives a new group its meaning when the caller
// names none.
enum class GROUP_MEANING {
    kLookFor, // by analogy with the parent's elements, else built from the words of a nominal group
    kNone,    // no meaning
};

// The group of the run's runLength words: the parent itself when the run's
// make-new flag is clear (a known group); else a new concept under the
// parent (flags 0x200, truth 1.0) with the words as chained elements, named
// "WG:" + their texts joined by '+' (a word without form by its name),
// meaning the given concept, or else the one sought.
CONCEPT* MakeWordGroupConcept(CONCEPT* parent, TAL::WORD_RUN* run, CONCEPT* meaning,
                              GROUP_MEANING sought = GROUP_MEANING::kLookFor);

// The quality the adjective's word means, an attributive one ("une grande
// maison") as one said after \xEAtre ("la maison est grande"): its first
// meaning that is no action, else a new quality made for it (a kind of
// attributeAction's target) that the word is made to mean. Null without
// memory.
CONCEPT* AdjectiveQuality(CONCEPT* word);

// The group takes the meaning that the element's relation along meaning
// points to: when the element has <element, meaning, R> with R a relation
// holding the meaning, R's end where the meaning stands (the meaning itself,
// or the face of R's nested relation that holds it); else, through the
// element's best meaning a with <a, meaning, R> so, the word's best meaning c
// when it has <c, R's link, meaning>. The meaning relation made, or null.
RELATION* TransferElementMeaning(CONCEPT* word, CONCEPT* element, CONCEPT* meaning, CONCEPT* group);

// A group that is a kind of "hour" counts the hours: its time attachment
// (made when missing) holds the number (1 when negative, truncated).
void SetGroupHourCount(CONCEPT* group, double number);
