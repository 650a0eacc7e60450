// Concept comparison over weighted chains: how two concepts stand under a
// comparison link whose relations read <subject, link, T, P> as "T link P".
// CONCEPT::Compare first looks for a chain of comparison relations already in
// the memory that orders them; without one it infers the order from the
// values attached to the concepts met along comparison chains and records the
// conclusion as a new relation. The outcome stays in the memory's comparison
// context (memory/model/comparison_context.h).
//
// Vocabulary: the comparison link L, the opposite link O (related to the given
// link through "oppositionAction"), the comparison class K (nearest common
// ancestor of the given link and O) and the search link E (K, else L). A
// comparison relation is one whose link is a kind of E. In such a relation a
// concept X is "above" the other end when the link is a kind of L with X at T
// and truth > 0 or X at P and truth <= 0, or the link is a kind of O with X
// at P and truth > 0 or X at T and truth <= 0.
//
// Everything runs under the memory lock held by the caller and reports no
// error: a failure answers 0, null or the undecided code. Chains and walks
// mark the concepts they enter, so a cycle ends; one deeper than
// kMaxComparisonDepth ends the comparison without a result.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/comparison_context.h"
#include "memory/model/concept.h"

#include <cstdint>

// How deep a chain or a walk may run before the comparison gives up.
constexpr int32_t kMaxComparisonDepth = 128;
// History records one comparison keeps at most; later steps are not recorded.
constexpr int32_t kMaxComparisonHistory = 4096;
// Concept flag of a comparison link that inverts every threshold test.
constexpr uint32_t kConceptInvertedComparison = 0x8000;
// The band of "about equal" value comparisons.
constexpr float kComparisonLow = 0.4f;
constexpr float kComparisonHigh = 0.6f;

// Outcome codes of the inference steps.
enum COMPARISON_CODE : int32_t {
    COMPARISON_BELOW = 0,     // the current concept is below a collected one (<collected, L, current> made)
    COMPARISON_EQUAL = 1,     // their values are about equal (nothing made)
    COMPARISON_ABOVE = 2,     // the current concept is above a collected one (<current, L, collected> made)
    COMPARISON_UNDECIDED = 3, // the walk goes on
};
// Walk kinds: towards the concepts above the current one, or below it.
constexpr int32_t kComparisonWalkUp = 2;
constexpr int32_t kComparisonWalkDown = 3;
// Walk modes.
constexpr int32_t kComparisonCollect = 0;
constexpr int32_t kComparisonCheck = 1;

// 1 when a chain of comparison relations leads down from `from` to `to` (or to
// a class `to` is a kind of), else 0. The search spreads a fresh walk mark
// from `from` over the concepts it enters. With a target, reaching the target also answers 1.
// *tooDeep (when given) is set to 1 when the chain ran deeper than the limit
// (the answer is then 0).
int32_t FindComparisonChain(CONCEPT* from, CONCEPT* to, const COMPARISON_LINKS* links, CONCEPT* target,
                            int32_t* tooDeep = nullptr);

// The inference from values: collect below a, check above b; when that does
// not decide, collect below b and check above a. The relation made, or null.
RELATION* InferComparison(COMPARISON_CONTEXT* context, CONCEPT* a, CONCEPT* b, const COMPARISON_LINKS* links,
                          int32_t direction);

// One walk from start (kind 2 up, 3 down; mode 0 collect, 1 check): the
// outcome code 0..3 of the step that ended it, 3 when none did.
int32_t WalkComparison(COMPARISON_CONTEXT* context, DYN_ARRAY<INTERFACEABLE*>* values, DYN_ARRAY<CONCEPT*>* concepts,
                       const COMPARISON_LINKS* links, CONCEPT* start, int32_t kind, int32_t mode, CONCEPT* a,
                       CONCEPT* b, int32_t direction);

// The check of the current concept's value against the collected ones; the
// outcome code (a relation made for 0 and 2 becomes the context's result).
int32_t CheckAgainstCollected(COMPARISON_CONTEXT* context, DYN_ARRAY<INTERFACEABLE*>* values,
                              DYN_ARRAY<CONCEPT*>* concepts, INTERFACEABLE* value, CONCEPT* link, CONCEPT* a,
                              CONCEPT* b, CONCEPT* current, int32_t direction);

// 1 when no listed value has the new value's type; otherwise the listed pair
// of that type may be replaced by the more extreme new one (record's code 0)
// or kept (code 3), and 0 is answered.
int32_t KeepExtremeValue(DYN_ARRAY<INTERFACEABLE*>* values, DYN_ARRAY<CONCEPT*>* concepts, INTERFACEABLE* value,
                         CONCEPT* current, int32_t direction, COMPARISON_HISTORY* record);

// How a listed value stands to another: 1.0 greater, 0.0 smaller, 0.5 equal
// (the attachment's own comparison with mode 1); -1 when they do not compare.
float CompareComparisonValues(INTERFACEABLE* listed, INTERFACEABLE* value);

// The value element of the concept under the measure link: the class of
// values is M's result role (made when missing), the valued element the
// concept's related element of that class, and its value the first member of
// its cluster of another type, else its number's value; null when none.
INTERFACEABLE* GetComparisonValue(CONCEPT* measure, CONCEPT* node);

// The link related to link through "oppositionAction", or null.
CONCEPT* GetOppositeLink(CONCEPT* link);
