// Partial disk: the slice clamp, refused parameters, sweeps and their
// turn-around, the fan and strips of the fill style, the primitives of the
// point, line and silhouette styles, and pixel checks of a sector and a ring.
#include "gx_draw_test.h"

#include "shell/gl/gx_partial_disk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draw runs one disk and returns the calls it made; FanBytes then reads the vertices that this
// disk left on the GPU. FanBytes therefore describes the latest draw that filled the fan buffer,
// and has to be called before the next one.
class GxPartialDisk : public DRAW_GL_TEST {
protected:
    GX_QUADRIC Style(int32_t drawStyle) const
    {
        GX_QUADRIC q;
        q.normals = GX_QUADRIC_NONE;
        q.drawStyle = drawStyle;
        return q;
    }

    // The disk's draws with the colour program current.
    std::vector<RECORDED_DRAW> Draw(const GX_QUADRIC& q, double inner, double outer, int32_t slices, int32_t loops,
                                    double start, double sweep)
    {
        // Leaves just this disk's calls in the record. The result is returned by value, so a later
        // Draw, which clears the record again, does not disturb it.
        RecordedDraws().clear();
        GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
        PartialDisk(q, &device, inner, outer, slices, loops, start, sweep, 1.0f);
        return RecordedDraws();
    }

    // The bytes of the disk's fan buffer after a draw.
    std::vector<uint8_t> FanBytes()
    {
        std::vector<uint8_t> bytes;
        // The name is 0 until a fan buffer has been made. The empty result lets the caller tell
        // that apart from real data.
        const GLuint name = GLuint(device.immediateBatch.buffers.diskFan);
        if (!name)
            return bytes;
        device.BindBuffer(GL_ARRAY_BUFFER, name);
        GLint size = 0;
        device.gl.glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        bytes.resize(size_t(size));
        device.gl.glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes.data());
        device.BindBuffer(GL_ARRAY_BUFFER, 0);
        return bytes;
    }
};

TEST_F(GxPartialDisk, FullDiskIsOneFanOfSlicesTrianglesWithSlicesClamped)
{
    // A fan needs slices + 2 vertices, as the rim's first point is repeated to close it: 10 slices
    // give 12. Slices stop at 239, so 239, 240 and 1000 all give 241.
    struct {
        int32_t slices;
        GLsizei fanVertices; // centre + slices + 1 rim vertices
    } cases[] = {{240, 241}, {1000, 241}, {239, 241}, {10, 12}, {1, 3}};
    for (const auto& c : cases) {
        // With no hole and one loop the whole disk is the innermost part, so the fan covers it and
        // no strip follows.
        const std::vector<RECORDED_DRAW> draws = Draw(Style(GX_QUADRIC_FILL), 0.0, 1.0, c.slices, 1, 0.0, 360.0);
        ASSERT_EQ(draws.size(), 1u) << "slices " << c.slices << ": one fan, no strip";
        EXPECT_EQ(draws[0].mode, GLenum(GL_TRIANGLE_FAN)) << "slices " << c.slices;
        EXPECT_EQ(draws[0].count, c.fanVertices) << "slices " << c.slices;
    }
}

TEST_F(GxPartialDisk, RefusedParametersDrawNothing)
{
    struct {
        const char* name;
        double inner, outer;
        int32_t slices, loops;
    } cases[] = {
        {"no slice", 0.0, 1.0, 0, 1},          {"negative slices", 0.0, 1.0, -3, 1},
        {"no loop", 0.0, 1.0, 8, 0},           {"outer radius 0", 0.0, 0.0, 8, 1},
        {"negative outer radius", 0.0, -1.0, 8, 1}, {"negative inner radius", -0.5, 1.0, 8, 1},
        {"inner above outer", 2.0, 1.0, 8, 1},
    };
    // Draw makes a program current first, so an empty record means that the parameters were
    // refused. Equal radii are not in the table because they are accepted; the last test draws
    // such a ring.
    for (const auto& c : cases)
        EXPECT_TRUE(Draw(Style(GX_QUADRIC_FILL), c.inner, c.outer, c.slices, c.loops, 0.0, 360.0).empty()) << c.name;
    PartialDisk(Style(GX_QUADRIC_FILL), nullptr, 0.0, 1.0, 8, 1, 0.0, 360.0, 1.0f); // no device: no crash
}

