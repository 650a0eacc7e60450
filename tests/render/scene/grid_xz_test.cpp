// The reference grid's vertex table.
#include "render/scene/grid_xz.h"

#include <gtest/gtest.h>

namespace {

// Builds the grid's vertex table once, compares chosen vertices on both sides of the borders
// between its groups, then walks it in pairs to check both ends of each line.
TEST(GridXZ, VertexTable)
{
    float positions[kGridXZVertexCount][3] = {};
    float colours[kGridXZVertexCount][4] = {};
    int32_t count = 0;
    BuildGridXZVertices(positions, colours, &count);
    ASSERT_EQ(count, 404);
    // Two axis lines fill vertices 0 to 3, minor lines follow, and major lines start at 372. Each
    // grid value takes four vertices, a line along z and one along x. The minor lines are the 90
    // values that are not multiples of ten plus the two borders, so 4 + 92 x 4 = 372, and 8 majors
    // x 4 end at 404. Hence -40 is skipped between vertices 40 and 44.
    struct {
        int index;
        float x, y, z, grey;
    } cases[] = {
        {0, 0, 0, -50, 0.0f},      {1, 0, 0, 50, 0.0f},        {2, -50, 0, 0, 0.0f},     {3, 50, 0, 0, 0.0f},
        {4, -50, 0, -50, 0.7f},    {5, -50, 0, 50, 0.7f},      {6, -50, 0, -50, 0.7f},   {7, 50, 0, -50, 0.7f},
        {8, -49, 0, -50, 0.7f},    {8 + 4 * 8, -41, 0, -50, 0.7f}, {8 + 4 * 9, -39, 0, -50, 0.7f},
        {370, -50, 0, 50, 0.7f},    {371, 50, 0, 50, 0.7f},     {368, 50, 0, -50, 0.7f},
        {372, -40, 0, -50, 0.0f},  {375, 50, 0, -40, 0.0f},    {400, 40, 0, -50, 0.0f},  {403, 50, 0, 40, 0.0f},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(positions[k.index][0], k.x) << "vertex " << k.index;
        EXPECT_EQ(positions[k.index][1], k.y) << "vertex " << k.index;
        EXPECT_EQ(positions[k.index][2], k.z) << "vertex " << k.index;
        EXPECT_EQ(colours[k.index][0], k.grey) << "vertex " << k.index;
        EXPECT_EQ(colours[k.index][2], k.grey) << "vertex " << k.index;
        EXPECT_EQ(colours[k.index][3], 1.0f) << "vertex " << k.index;
    }
    // Every line lies on the ground and spans the whole grid.
    for (int i = 0; i < count; i += 2) {
        EXPECT_EQ(positions[i][1], 0.0f) << "vertex " << i;
        bool alongZ = positions[i][0] == positions[i + 1][0];
        float a = alongZ ? positions[i][2] : positions[i][0];
        float b = alongZ ? positions[i + 1][2] : positions[i + 1][0];
        EXPECT_EQ(a, -50.0f) << "line " << i / 2;
        EXPECT_EQ(b, 50.0f) << "line " << i / 2;
    }
}

} // namespace
