// Frameless hit test: rows and columns of the 8-pixel edge bands.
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