TEST_F(GxPartialDisk, RingsAreOneStripEachAndAFanOnlyWithoutAHole)
{
    // With 8 slices a strip has 9 pairs of points, 18 vertices, and a fan has 10. The strips share
    // one buffer, so the second starts at 18. The fan has its own buffer, so in the disk of three
    // loops the first strip starts at 0 again.
    struct {
        const char* name;
        double inner;
        int32_t loops;
        std::vector<RECORDED_DRAW> expected;
    } cases[] = {
        {"ring of two loops", 0.5, 2, {{GL_TRIANGLE_STRIP, 0, 18}, {GL_TRIANGLE_STRIP, 18, 18}}},
        {"disk of three loops", 0.0, 3,
         {{GL_TRIANGLE_FAN, 0, 10}, {GL_TRIANGLE_STRIP, 0, 18}, {GL_TRIANGLE_STRIP, 18, 18}}},
    };
    for (const auto& c : cases) {
        const std::vector<RECORDED_DRAW> draws = Draw(Style(GX_QUADRIC_FILL), c.inner, 1.0, 8, c.loops, 0.0, 360.0);
        ASSERT_EQ(draws.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].mode, c.expected[i].mode) << c.name << " draw " << i;
            EXPECT_EQ(draws[i].first, c.expected[i].first) << c.name << " draw " << i;
            EXPECT_EQ(draws[i].count, c.expected[i].count) << c.name << " draw " << i;
        }
    }
}

TEST_F(GxPartialDisk, NegativeSweepIsTurnedAround)
{
    // A negative sweep is the same sector measured from its other end: the start moves by the
    // sweep and the sign flips, so 30 with -45 becomes 30 - 45 = -15 with 45. Sweeps beyond 360
    // either way must match a full turn from the unchanged start.
    struct {
        const char* name;
        double startA, sweepA, startB, sweepB;
    } cases[] = {
        {"-90 from 0 is 90 from -90", 0.0, -90.0, -90.0, 90.0},
        {"-45 from 30 is 45 from -15", 30.0, -45.0, -15.0, 45.0},
        {"beyond a full turn is a full turn", 10.0, 400.0, 10.0, 360.0},
        {"below minus a full turn is a full turn", 10.0, -400.0, 10.0, 360.0},
    };
    for (const auto& c : cases) {
        Draw(Style(GX_QUADRIC_FILL), 0.0, 1.0, 12, 1, c.startA, c.sweepA);
        // Read before the second draw, which writes its own vertices to the fan buffer.
        const std::vector<uint8_t> a = FanBytes();
        Draw(Style(GX_QUADRIC_FILL), 0.0, 1.0, 12, 1, c.startB, c.sweepB);
        const std::vector<uint8_t> b = FanBytes();
        // Two empty results would compare equal, so this makes sure that there was a fan to
        // compare.
        ASSERT_FALSE(a.empty()) << c.name;
        EXPECT_EQ(a, b) << c.name;
    }
}

TEST_F(GxPartialDisk, LineStylesFollowGluPrimitives)
{
    // Four slices give 4 points around a full circle but 5 along a sector, whose ends do not meet;
    // two loops give 3 radii. Points are therefore 4 * 3 = 12 or 5 * 3 = 15. A loop strip has 5
    // vertices, the last closing a full circle, and a spoke has 3. With equal radii the loops
    // collapse into one circle without spokes.
    struct {
        const char* name;
        int32_t style;
        double inner, sweep;
        std::vector<RECORDED_DRAW> expected; // slices 4, loops 2
    } cases[] = {
        {"points of a full disk", GX_QUADRIC_POINT, 0.5, 360.0, {{GL_POINTS, 0, 12}}},
        {"points of a sector add a spoke", GX_QUADRIC_POINT, 0.5, 90.0, {{GL_POINTS, 0, 15}}},
        {"lines: three loops and four spokes", GX_QUADRIC_LINE, 0.5, 360.0,
         {{GL_LINE_STRIP, 0, 5}, {GL_LINE_STRIP, 0, 5}, {GL_LINE_STRIP, 0, 5},
          {GL_LINE_STRIP, 0, 3}, {GL_LINE_STRIP, 0, 3}, {GL_LINE_STRIP, 0, 3}, {GL_LINE_STRIP, 0, 3}}},
        {"lines of a circle", GX_QUADRIC_LINE, 1.0, 360.0, {{GL_LINE_STRIP, 0, 5}}},
        {"silhouette of a full ring: two loops", GX_QUADRIC_SILHOUETTE, 0.5, 360.0,
         {{GL_LINE_STRIP, 0, 5}, {GL_LINE_STRIP, 0, 5}}},
        {"silhouette of a sector: two spokes, two loops", GX_QUADRIC_SILHOUETTE, 0.5, 90.0,
         {{GL_LINE_STRIP, 0, 3}, {GL_LINE_STRIP, 0, 3}, {GL_LINE_STRIP, 0, 5}, {GL_LINE_STRIP, 0, 5}}},
    };
    for (const auto& c : cases) {
        const std::vector<RECORDED_DRAW> draws = Draw(Style(c.style), c.inner, 1.0, 4, 2, 0.0, c.sweep);
        // The count is settled first because the loop below indexes both lists with the same i.
        ASSERT_EQ(draws.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].mode, c.expected[i].mode) << c.name << " draw " << i;
            EXPECT_EQ(draws[i].count, c.expected[i].count) << c.name << " draw " << i;
        }
    }
    EXPECT_FLOAT_EQ(device.renderState.lineWidth, 1.0f);
}

