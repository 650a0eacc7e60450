// Partial disk: GLU's gluPartialDisk geometry through the device. The fill
// style builds its vertex arrays in the thread's frame scratch arena and draws
// one triangle fan (the innermost ring of a disk without a hole) and one
// triangle strip per remaining ring; the other styles go through the
// immediate-mode batch.
#include "shell/gl/gx_partial_disk.h"

#include "shell/gl/gx_immediate.h"
#include "shell/gl/render_target.h"
#include "shell/viewer/shader_program.h"

#include <cmath>
#include <cstring>

namespace {

// Tessellates a disk or ring sector in the plane z = 0 and draws it in the quadric's style.
// PartialDisk rejects or normalises the arguments, fills one DISK_SHAPE with the sine and cosine
// of each slice edge, and passes it read-only to the drawing function of the style. Those
// functions combine a cached angle with a loop radius to place each vertex. Filled and batched
// vertices use the same position and texture formulas, so styles of one disk line up.
constexpr double kPi = 3.14159265358979323846;

// Lives for one PartialDisk call, since q points at the caller's quadric. Cache entries 0 to
// slices are valid; slices2 counts the distinct spokes, one fewer than the slice edges when the
// disk is closed.
struct DISK_SHAPE {
    const GX_QUADRIC* q;
    float sinCache[GX_DISK_CACHE_SIZE];
    float cosCache[GX_DISK_CACHE_SIZE];
    double inner, outer, delta;
    int32_t slices, slices2, loops;
    bool tex;
    bool outside;
    int32_t Bits() const
    {
        int32_t bits = GX_IM_POSITIONS | GX_IM_COLORS;
        if (q->normals == GX_QUADRIC_SMOOTH || q->normals == GX_QUADRIC_FLAT)
            bits |= GX_IM_NORMALS;
        if (tex)
            bits |= GX_IM_TEXCOORDS;
        return bits;
    }
    // Loop 0 is the outer edge and loop `loops` the inner one. With outer 4, inner 0 and 4 loops,
    // the radii are 4, 3, 2, 1, 0. The division is safe because PartialDisk requires at least one
    // loop.
    float RadiusOfLoop(int32_t j) const { return float(outer - delta * (float(j) / float(loops))); }
};

// One vertex at radius r and cache angle i into the batch.
void EmitVertex(GX_IMMEDIATE_BATCH& batch, const DISK_SHAPE& s, float r, int32_t i)
{
    if (s.tex) {
        // Maps the disk onto the unit texture square with its centre at (0.5, 0.5). For outer 2
        // and r 1, t is 0.25, so the vertex at angle 0 gets (0.5, 0.75).
        const float t = float(r / s.outer / 2.0);
        batch.TexCoord2f(t * s.sinCache[i] + 0.5f, t * s.cosCache[i] + 0.5f);
    }
    batch.Vertex3f(r * s.sinCache[i], r * s.cosCache[i], 0.0f);
}

void DrawPoints(GX_DEVICE* device, const DISK_SHAPE& s)
{
    GX_SCOPED_PRIMITIVE points(device, GL_POINTS, s.Bits());
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    batch.Normal3f(0.0f, 0.0f, s.outside ? 1.0f : -1.0f);
    // Stopping at slices2 keeps a closed disk from drawing the points of its seam twice.
    for (int32_t i = 0; i < s.slices2; ++i)
        for (int32_t j = 0; j <= s.loops; ++j)
            EmitVertex(batch, s, s.RadiusOfLoop(j), i);
}

// A line strip along the loop at radius r over every cache angle.
void DrawLoop(GX_DEVICE* device, const DISK_SHAPE& s, float r, float lineWidth)
{
    GX_SCOPED_LINE_PRIMITIVE strip(device, GL_LINE_STRIP, lineWidth, s.Bits());
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    batch.Normal3f(0.0f, 0.0f, s.outside ? 1.0f : -1.0f);
    // Runs to slices inclusive, even for a full disk: the last cache entry then equals the first,
    // which closes the strip.
    for (int32_t i = 0; i <= s.slices; ++i)
        EmitVertex(batch, s, r, i);
}

// A line strip along the spoke at cache angle i, from the outer to the inner radius.
void DrawSpoke(GX_DEVICE* device, const DISK_SHAPE& s, int32_t i, float lineWidth)
{
    GX_SCOPED_LINE_PRIMITIVE strip(device, GL_LINE_STRIP, lineWidth, s.Bits());
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    batch.Normal3f(0.0f, 0.0f, s.outside ? 1.0f : -1.0f);
    for (int32_t j = 0; j <= s.loops; ++j)
        EmitVertex(batch, s, s.RadiusOfLoop(j), i);
}

void DrawLines(GX_DEVICE* device, const DISK_SHAPE& s, float lineWidth)
{
    // With equal radii all loops coincide and the spokes have no length, so a single loop is
    // enough.
    if (s.inner == s.outer) {
        DrawLoop(device, s, float(s.inner), lineWidth);
        return;
    }
    for (int32_t j = 0; j <= s.loops; ++j)
        DrawLoop(device, s, s.RadiusOfLoop(j), lineWidth);
    for (int32_t i = 0; i < s.slices2; ++i)
        DrawSpoke(device, s, i, lineWidth);
}

void DrawSilhouette(GX_DEVICE* device, const DISK_SHAPE& s, double sweep, float lineWidth)
{
    // Only a partial sweep has straight edges. Stepping by slices visits just the first and last
    // spoke, and ends only because slices is at least 1.
    if (sweep < 360.0)
        for (int32_t i = 0; i <= s.slices; i += s.slices)
            DrawSpoke(device, s, i, lineWidth);
    // The same stepping picks the outer loop, then the inner one; when both radii are equal the
    // second would redraw the first.
    for (int32_t j = 0; j <= s.loops; j += s.loops) {
        DrawLoop(device, s, s.RadiusOfLoop(j), lineWidth);
        if (s.inner == s.outer)
            break;
    }
}

// Vertex arrays of one fill draw, taken from the frame scratch arena.
struct FILL_ARRAYS {
    GX_SCRATCH_ARENA arena;
    float* positions = nullptr;
    float* colors = nullptr;
    float* normals = nullptr;
    float* texCoords = nullptr;
    int32_t count = 0;
    // Succeeds only if all four pointers are non-null, so even the zero-byte requests for unused
    // normals or texture coordinates must yield a pointer.
    bool Take(int32_t n, bool withNormals, bool withTex)
    {
        positions = static_cast<float*>(arena.Alloc(uint32_t(n) * 12));
        colors = static_cast<float*>(arena.Alloc(uint32_t(n) * 16));
        normals = static_cast<float*>(arena.Alloc(withNormals ? uint32_t(n) * 12 : 0));
        texCoords = static_cast<float*>(arena.Alloc(withTex ? uint32_t(n) * 8 : 0));
        return positions && colors && normals && texCoords;
    }
    // Given back in the reverse order of the requests.
    ~FILL_ARRAYS()
    {
        arena.Free(texCoords, false);
        arena.Free(normals, false);
        arena.Free(colors, false);
        arena.Free(positions, false);
    }
    // Appends at count without a bounds check; the caller must not add more than the n vertices
    // given to Take. For the centre vertex the angle is ignored.
    void Add(const DISK_SHAPE& s, const float color[4], float r, int32_t i, bool centre)
    {
        const float sn = centre ? 0.0f : s.sinCache[i];
        const float cs = centre ? 0.0f : s.cosCache[i];
        float* p = positions + size_t(count) * 3;
        p[0] = r * sn;
        p[1] = r * cs;
        p[2] = 0.0f;
        std::memcpy(colors + size_t(count) * 4, color, 16);
        if (s.q->normals == GX_QUADRIC_SMOOTH || s.q->normals == GX_QUADRIC_FLAT) {
            float* nrm = normals + size_t(count) * 3;
            nrm[0] = 0.0f;
            nrm[1] = 0.0f;
            nrm[2] = s.outside ? 1.0f : -1.0f;
        }
        if (s.tex) {
            const float t = float(r / s.outer / 2.0);
            texCoords[size_t(count) * 2] = t * sn + 0.5f;
            texCoords[size_t(count) * 2 + 1] = t * cs + 0.5f;
        }
        ++count;
    }
};

void DrawFill(GX_DEVICE* device, const DISK_SHAPE& s)
{
    SHADER_PROGRAM* program = device->currentProgram;
    if (!program)
        return;
    const bool withNormals = s.q->normals == GX_QUADRIC_SMOOTH || s.q->normals == GX_QUADRIC_FLAT;
    const float* color = device->renderState.currentColor;
    GX_IMMEDIATE_BUFFERS& names = device->immediateBatch.buffers;
    int32_t finish = s.loops;
    // Without a hole the innermost ring shrinks to a point, so the fan covers it and the strips
    // cover one ring fewer.
    if (s.inner == 0.0) {
        finish = s.loops - 1;
        // The centre plus slices + 1 rim vertices: 8 slices need 10.
        const int32_t n = s.slices + 2;
        FILL_ARRAYS fan;
        if (fan.Take(n, withNormals, s.tex)) {
            const float r = float(s.outer - s.delta * (float(s.loops - 1) / float(s.loops)));
            fan.Add(s, color, 0.0f, 0, true);
            // Cached angles run clockwise seen from +z, from +y towards +x. Walking them backwards
            // makes the outside fan counter-clockwise, matching its +z normal.
            if (s.outside)
                for (int32_t i = s.slices; i >= 0; --i)
                    fan.Add(s, color, r, i, false);
            else
                for (int32_t i = 0; i <= s.slices; ++i)
                    fan.Add(s, color, r, i, false);
            if (names.diskFan == 0)
                names.diskFan = device->NewBufferName();
            // Declared after the arrays, so it is destroyed before they go back to the arena.
            SHADER_ATTRIBUTE_BINDER binder(device);
            device->BuildInterleavedBuffer(&binder, program, GLuint(names.diskFan), fan.positions, fan.count,
                                           fan.texCoords, s.tex ? fan.count : 0, fan.normals,
                                           withNormals ? fan.count : 0, fan.colors, fan.count);
            device->DrawArrays(GL_TRIANGLE_FAN, 0, fan.count, true);
        }
    }
    // A disk with one loop and no hole is complete after the fan.
    if (finish < 1)
        return;
    // Each strip has two vertices per slice edge, and all rings share one buffer. With 8 slices
    // that is 18 per ring, so ring 2 starts at vertex 36.
    const int32_t perRing = (s.slices + 1) * 2;
    FILL_ARRAYS rings;
    if (!rings.Take(perRing * finish, withNormals, s.tex))
        return;
    for (int32_t j = 0; j < finish; ++j) {
        // Despite the names, low is the larger radius, as loops count inwards. Swapping the pair
        // for the inside orientation reverses the strip's winding.
        const float low = s.RadiusOfLoop(j);
        const float high = s.RadiusOfLoop(j + 1);
        for (int32_t i = 0; i <= s.slices; ++i) {
            rings.Add(s, color, s.outside ? low : high, i, false);
            rings.Add(s, color, s.outside ? high : low, i, false);
        }
    }
    if (names.diskStrip == 0)
        names.diskStrip = device->NewBufferName();
    SHADER_ATTRIBUTE_BINDER binder(device);
    device->BuildInterleavedBuffer(&binder, program, GLuint(names.diskStrip), rings.positions, rings.count,
                                   rings.texCoords, s.tex ? rings.count : 0, rings.normals,
                                   withNormals ? rings.count : 0, rings.colors, rings.count);
    for (int32_t j = 0; j < finish; ++j)
        device->DrawArrays(GL_TRIANGLE_STRIP, j * perRing, perRing, j == 0);
}

} // namespace

