// The concept search input: a text field whose drop-down lists the concepts
// of the memory whose name holds the text, picked with the mouse, or with
// Up, Down and Enter; Enter with no row chosen takes the concept named
// exactly by the text.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct MEMORYGUI;

// The state of one search input, owned by the panel that shows it.
struct CONCEPT_SEARCH_STATE {
    // The text typed (Windows-1252).
    char text[256] = {};
    // The input's hidden, unique UI identifier "##%p" of the state's own
    // address (room for a 64-bit address).
    char label[32] = {};
    CONCEPT* picked = nullptr;
    DYN_ARRAY<CONCEPT*> results;
    // Height of the drop-down in the last frame; 0: let it size itself.
    float listHeight = 1000.0f;
    // Highlighted row, -1: none.
    int32_t selectedRow = 0;

    CONCEPT_SEARCH_STATE();
    CONCEPT_SEARCH_STATE(const CONCEPT_SEARCH_STATE&) = delete;
    CONCEPT_SEARCH_STATE& operator=(const CONCEPT_SEARCH_STATE&) = delete;
};

// Appends to found every concept of the memory's concept table whose name
// holds text, letter case ignored (A-Z against a-z), in table order.
void FindConceptsByText(MEMORY* memory, const char* text, DYN_ARRAY<CONCEPT*>* found);

// Draws the input (and its drop-down while there are results) into the
// current window; the concept picked in this call, or null. Runs under the
// viewer's memory lock.
CONCEPT* ConceptSearchInput(CONCEPT_SEARCH_STATE* state, MEMORYGUI* viewer);

// An input of Windows-1252 text: the field edits the UTF-8 form, and an edit
// is converted back into text (size bytes). True when the text changed.
bool InputTextAnsi(const char* label, char* text, int32_t size, int32_t flags = 0);
