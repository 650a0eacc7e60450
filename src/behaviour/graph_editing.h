// Editing a concept graph from its canvas: the toolbar of the selected
// element, the add popup that picks the concept to use (optionally as a new
// child) and performs the edit, and the body of "Graph options". The drawing
// entry points are CONCEPT_GRAPH's and GRAPH_ADD_POPUP's own operations
// (memory_ui/concept_graph.h, memory_ui/graph_add_popup.h); this header holds
// the steps below the drawing, so that they can be driven without a frame.
//
// UI thread, under the memory lock held by the panel that draws the graph.
#pragma once

#include <cstdint>

struct CONCEPT;
struct CONCEPT_GRAPH;
struct GRAPH_ADD_POPUP;

// Links kept as recently used by the link mode.
constexpr int32_t kRecentLinkCount = 5;

// The red words that replace "OK" when the chosen concept is of the wrong
// kind for the popup's mode; null when the concept fits (or the mode checks
// nothing).
const char* AddPopupKindError(GRAPH_ADD_POPUP* popup, CONCEPT* chosen);

// "OK": the target (the chosen concept, or a new child of it when bChild is
// set) and the mode's edit on the memory and the graph; then the popup is
// reset. 1 when the memory accepted the edit, 0 when it refused (the graph
// and its history are then unchanged).
int32_t PerformAddPopup(GRAPH_ADD_POPUP* popup);

// Puts the link first among the recent links unless it is already first;
// with five held, the oldest goes.
void PushRecentLink(GRAPH_ADD_POPUP* popup, CONCEPT* link);

// "Push positions": a positions step, then the memory saved. A memory that
// refuses to be written (blocked) is not saved: a toast gives its reason and
// 0 is returned.
int32_t PushPositionsAndSave(CONCEPT_GRAPH* graph);

// "NEW Behaviour" in the popup: what makes the behaviour of the target and
// selects it; set by the behaviour editor (null: the mode does nothing).
using NEW_BEHAVIOUR_HANDLER = void (*)(CONCEPT_GRAPH* graph, CONCEPT* target);
void SetNewBehaviourHandler(NEW_BEHAVIOUR_HANDLER handler);

// Installs the toolbar and the options menu body into the concept graphs.
void InstallGraphEditingHooks();
