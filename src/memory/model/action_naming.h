// Naming of the parts of an action: the name prefix before a word ("eat" of
// "eatAction"), the memory's seven role concepts whose names are the suffixes
// of role names, and the timings of the timed creations the table importer
// uses. The memory methods of the same family (MEMORY::FindNamedChild, the
// timed creations, MEMORY::SetFourthEnd) are declared with MEMORY.
//
// Callers hold the memory lock; the timing lists belong to the calling thread.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct INTERFACEABLE;
struct MEMORY;

// Number of role indices (0 subject ... 6 place).
inline constexpr int32_t kRoleCount = 7;

// The length of the element's name before the last occurrence of word that
// starts after the name's first character, or the whole name's length when
// there is none (0 without a name). With a buffer, that prefix is copied into
// it, cut to size - 1 characters and terminated.
int32_t ActionNamePrefix(const char* word, INTERFACEABLE* element, char* buffer, int32_t size);

// The role concept of an index: "Actor", "Action", "Target", "Packet",
// "Tool", "Result", then the target of "geoPosAction"'s definition; null for
// an index outside 0..6 or a memory that holds no such concept.
CONCEPT* GetRoleConcept(MEMORY* memory, int32_t index);
// The text that names a role: the role concept's name, else the name of its
// handle (the same text), else "" (a place role without geoPosAction).
const char* RoleConceptName(MEMORY* memory, int32_t index);

// Creation times in microseconds appended by MEMORY::CreateConceptTimed and
// MEMORY::CreateRelationTimed on this thread. Each list keeps at most
// kMaxCreationTimings entries: later timings are dropped.
inline constexpr int32_t kMaxCreationTimings = 1 << 20;
DYN_ARRAY<float>& ConceptCreationTimings();
DYN_ARRAY<float>& RelationCreationTimings();
// Empties both lists of this thread and reserves room for reserve entries each.
void ResetCreationTimings(int32_t reserve);
