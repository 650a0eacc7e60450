// The learning demo: the user teaches the memory a typed text, sentence by
// sentence. The words the lexicon recognised are shown for review, words are
// grouped and given meanings, then the sentence's relations are proposed by
// the recogniser, completed by clicks and written into the memory.
//
// The body is a machine of steps over one text: 0 read the next sentence,
// 1 review the words, 2 group words and choose meanings, 3 understanding,
// 4 move to the next sentence, 5 no action, 6 finished. The exported panel
// drives it with its own input field; the persona's expert mode drives the
// same body (through the memory window's hook) with its own text. Both run on
// the memory window's drawing thread under the memory lock its frame holds.
//
// Bounds the typed text cannot overrun: a sentence ends at 511 characters or
// 30 words, at the last blank before the limit, and the rest is read as the
// next sentence; an understanding holds 16 records (a click that would open
// a 17th does nothing, with a log line); at most 64 entries can be chosen.
#pragma once

#include <cstdint>
#include <vector>

struct INTERFACEABLE;
struct LEARNING_DEMO_STATE;
struct MEMORY;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;
struct RELATION;
struct RELATION_DATA_t;
struct WORD_ANALYSIS_t;
namespace TAL {
struct UNDERSTANDING;
}

// Step numbers of the body.
constexpr int32_t kLearningReadSentence = 0;
constexpr int32_t kLearningReviewWords = 1;
constexpr int32_t kLearningGroupWords = 2;
constexpr int32_t kLearningUnderstand = 3;
constexpr int32_t kLearningNextSentence = 4;
constexpr int32_t kLearningIdle = 5;
constexpr int32_t kLearningFinished = 6;

// The exported panel: "Texte à traiter : " and "Let's go!" while it does not
// run, else the body; a run that ends empties the text.
void GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo(MEMORY* memory);
// One frame of the body over the text at *cursor, on step *step: 1 when the
// demo is over (finished or stopped), else 0. A memory the panels refuse
// gets one line and ends the demo.
int32_t GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo_INTERNAL(MEMORY* memory, const char** cursor, int32_t* step);

// The memory's learning state (its viewer's); null without a viewer.
LEARNING_DEMO_STATE* GetLearningDemoState(MEMORY* memory);

// Step 0: the next sentence of the text into the state's sentence and word
// records; 1 with at least one word, else 6.
int32_t ReadNextSentence(MEMORY* memory, const char** cursor, LEARNING_DEMO_STATE* state);
// Step 1: the recognised words; 2 once " OK " validated them, else 1.
int32_t DrawUnderstoodWords(MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state);
// Step 2: grouping and meanings; 3 once " OK " validated them, else 2.
int32_t DrawWordGrouping(MEMORY* memory, MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state);
// Step 3: the understanding; 4 once " OK " created its relations, else 3.
int32_t DrawUnderstandingStep(MEMORY* memory, MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state);

// The combo box's item text: the name of the target of meaning relation
// number index (UI text); false past the list.
bool GetMeaningLabel(void* meanings, int index, const char** text);
// "(text \"" element's button "\")" on the current line.
void DrawWordOrigin(MEMORYGUI_CONTEXT* context, const char* text, INTERFACEABLE* element);
// Each record of the understanding in order: the first answer that is not
// 0 (-1 a record was removed, its index in *removed; 1 " Done! " on the
// selected record), else 0.
int32_t DrawRelationPatternList(MEMORYGUI_CONTEXT* context, TAL::UNDERSTANDING* understanding,
                                const RELATION_DATA_t* selected, bool editable, int32_t* removed);

// The understanding step back at its start (records, record being built,
// chosen entries; the recogniser to run again).
void ResetLearningUnderstanding(LEARNING_DEMO_STATE* state);
// The validation of the understanding step: the records of two ends or
// more become relations of the memory (see learning_understanding.cpp).
void CommitLearningUnderstanding(MEMORY* memory, LEARNING_DEMO_STATE* state);
