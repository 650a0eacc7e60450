// Immediate-mode drawing: frustum geometry and the matrix helpers, the batch
// (colours by the 2D flag, equal array counts, closing without a program),
// the scoped primitives, the vertex-buffer uploads and the interleaved
// buffer, and pixel checks of the axes, an arrow and the frustum.
#include "gx_draw_test.h"

#include "shell/gl/gx_immediate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

//-------------------------------------------------------------------------
// Frustum geometry and matrix helpers (no context needed)
//-------------------------------------------------------------------------

TEST(GxFrustumPoints, IdentityGivesNdcCornersAndApexAtNearCentre)
{
    // A device built on the stack is enough here: ComputeFrustumPoints is plain arithmetic on the
    // matrix, so no window or context has to exist.
    GX_DEVICE device;
    MAT4D identity;
    identity.Identity();
    GX_FRUSTUM_POINTS points;
    ASSERT_TRUE(device.ComputeFrustumPoints(identity, &points, 1.0f));
    // Points 0 to 3 are the far corners (z = 1) and 4 to 7 the near ones (z = -1), each ring in
    // the same order. Point 8 is the far centre. Points 9 and 10 coincide here, because an
    // identity matrix has no eye point where the edges meet; the perspective case below tells the
    // apex apart.
    const float expected[11][3] = {{1, 1, 1},   {-1, 1, 1},   {-1, -1, 1},  {1, -1, 1},  {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, -1}, {1, -1, -1}, {0, 0, 1},   {0, 0, -1}, {0, 0, -1}};
    for (int i = 0; i < 11; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(points.p[i][k], expected[i][k]) << "point " << i << " axis " << k;
}

TEST(GxFrustumPoints, Cases)
{
    MAT4D perspective;
    perspective.SetPerspective(1.0, 1.0, 1.0, 10.0); // 90 degrees, near 1, far 10
    MAT4D keystoneIdentity;
    keystoneIdentity.Identity();
    // All zeros, so there is no inverse to carry the corners back through.
    MAT4D singular = {};
    // A keystone of k scales x by k at the top and by 2 - k at the bottom. With 0.5, corner 0 at
    // (1, 1, 1) moves to x = 0.5 and corner 2 at (-1, -1, 1) moves to x = -1.5. A value of 1
    // leaves both edges alone, which is why the perspective cases pass 1.
    struct {
        const char* name;
        const MAT4D* matrix;
        float keystone;
        bool ok;
        int point;
        float expected[3];
    } cases[] = {
        {"perspective apex at the eye", &perspective, 1.0f, true, GX_FRUSTUM_POINTS::APEX, {0, 0, 0}},
        {"perspective near corner", &perspective, 1.0f, true, 4, {1, 1, -1}},
        {"perspective far corner", &perspective, 1.0f, true, 0, {10, 10, -10}},
        {"perspective far centre", &perspective, 1.0f, true, GX_FRUSTUM_POINTS::CENTER_FAR, {0, 0, -10}},
        {"keystone narrows the top", &keystoneIdentity, 0.5f, true, 0, {0.5f, 1, 1}},
        {"keystone widens the bottom", &keystoneIdentity, 0.5f, true, 2, {-1.5f, -1, 1}},
        {"singular matrix gives nothing", &singular, 1.0f, false, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        GX_DEVICE device;
        GX_FRUSTUM_POINTS points;
        // Each float becomes a huge number (bytes 7F 7F 7F 7F), so a point that the call leaves
        // unwritten cannot pass for an expected zero.
        std::memset(&points, 0x7F, sizeof(points));
        EXPECT_EQ(device.ComputeFrustumPoints(*c.matrix, &points, c.keystone), c.ok) << c.name;
        // After a refusal the points hold no result, so there is nothing to compare.
        if (!c.ok)
            continue;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(points.p[c.point][k], c.expected[k], 1e-4) << c.name << " axis " << k;
    }
}

TEST(GxFrustumPoints, TriangleNormalCases)
{
    // The normal is the cross product of a - b and c - b, so b is the shared corner and swapping a
    // and c flips the sign, as the first two rows show. In the third row (0, 0, 5) x (3, 0, 0) is
    // (0, 15, 0), which is scaled to length 1.
    struct {
        float a[3], b[3], c[3];
        float expected[3];
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 5}, {0, 0, 0}, {3, 0, 0}, {0, 1, 0}},   // normalised
        {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},   // degenerate: zero, no division
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        float n[3];
        TriangleNormal(cases[i].a, cases[i].b, cases[i].c, n);
        for (int k = 0; k < 3; ++k) {
            // Dividing by the zero length of the degenerate triangle would give NaN; this check
            // names that cause apart from an ordinary wrong value.
            EXPECT_FALSE(std::isnan(n[k])) << "case " << i;
            EXPECT_NEAR(n[k], cases[i].expected[k], 1e-6) << "case " << i << " axis " << k;
        }
    }
}

