// Toasts: short user notices (at most 512 characters, shown for 6 seconds,
// optionally tied to a concept) in one process-wide list, and the drawing of
// that list in the corner of the current UI frame.
//
// The vote window draws the list itself: its refusals (too many options, too
// few simulations) are told only through toasts, and a notice nobody draws is
// a refusal the user never sees.
//
// Index of this file:
// [SECTION] The list
// [SECTION] Drawing
#pragma once

#include <cstdint>

struct CONCEPT;
struct ImGuiContext;

//-------------------------------------------------------------------------
// [SECTION] The list
//-------------------------------------------------------------------------

constexpr int32_t kToastTextSize = 512;     // bytes of a toast's text, NUL included
constexpr double kToastLifeSeconds = 6.0;
// Toasts kept at once: a flood of notices drops the oldest first.
constexpr int32_t kToastMaxCount = 32;

// Adds a toast: the text copied up to 511 characters, shown from now for
// kToastLifeSeconds, optionally tied to a concept (not owned). A null text
// adds nothing.
void PushToast(const char* text, CONCEPT* tiedConcept);
// Formats into a 512-byte buffer and pushes the result with no concept.
void PushToastF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The toasts still alive at nowSeconds (seconds of the program's clock,
// ToastClockSeconds); expired ones are removed first.
int32_t LiveToastCount(double nowSeconds);
// Text of live toast index (oldest first), "" outside the list.
const char* ToastText(int32_t index);
// The seconds clock toasts are stamped with (monotonic).
double ToastClockSeconds();
// Empties the list (tests, and the end of a run).
void ClearToasts();

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Draws the live toasts as a stack of notices in the bottom-right corner of
// the display, newest at the bottom, each fading out over its last second.
// Answers the number drawn: while it is not 0 the caller keeps building UI
// frames, so that a notice leaves the screen when it expires.
int32_t DrawToasts(ImGuiContext* ctx, double nowSeconds);
