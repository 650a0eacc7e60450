// Immediate-mode drawing: the batch's begin / vertex / end, the scoped
// primitives, the vertex-buffer uploads, the interleaved buffer of the partial
// disk, and the ready-made figures (axes, axis gizmo, arrows, frustum, disk).
//
// Index of this file:
// [SECTION] Batch
// [SECTION] Scoped primitives
// [SECTION] Vertex-buffer uploads
// [SECTION] Matrix helpers and frustum geometry
// [SECTION] Figures
#include "shell/gl/gx_immediate.h"

#include "shell/gl/gx_partial_disk.h"
#include "shell/viewer/shader_program.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace {

// The buffer in slot, made from the device's names on first use.
GLuint BufferName(GX_DEVICE* device, int32_t& slot)
{
    if (slot == 0)
        slot = device->NewBufferName();
    return GLuint(slot);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Batch
//-------------------------------------------------------------------------

void GX_IMMEDIATE_BATCH::Begin(GLenum primitive, int32_t attributeBits)
{
    positions.count = 0;
    texCoords.count = 0;
    normals.count = 0;
    colors.count = 0;
    mode = primitive;
    bits = attributeBits;
}

// Outside a primitive the calls reach the OpenGL 1.1 functions directly (a
// compatibility context is needed for them, as for any begin/end code).
void GX_IMMEDIATE_BATCH::TexCoord2f(float s, float t)
{
    if (bits == 0) {
        glTexCoord2f(s, t);
        return;
    }
    texCoord[0] = s;
    texCoord[1] = t;
}

void GX_IMMEDIATE_BATCH::Normal3f(float x, float y, float z)
{
    if (bits == 0) {
        glNormal3f(x, y, z);
        return;
    }
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void GX_IMMEDIATE_BATCH::Vertex4f(float x, float y, float z, float w)
{
    if (bits == 0) {
        glVertex4f(x, y, z, w);
        return;
    }
    // w is dropped: the programs take 3-component positions.
    *positions.Push() = {{x, y, z}};
    if (bits & GX_IM_NORMALS)
        *normals.Push() = {{normal[0], normal[1], normal[2]}};
    if (bits & GX_IM_COLORS) {
        const GX_RENDER_STATE& rs = device->renderState;
        const float* c = device->drawing2D ? rs.currentColor : rs.frontDiffuse;
        *colors.Push() = {{c[0], c[1], c[2], c[3]}};
    }
    if (bits & GX_IM_TEXCOORDS)
        *texCoords.Push() = {{texCoord[0], texCoord[1]}};
}

void GX_IMMEDIATE_BATCH::End()
{
    const int32_t count = positions.count;
    SHADER_PROGRAM* program = device->currentProgram;
    // Without a program there is nothing to bind the vertices to: the
    // primitive is dropped rather than drawn with stale attributes (so it is
    // with a program whose build failed).
    if (count > 0 && bits != 0 && program && ProgramCanDraw(program)) {
        device->BindBuffer(GL_ARRAY_BUFFER, 0);
        SHADER_ATTRIBUTE_BINDER binder(device);
        const GLuint pos = BufferName(device, buffers.positions);
        UploadBuffer12(GL_ARRAY_BUFFER, pos, count, positions.data, GL_STATIC_DRAW);
        binder.EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], pos, 0, 0);
        const SHADER_UNIFORM_ENTRY_t& normalAttr = program->attributes[SHADER_ATTRIBUTES::ATTR_NORMAL];
        if ((bits & GX_IM_NORMALS) && normalAttr.location >= 0 && normals.count == count) {
            const GLuint b = BufferName(device, buffers.normals);
            device->UploadVec3Buffer(b, normals.data[0].v, count);
            binder.EnableFloat3(normalAttr, b, 0, 0);
        }
        const SHADER_UNIFORM_ENTRY_t& colorAttr = program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR];
        if ((bits & GX_IM_COLORS) && colorAttr.location >= 0 && colors.count == count) {
            const GLuint b = BufferName(device, buffers.colors);
            device->UploadVec4Buffer(b, colors.data[0].v, count);
            binder.EnableFloat4(colorAttr, b, 0, 0);
        }
        const SHADER_UNIFORM_ENTRY_t& texAttr = program->attributes[SHADER_ATTRIBUTES::ATTR_TEXCOORD];
        if ((bits & GX_IM_TEXCOORDS) && texAttr.location >= 0 && texCoords.count == count) {
            const GLuint b = BufferName(device, buffers.texCoords);
            device->UploadVec2Buffer(b, texCoords.data[0].v, count);
            binder.EnableFloat2(texAttr, b, 0, 0);
        }
        program->ApplyUniforms(device);
        program->UploadUniformBlocks(device);
        device->gl11.glDrawArrays(mode, 0, count);
        device->BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    positions.count = 0;
    texCoords.count = 0;
    normals.count = 0;
    colors.count = 0;
    bits = 0;
}

