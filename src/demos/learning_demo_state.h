// What the learning demo keeps between frames: the export's own text, cursor
// and step, and the body's sentence, word records, word sequence, entries,
// meaning choices, grouping ticks and the understanding of the sentence.
//
// It belongs to the memory's viewer (through DEMO_PANELS_STATE), so the
// panel of a note and the persona's expert mode, which drive the same body
// on the same memory, share one sentence; another memory has its own. The
// arrays live on the heap, not on a thread's frame allocator: they outlive
// the frame that filled them.
#pragma once

#include "language/understanding/understanding.h"
#include "language/understanding/word_analysis.h"
#include "memory/engine/word_meanings.h"

#include <cstdint>
#include <vector>

struct CONCEPT;
struct RELATION;

// One clickable entry of the understanding step: either a chosen meaning
// relation <word, meanAction, meaning> (it shows the meaning) or a record
// slot of the understanding (it shows that record).
struct LEARNING_ENTRY {
    RELATION* meaning = nullptr;
    int32_t record = -1;
};

struct LEARNING_DEMO_STATE {
    static constexpr int32_t kTextSize = 1024;
    static constexpr int32_t kSentenceMax = 511; // characters
    static constexpr int32_t kWordsMax = 30;     // the meaning choices' size
    static constexpr int32_t kEntriesMax = 64;   // the chosen entries' mask

    // The export's own run: its typed text, whether it runs, where the body
    // reads and the step it is on.
    char text[kTextSize] = {};
    int32_t running = 0;
    const char* cursor = nullptr;
    int32_t step = 0;

    // The sentence being taught (Windows-1252).
    char sentence[kSentenceMax + 1] = {};
    std::vector<WORD_ANALYSIS_t> words;
    // The sentence as concepts, after the words were validated: two
    // parallel arrays, as TAL::WORD_SEQUENCE keeps them.
    std::vector<CONCEPT*> sequenceWords;
    std::vector<WORD_FLAGS_t> sequenceMasks;
    std::vector<LEARNING_ENTRY> entries;
    int32_t meaningChoices[kWordsMax] = {};
    uint32_t groupingMask = 0;
    bool createSentence = false;
    CONCEPT* sentenceConcept = nullptr;

    // The understanding step.
    TAL::UNDERSTANDING understanding;
    int32_t building = -1; // the record the clicks fill, -1 none
    uint64_t chosenEntries = 0;
    bool needsUnderstanding = true;

    LEARNING_DEMO_STATE();
};