TEST(GxFrustumPoints, ScaleTranslateThenTransformPoint4)
{
    MAT4D m;
    for (double& v : m.m)
        v = 9.0; // every element is overwritten
    // Scaling comes before the translation. For the point (1, 1, 1), y gives 1 * 2 + 20 = 22,
    // whereas the other order would give (1 + 20) * 2 = 42. The x axis has scale 1 and cannot show
    // the difference.
    ScaleTranslate(m, 1.0, 2.0, 3.0, 10.0, 20.0, 30.0);
    const double p[3] = {1.0, 1.0, 1.0};
    double out[4];
    TransformPoint4(m, p, out);
    EXPECT_DOUBLE_EQ(out[0], 11.0);
    EXPECT_DOUBLE_EQ(out[1], 22.0);
    EXPECT_DOUBLE_EQ(out[2], 33.0);
    EXPECT_DOUBLE_EQ(out[3], 1.0);
}

//-------------------------------------------------------------------------
// Batch without drawing (no program is current: nothing reaches OpenGL)
//-------------------------------------------------------------------------

TEST(GxImmediateBatch, VertexColourFollowsTheTwoDimensionalFlag)
{
    // The two sources hold different reds, so the value stored with the vertex tells which was
    // read: currentColor (0.25) when the flag is set, frontDiffuse (0.75) when it is clear.
    struct {
        int32_t drawing2D;
        float expectedRed;
    } cases[] = {{1, 0.25f}, {0, 0.75f}};
    for (const auto& c : cases) {
        GX_DEVICE device;
        device.renderState.currentColor[0] = 0.25f;
        device.renderState.frontDiffuse[0] = 0.75f;
        device.drawing2D = c.drawing2D;
        GX_IMMEDIATE_BATCH* batch = device.GetImmediateBatch();
        batch->Begin(GL_LINES, GX_IM_POSITIONS | GX_IM_COLORS);
        batch->Vertex4f(1, 2, 3, 4);
        // Stops the test before colors[0] is read from an array that might be empty.
        ASSERT_EQ(batch->colors.count, 1) << "flag " << c.drawing2D;
        EXPECT_FLOAT_EQ(batch->colors[0].v[0], c.expectedRed) << "flag " << c.drawing2D;
        EXPECT_FLOAT_EQ(batch->positions[0].v[2], 3.0f) << "w is dropped, z kept";
        batch->End();
    }
}

