// Toasts: the user-level notices of the whole program, in one process-wide
// list. Any thread pushes; the windows that show notices draw the list
// through the drawing slot installed at start-up (the memory viewer's toast
// drawing), the vote window included, so that its refusals are seen.
//
// Time counts draws, not seconds: every draw of the list takes kToastDrawStep
// from each entry's remaining time, so a toast of 6.0 lives 300 draws and a
// window that is not repainted keeps its toasts unchanged.
//
// One lock guards push, draw and removal. No caller keeps a pointer into the
// list (a push may move it): the optional fields are given to the push.
//
// Index of this file:
// [SECTION] Entries
// [SECTION] Pushing
// [SECTION] Reading and drawing
#pragma once

#include "core/dyn_array.h"

#include <cstdint>
#include <mutex>

struct CONCEPT;
struct ImGuiContext;
struct NOTE;

//-------------------------------------------------------------------------
// [SECTION] Entries
//-------------------------------------------------------------------------

constexpr int32_t kToastTextSize = 512;  // bytes of a toast's text, NUL included
constexpr float kToastLifeTime = 6.0f;   // remaining time of a new toast
constexpr float kToastDrawStep = 0.02f;  // taken from the remaining time at each draw

using TOAST_CALLBACK = void (*)(int32_t argument1, int32_t argument2);

// One entry of the list, stored by value.
struct TOAST_t {
    NOTE* note;                 // a note toast shows the note instead of the text
    float remaining;            // drawn with alpha min(remaining, 1): fades over its last 50 draws
    char text[kToastTextSize];  // cut to 511 characters
    CONCEPT* leading;           // shown as a concept button before the text
    CONCEPT* trailing;          // and after it
    int32_t picture;            // texture name of the device, -1: none
    int32_t argument1;
    int32_t argument2;
    TOAST_CALLBACK callback;    // called when the toast is clicked; null: none
};

// The optional fields of a push, at the values a plain push gives them.
struct TOAST_OPTIONS {
    float time = kToastLifeTime;
    int32_t picture = -1;
    CONCEPT* leading = nullptr;
    TOAST_CALLBACK callback = nullptr;
    int32_t argument1 = 0;
    int32_t argument2 = 0;
};

//-------------------------------------------------------------------------
// [SECTION] Pushing
//-------------------------------------------------------------------------

// Appends a toast: the text copied up to 511 characters, the concept (not
// owned) shown after it. A null text adds nothing.
void PushToast(const char* text, CONCEPT* trailing);
// The same with a concept before the text (the memory commands' form).
void PushToast(CONCEPT* leading, const char* text, CONCEPT* trailing);
// The same with every optional field.
void PushToastWith(const char* text, CONCEPT* trailing, const TOAST_OPTIONS& options);
// Formats into a 512-byte buffer (at most 511 characters kept) and pushes the
// result with no concept.
void PushToastF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A toast with a picture (a texture name of the device).
void PushToastFrom(int32_t picture, const char* text);
// A toast that shows a note; time is its remaining time.
void PushNoteToast(NOTE* note, float time = kToastLifeTime);

//-------------------------------------------------------------------------
// [SECTION] Reading and drawing
//-------------------------------------------------------------------------

// Entries in the list.
int32_t ToastCount();
// Copies entry index; false outside the list.
bool GetToast(int32_t index, TOAST_t* out);
// Empties the list (tests, and the end of a run).
void ClearToasts();

// The list and its lock, for the drawing slot: the lock is held while the
// entries are read, drawn or removed, and nothing that pushes may run then.
// Removal moves the last entry into the freed place (RemoveAtSwap).
struct TOAST_LIST {
    std::mutex lock;
    DYN_ARRAY<TOAST_t> entries;
};
TOAST_LIST& GetToastList();

// The drawing slot: draws the list into the current UI frame of ctx and
// answers the number of toasts drawn.
using TOAST_DRAWER = int32_t (*)(ImGuiContext* ctx);
void SetToastDrawer(TOAST_DRAWER drawer);
// Draws the list through the slot; 0 while no drawer is installed. A window
// that drew a toast asks for its next frame, so that the toast fades and
// leaves.
int32_t DrawToastList(ImGuiContext* ctx);
