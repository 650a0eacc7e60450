// The lexicon's editors in the memory viewer: the word-type editor (one
// check box per feature of a grammatical mask), the word edition popup
// (the prefix, root and suffix of a word's analysis, with the pieces a
// validation creates), the popup that adds a meaning to a word, and the
// small floating window that hosts the current popup.
//
// Index of this file:
// [SECTION] Word-type editor
// [SECTION] Word popups
//
// Drawn on the viewer thread under the memory lock, into the current UI
// window. The lexicon's texts are Windows-1252: they are converted to
// UTF-8 where they are shown and typed. A read-only memory (a debugger's
// copy) can neither unfold the word-type editor nor validate an edition.
#pragma once

#include "language/understanding/word_analysis.h"
#include "memory_ui/concept_search.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct MEMORYGUI;

//-------------------------------------------------------------------------
// [SECTION] Word-type editor
//-------------------------------------------------------------------------

// Options of DrawWordTypeEditor.
constexpr uint32_t kWordTypeCategoriesOnly = 0x1; // the folded text names the categories only
constexpr uint32_t kWordTypeKeepUnnormalised = 0x2; // no WORD_FLAGS_t::Normalise after an edit

// The mask folded (its text) or unfolded (41 check boxes in bit order).
// True when a check box changed the mask in this call.
bool DrawWordTypeEditor(WORD_FLAGS_t* mask, bool* expanded, MEMORY* memory, uint32_t options);

//-------------------------------------------------------------------------
// [SECTION] Word popups
//-------------------------------------------------------------------------

// The popup kinds.
constexpr int32_t kWordPopupNone = 0;
constexpr int32_t kWordPopupEdit = 1;    // target: a WORD_ANALYSIS_t
constexpr int32_t kWordPopupMeaning = 2; // target: a word concept

// The process's one word popup.
struct WORD_POPUP_STATE {
    static constexpr int32_t kPieceText = 16;
    int32_t kind = kWordPopupNone;
    void* target = nullptr;
    bool opening = false;
    // Filled from the target's pieces when the popup opens.
    char prefix[kPieceText] = {};
    char root[kPieceText] = {};
    char suffix[kPieceText] = {};
    CONCEPT_SEARCH_STATE meaning;
    CONCEPT* chosen = nullptr;
    // The host window's size in the previous frame.
    float windowWidth = 50.0f;
    float windowHeight = 50.0f;
};
WORD_POPUP_STATE& GetWordPopupState();

// Opens the popup of the kind on the target (replacing any other).
void OpenWordContextPopup(int32_t kind, void* target);
// The host window of the current popup, centred; nothing without one.
void DrawWordContextMenu(MEMORYGUI* viewer);

// The field of one piece: its text (or the label), an input of 15
// characters, and with a delete button " X ". 0 nothing, 1 delete pressed,
// 2 text edited.
int32_t DrawPieceField(const WORD_SNIPPET* piece, char* buffer, const char* label, bool withDelete);
// The prefix, root and suffix of the analysis; " OK " creates the pieces the
// yellow notes announce, gives them to the analysis, recomputes its infix
// and (unless the mask is kept) its mask and form. 1 when validated.
int32_t DrawWordEditPopup(MEMORY* memory, WORD_ANALYSIS_t* analysis, bool keepMask);
// A meaning for the word concept, chosen with the concept search or made
// from the typed name.
void DrawAddMeaningPopup(MEMORYGUI* viewer, CONCEPT* word);
// The yellow note "Valider cr\xE9era ..." when a validation would create a
// piece of that kind from the text; 1 then, else 0.
int32_t ValidatePrefixText(MEMORY* memory, const char* text, const char* kindLabel);
int32_t ValidateRootText(MEMORY* memory, const char* text, const char* kindLabel);
int32_t ValidateSuffixText(MEMORY* memory, const char* text, const char* kindLabel);
