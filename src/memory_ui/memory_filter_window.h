// MEMORY_FILTER_WINDOW: the memory window, a full-height column at the left
// edge of the viewer window ("Memory", CTRL+SHIFT+M). Its top line shows how
// many elements pass the filter and the check box that blocks the memory for
// writing; below come the filter options, the text filter and the list of
// matching elements. The settings word is kept between runs in "MemConfig"
// beside the program: the exact bytes {"Bools":N}.
//
// Index of this file:
// [SECTION] Settings
// [SECTION] MEMORY_FILTER_WINDOW
// [SECTION] Settings file
#pragma once

#include "core/dyn_array.h"
#include "memory/model/interfaceable.h"
#include "memory_ui/text_filter.h"

#include <cstdint>

struct ImGuiContext;
struct MEMORY;
struct CONCEPT;

//-------------------------------------------------------------------------
// [SECTION] Settings
//-------------------------------------------------------------------------

// Bits of the settings word ("Bools").
constexpr uint32_t kFilterRebuild = 0x1;          // rebuild requested
constexpr uint32_t kFilterOptionsShown = 0x2;     // the " + " / " - " button
constexpr uint32_t kFilterConcepts = 0x4;         // "Show concepts"
constexpr uint32_t kFilterHidden = 0x8;           // "Show internal concepts" (concept flag 0x4)
constexpr uint32_t kFilterOnlyActions = 0x10;     // "Show only actions" (concept flag 0x20)
constexpr uint32_t kFilterWithoutObject = 0x20;   // "Without object": actions with no fourth end
constexpr uint32_t kFilterWithObject = 0x40;      // "With object": actions with a fourth end
constexpr uint32_t kFilterEmotions = 0x80;        // "Show emotional words"
constexpr uint32_t kFilterOntological = 0x100;    // "Only ontological" (concept flag 0x100)
constexpr uint32_t kFilterDepth = 0x400;          // "Filter Depth"
constexpr uint32_t kFilterAssociations = 0x800;   // no check box
constexpr uint32_t kFilterSnippets = 0x1000;      // "Show word snippets"
constexpr uint32_t kFilterShown = 0x4000;         // the window is shown
constexpr uint32_t kFilterBuiltByViewer = 0x8000; // built by the viewer object

constexpr uint32_t kFilterDefaults = kFilterConcepts | kFilterHidden | kFilterWithoutObject | kFilterWithObject;

// Concept flags the filter reads.
constexpr uint32_t kConceptInternal = 0x4;
constexpr uint32_t kConceptOntological = 0x100;

// The memory window's column: its width request and widest width.
constexpr float kMemoryWindowWidthRequest = 400.0f;
constexpr float kMemoryWindowMaxWidth = 300.0f;

// The block reason a click on the block box records (kind 2).
extern const char* const kManualBlockReason; // "vous l'avez bloqu\xE9e manuellement"

//-------------------------------------------------------------------------
// [SECTION] MEMORY_FILTER_WINDOW
//-------------------------------------------------------------------------

struct MEMORY_FILTER_WINDOW {
    MEMORY* memory;
    // One entry per entity, whatever number of its members match.
    DYN_ARRAY<INTERFACEABLE::CLUSTER*> results;
    int32_t changeSum = 0;   // the change test's value at its last evaluation
    uint32_t settings;
    float size[2] = {0.0f, 0.0f};
    float position[2] = {0.0f, 0.0f};
    float minLevel = 0.0f;
    float maxLevel;          // the memory's highest concept level at construction
    TEXT_FILTER filter;
    int32_t lengthAtRebuild = -1;
    // The text of the last rebuild: an edit that keeps the length must
    // rebuild the list too.
    char textAtRebuild[TEXT_FILTER::kTextSize] = {};
    // The text filter's box as the last frame drew it (left, top, right,
    // bottom, in the viewer's pixels) and whether it held the keyboard.
    float filterBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool filterEditing = false;

    // Under the memory's lock: the defaults, then "MemConfig".
    MEMORY_FILTER_WINDOW(MEMORY* memory, int builtByViewer);
    MEMORY_FILTER_WINDOW(const MEMORY_FILTER_WINDOW&) = delete;
    MEMORY_FILTER_WINDOW& operator=(const MEMORY_FILTER_WINDOW&) = delete;

    // Reads the settings word; a missing or unreadable file keeps the word.
    void LoadConfig();
    // Writes the settings word, unless the file already holds it.
    void SaveConfig();

    // Draws the window as a column at *x (advanced by its width): title,
    // open flag (may be null), width request (share of the display width).
    void Draw(ImGuiContext* ui, const char* title, bool* open, float* x, float widthRequest);
    // Runs the change test and, when needed, the rebuild.
    void RefreshResults();
    // Rebuilds the results from the memory's tables (writes the settings).
    void Rebuild();
    // Whether a concept passes the settings (level, kind, actions).
    bool PassesConceptTest(CONCEPT* node) const;

private:
    void AddMatches(int32_t tableIndex, bool concepts);
    void AddElement(INTERFACEABLE* element);
};

// The body of the memory window (the column's contents).
void DrawMemoryBlockWindow(MEMORY_FILTER_WINDOW* window, ImGuiContext* ui, float width);

//-------------------------------------------------------------------------
// [SECTION] Settings file
//-------------------------------------------------------------------------

// The exact bytes of the file for a settings word: {"Bools":N}, N signed.
int32_t FormatMemConfig(uint32_t settings, char* out, int32_t size);
// The settings file's path: "MemConfig" beside the program, unless a test
// named another (null: back to the default).
const char* MemConfigPath();
void SetMemConfigPath(const char* path);
