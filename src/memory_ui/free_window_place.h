// A place for a window that opens: on the display's work area, where it
// covers none of the windows already open, when the area has room for it.
#pragma once

#include "imgui.h"

// The place for a window of that size (which keeps the name given, left out
// of the windows to avoid), as its top-left corner and its size: the first
// free corner from the top left, trying the work area's edges and the right
// and bottom edges of the open windows; without one, the free place of that
// height that is widest, when it is at least minWidth wide, narrowed to it;
// else, at the size asked, the corner inside the work area that covers the
// least of them. Top-level windows only count: child windows, pop-ups and
// tooltips come and go with their parents, and notices that show without
// taking the focus (toasts) on their own. Reads the current UI context.
struct FREE_WINDOW_PLACE {
    ImVec2 pos;
    ImVec2 size;
};
FREE_WINDOW_PLACE FreeWindowPlace(const char* name, ImVec2 size, float minWidth);