void GX_IMMEDIATE_BATCH::UploadBuffer12(GLenum target, GLuint name, int32_t count, const void* data, GLenum usage)
{
    device->BindBuffer(target, name);
    device->BufferData(target, GLsizeiptr(count) * 12, nullptr, usage);
    if (data)
        device->BufferSubData(target, 0, GLsizeiptr(count) * 12, data);
    device->BindBuffer(target, 0);
}

void GX_IMMEDIATE_BATCH::UploadBuffer16(GLenum target, GLuint name, int32_t count, const void* data, GLenum usage)
{
    device->BindBuffer(target, name);
    device->BufferData(target, GLsizeiptr(count) * 16, nullptr, usage);
    if (data)
        device->BufferSubData(target, 0, GLsizeiptr(count) * 16, data);
}

void GX_IMMEDIATE_BATCH::Release()
{
    int32_t* names[] = {&buffers.positions, &buffers.normals,       &buffers.colors,  &buffers.texCoords,
                        &buffers.axesPositions, &buffers.axesColors, &buffers.diskFan, &buffers.diskStrip};
    for (int32_t* n : names)
        device->DeleteBuffer(n);
    positions.Free();
    texCoords.Free();
    normals.Free();
    colors.Free();
    bits = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Scoped primitives
//-------------------------------------------------------------------------

GX_SCOPED_PRIMITIVE::GX_SCOPED_PRIMITIVE(GX_DEVICE* device, GLenum mode, int32_t bits)
    : device_(device), drawing2D_(device->drawing2D)
{
    device->immediateBatch.Begin(mode, bits);
}

GX_SCOPED_PRIMITIVE::~GX_SCOPED_PRIMITIVE()
{
    device_->immediateBatch.End();
    device_->drawing2D = drawing2D_;
}

GX_SCOPED_LINE_PRIMITIVE::GX_SCOPED_LINE_PRIMITIVE(GX_DEVICE* device, GLenum mode, float width, int32_t bits)
    : device_(device), kept_(0.0f)
{
    if (device->renderState.lineWidth != width)
        kept_ = device->renderState.SetLineWidth(width);
    device->immediateBatch.Begin(mode, bits);
}

GX_SCOPED_LINE_PRIMITIVE::~GX_SCOPED_LINE_PRIMITIVE()
{
    device_->immediateBatch.End();
    if (kept_ != 0.0f)
        device_->renderState.SetLineWidth(kept_);
}

//-------------------------------------------------------------------------
// [SECTION] Vertex-buffer uploads
//-------------------------------------------------------------------------

namespace {

void UploadArrayBuffer(GX_DEVICE* device, GLuint name, const float* data, int32_t count, int32_t elementBytes)
{
    const GLsizeiptr bytes = GLsizeiptr(count < 0 ? 0 : count) * elementBytes;
    device->BindBuffer(GL_ARRAY_BUFFER, name);
    device->BufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
    if (data && bytes > 0)
        device->BufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
    device->BindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace

void GX_DEVICE::UploadVec2Buffer(GLuint name, const float* data, int32_t count) { UploadArrayBuffer(this, name, data, count, 8); }
void GX_DEVICE::UploadVec3Buffer(GLuint name, const float* data, int32_t count) { UploadArrayBuffer(this, name, data, count, 12); }
void GX_DEVICE::UploadVec4Buffer(GLuint name, const float* data, int32_t count) { UploadArrayBuffer(this, name, data, count, 16); }

void GX_DEVICE::BuildInterleavedBuffer(SHADER_ATTRIBUTE_BINDER* binder, const SHADER_ATTRIBUTES* program,
                                       GLuint buffer, const float* positions, int32_t count, const float* texCoords,
                                       int32_t texCount, const float* normals, int32_t normalCount,
                                       const float* colors, int32_t colorCount)
{
    if (count <= 0 || !positions || !program)
        return;
    const bool withTex = texCount >= 1 && texCoords;
    const bool withNormal = normalCount >= 1 && normals &&
                            program->attributes[SHADER_ATTRIBUTES::ATTR_NORMAL].location >= 0;
    const bool withColor = colorCount >= 1 && colors &&
                           program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR].location >= 0;
    const uint32_t texOffset = 12;
    const uint32_t normalOffset = texOffset + (withTex ? 8 : 0);
    const uint32_t colorOffset = normalOffset + (withNormal ? 12 : 0);
    const uint32_t stride = colorOffset + (withColor ? 16 : 0);
    const GLsizeiptr bytes = GLsizeiptr(count) * stride;

    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    auto* out = static_cast<uint8_t*>(
        gl.glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    if (out) {
        // An attribute array shorter than the positions gives zeros past its
        // end: its elements are never read beyond the count it was given.
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* v = out + size_t(i) * stride;
            std::memcpy(v, positions + size_t(i) * 3, 12);
            if (withTex) {
                if (i < texCount)
                    std::memcpy(v + texOffset, texCoords + size_t(i) * 2, 8);
                else
                    std::memset(v + texOffset, 0, 8);
            }
            if (withNormal) {
                if (i < normalCount)
                    std::memcpy(v + normalOffset, normals + size_t(i) * 3, 12);
                else
                    std::memset(v + normalOffset, 0, 12);
            }
            if (withColor) {
                if (i < colorCount)
                    std::memcpy(v + colorOffset, colors + size_t(i) * 4, 16);
                else
                    std::memset(v + colorOffset, 0, 16);
            }
        }
        gl.glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!binder)
        return;
    binder->EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], buffer, GLsizei(stride), 0);
    if (withTex)
        binder->EnableFloat2(program->attributes[SHADER_ATTRIBUTES::ATTR_TEXCOORD], buffer, GLsizei(stride), texOffset);
    if (withNormal)
        binder->EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_NORMAL], buffer, GLsizei(stride), normalOffset);
    if (withColor)
        binder->EnableFloat4(program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR], buffer, GLsizei(stride), colorOffset);
}

