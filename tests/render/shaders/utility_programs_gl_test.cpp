// The utility programs under the test display's GL, read back from float
// targets: identifier colours and depth-only drawing, the heat map, the
// multisample resolve and the three head-mounted-display programs.
#include "shader_target_fixture.h"
#include "synthetic_link_tables.h"

#include "platform/gl_window.h"
#include "render/shaders/program_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class UtilityPrograms : public SHADER_TARGET_TEST {
protected:
    // Two triangles covering the target through the given position input,
    // with optional further float inputs (components per vertex, values).
    void DrawQuadThrough(const SHADER_UNIFORM_ENTRY_t& position, int components,
                         const std::vector<std::pair<const SHADER_UNIFORM_ENTRY_t*, RGBA>>& constants = {},
                         GLuint baseInstance = 0)
    {
        const float xy[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        std::vector<float> positions;
        for (const auto& v : xy) {
            positions.insert(positions.end(), {v[0], v[1]});
            if (components >= 3)
                positions.push_back(0.0f);
            if (components == 4)
                positions.push_back(1.0f);
        }
        SHADER_ATTRIBUTE_BINDER binder(&device);
        if (components == 4)
            binder.EnableFloat4(position, Buffer(positions), 0, 0);
        else
            binder.EnableFloat3(position, Buffer(positions), 0, 0);
        for (const auto& c : constants) {
            std::vector<float> values;
            for (int v = 0; v < 6; ++v)
                values.insert(values.end(), c.second.begin(), c.second.end());
            binder.EnableFloat4(*c.first, Buffer(values), 0, 0);
        }
        device.DrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 6, 1, baseInstance, true);
    }

    static void SetObjectColor(float out[4], uint32_t identifier)
    {
        const uint32_t bytes[4] = {identifier & 255, (identifier >> 8) & 255, (identifier >> 16) & 255, identifier >> 24};
        std::memcpy(out, bytes, sizeof(bytes));
    }

    // A 1 x 1 texture (2D, or a cube of six equal faces).
    int32_t NewSolid(GLenum target, const RGBA& c)
    {
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(31, name, target);
        if (target == GL_TEXTURE_CUBE_MAP)
            for (int face = 0; face < 6; ++face)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, c.data());
        else
            glTexImage2D(target, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, c.data());
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        device.textureUnits.BindTexture(31, 0, target);
        return name;
    }
};

