// Merge tools: the window "Potential merges of %s", which lists for one
// concept every merge candidate the merge engine considers, with the
// decision the engine would take, the similarity, the pairing of the two
// concepts' relations with their distances and why each pair would or would
// not merge, and a button that performs the merge.
//
// The window's list comes from a dry run: the engine evaluates each pair with
// a decision table whose four actions only record the decision in the
// current candidate (each thread has its own table and current candidate), so
// the memory changes only through the "Merge" button. No menu, chord or
// command of the viewer opens the window: OpenPotentialMergesWindow is its
// only opener.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Window and dry run
// [SECTION] Rows and cells
#pragma once

#include "core/dyn_array.h"
#include "memory/model/concept_merge.h"

#include <cstdint>

struct CONCEPT;
struct ImGuiContext;
struct MEMORYGUI;
struct MEMORY_SUB_WINDOW;

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

enum MERGE_DECISION : int32_t {
    kMergeDecisionNothing = 0,
    kMergeDecisionAbsorb = 1,
    kMergeDecisionAddParent = 2,
    kMergeDecisionParentGroup = 3,
};

// One candidate pair and what the dry run found for it.
struct MERGE_CANDIDATE {
    CONCEPT* a = nullptr; // for the add-parent decision: the future parent
    CONCEPT* b = nullptr; // and the child
    int32_t decision = kMergeDecisionNothing;
    MERGE_PLAN plan;      // the two relation-pairing lists
    int32_t result = 0;
    int32_t mergeable = 0;
    float similarity = 0.0f;
    int32_t marker = 0;   // 160 to 199 once made or computed; 0: not computed
};

// The state of one potential-merges sub-window, kept for the process's life
// (a later sub-window at the same address finds it again).
struct POTENTIAL_MERGES_STATE {
    DYN_ARRAY<MERGE_CANDIDATE*> candidates; // owned, reused between updates, never shrunk
    DYN_ARRAY<MERGE_CANDIDATE*> list;       // the candidates in display order
    int32_t ascending = 0; // the next "Sort": non-zero by increasing similarity
    int32_t cursor = 0;    // candidate slots handed out in the current update
    MEMORY_SUB_WINDOW* window = nullptr;
};

// Thresholds shown by the pair verdicts (the merge engine's values).
extern float g_RelationMergeThreshold;
extern float g_EndMergeThreshold;
// Below this many mergeable relations no parent group is made.
constexpr int32_t kMergeGroupingCount = 6;

//-------------------------------------------------------------------------
// [SECTION] Window and dry run
//-------------------------------------------------------------------------

// Opens, or gives the focus to, the viewer's potential-merges window of the concept.
MEMORY_SUB_WINDOW* OpenPotentialMergesWindow(MEMORYGUI* viewer, CONCEPT* node);
// The state of the sub-window (made at its first call); it becomes the
// calling thread's current state.
POTENTIAL_MERGES_STATE* GetPotentialMergesState(MEMORY_SUB_WINDOW* window);
POTENTIAL_MERGES_STATE* CurrentPotentialMergesState();
// The window body for the concept, drawn with the current state.
void DrawPotentialMerges(uintptr_t node);

// The dry-run table of the calling thread: its actions record the decision
// in the thread's current candidate and change nothing.
const MERGE_STRATEGY* DryRunMergeStrategy();
// Evaluates the candidate's pair again with the dry-run table.
void ComputeMergeCandidate(MERGE_CANDIDATE* candidate);
// "Update all": the state's list becomes the concept's candidates, computed
// (the memory's update deadline suspended meanwhile).
void UpdateAllMergeCandidates(POTENTIAL_MERGES_STATE* state, CONCEPT* node);
// "Sort": by similarity, decreasing at the first call, then alternately;
// equal similarities keep their order.
void SortMergeCandidates(POTENTIAL_MERGES_STATE* state);

//-------------------------------------------------------------------------
// [SECTION] Rows and cells
//-------------------------------------------------------------------------

// One candidate row; true when the candidate must be computed again.
bool DrawMergeCandidates(MERGE_CANDIDATE* candidate, MEMORYGUI* viewer);
void DrawRelationsDistance(MERGE_CANDIDATE* candidate, MEMORYGUI* viewer);
void DrawMergeDistanceRow(MEMORYGUI* viewer, CONCEPT* a, CONCEPT* b);
// (2 when the pair's owners-merge flag is set) + (1 when its distance is
// strictly above the relation-merge threshold), and the class's colour.
int32_t MergePairClass(const MERGE_ENTRY& pair);
uint32_t MergeClassColour(int32_t mergeClass);
// The explanation of a pair's verdict (tooltip and menu of its distance).
void ExplainMergeRefusal(MEMORYGUI* viewer, const MERGE_ENTRY* pair);

// One float cell of a column table with a tooltip (and, after a right click,
// a menu) drawn by tooltip(viewer, argument); cells are numbered in drawing
// order from the start of each frame's window.
using FLOAT_CELL_TOOLTIP = void (*)(MEMORYGUI* viewer, const void* argument);
void DrawFloatColumnMenu(MEMORYGUI* viewer, FLOAT_CELL_TOOLTIP tooltip, float value, const void* argument,
                         const uint32_t* colour);
// Restarts the cell numbering (at the start of each window frame).
void ResetFloatCellNumbering();
// The number of the cell whose menu is open, or -1.
int32_t OpenFloatCellMenu();
