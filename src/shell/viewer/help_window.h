// Help window and shortcut help: the help-line list every viewer and
// interface fills, the section header line of an interface, and the help
// window itself, a translucent panel of the viewer's own UI over the top-left
// corner of its client area (H shows and hides it; clicks pass through it).
//
// Index of this file:
// [SECTION] Help lines
// [SECTION] Help window
#pragma once

#include "shell/viewer/viewer_interface.h"

#include <cstdint>
#include <string>

class GENERICVIEWER;

//-------------------------------------------------------------------------
// [SECTION] Help lines
//-------------------------------------------------------------------------

constexpr int32_t HELP_MAX_LINES = 512;

// Pointers to the lines (Windows-1252); the lines live as long as their
// owners (literals, or an interface's own buffer).
struct HELP_LINES {
    const char* lines[HELP_MAX_LINES] = {};
    int32_t count = 0;
    int32_t totalChars = 0;
    // Stores the line and adds its length; lines past HELP_MAX_LINES are
    // dropped.
    void Append(const char* line);
};

// An interface's section header line, written into buffer (size bytes, at
// most size - 1 characters): the title centred between two rules, with its
// Ctrl+Shift chord when the interface has a hot key and is not the viewer's
// focused interface. Returns buffer.
char* FormatInterfaceHeader(const GENERICVIEWER* viewer, const VIEWER_INTERFACE* face, char* buffer, int32_t size,
                            const char* title, uint32_t hotKey);

// The help text as the window shows it: every line followed by a line feed.
std::string BuildHelpText(GENERICVIEWER* viewer);

//-------------------------------------------------------------------------
// [SECTION] Help window
//-------------------------------------------------------------------------

// Alpha of the help window (of 255).
constexpr int32_t HELP_WINDOW_ALPHA = 150;
// Room left below the help window in the client area.
constexpr int32_t HELP_WINDOW_BOTTOM_MARGIN = 60;

// Draws the help window in the viewer's current UI frame when the viewer
// shows its help; the text is rebuilt when the window is first drawn and
// after each change of the focused interface.
void DrawHelpWindow(GENERICVIEWER* viewer);

// A wheel turn at client point (x, y): scrolls the help by delta pixels (120
// a notch) when the help is shown with its scroll bar and the point is over
// it; false when the turn is not the help's.
bool HelpWindowOnWheel(GENERICVIEWER* viewer, int32_t x, int32_t y, int32_t delta);

// The help's scroll position in pixels, and its maximum (0: the text fits).
float HelpWindowScroll(const GENERICVIEWER* viewer, float* maximum);