//-------------------------------------------------------------------------
// [SECTION] Matrix helpers and frustum geometry
//-------------------------------------------------------------------------

void ScaleTranslate(MAT4D& m, double tx, double ty, double tz, double sx, double sy, double sz)
{
    m.Identity();
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[10] = sz;
    m.m[12] = tx;
    m.m[13] = ty;
    m.m[14] = tz;
}

void TransformPoint4(const MAT4D& m, const double point[3], double out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m.m[r] * point[0] + m.m[4 + r] * point[1] + m.m[8 + r] * point[2] + m.m[12 + r];
}

void TriangleNormal(const float a[3], const float b[3], const float c[3], float out[3])
{
    const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const float v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            out[i] /= length;
}

bool GX_DEVICE::ComputeFrustumPoints(const MAT4D& matrix, GX_FRUSTUM_POINTS* out, float keystone)
{
    static const double kNdc[10][3] = {{1, 1, 1},   {-1, 1, 1},   {-1, -1, 1},  {1, -1, 1},  {1, 1, -1},
                                       {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 0, 1}, {0, 0, -1}};
    MAT4D inverse;
    if (!out || !matrix.Invert(inverse))
        return false;
    double p[11][3];
    for (int i = 0; i < 10; ++i) {
        double ndc[3] = {kNdc[i][0], kNdc[i][1], kNdc[i][2]};
        if (keystone != 1.0f)
            ndc[0] *= 1.0 - double(keystone) * ndc[1];
        double h[4];
        TransformPoint4(inverse, ndc, h);
        // A point at infinity (w = 0) has no place: no output, as for a
        // singular matrix.
        if (h[3] == 0.0)
            return false;
        for (int k = 0; k < 3; ++k)
            p[i][k] = h[k] / h[3];
    }
    double a = 0.0, b = 0.0;
    for (int k = 0; k < 3; ++k) {
        a += (p[4][k] - p[6][k]) * (p[4][k] - p[6][k]);
        b += (p[0][k] - p[2][k]) * (p[0][k] - p[2][k]);
    }
    if (a != b && b > 0.0) {
        const double t = 1.0 / (1.0 - std::sqrt(a / b));
        for (int k = 0; k < 3; ++k)
            p[10][k] = p[0][k] + t * (p[4][k] - p[0][k]);
    } else {
        for (int k = 0; k < 3; ++k)
            p[10][k] = p[9][k];
    }
    for (int i = 0; i < 11; ++i)
        for (int k = 0; k < 3; ++k)
            out->p[i][k] = float(p[i][k]);
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Figures
//-------------------------------------------------------------------------

void GX_DEVICE::DrawAxes()
{
    const int depthChanged = Disable(GL_DEPTH_TEST);
    SHADER_PROGRAM* program = ProgramCanDraw(currentProgram) ? currentProgram : nullptr;
    if (program) {
        program->ApplyUniforms(this);
        program->UploadUniformBlocks(this);
    }
    renderState.SetLineWidth(2.0f);
    GX_IMMEDIATE_BUFFERS& b = immediateBatch.buffers;
    if (b.axesPositions == 0 || b.axesColors == 0) {
        static const float kPositions[18] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        static const float kColors[18] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
        UploadArrayBuffer(this, BufferName(this, b.axesPositions), kPositions, 6, 12);
        UploadArrayBuffer(this, BufferName(this, b.axesColors), kColors, 6, 12);
    }
    if (program) {
        SHADER_ATTRIBUTE_BINDER binder(this);
        binder.EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], GLuint(b.axesPositions), 0, 0);
        binder.EnableFloat3(program->attributes[SHADER_ATTRIBUTES::ATTR_COLOR], GLuint(b.axesColors), 0, 0);
        program->UploadUniformBlocks(this);
        gl11.glDrawArrays(GL_LINES, 0, 6);
    }
    if (depthChanged)
        Enable(GL_DEPTH_TEST);
}