// Identifier colours: the identifier's four bytes over 255, every fragment
// written (an identifier below 2^24 has alpha 0), through the block and the
// record forms; the clipped forms keep heights equal to a bound.
TEST_F(UtilityPrograms, PickingWritesTheIdentifiersBytes)
{
    struct { uint32_t identifier; RGBA bytes; } identifiers[] = {
        {258, {2, 1, 0, 0}}, {0x04030201u, {1, 2, 3, 4}}, {0xFF000000u, {0, 0, 0, 255}}};
    SHADER_PROGRAM* blockForms[2] = {&library->PickingShader, &library->PickingShader_Clipped};
    for (SHADER_PROGRAM* program : blockForms) {
        for (const auto& id : identifiers) {
            Clear(kMarker);
            Use(program);
            float color[4];
            SetObjectColor(color, id.identifier);
            UploadVec4Uniform(&device, Record<SHADER_UNIFORM_VEC4>(program, "ObjectColor"), color);
            DrawQuadThrough(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], 3);
            const RGBA got = Pixel(0, 20, 20);
            ExpectNear({got[0] * 255, got[1] * 255, got[2] * 255, got[3] * 255}, id.bytes, 1e-3f,
                       std::string(program->programName) + " identifier " + std::to_string(id.identifier));
        }
    }
    // Record forms: base instance k draws record k's identifier at its place.
    struct RECORD {
        float model[16], previousModel[16], modelView[16], normal[16];
        uint32_t objectColor[4];
        float diffuse[4], material[4];
        int32_t skinning[4];
    } records[2] = {};
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 16; ++i)
            records[r].model[i] = i % 5 == 0 ? 1.0f : 0.0f;
        records[r].model[12] = r ? 1.5f : 0.0f; // record 1 off the target's left half
        records[r].objectColor[0] = 2;
        records[r].objectColor[1] = 1;
        records[r].objectColor[2] = uint32_t(r);
    }
    StorageBuffer(5, records, sizeof(records));
    for (SHADER_PROGRAM* program : {static_cast<SHADER_PROGRAM*>(&library->PickingShader_Instanced),
                                    static_cast<SHADER_PROGRAM*>(&library->PickingShader_Clipped_Instanced)}) {
        for (GLuint base : {0u, 1u}) {
            Clear(kMarker);
            Use(program);
            DrawQuadThrough(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], 3, {}, base);
            const std::string what = std::string(program->programName) + " base instance " + std::to_string(base);
            const RGBA left = Pixel(0, 10, 20), right = Pixel(0, 60, 20);
            if (base == 0) {
                ExpectNear({left[0] * 255, left[1] * 255, left[2] * 255, left[3] * 255}, {2, 1, 0, 0}, 1e-3f, what);
            } else {
                ExpectNear(left, kMarker, 0.0f, what + ": moved away");
                ExpectNear({right[0] * 255, right[1] * 255, right[2] * 255, right[3] * 255}, {2, 1, 1, 0}, 1e-3f, what);
            }
        }
    }
    // Height clip at the bounds: the quad lies in the plane y = 0 of the
    // world (model turns object y into world z; the view turns it back).
    const MAT4D model = {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.25, 0, 1}};
    const MAT4D view = {{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -0.25, 1}};
    device.model = model;
    device.view = view;
    struct { float yMin, yMax; bool drawn; } bounds[] = {{0.25f, 1, true}, {0, 0.25f, true}, {0.2501f, 1, false}, {0, 0.2499f, false}};
    for (const auto& b : bounds) {
        device.clipHeightMin = b.yMin;
        device.clipHeightMax = b.yMax;
        Clear(kMarker);
        SHADER_PROGRAM* program = &library->PickingShader_Clipped;
        Use(program);
        float color[4];
        SetObjectColor(color, 0xFF000000u);
        UploadVec4Uniform(&device, Record<SHADER_UNIFORM_VEC4>(program, "ObjectColor"), color);
        DrawQuadThrough(program->attributes[SHADER_ATTRIBUTES::ATTR_POS], 3);
        ExpectNear(Pixel(0, 30, 30), b.drawn ? RGBA{0, 0, 0, 1} : kMarker, 0.0f,
                   "height 0.25 in " + std::to_string(b.yMin) + ".." + std::to_string(b.yMax));
    }
}

