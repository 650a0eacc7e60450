// The memory lapse test ("MemoryLapseTest"): a test bench of the memory's
// reactivation. It fills the memory it is drawn on with a test set of words
// grouped under one owner concept, lets the user "read" words (a read
// reactivates every relation of the word through a reactivation walk) and
// shows the owner's relations with their rank, power and reactivation
// counts, the words written, found and missing.
//
// The test set comes from the test benches, reached through a hook that the
// program's start-up fills; without it the test cannot be filled. A memory
// copied by the process debugger is never filled nor read: the window says
// so instead.
//
// Index of this file:
// [SECTION] State
// [SECTION] Reading
// [SECTION] Window
#pragma once

#include "core/alloc_array.h"
#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct MEMORYGUI;

//-------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------

// Fills the memory with the test data, appends its words and answers the
// owner concept (null when it could not).
using LAPSE_TEST_DATA_FN = CONCEPT* (*)(MEMORY* memory, ALLOC_ARRAY<CONCEPT*>* words);
LAPSE_TEST_DATA_FN& LapseTestDataHook();

// The process-wide test state: it survives closing the window, and the
// memory is filled once per process.
struct LAPSE_TEST_STATE {
    ALLOC_ARRAY<CONCEPT*> words;
    DYN_ARRAY<CONCEPT*> written;         // rebuilt by "Show words written"
    DYN_ARRAY<CONCEPT*> distinctWritten; // each word at most once
    CONCEPT* owner = nullptr;
    int32_t filled = 0;
    CONCEPT* c0 = nullptr; // "C0", made once on the first frame
};
LAPSE_TEST_STATE& LapseTestState();
// Forgets everything (for a memory that goes away).
void ResetLapseTestState();

// The owner's group relation kind and the weight a new one gets.
constexpr float kLapseGroupWeight = 7.0f;
constexpr int32_t kLapseColumnCount = 4;

//-------------------------------------------------------------------------
// [SECTION] Reading
//-------------------------------------------------------------------------

// Fills the viewer's memory through the hook; the owner, or null.
CONCEPT* FillLapseTestMemory(MEMORYGUI* viewer, ALLOC_ARRAY<CONCEPT*>* words);
// Reads one word: <owner, "groupAction", word> is made when missing, every
// relation of the word is walked as a reactivation walk, the deferred
// changes are applied and the memory's reactivation wave number steps.
void ReadWordTest(MEMORYGUI* viewer, CONCEPT* word, CONCEPT* owner);
// "Show words written": walks the owner's relations as a reactivation walk
// and collects the word ends grouped under the owner (the link end and the
// concept "word" itself skipped); the wave number steps.
void CollectWordsWritten(MEMORYGUI* viewer, CONCEPT* owner, DYN_ARRAY<CONCEPT*>* written,
                         DYN_ARRAY<CONCEPT*>* distinct);
// The column (0 to 3) of the word at that index: a new column starts before
// the 7th, the 12th and the 17th word.
int32_t LapseWordColumn(int32_t index);

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

// The window, bound to the viewer's lapse-test switch (its close button
// clears it).
void DrawMemoryLapseTest(MEMORYGUI* viewer);