void GX_DEVICE::DrawAxisGizmo(float size)
{
    // Depth 0.05 of the usual convention; reversed depth counts from the far
    // end (a point at window depth d there is at 1 - d here), and 0.05 as it
    // is would put the tripod near the far plane, too small to see.
    float point[3] = {25.0f, 25.0f, reversedZ ? 0.95f : 0.05f};
    // A singular view has no place for the gizmo: nothing is drawn.
    if (!UnprojectPoint(point))
        return;
    GX_SCOPED_MODEL_MATRIX keep(this);
    ScaleTranslate(model, point[0], point[1], point[2], size, size, size);
    DrawAxes();
}

void GX_DEVICE::DrawArrow(const float color[4], float x, float y, float z, const float d[3], float length,
                          float headSize)
{
    std::memcpy(renderState.frontDiffuse, color, 16);
    std::memcpy(renderState.backDiffuse, color, 16);
    std::memcpy(renderState.currentColor, color, 16);
    GX_SCOPED_LINE_PRIMITIVE lines(this, GL_LINES, 2.0f, GX_IM_POSITIONS | GX_IM_COLORS);
    GX_IMMEDIATE_BATCH& batch = immediateBatch;
    const float s[3] = {x, y, z};
    const float t[3] = {x + length * d[0], y + length * d[1], z + length * d[2]};
    // The head's side direction (0, d.z, -d.y) is perpendicular to d.
    const float side[3] = {0.0f, d[2], -d[1]};
    const float back[3] = {t[0] - headSize * d[0], t[1] - headSize * d[1], t[2] - headSize * d[2]};
    batch.Vertex3fv(s);
    batch.Vertex3fv(t);
    batch.Vertex3fv(t);
    batch.Vertex3f(back[0] + headSize * side[0], back[1] + headSize * side[1], back[2] + headSize * side[2]);
    batch.Vertex3fv(t);
    batch.Vertex3f(back[0] - headSize * side[0], back[1] - headSize * side[1], back[2] - headSize * side[2]);
}

void GX_DEVICE::DrawArrowAt(const float color[4], const float position[3], const float direction[3], float length,
                            float headSize)
{
    DrawArrow(color, position[0], position[1], position[2], direction, length, headSize);
}

void GX_DEVICE::DrawFrustum(const MAT4D& matrix, bool useMaterialColors, bool drawAxis)
{
    DrawFrustumKeystone(matrix, useMaterialColors, drawAxis, 1.0f);
}

namespace {

// Corners of the six faces, each wound outwards.
const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {0, 4, 5, 1}, {3, 2, 6, 7}};

void SetColor4(float* slot, float r, float g, float b, float a)
{
    slot[0] = r;
    slot[1] = g;
    slot[2] = b;
    slot[3] = a;
}

// The figure colour goes into the diffuse slots (taken with the 2D flag
// clear) or into the current colour.
void SetFigureColor(GX_DEVICE* device, bool useMaterialColors, float r, float g, float b, float a)
{
    GX_RENDER_STATE& rs = device->renderState;
    if (useMaterialColors) {
        SetColor4(rs.frontDiffuse, r, g, b, a);
        SetColor4(rs.backDiffuse, r, g, b, a);
    } else {
        SetColor4(rs.currentColor, r, g, b, a);
    }
}