// ZBufferShader fills the depth buffer and declares no colour output (what
// the colour attachments receive from it is undefined in the GL, so a
// caller masks them, as here).
TEST_F(UtilityPrograms, ZBufferShaderWritesDepthOnly)
{
    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    device.Enable(GL_DEPTH_TEST);
    device.gl11.glDepthFunc(GL_ALWAYS);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    device.model.Translation(0, 0, 0.5);
    Use(&library->ZBufferShader);
    GLint outputs = -1;
    device.gl.glGetProgramInterfaceiv(GLuint(library->ZBufferShader.GetProgramId()), GL_PROGRAM_OUTPUT,
                                      GL_ACTIVE_RESOURCES, &outputs);
    EXPECT_EQ(outputs, 0) << "no colour output";
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawQuadThrough(library->ZBufferShader.attributes[SHADER_ATTRIBUTES::ATTR_POS], 3);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    float d = -1;
    glReadPixels(30, 30, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    EXPECT_NEAR(d, 0.75f, 1e-6f) << "clip z 0.5";
    device.gl11.glDepthFunc(GL_LESS);
    device.Disable(GL_DEPTH_TEST);
    device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(1, &depth);
}

// The heat map's colour ramp against the formula, depth 1 not drawn. The
// mesh is lifted by the 20 z its vertex stage takes away, so it covers the
// target whatever the depth.
TEST_F(UtilityPrograms, HeatMapRamp)
{
    auto ramp = [](double z) {
        const double h = z / 2, b = 1 - z / 2;
        RGBA c{0, 0, 0, 1};
        const double offsets[3] = {0, 4, 2};
        for (int i = 0; i < 3; ++i) {
            double v = std::clamp(std::abs(std::fmod(h * 6 + offsets[i], 6.0) - 3) - 1, 0.0, 1.0);
            v = v * v * (3 - 2 * v);
            c[size_t(i)] = float(b * v);
        }
        return c;
    };
    EXPECT_EQ(ramp(0), (RGBA{1, 0, 0, 1})) << "depth 0 is red";
    SHADER_PROGRAM* program = &library->HeatMapShader;
    for (float z : {0.0f, 0.25f, 1.0f / 3, 0.5f, 2.0f / 3, 0.9f, 1.0f}) {
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(4, name, GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1, 1, 0, GL_RED, GL_FLOAT, &z);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        Clear(kMarker);
        Use(program);
        const float xy[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        std::vector<float> positions, uvs;
        for (const auto& v : xy) {
            positions.insert(positions.end(), {v[0], v[1] + 20 * z, 0.0f});
            uvs.insert(uvs.end(), {0.5f, 0.5f});
        }
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat3(library->HeatMapShader.a_Pos, Buffer(positions), 0, 0);
        binder.EnableFloat2(library->HeatMapShader.a_TexCoord, Buffer(uvs), 0, 0);
        device.DrawArrays(GL_TRIANGLES, 0, 6, true);
        ExpectNear(Pixel(0, 30, 30), z >= 1 ? kMarker : ramp(z), 1e-5f, "depth " + std::to_string(z));
    }
}

// The resolve: the average of the samples (or their minimum or maximum),
// then the copies' alpha discard and inversion. Sample 0 is painted apart
// through the sample mask.
TEST_F(UtilityPrograms, MsaaResolveAveragesTheSamples)
{
    GLuint texture = 0, framebuffer2 = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    device.gl.glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA32F, kSize, kSize, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    device.gl.glGenFramebuffers(1, &framebuffer2);
    // The sample mask is outside the device's table of entry points.
    using SAMPLE_MASK = void(APIENTRY*)(GLuint, GLbitfield);
    const auto sampleMask = reinterpret_cast<SAMPLE_MASK>(platform::GetProcAddress("glSampleMaski"));
    ASSERT_NE(sampleMask, nullptr);
    auto fill = [&](const RGBA& others, const RGBA& first) {
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer2);
        device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
        const GLenum buffer = GL_COLOR_ATTACHMENT0;
        device.gl.glDrawBuffers(1, &buffer);
        device.gl.glClearBufferfv(GL_COLOR, 0, others.data());
        glEnable(GL_SAMPLE_MASK);
        sampleMask(0, 1u);
        Use(&library->PaintWithColor);
        UploadVec4Uniform(&device, &library->PaintWithColor.u_GlobalColor, first.data());
        device.DrawFullScreenTriangle(true);
        glDisable(GL_SAMPLE_MASK);
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        device.gl.glDrawBuffers(3, buffers);
    };
    SHADER_PROGRAM* program = &library->MSAAResolve;
    struct {
        RGBA others, first;
        uint32_t operation;
        int32_t reverse, noDiscard;
        RGBA expected;
    } cases[] = {
        {{0.2f, 0.4f, 0.6f, 0.8f}, {0.6f, 0.0f, 1.0f, 0.4f}, 0, 0, 0, {0.3f, 0.3f, 0.7f, 0.7f}},
        {{0.2f, 0.4f, 0.6f, 0.8f}, {0.6f, 0.0f, 1.0f, 0.4f}, 1, 0, 0, {0.2f, 0.0f, 0.6f, 0.4f}},
        {{0.2f, 0.4f, 0.6f, 0.8f}, {0.6f, 0.0f, 1.0f, 0.4f}, 2, 0, 0, {0.6f, 0.4f, 1.0f, 0.8f}},
        {{0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}, 0, 1, 0, {0.8f, 0.6f, 0.4f, 0.8f}},
        {{0.5f, 0.5f, 0.5f, 0.09f}, {0.5f, 0.5f, 0.5f, 0.09f}, 0, 0, 0, kMarker},
        {{0.5f, 0.5f, 0.5f, 0.09f}, {0.5f, 0.5f, 0.5f, 0.09f}, 0, 0, 1, {0.5f, 0.5f, 0.5f, 0.09f}},
        {{0.5f, 0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 0.5f, 0.1f}, 0, 0, 0, {0.5f, 0.5f, 0.5f, 0.1f}},
    };
    for (const auto& c : cases) {
        fill(c.others, c.first);
        Clear(kMarker);
        device.textureUnits.BindTexture(0, int32_t(texture), GL_TEXTURE_2D_MULTISAMPLE);
        Use(program);
        UploadUint(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Operation"), c.operation);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_ReverseColor"), c.reverse);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_NoLowAlphaDiscard"), c.noDiscard);
        device.DrawFullScreenTriangle(true);
        ExpectNear(Pixel(0, 33, 17), c.expected, 1e-5f,
                   "operation " + std::to_string(c.operation) + ", inversion " + std::to_string(c.reverse) +
                       ", no discard " + std::to_string(c.noDiscard) + ", alpha " + std::to_string(c.others[3]));
        device.textureUnits.BindTexture(0, 0, GL_TEXTURE_2D_MULTISAMPLE);
    }
    device.gl.glDeleteFramebuffers(1, &framebuffer2);
    glDeleteTextures(1, &texture);
}

