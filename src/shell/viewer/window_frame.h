// Frameless windows: which part of a window without a frame a point hits, so
// that its edges and corners still resize it, and the wiring of that test to
// live windows through the window layer's hit-test hook.
#pragma once

#include "platform/gl_window.h"

#include <cstdint>

// Hit codes, with the values the window procedure reports.
enum WINDOW_HIT : int32_t {
    HIT_DEFAULT = -1, // the window has a frame (or is full screen): default handling
    HIT_CLIENT = 1,
    HIT_LEFT = 10,
    HIT_RIGHT = 11,
    HIT_TOP = 12,
    HIT_TOP_LEFT = 13,
    HIT_TOP_RIGHT = 14,
    HIT_BOTTOM = 15,
    HIT_BOTTOM_LEFT = 16,
    HIT_BOTTOM_RIGHT = 17,
};

// Width of the band along each edge that resizes a frameless window.
constexpr int32_t kFramelessEdge = 8;

// (x, y) in client coordinates of a client area of width x height. A point
// closer than kFramelessEdge to an edge hits that edge, near two edges their
// corner; anything else is client area. Bordered or full-screen windows give
// HIT_DEFAULT.
WINDOW_HIT FramelessHitTest(int32_t x, int32_t y, int32_t width, int32_t height, bool bordered, bool fullScreen);

// The hit code as the window layer's hit area (default handling and client
// area are both its normal area).
platform::WINDOW_HIT_AREA WindowHitArea(WINDOW_HIT hit);

// The window layer's hit test of a viewer window: FramelessHitTest with the
// frame and full-screen state of the moment (platform WINDOW_STATE bits).
platform::WINDOW_HIT_AREA FramelessWindowHitTest(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t state);

// Installs FramelessWindowHitTest on a live window; false when the window
// layer offers no hit test (the window then keeps the default handling).
bool InstallFramelessHitTest(platform::NATIVE_WINDOW* window);
