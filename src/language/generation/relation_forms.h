// The two hand-writing forms of the memory viewer: a relation made from four
// concept names and a truth, and a concept made under a parent, both without
// the recogniser. Each form keeps its state between frames in a record that
// its caller owns. Viewer thread, inside a window of the memory viewer, under
// the memory lock held for the frame.
#pragma once

#include "memory_ui/concept_search.h"

#include <cstdint>

struct CONCEPT;
struct MEMORYGUI_CONTEXT;
struct RELATION;

// The relation form: the four ends (subject, link, target, fourth end), each
// a concept search whose picked concept is the resolved end.
struct RELATION_FORM_STATE {
    CONCEPT_SEARCH_STATE ends[4];
    int32_t confirming = 0; // 1 while "Créer la relation?" asks for the missing concepts
    int32_t requested = 0;  // 1 from the press of OK until the relation is made
    float truth = 1.0f;
};

// The concept form: the new concept's name (Windows-1252) and its parent.
struct CONCEPT_FORM_STATE {
    char name[256] = {};
    CONCEPT_SEARCH_STATE parent;
};

// "<" S "," L "," T "," P "," truth ">" and " OK "; names that match no
// concept are offered for creation first. The relation made in this frame,
// or null.
RELATION* DrawCreateRelationForm(RELATION_FORM_STATE* form, MEMORYGUI_CONTEXT* context);
// "Concept : " name, "Parent : " search, and "Créer" once a parent is
// chosen. The concept made in this frame, or null.
CONCEPT* DrawCreateConceptForm(CONCEPT_FORM_STATE* form, MEMORYGUI_CONTEXT* context);