// The head-mounted-display programs: a colour under one matrix, a texel under
// one matrix, and the lens mesh that paints black only where two of the four
// conditions on the green coordinates hold.
TEST_F(UtilityPrograms, HeadMountedDisplayPrograms)
{
    MAT4D half;
    half.Identity();
    half.Scale(0.5, 0.5, 1);
    // VRController: the colour input with alpha 1, inside the scaled quad only.
    {
        auto& p = library->VRController;
        Clear(kMarker);
        Use(&p);
        UploadMat4Uniform(&device, &p.matrix, half);
        DrawQuadThrough(p.position, 4, {{&p.v3ColorIn, {0.25f, 0.5f, 0.75f, 0}}});
        ExpectNear(Pixel(0, 32, 32), {0.25f, 0.5f, 0.75f, 1}, 0.0f, "VRController inside");
        ExpectNear(Pixel(0, 4, 4), kMarker, 0.0f, "VRController outside the matrix's quad");
    }
    int32_t name = device.NewTextureName();
    textures.push_back(name);
    device.textureUnits.BindTexture(3, name, GL_TEXTURE_2D);
    const float texel[4] = {0.2f, 0.4f, 0.6f, 0.3f};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // VRRenderModel: the texel of `diffuse`, w of the position ignored.
    {
        auto& p = library->VRRenderModel;
        Clear(kMarker);
        Use(&p);
        UploadMat4Uniform(&device, &p.matrix, half);
        UploadInt(&device, &p.diffuse, 3);
        DrawQuadThrough(p.position, 4, {{&p.v2TexCoordsIn, {0.5f, 0.5f, 0, 0}}});
        ExpectNear(Pixel(0, 32, 32), {0.2f, 0.4f, 0.6f, 0.3f}, 0.0f, "VRRenderModel");
        ExpectNear(Pixel(0, 4, 4), kMarker, 0.0f, "VRRenderModel outside");
    }
    // VRDistortion: each channel from its own coordinates, black on two
    // conditions of the green pair.
    auto& p = library->VRDistortion;
    struct { float gx, gy; bool black; } cases[] = {
        {0.5f, 0.5f, false}, {0.01f, 0.5f, false}, {0.5f, 0.97f, false}, {0.01f, 0.97f, true},
        {0.01f, 0.02f, true}, {0.96f, 0.99f, true}};
    for (const auto& c : cases) {
        Clear(kMarker);
        Use(&p);
        UploadInt(&device, &p.mytexture, 3);
        DrawQuadThrough(p.position, 4,
                        {{&p.v2UVredIn, {0.5f, 0.5f, 0, 0}}, {&p.v2UVGreenIn, {c.gx, c.gy, 0, 0}}, {&p.v2UVblueIn, {0.5f, 0.5f, 0, 0}}});
        ExpectNear(Pixel(0, 20, 40), c.black ? RGBA{0, 0, 0, 1} : RGBA{0.2f, 0.4f, 0.6f, 1}, 0.0f,
                   "green at " + std::to_string(c.gx) + ", " + std::to_string(c.gy));
    }
}

