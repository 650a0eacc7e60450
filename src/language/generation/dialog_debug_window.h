// The "Dialog Debug" window: what the recogniser understood of the last
// sentence, the agent's questions still waiting for an answer, the
// recogniser's sentence models and its test list. Viewer thread, under the
// memory lock, inside a UI frame.
#pragma once

struct MEMORY;
struct RELATION_DATA_t;

// The window, with the calling thread's id.
void DrawDialogDebugWindow(MEMORY* memory);
// The last understanding and "Questions en attente : ", newest first.
void DrawPendingQuestions(MEMORY* memory);
// "Modèles sémantiques : " and "Modèles structurels : ".
void DrawNluResult(MEMORY* memory);

// A relation record as "<%s, %s, %s, %s, %g>" (names of its four ends, "NONE"
// for an empty one, and its truth).
void DrawRelationPatternText(const RELATION_DATA_t& relation);

// Installs the window as the memory viewer's hook.
void InstallDialogDebugHooks();
