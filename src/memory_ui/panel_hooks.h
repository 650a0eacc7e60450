// The panels that the memory window draws on behalf of parts built elsewhere
// or later: each is reached through a named hook, null until its owner
// installs it. While a hook is null the chord that switches its panel still
// toggles the panel's flag, and nothing is drawn.
#pragma once

#include <cstdint>

struct ACTUATOR;
struct CONCEPT;
struct GX_DEVICE;
struct INTERFACEABLE;
struct RELATION;
struct ImGuiContext;
struct MEMORY;
struct MEMORYGUI;
struct NOTE;
struct PEMROD;

struct MEMORY_UI_PANEL_HOOKS {
    // Type display callbacks of the description windows, once per process.
    void (*installDisplayCallbacks)(GX_DEVICE* device) = nullptr;
    // The memory graph of a concept (made or extended).
    void (*drawMemoryGraphWindow)(MEMORYGUI* viewer, CONCEPT* node) = nullptr;
    // The element context menu's popup and its pending two-target command.
    void (*drawInterfaceableMenu)(MEMORYGUI* viewer, ImGuiContext* ui) = nullptr;
    void (*runPendingCommand)(MEMORYGUI* viewer) = nullptr;
    // The body of a toast that shows a note (its creator, its title).
    void (*drawNoteToast)(NOTE* note, ImGuiContext* ui) = nullptr;
    // The viewer's persona, made when the viewer is built (under the memory
    // lock, once the viewer joined the module registry); the viewer ends it
    // through its registered type's destroy hook.
    PEMROD* (*createPersona)(MEMORYGUI* viewer) = nullptr;
    // Panels switched by the chords.
    void (*drawLapseTest)(MEMORYGUI* viewer) = nullptr;
    // Called at every frame of the viewer: its persona decodes its pictures
    // on the first one.
    void (*loadPersonaImages)(MEMORYGUI* viewer, GX_DEVICE* device) = nullptr;
    // The project follow-up panel: its switch bits and whether the memory's
    // user still has the default name decide, so the panel is always asked.
    void (*drawTodoPanel)(MEMORYGUI* viewer) = nullptr;
    void (*drawPersonaPanel)(MEMORYGUI* viewer) = nullptr;
    void (*startJunkFiller)(MEMORY* memory) = nullptr;
    void (*drawDialogDebugWindow)(MEMORY* memory) = nullptr;
    void (*drawBehaviourEditor)(MEMORYGUI* viewer, ImGuiContext* ui) = nullptr;
    void (*drawNlgDemo)(MEMORYGUI* viewer) = nullptr;
    void (*drawAudioDiagnosis)(MEMORYGUI* viewer, ImGuiContext* ui) = nullptr;
    void (*drawMemoryInfo)(MEMORYGUI* viewer) = nullptr;
    // The persona's step-by-step text demo: one frame of the learning demo
    // over the text at *cursor on step *step; 1 when the demo is over.
    int32_t (*learningDemoStep)(MEMORY* memory, const char** cursor, int32_t* step) = nullptr;

    // Translated labels of a concept graph: the text of node in language (0
    // French, 1 English, 2 the plain names), null when the hook has none.
    // *labels is the graph's own label record, made by the hook on first use
    // and ended by releaseConceptLabels. *provisional is set to 1 when the
    // text only stands in until a translation comes: the graph does not keep
    // it and asks again.
    const char* (*conceptLabelText)(void** labels, int32_t language, CONCEPT* node, int32_t* provisional) = nullptr;
    void (*releaseConceptLabels)(void* labels) = nullptr;

    // What the description windows ask of later subsystems.
    // The user's open notes of the project follow-up panel.
    void (*drawUserNotes)(MEMORYGUI* viewer, CONCEPT* userConcept) = nullptr;
    // Sentence generation: the French sentence of the relation, said by the
    // speaker to the listener with the act, recorded as <sentence,
    // meanAction, the relation's concept>.
    void (*generateSentence)(CONCEPT* act, RELATION* relation, CONCEPT* speaker, CONCEPT* listener,
                             uint32_t options) = nullptr;
    // The text of the generated sentence an element carries, or null.
    const char* (*generatedSentenceText)(INTERFACEABLE* element) = nullptr;
    // The actuator of the concept or of a related concept, or null.
    ACTUATOR* (*findActuatorOf)(CONCEPT* node) = nullptr;
    // One line of the memory's element counts per kind.
    void (*drawTypeCounts)(MEMORY* memory) = nullptr;

    // The lexicon's displays: its pieces (prefix, root, suffix), its word
    // forms and its word types; and the host window of its word popups,
    // drawn at every frame.
    void (*drawSnippetEditor)(INTERFACEABLE* piece) = nullptr;
    void (*drawAssociations)(INTERFACEABLE* form) = nullptr;
    void (*displayWordType)(INTERFACEABLE* type) = nullptr;
    void (*drawWordContextMenu)(MEMORYGUI* viewer) = nullptr;
    // The element menu's "Associate with a concept": the concept joins the
    // linked concepts of the suffix once.
    void (*associateWithSuffix)(INTERFACEABLE* suffix, CONCEPT* node) = nullptr;
};

// The process-wide hooks (set at start-up by their owners, read by the UI
// threads).
MEMORY_UI_PANEL_HOOKS& MemoryUiPanelHooks();