// The height grid: 6 (gx - 1)(gy - 1) vertices cover the grid without a
// hole (looked at from above, the grid in x and z fills the target's lower
// left 48 x 48 pixels for 4 x 4 points); points below the threshold are blue,
// the others white; no highlight and no motion.
TEST_F(UtilityPrograms, HeightGridCoversItsCellsAndColoursLowPoints)
{
    // World x to clip x, world z to clip y, world y to depth.
    const MAT4D view = {{1, 0, 0, 0, 0, 0, 0.1, 0, 0, 1, 0, 0, -1, -1, 0, 1}};
    device.view = view;
    for (int unit : {0, 22})
        device.textureUnits.BindTexture(unit, NewSolid(GL_TEXTURE_2D, {1, 1, 1, 1}), GL_TEXTURE_2D);
    device.textureUnits.BindTexture(21, NewSolid(GL_TEXTURE_2D, {0, 0, 0, 0}), GL_TEXTURE_2D);
    device.textureUnits.BindTexture(19, NewSolid(GL_TEXTURE_CUBE_MAP, {1, 1, 1, 1}), GL_TEXTURE_CUBE_MAP);
    device.textureUnits.BindTexture(20, NewSolid(GL_TEXTURE_CUBE_MAP, {0, 0, 0, 0}), GL_TEXTURE_CUBE_MAP);
    device.renderState.frontDiffuse[3] = 1.0f;
    SHADER_PROGRAM* program = &library->HeightGrid;
    struct { float height; bool blue; } cases[] = {{0.0f, true}, {0.0001f, true}, {0.000152587897901f, false}, {0.5f, false}};
    for (const auto& c : cases) {
        device.textureUnits.BindTexture(5, NewSolid(GL_TEXTURE_2D, {c.height, 0, 0, 1}), GL_TEXTURE_2D);
        Clear(kMarker);
        Use(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_HeightMap"), 5);
        const float size[2] = {2, 2};
        const uint32_t points[2] = {4, 4};
        UploadVec2Uniform(&device, Record<SHADER_UNIFORM_VEC2>(program, "u_GridWSize"), size);
        UploadUvec2Uniform(&device, Record<SHADER_UNIFORM_VEC2>(program, "u_GridSize"), points);
        device.DrawArrays(GL_TRIANGLES, 0, 6 * 3 * 3, true);
        const std::vector<float> pixels = Attachment(0);
        int drawn = 0, inside = 0;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                const bool marked = pixels[(size_t(y) * kSize + size_t(x)) * 4] == kMarker[0];
                drawn += !marked;
                inside += !marked && x < 48 && y < 48;
            }
        const std::string what = "height " + std::to_string(c.height);
        EXPECT_EQ(drawn, 48 * 48) << what;
        EXPECT_EQ(inside, 48 * 48) << what;
        const RGBA got = Pixel(0, 20, 30);
        if (c.blue)
            EXPECT_NEAR(got[2] / got[0], 4.0f, 1e-3f) << what << ": albedo (0.2, 0.2, 0.8)";
        else
            EXPECT_NEAR(got[2] / got[0], 1.0f, 1e-3f) << what << ": white";
        EXPECT_GT(got[0], 0.01f) << what;
        ExpectNear(Pixel(1, 20, 30), {0, 0, 0, 0}, 0.0f, what + ": highlight");
        ExpectNear(Pixel(2, 20, 30), {0, 0, 0, 1}, 0.0f, what + ": motion");
    }
}

