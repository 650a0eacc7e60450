// The demo panels that a note of the project follow-up panel can show in its
// card, reached by name through the program's export registry (demo-panel
// kind), and the one-line view of the memory's pipeline queues.
//
// Each panel takes the notes panel's memory and draws into the current
// window of the memory viewer's UI context, inside the memory window's
// frame, which holds the memory lock; it never takes or leaves the lock. A
// panel refuses a debugger's copy with one line and changes nothing in it.
#pragma once

struct MEMORY;

// The NLU regression-test list.
void DrawTestsNLU_Demo(MEMORY* memory);
// A titled placeholder paragraph between two separators.
void TestDemonstrateur(MEMORY* memory);
// The node of the memory's "Actor" concept; the cursor ends 80 below it.
void Draw_ACTOR_Node(MEMORY* memory);

// "P=n/B=m": the first letter of each pipeline element's name and the number
// of elements queued on it, each in its colour, where the cursor is; nothing
// for a memory whose pipeline holds no element.
void DrawTypeCounts(MEMORY* memory);

// The placeholder paragraph of TestDemonstrateur.
extern const char* const kDemonstrateurParagraph;
