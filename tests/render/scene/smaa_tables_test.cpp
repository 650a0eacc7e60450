// The anti-aliasing look-up tables: made again they are the same bytes; the
// shares follow the stair outline (areas of the line between the step's
// mid-height and the run's middle); the search table keeps exactly the
// pixels of the last pair that still belong to the run; diagonal staircases
// keep corner triangles about the line through their steps.
#include "render/scene/smaa_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SmaaTables, AreMadeAgainByteForByte)
{
    const std::vector<uint8_t> area = BuildSmaaAreaTable(), search = BuildSmaaSearchTable();
    ASSERT_EQ(area.size(), size_t(160 * 560 * 2));
    ASSERT_EQ(search.size(), size_t(64 * 16));
    EXPECT_TRUE(area == BuildSmaaAreaTable());
    EXPECT_TRUE(search == BuildSmaaSearchTable());
}

TEST(SmaaTables, SharesFollowTheStairOutline)
{
    const struct {
        const char* name;
        int32_t start, end;
        double fromStart, toEnd, offset;
        double pixel, neighbour;
    } cases[] = {
        {"plain run", 0, 0, 3, 4, 0.0, 0.0, 0.0},
        {"steps on both sides at the start", 4, 0, 0, 4, 0.0, 0.0, 0.0},
        // Run of 4, outline from 0.5 at 0 to 0 at 2: first pixel (0.5 + 0.25) / 2.
        {"step on the pixel's side, first pixel", 1, 0, 0, 3, 0.0, 0.375, 0.0},
        {"step on the pixel's side, second pixel", 1, 0, 1, 2, 0.0, 0.125, 0.0},
        {"step on the pixel's side, far half", 1, 0, 2, 1, 0.0, 0.0, 0.0},
        {"step on the neighbour's side", 3, 0, 0, 3, 0.0, 0.0, 0.375},
        // Z of length 1: +0.5 to -0.5 across the pixel, two triangles of 1/8.
        {"one-pixel Z", 1, 3, 0, 0, 0.0, 0.125, 0.125},
        {"U of two", 1, 1, 0, 1, 0.0, 0.25, 0.0},
        {"shifted outline", 1, 0, 0, 3, -0.25, 0.1875, 0.0},
    };
    for (const auto& c : cases) {
        const SMAA_SHARES s = SmaaRunShares(c.start, c.end, c.fromStart, c.toEnd, c.offset);
        EXPECT_NEAR(s.pixelTakes, c.pixel, 1e-12) << c.name;
        EXPECT_NEAR(s.neighbourTakes, c.neighbour, 1e-12) << c.name;
    }
    // Their place in the table: shapes (1, 0), distances (0, 9) at texel
    // (16 + 0, 0 + 3) of the first block; the third block for offset +0.25.
    const std::vector<uint8_t> area = BuildSmaaAreaTable();
    auto texel = [&area](int x, int y) { return &area[(size_t(y) * 160 + size_t(x)) * 2]; };
    const SMAA_SHARES lShape = SmaaRunShares(1, 0, 0, 9, 0.0);
    EXPECT_EQ(texel(16, 3)[0], uint8_t(std::lround(lShape.pixelTakes * 255.0)));
    const SMAA_SHARES shifted = SmaaRunShares(3, 1, 4, 1, 0.25);
    EXPECT_EQ(texel(48 + 2, 160 + 16 + 1)[1], uint8_t(std::lround(shifted.neighbourTakes * 255.0)));
}

// Diagonal staircases: the step's pixel and its neighbour keep triangles of
// legs 1/2 + shift and 1/2 - shift, (1/2 + s)^2 / 2 and (1/2 - s)^2 / 2,
// with the shift half a step at a turned end (half a pixel beyond the last
// step), nothing half-way along.
TEST(SmaaTables, DiagonalSharesFollowTheLineThroughTheSteps)
{
    const struct {
        const char* name;
        int32_t start, end;
        double fromStart, toEnd, offset;
        double pixel, neighbour;
        int32_t x, y;          // texel in the table
        uint8_t red, green;    // its bytes
    } cases[] = {
        // The middle line: two triangles of legs 1/2, 1/8 each; 255 / 8 = 31.9.
        {"straight staircase", 0, 0, 5, 7, 0.0, 0.125, 0.125, 80 + 5, 7, 32, 32},
        // Four steps turned at the start towards the pixel: shift 1/2 half a
        // step before the first, 0 at 2.5 steps; the first step's middle (1)
        // has 0.5 (1 - 1 / 2.5) = 0.3: 0.8^2 / 2 = 0.32 (81.6), 0.2^2 / 2 (5.1).
        {"turned start, first step", 1, 0, 0, 3, 0.0, 0.32, 0.02, 96, 3, 82, 5},
        // Second step (middle at 2): shift 0.1: 0.6^2 / 2 (45.9), 0.4^2 / 2 (20.4).
        {"turned start, second step", 1, 0, 1, 2, 0.0, 0.18, 0.08, 97, 2, 46, 20},
        // Three steps, both ends turned: the middle step is on the middle line.
        {"turned both ways, middle", 2, 2, 1, 1, 0.0, 0.125, 0.125, 80 + 32 + 1, 32 + 1, 32, 32},
        // Turned at the end away from the pixel, last of four: shift -0.3.
        {"turned end, last step", 0, 2, 3, 0, 0.0, 0.02, 0.32, 80 + 3, 32, 5, 82},
        // The even temporal frame's block (offset -1/4), straight: 0.25^2 / 2
        // = 0.03125 (8.0) and 0.75^2 / 2 = 0.28125 (71.7).
        {"straight, shifted", 0, 0, 2, 2, -0.25, 0.03125, 0.28125, 80 + 2, 80 + 2, 8, 72},
    };
    const std::vector<uint8_t> area = BuildSmaaAreaTable();
    for (const auto& c : cases) {
        const SMAA_SHARES s = SmaaDiagonalShares(c.start, c.end, c.fromStart, c.toEnd, c.offset);
        EXPECT_NEAR(s.pixelTakes, c.pixel, 1e-12) << c.name;
        EXPECT_NEAR(s.neighbourTakes, c.neighbour, 1e-12) << c.name;
        const uint8_t* t = &area[(size_t(c.y) * 160 + size_t(c.x)) * 2];
        EXPECT_EQ(t[0], c.red) << c.name;
        EXPECT_EQ(t[1], c.green) << c.name;
    }
}

TEST(SmaaTables, SearchKeepsThePixelsOfTheRun)
{
    // run code = 3 near + far, cross code = 3 (near crossings) + far crossings.
    const struct {
        bool forward;
        int32_t run, cross, kept;
    } cases[] = {
        {false, 4, 0, 2}, {false, 3, 0, 1}, {false, 1, 0, 0}, {false, 0, 0, 0},
        {false, 4, 3, 1}, {false, 4, 6, 1}, {false, 4, 1, 2}, {false, 4, 2, 2},
        {true, 4, 0, 2},  {true, 3, 0, 1},  {true, 1, 0, 0},  {true, 4, 3, 0},
        {true, 4, 1, 1},  {true, 4, 5, 0},
    };
    const std::vector<uint8_t> search = BuildSmaaSearchTable();
    for (const auto& c : cases) {
        EXPECT_EQ(SmaaSearchKept(c.forward, c.run, c.cross), c.kept)
            << (c.forward ? "forward" : "backward") << " run " << c.run << " cross " << c.cross;
        EXPECT_EQ(search[size_t(c.run) * 64 + size_t(c.cross + (c.forward ? 16 : 0))], 127 * c.kept);
    }
}

} // namespace