TEST(GxImmediateBatch, ArraysKeepThePositionCountAndEndClosesWithoutAProgram)
{
    // Each count is either 5, one entry per vertex, or 0 when the bit was not passed to Begin.
    // Equal counts matter because the arrays are read side by side, one entry of each per vertex.
    struct {
        int32_t bits;
        int32_t normals, colors, texCoords;
    } cases[] = {
        {GX_IM_POSITIONS, 0, 0, 0},
        {GX_IM_POSITIONS | GX_IM_NORMALS, 5, 0, 0},
        {GX_IM_POSITIONS | GX_IM_COLORS | GX_IM_TEXCOORDS, 0, 5, 5},
        {GX_IM_POSITIONS | GX_IM_NORMALS | GX_IM_COLORS | GX_IM_TEXCOORDS, 5, 5, 5},
    };
    for (const auto& c : cases) {
        GX_DEVICE device;
        GX_IMMEDIATE_BATCH* batch = device.GetImmediateBatch();
        batch->Begin(GL_TRIANGLES, c.bits);
        for (int i = 0; i < 5; ++i) {
            // Normals and texture coordinates are given in every case, even without their bits, to
            // show that an unrequested array stays empty. They come before the vertex because the
            // vertex call is what stores the current values.
            batch->Normal3f(0, 0, float(i));
            batch->TexCoord2f(float(i), 0);
            batch->Vertex3f(float(i), 0, 0);
        }
        EXPECT_EQ(batch->positions.count, 5) << "bits " << c.bits;
        EXPECT_EQ(batch->normals.count, c.normals) << "bits " << c.bits;
        EXPECT_EQ(batch->colors.count, c.colors) << "bits " << c.bits;
        EXPECT_EQ(batch->texCoords.count, c.texCoords) << "bits " << c.bits;
        // The last normal must have z = 4, the value set just before the fifth vertex; a batch
        // that lagged by one would hold 3. Without the bit the array is empty and must not be
        // indexed.
        if (c.normals) {
            EXPECT_FLOAT_EQ(batch->normals[4].v[2], 4.0f) << "the current normal at each vertex";
        }
        // Taken before End so that it can be compared afterwards: End resets the count to 0 but
        // keeps the allocation for the next primitive.
        const int32_t capacity = batch->positions.capacity;
        batch->End();
        EXPECT_EQ(batch->bits, 0) << "closed";
        EXPECT_EQ(batch->positions.count, 0);
        EXPECT_EQ(batch->positions.capacity, capacity) << "storage kept between primitives";
    }
}

TEST(GxImmediateBatch, EndWithNoVertexClosesThePrimitive)
{
    GX_DEVICE device;
    GX_IMMEDIATE_BATCH* batch = device.GetImmediateBatch();
    batch->Begin(GL_LINES, GX_IM_POSITIONS | GX_IM_COLORS);
    batch->End();
    EXPECT_EQ(batch->bits, 0);
    // Closing resets the bits but leaves the link to the owning device, which the next Begin on
    // the same batch relies on.
    EXPECT_EQ(batch->device, &device);
}

//-------------------------------------------------------------------------
// With a context
//-------------------------------------------------------------------------

class GxImmediateGl : public DRAW_GL_TEST {};