TEST_F(GxPartialDisk, SectorCoversItsQuarterOnly)
{
    // Angles run from +y towards +x: a sweep of 90 from 0 is the upper right quarter.
    struct {
        const char* name;
        double start, sweep;
        // The centre is (64, 64), so 84 and 44 are 20 pixels to either side. Such a diagonal point
        // is about 28 pixels out, well inside the radius of 50, and 64 + 55 is 5 pixels beyond it.
        int32_t x, y;
        bool lit;
    } cases[] = {
        {"inside the upper right quarter", 0.0, 90.0, 84, 84, true},
        {"upper left stays dark", 0.0, 90.0, 44, 84, false},
        {"lower right stays dark", 0.0, 90.0, 84, 44, false},
        {"turned around: lower right of -90..0 is dark", 0.0, -90.0, 84, 84, false},
        {"turned around: upper left of -90..0 is lit", 0.0, -90.0, 44, 84, true},
        {"outside the radius stays dark", 0.0, 360.0, 64 + 55, 64, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh target; a quarter left lit by an earlier case would spoil
        // the dark samples.
        BeginTarget();
        SetColor(device.renderState.currentColor, 0, 1, 0, 1);
        {
            GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
            // ScaleTranslate overwrites the whole model matrix, so the scope keeps the earlier one
            // and puts it back for the next case.
            GX_SCOPED_MODEL_MATRIX keep(&device);
            ScaleTranslate(device.model, 64, 64, 0, 1, 1, 1);
            PartialDisk(Style(GX_QUADRIC_FILL), &device, 0.0, 50.0, 32, 1, c.start, c.sweep, 1.0f);
        }
        ReadBack();
        EXPECT_EQ(Rgb(c.x, c.y), c.lit ? 0x00FF00u : 0u) << c.name;
    }
}

TEST_F(GxPartialDisk, RingWithEqualRadiiShowsNothingAndDiskOfDeviceIsFilled)
{
    BeginTarget();
    SetColor(device.renderState.currentColor, 1, 1, 1, 1);
    {
        GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
        GX_SCOPED_MODEL_MATRIX keep(&device);
        ScaleTranslate(device.model, 64, 64, 0, 1, 1, 1);
        // Equal radii are drawn rather than refused, but each strip triangle has no area, so no
        // pixel is covered.
        PartialDisk(Style(GX_QUADRIC_FILL), &device, 40.0, 40.0, 32, 3, 0.0, 360.0, 1.0f);
    }
    ReadBack();
    EXPECT_EQ(CountLit(0, 0, kWidth, kHeight), 0) << "inner radius equal to outer";

    BeginTarget();
    {
        GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
        GX_SCOPED_MODEL_MATRIX keep(&device);
        ScaleTranslate(device.model, 190, 64, 0, 1, 1, 1);
        // The outer radius is 30 and the hole's radius 10, with 40 slices. Samples 20 pixels from
        // the centre fall on the ring, and 35 is outside. The white set before the first disk is
        // still the current colour.
        device.DrawDisk(30.0, 40, 10.0);
    }
    ReadBack();
    EXPECT_EQ(Rgb(190, 64), 0u) << "the hole";
    EXPECT_EQ(Rgb(190 + 20, 64), 0xFFFFFFu) << "the ring";
    EXPECT_EQ(Rgb(190, 64 - 20), 0xFFFFFFu) << "the ring";
    EXPECT_EQ(Rgb(190 + 35, 64), 0u) << "outside";
}

} // namespace
