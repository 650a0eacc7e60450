// The sentence-generation test window "NLG" of the memory viewer: a drive
// (inform, ask, command), generation flags and an entry relation chosen
// among relations built with the relation form, then the French sentence
// that says the relation, whose details unfold. The memory window draws it
// once per frame while its chord has it switched on, under the memory lock.
//
// The window's state belongs to the memory's viewer (MEMORYGUI::nlgDemo),
// made at its first frame and freed with the viewer.
#pragma once

#include "core/dyn_array.h"
#include "language/generation/relation_forms.h"
#include "memory_ui/interfaceable_menu.h"

#include <cstdint>

struct CONCEPT;
struct GENERATED_SENTENCE;
struct MEMORY;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;
struct RELATION;

// Generation flags of the window: always set, and those of its three switches.
constexpr uint32_t kNlgDemoBaseFlags = 0x800;
constexpr uint32_t kNlgDemoRespectMark = 0x2000;
constexpr uint32_t kNlgDemoVerbose = 0x4000;
constexpr uint32_t kNlgDemoVeryVerbose = 0x8000;

// A relation built with the window's form, and whether its box is ticked.
struct NLG_DEMO_RELATION {
    RELATION* relation = nullptr;
    MENU_TARGET_RECORD kept; // the relation as listed: a relation deleted since no longer matches it
    int32_t selected = 0;
};

// One row of the "Tests" table.
struct NLG_DEMO_RESULT {
    float score = 0.0f;
    char text[256] = {};
    float durationMs = 0.0f;
};

struct NLG_DEMO_STATE {
    uint32_t flags = 0;
    CONCEPT* drive = nullptr;
    GENERATED_SENTENCE* sentence = nullptr; // the last one generated
    RELATION* entryRelation = nullptr;
    int32_t generate = 0;                   // "Gen Sentence" was pressed in this frame
    int32_t respectMark = 0;
    int32_t verbose = 0;
    int32_t veryVerbose = 0;
    int32_t details = 0;                    // the sentence's details are shown
    int32_t error = 0;                      // the last request was refused
    // Shown by "Tests"; nothing sets them.
    float globalScore = 0.0f;
    float durationMs = 0.0f;
    RELATION_FORM_STATE relationForm;
    DYN_ARRAY<NLG_DEMO_RELATION*> relations; // owned pairs
    DYN_ARRAY<NLG_DEMO_RESULT> results;      // nothing fills it

    NLG_DEMO_STATE() = default;
    ~NLG_DEMO_STATE() { ClearRelations(); }
    NLG_DEMO_STATE(const NLG_DEMO_STATE&) = delete;
    NLG_DEMO_STATE& operator=(const NLG_DEMO_STATE&) = delete;

    // Appends the relation, not selected.
    void AddRelation(RELATION* relation);
    // Empties the relation list (the relations stay in the memory).
    void ClearRelations();
    // Drops the listed relations that the memory deleted since (and the
    // entry relation when it was one of them).
    void DropGoneRelations();
};

namespace NLG {
// The window for one frame; nothing without the memory's viewer.
void NLGDemo(MEMORY* memory);
} // namespace NLG

// The viewer's state, made on first use (null without a viewer).
NLG_DEMO_STATE* GetNlgDemoState(MEMORYGUI* viewer);

// The "Generate Sentence" section, the details of a sentence and the
// "Tests" section.
void DrawDriveTest(NLG_DEMO_STATE* state, MEMORY* memory, MEMORYGUI_CONTEXT* context);
void DrawDriveSentence(NLG_DEMO_STATE* state, GENERATED_SENTENCE* sentence, MEMORYGUI_CONTEXT* context);
void DrawNlgGlobalResult(NLG_DEMO_STATE* state, MEMORY* memory);
