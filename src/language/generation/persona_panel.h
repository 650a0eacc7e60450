// The persona's window "Pemrod" and the lines it draws: the conversation in
// dialog mode, the doubtful readings of the last text, the persona's picture.
// Viewer thread, under the memory lock, inside a UI frame.
#pragma once

struct CONCEPT;
struct PEMROD;

// The window: the service-lock holder's line when another user holds the
// memory, else the dialog or the expert mode; then the picture and its blink.
void DrawPersonaPanel(PEMROD* persona);
// With a text: submits it (PEMROD::SubmitText). Without: the doubtful
// readings of the last text, each with " ??".
void SubmitPersonaText(PEMROD* persona, const char* text, CONCEPT* user);
// The concept's button ("Pemrod" for the agent) and ":".
void DrawPersonaName(PEMROD* persona, CONCEPT* node);

// Installs the viewer's hooks: each memory viewer makes its persona, loads
// its pictures on the first frame and draws its window; and the viewer's
// "Dialog Debug" window.
void InstallPersonaHooks();
