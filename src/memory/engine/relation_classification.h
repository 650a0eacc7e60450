// Relation classification and derivation with bindings: variable bindings
// between pattern concepts and the concepts that fill them, the derivation of
// new relations from patterns under bindings, the backtracking search that
// scores bindings by the truths of the matched relations, the classification
// of a relation under the best-satisfied action class with the derivation of
// that class's results, and the alignment of an action with its class.
//
// Everything runs under the memory lock held by the caller and reports no
// error: nothing found gives null, 0 or an unchanged set.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/concept.h"

#include <cstdint>

// One binding: the variable (a pattern concept) is filled by the value.
// Kept as a plain record: a binding lives only as long as its set, so the
// memory is not filled with binding relations that nobody reads again.
struct BINDING_t {
    CONCEPT* value = nullptr;
    CONCEPT* variable = nullptr;
};

struct BINDING_SET {
    DYN_ARRAY<BINDING_t> bindings;
    int32_t exact = 0;
};

// Deep or cyclic data ends a walk here with a failure result.
constexpr int32_t kMaxBindingChain = 32;
constexpr int32_t kMaxPatterns = 64;

// Bindings.
void Bind(BINDING_SET* set, CONCEPT* variable, CONCEPT* value);
void BindAll(BINDING_SET* set, CONCEPT* const* variables, CONCEPT* const* values, int32_t count);
void BindDefinitionEnds(const RELATION_DATA_t* relation, const RELATION_DATA_t* pattern, BINDING_SET* set);
CONCEPT* LookupBinding(const BINDING_SET* set, CONCEPT* element);
void CopyBindings(BINDING_SET* destination, const BINDING_SET* source);
void ClearBindings(BINDING_SET* set);

// Derivation.
void BuildDerivedEnds(const RELATION_DATA_t* relation, BINDING_SET* set, float truth, INTERFACEABLE* ends[4],
                      DYN_ARRAY<CONCEPT*>* created);
RELATION* CreateDerivedRelation(const RELATION_DATA_t* relation, BINDING_SET* set, float truth,
                                DYN_ARRAY<CONCEPT*>* created);
RELATION* DeriveRelation(const RELATION_DATA_t* relation, const RELATION_DATA_t* pattern,
                         const RELATION_DATA_t* patternRecord, float truth, BINDING_SET* set);
int32_t DeriveResultRelation(RELATION* relation, const RELATION_DATA_t* pattern, const RELATION_DATA_t* patternRecord,
                             BINDING_SET* set, DYN_ARRAY<RELATION*>* output, float truth);

// Search and classification. The match stack holds the relation matched to
// each pattern, null for a negated pattern satisfied by absence.
using MATCH_STACK = DYN_ARRAY<RELATION*>;
CONCEPT* FindNextBindableRelation(DYN_ARRAY<RELATION*>* patterns, int32_t start, const BINDING_SET* set,
                                  RELATION_DATA_t* out);
// Score of a complete match of the patterns by the stack.
float ScoreMatch(const DYN_ARRAY<RELATION*>* patterns, const MATCH_STACK* stack);
void SearchBestBinding(int32_t index, float* best, DYN_ARRAY<RELATION*>* patterns, BINDING_SET* set,
                       MATCH_STACK* stack, DYN_ARRAY<BINDING_SET*>* bindingsOut, DYN_ARRAY<MATCH_STACK*>* stacksOut,
                       int32_t* bestIndex, DYN_ARRAY<RELATION*>* leftovers);
float ScorePreconditions(BINDING_SET* set, DYN_ARRAY<RELATION*>* patterns, DYN_ARRAY<BINDING_SET*>* bindingsOut,
                         DYN_ARRAY<MATCH_STACK*>* stacksOut, int32_t* bestIndex, DYN_ARRAY<RELATION*>* leftovers);
// Frees the copies the search appended to its output lists.
void ReleaseSearchOutputs(DYN_ARRAY<BINDING_SET*>* bindings, DYN_ARRAY<MATCH_STACK*>* stacks);
int32_t ClassifyRelation(RELATION* relation, int withResults);
void ReclassifyNeighbours(RELATION* relation);
CONCEPT* AlignImpliedAction(INTERFACEABLE* element, RELATION* relation);
