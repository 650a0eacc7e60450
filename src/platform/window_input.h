// Pointer services of the platform windows: the system cursor shape, mouse
// capture while a button is held, and warping the pointer inside a window.
#pragma once

#include "platform/gl_window.h"

#include <cstdint>

namespace platform {

enum CURSOR_KIND : int32_t {
    CURSOR_ARROW = 0,
    CURSOR_TEXT,
    CURSOR_MOVE,
    CURSOR_RESIZE_NS,
    CURSOR_RESIZE_EW,
    CURSOR_RESIZE_NESW,
    CURSOR_RESIZE_NWSE,
    CURSOR_HAND,
    CURSOR_CROSSHAIR,
    CURSOR_KIND_COUNT,
};

// Shows one of the system cursors (process-wide, as the system's SetCursor).
void SetSystemCursor(CURSOR_KIND kind);
// The cursor last asked for (-1 before the first request).
int32_t CurrentSystemCursor();
// Keeps the mouse events coming to the window while a button is held outside
// it; false releases. Only changes anything when the state changes.
void SetMouseCapture(NATIVE_WINDOW* window, bool capture);
// Moves the pointer to (x, y) of the window's client area.
void WarpMouseInWindow(NATIVE_WINDOW* window, int32_t x, int32_t y);

} // namespace platform