// Angles are in degrees, with 0 on +y and growing towards +x. Returns without drawing for a null
// device, for radii or counts out of range, and for an unknown draw style.
void PartialDisk(const GX_QUADRIC& quadric, GX_DEVICE* device, double innerRadius, double outerRadius, int32_t slices,
                 int32_t loops, double startAngle, double sweepAngle, float lineWidth)
{
    if (!device)
        return;
    // Must come before the cache is filled, which writes slices + 1 entries.
    if (slices > GX_DISK_MAX_SLICES)
        slices = GX_DISK_MAX_SLICES;
    // Written as a negation so that a NaN outer radius is refused too.
    if (slices < 1 || loops < 1 || !(outerRadius > 0.0) || innerRadius < 0.0 || innerRadius > outerRadius)
        return;
    if (sweepAngle < -360.0 || sweepAngle > 360.0)
        sweepAngle = 360.0;
    // Turns a backward sweep into the same sector swept forward: start 90 with sweep -30 becomes
    // start 60 with sweep 30.
    if (sweepAngle < 0.0) {
        startAngle += sweepAngle;
        sweepAngle = -sweepAngle;
    }
    DISK_SHAPE s;
    s.q = &quadric;
    s.inner = innerRadius;
    s.outer = outerRadius;
    s.delta = outerRadius - innerRadius;
    s.slices = slices;
    s.slices2 = sweepAngle == 360.0 ? slices : slices + 1;
    s.loops = loops;
    // Only the low byte of the field counts.
    s.tex = (quadric.textureCoords & 0xFF) != 0;
    s.outside = quadric.orientation != GX_QUADRIC_INSIDE;
    const double offset = startAngle / 180.0 * kPi;
    for (int32_t i = 0; i <= slices; ++i) {
        const float angle = float(offset + (kPi * sweepAngle / 180.0) * i / slices);
        s.sinCache[i] = std::sin(angle);
        s.cosCache[i] = std::cos(angle);
    }
    // Rounding could leave the last angle slightly off the first, so the entry is copied to close
    // the seam exactly.
    if (sweepAngle == 360.0) {
        s.sinCache[slices] = s.sinCache[0];
        s.cosCache[slices] = s.cosCache[0];
    }
    switch (quadric.drawStyle) {
    case GX_QUADRIC_FILL: DrawFill(device, s); break;
    case GX_QUADRIC_POINT: DrawPoints(device, s); break;
    case GX_QUADRIC_LINE: DrawLines(device, s, lineWidth); break;
    case GX_QUADRIC_SILHOUETTE: DrawSilhouette(device, s, sweepAngle, lineWidth); break;
    default: break;
    }
}
