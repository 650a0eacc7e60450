// Drawing of the toast list: each notice a small window stacked up from the
// bottom-right corner of the display, fading out over its last 50 draws. The
// list itself lives with the UI layer (shell/ui/toasts.h); this drawing is
// installed there as its drawing slot at start-up, so every window that draws
// toasts draws them this way.
#pragma once

#include <cstdint>

struct ImGuiContext;
struct TOAST_t;

// Window size of a toast, and the x at which text follows a picture.
constexpr float kToastWidth = 400.0f;
constexpr float kToastHeight = 75.0f;

// Draws every toast, the last first, and removes those that expired. The
// number of toasts drawn.
int32_t DrawToasts(ImGuiContext* ui);
// Draws one toast at stack position i (0: the bottom-right corner) and takes
// one draw step from its time; true when it expired. A click on a toast with
// a callback stores the call in *clicked for the caller to make once the list
// is unlocked.
bool DrawToast(TOAST_t* toast, ImGuiContext* ui, int32_t i, TOAST_t* clicked);
