// The concept window: the part of a description window that shows and edits
// one concept (the display callback of CONCEPT). Name and renaming, identity,
// a small bench of inheritance and relation queries, powers and flags, the
// relation list (detail trees or generated sentences), parents, children,
// the closest concepts, words and meanings, the actuator of an action and,
// last, the comparison of two concepts.
//
// Runs on the viewer's thread under the memory lock held by the memory
// window; takes no lock of its own.
//
// Index of this file:
// [SECTION] Window
// [SECTION] Pieces
// [SECTION] Closest concepts
// [SECTION] Actuators
#pragma once

#include "core/dyn_array.h"
#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct CONCEPT_SEARCH_STATE;
struct CONCEPT_WINDOW_TEST_INPUTS;
struct ImGuiContext;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

// Bits of ICONCEPT_UIDATA::uiFlags.
constexpr uint32_t kConceptRenameMode = 0x1;
constexpr uint32_t kConceptRawMode = 0x2;

// Room of a typed concept name.
constexpr int32_t kConceptNameInputSize = 256;

// The display callback of CONCEPT; answers 0.
int32_t DisplayConcept(CONCEPT* node);

//-------------------------------------------------------------------------
// [SECTION] Pieces
//-------------------------------------------------------------------------

// "OVFlags : " and the name of every set concept flag, in bit order.
void DrawConceptFlags(ImGuiContext* ui, uint32_t flags);
// "MaxDepth", "Up Power" and "Local Power (L +IL)" in three columns.
void DrawConceptPowers(CONCEPT* node);
// The tooltip of the previous item: the element's update, its author and date.
void DrawUpdateHistory(INTERFACEABLE* element, MEMORYGUI_CONTEXT* context);

// A test of the "Tests" section: label, a concept search, and " = true" or
// " = false" from test(node, found).
using CONCEPT_TEST = int32_t (*)(CONCEPT* node, CONCEPT* other);
void DrawBoolValue(CONCEPT_SEARCH_STATE* search, MEMORYGUI* viewer, const char* label, CONCEPT* node,
                   CONCEPT_TEST test);
// "HasRelation ??? :": link, target and fourth end searched; the hit and the
// relations it came through, or "NULL".
void DrawHasRelation(CONCEPT_WINDOW_TEST_INPUTS* tests, MEMORYGUI* viewer, CONCEPT* node);

//-------------------------------------------------------------------------
// [SECTION] Closest concepts
//-------------------------------------------------------------------------

// The concepts most similar to a concept, cached in its PROXIMITY_DATA while
// the list is shown: recomputed when the list is empty or the memory's
// concept table has another element count or next free identifier than when
// it was made. Every other concept with its similarity (mode 2), sorted by
// decreasing similarity, equal values in table order.
struct PROXIMITY_DATA;
void ComputeClosestConcepts(PROXIMITY_DATA* proximity, CONCEPT* node);

//-------------------------------------------------------------------------
// [SECTION] Actuators
//-------------------------------------------------------------------------

// The actuator exports of the program whose name holds text (more than two
// characters typed; fewer list nothing), in export order.
void ListActuatorExports(const char* text, DYN_ARRAY<const char*>* out);
// The actuator callback exported under the name, or null (an export of
// another kind answers null).
void* ResolveActuatorExport(const char* name);