TEST_F(GxImmediateGl, PrimitiveDrawsOnceWithTheCollectedCount)
{
    GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
    // Without a usable program the batch closes without drawing, so a failed build would look like
    // a missing draw. Stopping here names the real cause.
    ASSERT_NE(colorProgram.programId, -1) << "test program did not build";
    device.drawing2D = 1;
    {
        // The scope remembers drawing2D when it opens, so the change on the next line is undone at
        // the closing brace. That brace also ends the batch, which is why the draws are counted
        // after the block.
        GX_SCOPED_PRIMITIVE tri(&device, GL_TRIANGLES, GX_IM_POSITIONS | GX_IM_COLORS | GX_IM_NORMALS);
        device.drawing2D = 0; // put back at the end of the scope
        for (int i = 0; i < 6; ++i)
            device.immediateBatch.Vertex3f(float(i), 0, 0);
    }
    EXPECT_EQ(device.drawing2D, 1);
    // The six vertices must go out as a single call, not one call per triangle. The assertion also
    // protects the indexing of the first record below.
    ASSERT_EQ(RecordedDraws().size(), 1u);
    EXPECT_EQ(RecordedDraws()[0].mode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(RecordedDraws()[0].count, 6);
    // The program has no normal attribute: the normals are ignored without error.
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GxImmediateGl, LinePrimitiveChangesTheWidthOnlyWhenItDiffers)
{
    // The first row goes from 1 to 3 and back to 1; in the second the requested width is already
    // set and stays 2 throughout.
    struct {
        float cached, requested;
    } cases[] = {{1.0f, 3.0f}, {2.0f, 2.0f}};
    GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
    for (const auto& c : cases) {
        device.renderState.SetLineWidth(c.cached);
        float inside = 0.0f;
        {
            GX_SCOPED_LINE_PRIMITIVE lines(&device, GL_LINES, c.requested, GX_IM_POSITIONS);
            // Copied out while the primitive is open, because the closing brace puts the earlier
            // width back.
            inside = device.renderState.lineWidth;
            device.immediateBatch.Vertex3f(0, 0, 0);
            device.immediateBatch.Vertex3f(1, 1, 0);
        }
        EXPECT_FLOAT_EQ(inside, c.requested) << "cached " << c.cached;
        EXPECT_FLOAT_EQ(device.renderState.lineWidth, c.cached) << "cached " << c.cached;
    }
}

TEST_F(GxImmediateGl, UploadsSizeTheBuffers)
{
    // Sized for the largest case, seven vectors of four floats; the narrower uploads read just the
    // front of it.
    const float data[4 * 7] = {};
    // The expected size is count * components * 4 bytes: 7 * 2 * 4 = 56, 7 * 3 * 4 = 84 and 7 * 4
    // * 4 = 112. A null pointer still allocates storage, 3 * 3 * 4 = 36 bytes, with contents left
    // undefined.
    struct {
        const char* name;
        void (GX_DEVICE::*upload)(GLuint, const float*, int32_t);
        int32_t count;
        GLint bytes;
    } cases[] = {
        {"vec2", &GX_DEVICE::UploadVec2Buffer, 7, 56},
        {"vec3", &GX_DEVICE::UploadVec3Buffer, 7, 84},
        {"vec4", &GX_DEVICE::UploadVec4Buffer, 7, 112},
        {"vec3 without data", &GX_DEVICE::UploadVec3Buffer, 3, 36},
    };
    for (const auto& c : cases) {
        const GLuint name = GLuint(device.NewBufferName());
        (device.*c.upload)(name, std::strcmp(c.name, "vec3 without data") ? data : nullptr, c.count);
        // Starts at -1 so that a query which writes nothing is not mistaken for the expected
        // binding of 0. The value is asked of OpenGL itself rather than of the device.
        GLint bound = -1;
        device.gl11.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << c.name << ": unbound afterwards";
        // The size can be queried only through a binding point, so the buffer is bound again for
        // the query and released afterwards.
        device.BindBuffer(GL_ARRAY_BUFFER, name);
        GLint size = 0;
        device.gl.glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        device.BindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(size, c.bytes) << c.name;
        int32_t n = int32_t(name);
        device.DeleteBuffer(&n);
    }
}

TEST_F(GxImmediateGl, InterleavedBufferNeverReadsPastAShortArray)
{
    // No scoped program is opened in this test, so the program is built explicitly before its
    // attributes are used to choose the layout.
    colorProgram.EnsureCompiled(&device);
    const float positions[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float colors[4] = {0.5f, 0.5f, 0.5f, 1.0f}; // one colour for three vertices
    const float texCoords[2 * 3] = {1, 2, 3, 4, 5, 6};
    const GLuint buffer = GLuint(device.NewBufferName());
    // The arrays are given with their own element counts: three positions, three texture
    // coordinates, no normals and one colour. The position count sets the number of vertices.
    device.BuildInterleavedBuffer(nullptr, &colorProgram, buffer, positions, 3, texCoords, 3, nullptr, 0, colors, 1);
    // Layout: position 3, texture coordinate 2, colour 4 (the program has no normal).
    float got[3 * 9];
    device.BindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint size = 0;
    device.gl.glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Three vertices of 3 + 2 + 4 floats make 27 floats, or 108 bytes. A smaller buffer would make
    // the read below fail and leave got uninitialised, so the test stops here.
    ASSERT_EQ(size, GLint(sizeof(got)));
    device.gl.glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(got), got);
    device.BindBuffer(GL_ARRAY_BUFFER, 0);
    // Vertex 1 takes position 4, 5, 6 and texture coordinate 3, 4, but the colour array ended
    // after vertex 0, so its four colour floats are zero. Vertex 2 follows the same rule.
    const float expected[3 * 9] = {1, 2, 3, 1, 2, 0.5f, 0.5f, 0.5f, 1,
                                   4, 5, 6, 3, 4, 0,    0,    0,    0,
                                   7, 8, 9, 5, 6, 0,    0,    0,    0};
    for (int i = 0; i < 27; ++i)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << "float " << i;
    int32_t n = int32_t(buffer);
    device.DeleteBuffer(&n);
}

TEST_F(GxImmediateGl, AxesDrawRedAndGreenLines)
{
    BeginTarget();
    {
        GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
        // Unit axes become 100 pixels long from (20, 20), so they end at 120. The samples at 70
        // and 110 lie on them, while 130 is past the end and (70, 70) is between the two.
        ScaleTranslate(device.model, 20, 20, 0, 100, 100, 100);
        device.DrawAxes();
        device.DrawAxes(); // the static buffers are made once and reused
    }
    ReadBack();
    // The width that DrawAxes sets is still in the render state after it returns; a caller that
    // needs another width must set it again.
    EXPECT_EQ(device.renderState.lineWidth, 2.0f);
    ASSERT_EQ(RecordedDraws().size(), 2u);
    EXPECT_EQ(RecordedDraws()[0].mode, GLenum(GL_LINES));
    EXPECT_EQ(RecordedDraws()[0].count, 6);
    struct {
        int32_t x, y;
        // Red is the lowest byte and green the next, so 0x0000FF is red and 0x00FF00 is green.
        uint32_t rgb;
    } cases[] = {{70, 20, 0x0000FF}, {110, 20, 0x0000FF}, {20, 70, 0x00FF00}, {20, 110, 0x00FF00},
                 {70, 70, 0}, {130, 20, 0}};
    for (const auto& c : cases) {
        // A line of width 2 covers the row on one side or the other.
        const uint32_t got = Rgb(c.x, c.y) | Rgb(c.x, c.y + 1) | Rgb(c.x + 1, c.y) | Rgb(c.x, c.y - 1) | Rgb(c.x - 1, c.y);
        EXPECT_EQ(got, c.rgb) << "pixel " << c.x << "," << c.y;
    }
}

TEST_F(GxImmediateGl, AxisGizmoSitsAtTheWindowCorner)
{
    struct {
        const char* name;
        bool singular;
        size_t draws;
    } cases[] = {{"seen", false, 1}, {"singular projection: nothing", true, 0}};
    for (const auto& c : cases) {
        // The fixture's record runs on through the loop, so it is emptied for each case; otherwise
        // the second case would still count the draw of the first.
        RecordedDraws().clear();
        GX_SCOPED_MATRICES keep(&device);
        if (c.singular)
            device.projection = MAT4D{};
        // A full copy, compared byte by byte later: the model matrix must come back unchanged both
        // when the gizmo is drawn and when it gives up early.
        const MAT4D model = device.model;
        BeginTarget();
        {
            GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
            device.DrawAxisGizmo(50.0f);
        }
        ReadBack();
        EXPECT_EQ(RecordedDraws().size(), c.draws) << c.name;
        EXPECT_EQ(std::memcmp(&model, &device.model, sizeof(model)), 0) << c.name << ": model put back";
        if (c.singular)
            continue;
        // The x axis is found at row 25 and the y axis at column 25, so they meet near (25, 25).
        // Fifty pixels from there end at 75, short of column 80 where the last check begins.
        EXPECT_EQ(Rgb(50, 25) | Rgb(50, 26) | Rgb(50, 24), 0x0000FFu) << "x axis from the corner point";
        EXPECT_EQ(Rgb(25, 50) | Rgb(26, 50) | Rgb(24, 50), 0x00FF00u) << "y axis from the corner point";
        EXPECT_EQ(CountLit(80, 0, kWidth, kHeight), 0) << "the axes are 50 pixels long";
    }
}

TEST_F(GxImmediateGl, ArrowDrawsShaftAndHeadInItsColour)
{
    BeginTarget();
    const float yellow[4] = {1, 1, 0, 1};
    const float up[3] = {0, 1, 0};
    {
        GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
        // The head opens along (0, d.z, -d.y), here along z: a view turned a
        // quarter about y shows z across the screen.
        device.view.RotateY(0.0, 1.0);
        // The shaft runs up from y = 20.5 to the tip at 100.5, and z = 128.5 becomes the screen
        // column. The head is 20 long, so at y = 90, about 10 below the tip, its two sides are
        // about 10 pixels from the shaft, at columns 118 and 138.
        device.DrawArrow(yellow, 0.0f, 20.5f, 128.5f, up, 80.0f, 20.0f);
    }
    ReadBack();
    ASSERT_EQ(RecordedDraws().size(), 1u);
    EXPECT_EQ(RecordedDraws()[0].count, 6) << "three segments";
    // Combines a 3 by 3 block, because a thin line may land one pixel to either side. For the dark
    // samples this is stricter: all nine pixels must be black.
    auto near = [&](int32_t x, int32_t y) {
        uint32_t any = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                any |= Rgb(x + dx, y + dy);
        return any;
    };
    struct {
        const char* name;
        int32_t x, y;
        uint32_t rgb;
    } cases[] = {
        {"shaft", 128, 60, 0x00FFFF}, {"head, one side", 118, 90, 0x00FFFF}, {"head, other side", 138, 90, 0x00FFFF},
        {"below the start", 128, 10, 0},  {"beyond the tip", 128, 110, 0},      {"inside the head", 128 - 6, 70, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(near(c.x, c.y), c.rgb) << c.name;
    EXPECT_FLOAT_EQ(device.renderState.frontDiffuse[1], 1.0f) << "the arrow's colour stays in the render state";
}

TEST_F(GxImmediateGl, FrustumPutsTheColoursBackAndDrawsFacesEdgesAndAxis)
{
    GX_RENDER_STATE& rs = device.renderState;
    // The four colours differ from one another, so restoring one from the wrong slot would show up
    // as well as not restoring it.
    SetColor(rs.currentColor, 0.1f, 0.2f, 0.3f, 0.4f);
    SetColor(rs.frontDiffuse, 0.5f, 0.6f, 0.7f, 0.8f);
    SetColor(rs.backAmbient, 0.9f, 0.8f, 0.7f, 0.6f);
    SetColor(rs.uniformVectors[0], 0.3f, 0.3f, 0.3f, 0.3f);
    const GX_RENDER_STATE before = rs;
    const uint8_t cullBefore = device.cullBack;
    const int32_t depthWriteBefore = device.depthWrite;
    // A small perspective volume seen through a camera that shows the
    // pixel-sized target: the volume is drawn at pixel scale.
    MAT4D m;
    m.SetPerspective(1.0, 1.0, 10.0, 50.0);
    BeginTarget();
    {
        GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
        // Moves the volume to (128, 64) and squeezes its depth by 100, so the far plane at
        // distance 50 ends up at 0.5.
        ScaleTranslate(device.model, 128, 64, 0, 1, 1, 0.01);
        device.DrawFrustum(m, false, true);
    }
    ReadBack();
    // Sixteen bytes are the four floats of one colour. The comparison is exact because the values
    // should be saved and put back, not recomputed.
    EXPECT_EQ(std::memcmp(rs.currentColor, before.currentColor, 16), 0);
    EXPECT_EQ(std::memcmp(rs.frontDiffuse, before.frontDiffuse, 16), 0);
    EXPECT_EQ(std::memcmp(rs.backAmbient, before.backAmbient, 16), 0);
    EXPECT_EQ(std::memcmp(rs.uniformVectors[0], before.uniformVectors[0], 16), 0);
    EXPECT_EQ(device.cullBack, cullBefore);
    EXPECT_EQ(device.depthWrite, depthWriteBefore);
    EXPECT_FLOAT_EQ(rs.lineWidth, before.lineWidth);
    // Faces twice (front culled, then back culled), three edge sets, the axis.
    const GLenum modes[6] = {GL_QUADS, GL_QUADS, GL_LINES, GL_LINE_LOOP, GL_LINE_LOOP, GL_LINES};
    // Six faces of four corners give 24, the four side edges give 8, the two end outlines are
    // loops of 4, and the axis is one line of 2.
    const GLsizei counts[6] = {24, 24, 8, 4, 4, 2};
    ASSERT_EQ(RecordedDraws().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(RecordedDraws()[i].mode, modes[i]) << "draw " << i;
        EXPECT_EQ(RecordedDraws()[i].count, counts[i]) << "draw " << i;
    }
    EXPECT_GT(CountLit(0, 0, kWidth, kHeight), 100) << "the volume shows";
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GxImmediateGl, FrustumOfASingularMatrixDrawsNothing)
{
    MAT4D singular = {};
    // A program is current, so an empty record comes from the matrix and not from a missing
    // program.
    GX_SCOPED_PROGRAM use(&device, &colorProgram, "test");
    device.DrawFrustum(singular, true, true);
    EXPECT_TRUE(RecordedDraws().empty());
}

} // namespace
