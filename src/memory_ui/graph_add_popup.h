// The editing state of a concept graph: present while the graph is editable
// ("Set Editable"), it holds the add popup's search input, the mode the
// action toolbar opened it in, the first end of a link being made, and the
// links offered as recently used. The toolbar and the popup's body that fill
// it are drawn by the behaviour editor.
//
// UI thread, under the memory lock held for the frame.
#pragma once

#include "core/dyn_array.h"
#include "memory_ui/concept_search.h"

#include "imgui.h"

#include <cstdint>

struct CONCEPT;
struct CONCEPT_GRAPH;
struct INTERFACEABLE;
struct RELATION;

// Modes of the add popup; 0 is closed.
constexpr int32_t kAddPopupClosed = 0;
constexpr int32_t kAddPopupParentName = 1;
constexpr int32_t kAddPopupBehaviourType = 2;
constexpr int32_t kAddPopupTriggerType = 3;
constexpr int32_t kAddPopupWordType = 4;
constexpr int32_t kAddPopupSubActionType = 5;
constexpr int32_t kAddPopupMacroActionType = 6;
constexpr int32_t kAddPopupLinkType = 7;
constexpr int32_t kAddPopupNodeType = 8;

constexpr int32_t kNewNodeNameSize = 256;

struct GRAPH_ADD_POPUP {
    CONCEPT_SEARCH_STATE search;
    CONCEPT* previousSelection = nullptr; // the graph's selection at the end of the previous frame
    CONCEPT* linkStart = nullptr;         // first end of the link made in link mode
    int32_t mode = kAddPopupClosed;
    int32_t needsTarget = 0; // the mode asks for a second concept
    float truth = 1.0f;      // "fTruth" of the link to make
    const char* title = "Concept type Edition";
    char newNodeName[kNewNodeNameSize] = {};
    CONCEPT_GRAPH* graph;
    ImVec2 openingPosition{0.0f, 0.0f};
    // Where a node of the graph was last right-pressed or double-clicked, in
    // graph units.
    ImVec2 pressPosition{0.0f, 0.0f};
    DYN_ARRAY<CONCEPT*> recentLinks;

    explicit GRAPH_ADD_POPUP(CONCEPT_GRAPH* owner);
    ~GRAPH_ADD_POPUP();
    GRAPH_ADD_POPUP(const GRAPH_ADD_POPUP&) = delete;
    GRAPH_ADD_POPUP& operator=(const GRAPH_ADD_POPUP&) = delete;

    // Closed, no name, no link start nor previous selection, truth 1.0.
    static void Reset(GRAPH_ADD_POPUP* popup);
    // Switches to a mode with an empty search; an open mode focuses the
    // popup's window and remembers where the mouse opened it.
    static void Open(GRAPH_ADD_POPUP* popup, int32_t mode);

    // Defined by the behaviour subsystem (behaviour/graph_editing.cpp).
    // Shows a created relation or concept in the graph and records it in
    // the graph's history.
    static void AddCreatedElement(GRAPH_ADD_POPUP* popup, INTERFACEABLE* element);
    // The relation's own node midway between its subject's and target's.
    static void PlaceRelationNode(GRAPH_ADD_POPUP* popup, RELATION* relation);
};
