// Frameless hit test: every band, the band limits, tiny windows, and the
// cases handled by default.
#include "shell/viewer/window_frame.h"

#include <gtest/gtest.h>

namespace {

TEST(FramelessHitTest, EdgesCornersAndClient)
{
    // A 200 x 100 client area: the bands are x < 8, x > 192, y < 8, y > 92.
    struct { int32_t x, y; WINDOW_HIT expected; } cases[] = {
        {0, 0, HIT_TOP_LEFT},       {7, 7, HIT_TOP_LEFT},        {100, 0, HIT_TOP},
        {199, 0, HIT_TOP_RIGHT},    {193, 7, HIT_TOP_RIGHT},     {0, 50, HIT_LEFT},
        {100, 50, HIT_CLIENT},      {199, 50, HIT_RIGHT},        {0, 99, HIT_BOTTOM_LEFT},
        {100, 99, HIT_BOTTOM},      {199, 99, HIT_BOTTOM_RIGHT}, {8, 8, HIT_CLIENT},
        {192, 92, HIT_CLIENT},      {193, 50, HIT_RIGHT},        {100, 93, HIT_BOTTOM},
        // Outside the client area (the cursor is captured while dragging).
        {-5, 50, HIT_LEFT},         {250, 150, HIT_BOTTOM_RIGHT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramelessHitTest(c.x, c.y, 200, 100, false, false), c.expected) << "(" << c.x << ", " << c.y << ")";
}

TEST(FramelessHitTest, TinyAndExtremeSizes)
{
    struct { int32_t x, y, width, height; WINDOW_HIT expected; } cases[] = {
        // Narrower than two bands: the left band wins where they overlap.
        {5, 50, 10, 100, HIT_LEFT},
        {9, 50, 10, 100, HIT_RIGHT},
        {0, 0, 0, 0, HIT_TOP_LEFT},
        // No wrap-around near the limits of int32.
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, HIT_BOTTOM_RIGHT},
        {1000, 1000, INT32_MAX, INT32_MAX, HIT_CLIENT},
        {INT32_MIN, 1000, 2000, 2000, HIT_LEFT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramelessHitTest(c.x, c.y, c.width, c.height, false, false), c.expected)
            << "(" << c.x << ", " << c.y << ") in " << c.width << " x " << c.height;
}

TEST(FramelessHitTest, FramedOrFullScreenIsDefault)
{
    struct { bool bordered, fullScreen; WINDOW_HIT expected; } cases[] = {
        {true, false, HIT_DEFAULT}, {false, true, HIT_DEFAULT}, {true, true, HIT_DEFAULT}, {false, false, HIT_TOP_LEFT}};
    for (const auto& c : cases)
        EXPECT_EQ(FramelessHitTest(0, 0, 200, 100, c.bordered, c.fullScreen), c.expected)
            << "bordered " << c.bordered << " full screen " << c.fullScreen;
}

} // namespace
