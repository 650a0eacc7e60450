// A region of its own for a panel drawn inside another window (a note's
// demonstration inside its card): the panel lays itself out in the region,
// whose cursor moves cannot reach the rest of the window, is clipped to it,
// and scrolls sideways when a row is wider than the window. The region is
// as tall as what the panel drew, measured at its previous frame.
#pragma once

#include <functional>

class GENERICVIEWER;

// Draws body in the region id of the current window, as wide as the room
// left on the line. When the panel's height changed, the viewer (may be
// null) is asked for another frame, which draws it at its new height.
void DrawInPanelRegion(const char* id, GENERICVIEWER* viewer, const std::function<void()>& body);
