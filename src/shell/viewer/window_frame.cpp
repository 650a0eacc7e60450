// Frameless hit test: rows and columns of the 8-pixel edge bands, and its
// installation on live windows.
#include "shell/viewer/window_frame.h"

WINDOW_HIT FramelessHitTest(int32_t x, int32_t y, int32_t width, int32_t height, bool bordered, bool fullScreen)
{
    if (bordered || fullScreen)
        return HIT_DEFAULT;
    // Compared in 64 bits: an extreme size or point must not wrap around.
    const int64_t px = x, py = y;
    const int row = py < kFramelessEdge ? 0 : py > int64_t(height) - kFramelessEdge ? 2 : 1;
    const int column = px < kFramelessEdge ? 0 : px > int64_t(width) - kFramelessEdge ? 2 : 1;
    static const WINDOW_HIT table[3][3] = {
        {HIT_TOP_LEFT, HIT_TOP, HIT_TOP_RIGHT},
        {HIT_LEFT, HIT_CLIENT, HIT_RIGHT},
        {HIT_BOTTOM_LEFT, HIT_BOTTOM, HIT_BOTTOM_RIGHT},
    };
    return table[row][column];
}

platform::WINDOW_HIT_AREA WindowHitArea(WINDOW_HIT hit)
{
    switch (hit) {
    case HIT_LEFT: return platform::WINDOW_HIT_RESIZE_LEFT;
    case HIT_RIGHT: return platform::WINDOW_HIT_RESIZE_RIGHT;
    case HIT_TOP: return platform::WINDOW_HIT_RESIZE_TOP;
    case HIT_TOP_LEFT: return platform::WINDOW_HIT_RESIZE_TOP_LEFT;
    case HIT_TOP_RIGHT: return platform::WINDOW_HIT_RESIZE_TOP_RIGHT;
    case HIT_BOTTOM: return platform::WINDOW_HIT_RESIZE_BOTTOM;
    case HIT_BOTTOM_LEFT: return platform::WINDOW_HIT_RESIZE_BOTTOM_LEFT;
    case HIT_BOTTOM_RIGHT: return platform::WINDOW_HIT_RESIZE_BOTTOM_RIGHT;
    default: return platform::WINDOW_HIT_NORMAL;
    }
}

platform::WINDOW_HIT_AREA FramelessWindowHitTest(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t state)
{
    // Runs on the window layer's service thread: it reads only what the layer
    // hands it, never the viewer.
    const bool bordered = !(state & platform::WINDOW_BORDERLESS);
    const bool fullScreen = (state & (platform::WINDOW_FULLSCREEN | platform::WINDOW_FULLSCREEN_DESKTOP)) != 0;
    return WindowHitArea(FramelessHitTest(x, y, width, height, bordered, fullScreen));
}

bool InstallFramelessHitTest(platform::NATIVE_WINDOW* window)
{
    return platform::SetNativeWindowHitTest(window, FramelessWindowHitTest);
}