void DrawFaces(GX_DEVICE* device, const GX_FRUSTUM_POINTS& points, const float normals[6][3])
{
    GX_SCOPED_PRIMITIVE quads(device, GL_QUADS, GX_IM_POSITIONS | GX_IM_NORMALS);
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    for (int f = 0; f < 6; ++f) {
        batch.Normal3f(normals[f][0], normals[f][1], normals[f][2]);
        for (int c = 0; c < 4; ++c)
            batch.Vertex3fv(points.p[kFaces[f][c]]);
    }
}

void DrawEdgeList(GX_DEVICE* device, GLenum mode, float width, const GX_FRUSTUM_POINTS& points, const int* corners,
                  int count)
{
    GX_SCOPED_LINE_PRIMITIVE lines(device, mode, width, GX_IM_POSITIONS | GX_IM_COLORS);
    for (int i = 0; i < count; ++i)
        device->immediateBatch.Vertex3fv(points.p[corners[i]]);
}

} // namespace

void GX_DEVICE::DrawFrustumKeystone(const MAT4D& matrix, bool useMaterialColors, bool drawAxis, float keystone)
{
    GX_SCOPED_DIFFUSE keepDiffuse(this);
    GX_SCOPED_COLOR keepColor(this);
    GX_SCOPED_AMBIENT keepAmbient(this);
    GX_RENDER_STATE& rs = renderState;
    SetColor4(rs.frontDiffuse, 1, 1, 1, 1);
    SetColor4(rs.backDiffuse, 1, 1, 1, 1);
    SetColor4(rs.currentColor, 1, 1, 1, 1);
    SetColor4(rs.frontAmbient, 1, 1, 1, 1);
    GX_FRUSTUM_POINTS points;
    if (!ComputeFrustumPoints(matrix, &points, keystone))
        return;
    float normals[6][3];
    for (int f = 0; f < 6; ++f)
        TriangleNormal(points.p[kFaces[f][0]], points.p[kFaces[f][1]], points.p[kFaces[f][2]], normals[f]);

    const bool cullBackWas = cullBack != 0;
    const int depthWriteChanged = DisableDepthWrite();
    {
        GX_SCOPED_ENABLE blend(this, GL_BLEND);
        SetFigureColor(this, useMaterialColors, 0.5f, 0.5f, 0.5f, 0.4f);
        SetCullFace(false);
        DrawFaces(this, points, normals);
        SetCullFace(true);
        DrawFaces(this, points, normals);
    }
    if (depthWriteChanged)
        EnableDepthWrite();
    {
        GX_SCOPED_DISABLE noCull(this, GL_CULL_FACE);
        SetFigureColor(this, useMaterialColors, 0.7f, 0.7f, 0.7f, 0.7f);
        static const int kSides[8] = {5, 1, 6, 2, 7, 3, 4, 0};
        static const int kFar[4] = {1, 0, 3, 2};
        static const int kNear[4] = {5, 6, 7, 4};
        DrawEdgeList(this, GL_LINES, 1.0f, points, kSides, 8);
        DrawEdgeList(this, GL_LINE_LOOP, 1.0f, points, kFar, 4);
        DrawEdgeList(this, GL_LINE_LOOP, 3.0f, points, kNear, 4);
    }
    if (drawAxis) {
        SetColor4(rs.frontAmbient, 1, 1, 1, 1);
        SetColor4(rs.backAmbient, 1, 1, 1, 1);
        SetColor4(rs.currentColor, 0, 0, 0, 1);
        SetColor4(rs.frontDiffuse, 0, 0, 0, 1);
        SetColor4(rs.backDiffuse, 0, 0, 0, 1);
        float savedVector[4];
        std::memcpy(savedVector, rs.uniformVectors[0], sizeof(savedVector));
        SetColor4(rs.uniformVectors[0], 0.6f, 0.9f, 0.6f, 0.7f);
        static const int kAxis[2] = {GX_FRUSTUM_POINTS::APEX, GX_FRUSTUM_POINTS::CENTER_NEAR};
        DrawEdgeList(this, GL_LINES, 1.0f, points, kAxis, 2);
        std::memcpy(rs.uniformVectors[0], savedVector, sizeof(savedVector));
    }
    SetCullFace(cullBackWas);
}

void GX_DEVICE::DrawDisk(double outerRadius, int32_t slices, double innerRadius)
{
    GX_QUADRIC quadric;
    quadric.normals = GX_QUADRIC_SMOOTH;
    quadric.textureCoords = 0;
    quadric.orientation = GX_QUADRIC_OUTSIDE;
    quadric.drawStyle = GX_QUADRIC_FILL;
    PartialDisk(quadric, this, innerRadius, outerRadius, slices, 1, 0.0, 360.0, 1.0f);
}
