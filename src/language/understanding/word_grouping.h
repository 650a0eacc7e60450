// Word grouping: runs of a sentence's word sequence replaced by single
// group elements (known expressions, noun phrases, place complements and
// coordinations), so that the recogniser's sentence models match phrases
// instead of words. Each group is a word-group concept of the memory; a
// replacement keeps the sequence's two arrays in step: the group at the
// run's first position with the union of the run's masks.
//
// Index of this file:
// [SECTION] The passes
// [SECTION] Replacing runs
// [SECTION] Coordination concepts
//
// Everything runs on the caller's thread under the memory lock it holds;
// temporary lists come from the thread's frame allocator. Nothing is
// reported: a pass that finds nothing leaves the sequence unchanged.
#pragma once

#include "language/understanding/word_groups.h"
#include "language/understanding/word_sequence.h"

#include <cstdint>
#include <string>
#include <vector>

struct CONCEPT;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] The passes
//-------------------------------------------------------------------------

// Known groups; then, unless WORDF_KNOWN_GROUPS_ONLY, noun chains,
// genitives (genitive_complements.h), places, coordinations and verbal runs
// (verbal_groups.h), in this order.
void FindWordGroups(WORD_SEQUENCE* sequence, int meaningRequired, uint32_t flags);
// Known groups at every position (only the first with
// WORDF_GROUPS_AT_START); a known group that begins with an article gives
// way to one found at the next position.
void GroupKnownWordGroups(WORD_SEQUENCE* sequence, int meaningRequired, uint32_t flags);
// Article, adjective, noun and proper-name chains of two or more elements
// become "nominalGR" groups meaning what their words build.
void GroupNounChains(WORD_SEQUENCE* sequence);
// A preposition and a following nominal element that names a place (or a
// person or thing whose place is found or made) become a "nominalGR" group
// meaning the place; "par" without a place is dropped.
void GroupPlaces(WORD_SEQUENCE* sequence);
// "X conjunction Y" with alike neighbours becomes a "verbalGroupGR" group
// meaning their coordination, or loses its conjunction.
void GroupCoordinations(WORD_SEQUENCE* sequence);

// The words a comma follows in the sentence grouped on this thread while
// the scope lives, as the tokeniser writes them: the members of a list are
// set apart by commas before its last "et" ("Pierre, Marie et Paul").
// Without a scope no word is followed by one.
class WORDS_BEFORE_COMMAS {
public:
    explicit WORDS_BEFORE_COMMAS(std::vector<std::string> words);
    ~WORDS_BEFORE_COMMAS();
    WORDS_BEFORE_COMMAS(const WORDS_BEFORE_COMMAS&) = delete;
    WORDS_BEFORE_COMMAS& operator=(const WORDS_BEFORE_COMMAS&) = delete;
};

// A comma follows the element: its last word (of a group, the last of its
// words) is one the sentence wrote before a comma, within the scope above.
bool CommaFollows(CONCEPT* element);
// The typed word's text is one the sentence wrote before a comma, within
// the scope above.
bool WrittenBeforeComma(const char* text);
// The form of the element's last word (of a group, the last of its words).
ASSOCIATION* LastWordForm(CONCEPT* element);

// The subject pronouns a coordination never stands next to: je, j, tu, il,
// on, ils (by the word form's text).
bool IsSubjectPronoun(CONCEPT* word);

//-------------------------------------------------------------------------
// [SECTION] Replacing runs
//-------------------------------------------------------------------------

// The run's group (MakeWordGroupConcept under the kind, or the known group
// itself with the run's make-new flag clear) put at the first position
// with the OR of the run's masks, the rest of the run removed. Null, the
// sequence untouched, when the run does not fit the sequence or no group
// could be made.
CONCEPT* ReplaceRunByGroup(WORD_SEQUENCE* sequence, WORD_RUN* run, CONCEPT* kindOrKnown, int32_t first,
                           CONCEPT* meaning);
CONCEPT* ReplaceRunByKnownGroup(WORD_SEQUENCE* sequence, int32_t first, int32_t wordCount, int32_t makeNew,
                                CONCEPT* known);
// The elements first to end (exclusive) grouped under the kind, or as the
// known group that matches them exactly when tryKnown. A meaning concept
// made during the current grouping is destroyed when the known group does
// not mean it.
CONCEPT* MakeGroupForRun(WORD_SEQUENCE* sequence, int32_t end, int32_t first, CONCEPT* kind, CONCEPT* meaning,
                         int tryKnown);
// The known group (with a meaning) that the run's words match exactly, or null.
CONCEPT* FindKnownGroupForRun(WORD_RUN* run);

} // namespace TAL

//-------------------------------------------------------------------------
// [SECTION] Coordination concepts
//-------------------------------------------------------------------------

// X itself when X is Y; else a new class "X/Y" under their most specific
// common ancestor (and a child of all their common ancestors) that X and Y
// are kinds of, with weights wX and wY relative to the class. Null when X
// and Y have no common ancestor.
CONCEPT* MakeCoordinationClass(CONCEPT* x, CONCEPT* y, float wX, float wY);
// The coordination class of two or more members ("X/Y/Z"): for two,
// MakeCoordinationClass with equal weights; for more, a new class under
// their most specific common ancestor, a child of each ancestor they all
// share, each member a kind of it. Null when a member is missing or they
// have no common ancestor.
CONCEPT* MakeCoordinationOfMembers(CONCEPT* const* members, int32_t count);
// As MakeCoordinationClass, with situations of a new instance of X and of
// Y instead of inheritances.
CONCEPT* MakeCoordinationAction(CONCEPT* x, CONCEPT* y, float wX, float wY);