// Point sprites: the size u_PointSize sqrt(10 / d) at eye distance d, 255
// at distance 0; the square, the disc (corners not drawn), the hexagram
// (centre opaque) and the eye (shape 2 as any other value: black pupil,
// white highlight, nothing outside the outline).
TEST_F(UtilityPrograms, BillboardSizesAndShapes)
{
    // A wide target of its own for the 255-pixel point.
    constexpr int32_t kWide = 512, kHigh = 16;
    GLuint target = 0, fb = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWide, kHigh, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    device.gl.glGenFramebuffers(1, &fb);
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, fb);
    device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const GLenum attachment0 = GL_COLOR_ATTACHMENT0;
    device.gl.glDrawBuffers(1, &attachment0);
    const int32_t wide[4] = {0, 0, kWide, kHigh};
    device.SetViewport(wide);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    SHADER_PROGRAM* program = &library->Billboard;
    auto draw = [&](double distance, float pointSize, int32_t shape) {
        device.gl.glClearBufferfv(GL_COLOR, 0, kMarker.data());
        device.view.Translation(0, 0, -distance);
        device.projection.Identity();
        device.projection.m[10] = distance > 0 ? 0.5 / distance : 1.0;
        device.renderState.pointSize = pointSize; // the upload takes both from the device
        device.pointShape = shape;
        Use(program);
        const std::vector<float> point = {0, 0, 0}, color = {0.25f, 0.5f, 0.75f, 1}, uv = {0, 0, 0, 0};
        SHADER_ATTRIBUTE_BINDER binder(&device);
        binder.EnableFloat3(library->Billboard.a_Pos, Buffer(point), 0, 0);
        binder.EnableFloat4(library->Billboard.a_Color4, Buffer(color), 0, 0);
        binder.EnableFloat4(library->Billboard.a_TexCoord, Buffer(uv), 0, 0);
        device.DrawArrays(GL_POINTS, 0, 1, true);
        std::vector<float> row(size_t(kWide) * 4);
        glReadPixels(0, kHigh / 2, kWide, 1, GL_RGBA, GL_FLOAT, row.data());
        return row;
    };
    auto width = [&](const std::vector<float>& row) {
        int n = 0;
        for (int32_t x = 0; x < kWide; ++x)
            n += row[size_t(x) * 4] != kMarker[0];
        return n;
    };
    struct { double distance; float pointSize; int expected; } sizes[] = {{10, 8, 8}, {2.5, 8, 16}, {40, 20, 10}, {0, 1, 255}, {0, 300, 255}};
    for (const auto& c : sizes)
        EXPECT_EQ(width(draw(c.distance, c.pointSize, 0)), c.expected)
            << "size " << c.pointSize << " at distance " << c.distance;
    const std::vector<float> square = draw(2.5, 8, 0);
    EXPECT_EQ((RGBA{square[256 * 4], square[256 * 4 + 1], square[256 * 4 + 2], square[256 * 4 + 3]}),
              (RGBA{0.25f, 0.5f, 0.75f, 1})) << "the square's colour";

    // The shapes on a 64-pixel point, read at its centre row.
    auto at = [](const std::vector<float>& row, int32_t x) {
        return RGBA{row[size_t(x) * 4], row[size_t(x) * 4 + 1], row[size_t(x) * 4 + 2], row[size_t(x) * 4 + 3]};
    };
    const std::vector<float> disc = draw(10.0 / 64, 8, 1); // 8 sqrt(64) = 64 pixels
    EXPECT_EQ(width(disc), 64) << "the disc's centre row";
    ExpectNear(at(disc, 256), {0.25f, 0.5f, 0.75f, 1}, 0.0f, "disc centre");
    const std::vector<float> hexagram = draw(10.0 / 64, 8, 3);
    ExpectNear(at(hexagram, 256), {0.25f, 0.5f, 0.75f, 1}, 0.0f, "hexagram centre");
    for (int32_t shape : {2, 7}) {
        const std::vector<float> eye = draw(10.0 / 64, 8, shape);
        // Centre: the highlight; left of it at 0.15 of the radius: the pupil;
        // the row's ends lie outside the eye's outline.
        ExpectNear(at(eye, 256), {1, 1, 1, 1}, 1e-4f, "eye centre, shape " + std::to_string(shape));
        ExpectNear(at(eye, 251), {0, 0, 0, 1}, 1e-4f, "pupil, shape " + std::to_string(shape));
        ExpectNear(at(eye, 224), kMarker, 0.0f, "outside the outline, shape " + std::to_string(shape));
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    device.gl.glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &target);
}

// Rain: white everywhere it draws, its alpha never above 0.14 q.y, some
// streaks present, and the same picture 10 time units later.
TEST_F(UtilityPrograms, RainIsWhiteStreaksUnderARisingLimit)
{
    device.gl11.glDisable(GL_BLEND);
    SHADER_PROGRAM* program = &library->Rain;
    auto frame = [&](float time) {
        device.time = time;
        Clear(kMarker);
        Use(program);
        device.DrawFullScreenTriangle(true);
        return Attachment(0);
    };
    const std::vector<float> first = frame(3.0f);
    int streaks = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            const float* p = &first[(size_t(y) * kSize + size_t(x)) * 4];
            const float limit = 0.14f * (float(y) + 0.5f) / kSize;
            ASSERT_EQ((RGBA{p[0], p[1], p[2]}), (RGBA{1, 1, 1})) << x << "," << y;
            ASSERT_GE(p[3], 0.0f) << x << "," << y;
            ASSERT_LE(p[3], limit + 1e-6f) << x << "," << y;
            streaks += p[3] > 0.001f;
        }
    EXPECT_GT(streaks, 0) << "some streaks";
    EXPECT_EQ(frame(13.0f), first) << "period of 10";
    EXPECT_NE(frame(3.5f), first) << "the streaks move";
}

} // namespace
