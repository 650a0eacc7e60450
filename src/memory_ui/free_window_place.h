// A place for a window that opens: on the display's work area, where it
// covers none of the windows already open, when the area has room for it.
#pragma once

#include "imgui.h"

// The top-left corner for a window of that size (which keeps the name given,
// left out of the windows to avoid): the first free corner from the top
// left, trying the work area's edges and the right and bottom edges of the
// open windows; without one, the corner inside the work area that covers the
// least of them. Top-level windows only count: child windows, pop-ups and
// tooltips come and go with their parents. Reads the current UI context.
ImVec2 FreeWindowPlace(const char* name, ImVec2 size);
