// The surface programs under the test display's GL, read back from float
// targets and compared with the colours their formulas give on the CPU: the
// unlit colours and the height clip, the lit colour of the physically based
// light against a CPU evaluation, the shadow look-up of the receivers, the
// casters' cut and depth, skinning from bone buffers, and the per-object
// records of the instanced forms.
//
// Index
//   [SECTION] Fixture and CPU shading
//   [SECTION] Unlit colours and clipping
//   [SECTION] Lit colour
//   [SECTION] Shadows
//   [SECTION] Skinning
//   [SECTION] Per-object records
//   [SECTION] Bump maps
#include "shader_target_fixture.h"
#include "synthetic_link_tables.h"

#include "render/shaders/program_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Fixture and CPU shading
//-------------------------------------------------------------------------

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
double Pos(double x) { return std::max(x, 0.0); }
V3 Splat(double v) { return {v, v, v}; }

// The lit colour of one light with constant image-based light (irradiance,
// prefiltered environment and BRDF table), occlusion off and both the tone
// mapping and the gamma switches off.
struct SHADING {
    V3 albedo, normal, light, radiance;
    double roughness, metallic, exposure;
    V3 irradiance, prefiltered;
    double lutScale, lutBias;
};

V3 CpuShade(const SHADING& s, V3 worldPos, V3 camera, double shadow)
{
    const double pi = 3.14159265358979323846;
    const V3 N = Normalize(s.normal);
    const V3 V = Normalize(camera - worldPos);
    const V3 L = Normalize(s.light);
    const V3 F0 = Splat(0.04) * (1 - s.metallic) + s.albedo * s.metallic;
    const V3 H = Normalize(V + L);
    const double a = s.roughness * s.roughness, a2 = a * a;
    const double nh = Pos(Dot(N, H)), nv = Pos(Dot(N, V)), nl = Pos(Dot(N, L));
    const double d = a2 / (pi * std::pow(nh * nh * (a2 - 1) + 1, 2));
    const double k = std::pow(s.roughness + 1, 2) / 8;
    auto g = [&](double x) { return x / (x * (1 - k) + k); };
    const double G = g(nv) * g(nl);
    const V3 F = F0 + (Splat(1) - F0) * std::pow(1 - Pos(Dot(H, V)), 5);
    const V3 specular = F * (d * G / (4 * nv * nl + 0.001));
    const V3 kD = (Splat(1) - F) * (1 - s.metallic);
    const V3 Lo = (kD * s.albedo * (1 / pi) + specular) * s.radiance * nl;
    const V3 oneMinusR = Splat(1 - s.roughness);
    const V3 maxed = {std::max(oneMinusR.x, F0.x), std::max(oneMinusR.y, F0.y), std::max(oneMinusR.z, F0.z)};
    const V3 Fa = F0 + (maxed - F0) * std::pow(1 - nv, 5);
    const V3 kDa = (Splat(1) - Fa) * (1 - s.metallic);
    const V3 ambient = kDa * s.irradiance * s.albedo + s.prefiltered * (Fa * s.lutScale + Splat(s.lutBias));
    return (ambient + Lo * shadow) * s.exposure;
}

class SurfacePrograms : public SHADER_TARGET_TEST {
protected:
    void SetUp() override
    {
        SHADER_TARGET_TEST::SetUp();
        if (HasFatalFailure())
            return;
        // A depth attachment for the casters and the depth pre-pass.
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        device.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        ASSERT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // Every sampler a shading program reads gets a texture: white 2D
        // textures and constant cubes, changed by the tests that need it.
        SolidTexture(0, {1, 1, 1, 1});
        SolidTexture(22, {1, 1, 1, 1}); // metallic-roughness factors 1
        SolidTexture(21, {0, 0, 0, 0}); // BRDF table
        SolidCube(19, {0, 0, 0});
        SolidCube(20, {0, 0, 0});
        SolidTexture(4, {1, 1, 1, 1}); // shadow map: nothing in front
        device.renderState.uniformValues[0] = 1.0f; // exposure
        device.renderState.uniformValues[3] = 0.0f; // emissive power
    }

    void TearDown() override
    {
        if (device.context)
            glDeleteTextures(1, &depth);
        SHADER_TARGET_TEST::TearDown();
    }

    int32_t NewTexture(int unit, GLenum target)
    {
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(unit, name, target);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }

    void SolidTexture(int unit, const RGBA& c)
    {
        NewTexture(unit, GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, c.data());
    }

    // A 2D texture of one float channel, width x height, row 0 first.
    void DepthTexture(int unit, int32_t width, int32_t height, const std::vector<float>& values)
    {
        NewTexture(unit, GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, values.data());
    }

    void SolidCube(int unit, const std::array<float, 3>& c)
    {
        NewTexture(unit, GL_TEXTURE_CUBE_MAP);
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), 0, GL_RGB32F, 1, 1, 0, GL_RGB, GL_FLOAT, c.data());
    }

    // A texture buffer of matrices (four texels each, the columns in order).
    void MatrixBuffer(int unit, const std::vector<MAT4D>& matrices)
    {
        std::vector<float> texels;
        for (const MAT4D& m : matrices)
            for (double v : m.m)
                texels.push_back(float(v));
        GLuint buffer = 0;
        device.gl.glGenBuffers(1, &buffer);
        storageBuffers.push_back(buffer);
        device.gl.glBindBuffer(GL_TEXTURE_BUFFER, buffer);
        device.gl.glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(texels.size() * sizeof(float)), texels.data(), GL_STATIC_DRAW);
        const int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(unit, name, GL_TEXTURE_BUFFER);
        device.gl.glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buffer);
        device.gl.glBindBuffer(GL_TEXTURE_BUFFER, 0);
    }

    // Triangles given by their corners, with optional per-vertex normals,
    // colours, texture coordinates and bones (ids and weights).
    struct MESH {
        std::vector<float> positions, normals, colors, uvs, weights;
        std::vector<int32_t> boneIds;
    };

    // Two triangles covering the target at clip depth z, every vertex with
    // the same normal, colour and bones.
    static MESH Quad(float z, const float* normal = nullptr, const RGBA* color = nullptr, const int32_t* bones = nullptr,
                     const float* weights = nullptr)
    {
        MESH m;
        const float xy[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& v : xy) {
            m.positions.insert(m.positions.end(), {v[0], v[1], z});
            m.uvs.insert(m.uvs.end(), {(v[0] + 1) / 2, (v[1] + 1) / 2});
            if (normal)
                m.normals.insert(m.normals.end(), normal, normal + 3);
            if (color)
                m.colors.insert(m.colors.end(), color->begin(), color->end());
            if (bones) {
                m.boneIds.insert(m.boneIds.end(), bones, bones + 4);
                m.weights.insert(m.weights.end(), weights, weights + 4);
            }
        }
        return m;
    }

    void Bind(SHADER_ATTRIBUTE_BINDER& binder, SHADER_PROGRAM* program, const MESH& m)
    {
        const auto* a = program->attributes;
        binder.EnableFloat3(a[SHADER_ATTRIBUTES::ATTR_POS], Buffer(m.positions), 0, 0);
        if (!m.normals.empty())
            binder.EnableFloat3(a[SHADER_ATTRIBUTES::ATTR_NORMAL], Buffer(m.normals), 0, 0);
        if (!m.colors.empty())
            binder.EnableFloat4(a[SHADER_ATTRIBUTES::ATTR_COLOR], Buffer(m.colors), 0, 0);
        binder.EnableFloat2(a[SHADER_ATTRIBUTES::ATTR_TEXCOORD], Buffer(m.uvs), 0, 0);
        if (!m.boneIds.empty()) {
            binder.EnableFloat4(a[SHADER_ATTRIBUTES::ATTR_BONE_WEIGHT], Buffer(m.weights), 0, 0);
            // Programs without bones take the bone arrays of a shared mesh
            // and ignore them.
            const int32_t location = a[SHADER_ATTRIBUTES::ATTR_BONE_ID].location;
            if (location >= 0) {
                GLuint buffer = 0;
                device.gl.glGenBuffers(1, &buffer);
                vertexBuffers.push_back(buffer);
                device.gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
                device.gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.boneIds.size() * 4), m.boneIds.data(), GL_STATIC_DRAW);
                device.gl.glEnableVertexAttribArray(GLuint(location));
                device.gl.glVertexAttribIPointer(GLuint(location), 4, GL_INT, 0, nullptr);
                device.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
                intLocation = location;
            }
        }
    }

    void Draw(SHADER_PROGRAM* program, const MESH& m, GLsizei instances = 1, GLuint baseInstance = 0)
    {
        SHADER_ATTRIBUTE_BINDER binder(&device);
        Bind(binder, program, m);
        const GLsizei count = GLsizei(m.positions.size() / 3);
        device.DrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, count, instances, baseInstance, true);
        if (intLocation >= 0)
            device.gl.glDisableVertexAttribArray(GLuint(intLocation));
        intLocation = -1;
    }

    float Depth(int32_t x, int32_t y)
    {
        float d = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    }

    // The world position of a pixel centre on a plane at clip depth z drawn
    // with identity matrices.
    static V3 PixelWorld(int32_t x, int32_t y, double z)
    {
        return {(x + 0.5) / (kSize / 2) - 1, (y + 0.5) / (kSize / 2) - 1, z};
    }

    GLuint depth = 0;
    int32_t intLocation = -1;
};

//-------------------------------------------------------------------------
// [SECTION] Unlit colours and clipping
//-------------------------------------------------------------------------

// The five unlit colours, through unlit programs and through lit programs
// drawn with the unlit switch; the highlight is the emissive colour times
// its power in every case.
TEST_F(SurfacePrograms, UnlitColours)
{
    const RGBA texel = {0.2f, 0.4f, 0.6f, 0.8f};
    const RGBA vertex = {0.25f, 0.5f, 0.75f, 0.5f};
    const float normal[3] = {0, 0, 1};
    SolidTexture(0, texel);
    GX_RENDER_STATE& rs = device.renderState;
    const float ambient[4] = {1.0f, 0.5f, 1.0f, 1.0f}, model[4] = {0.8f, 0.8f, 0.1f, 1.0f}, diffuse[4] = {0.3f, 0.6f, 0.5f, 0.7f};
    std::memcpy(rs.frontAmbient, ambient, sizeof(ambient));
    std::memcpy(rs.backAmbient, model, sizeof(model));
    std::memcpy(rs.frontDiffuse, diffuse, sizeof(diffuse));
    const RGBA material = {0.8f, 0.6f, 0.5f, 0.7f}; // max(ambient x model ambient, diffuse)
    rs.uniformVectors[0][0] = 0.1f;
    rs.uniformVectors[0][1] = 0.2f;
    rs.uniformVectors[0][2] = 0.3f;
    rs.uniformVectors[0][3] = 0.4f;
    rs.uniformValues[3] = 2.0f;
    const RGBA highlight = {0.2f, 0.4f, 0.6f, 0.8f};
    struct {
        SHADER_PROGRAM* program;
        bool unlighted;
        RGBA expected;
    } cases[] = {
        {&library->Unlight_Textured, false, texel},
        {&library->Untextured_NoNL_1Light, false, material},
        {&library->AlphaVertex_Textured, false, {0.25f, 0.5f, 0.75f, 0.4f}},
        {&library->ColorVertex_Textured, false, {0.05f, 0.2f, 0.45f, 0.4f}},
        {&library->ColorVertex_StippleTextured, false, {0.05f, 0.2f, 0.45f, 0.4f}},
        {&library->Textured_1Light, true, texel},
        {&library->Untextured_1Light, true, material},
        {&library->Untextured_ColorVertex_1Light, true, vertex},
        {&library->ShadowMapped_Untextured_1Light, true, material},
        {&library->Textured_Clipped_1Light, true, texel},
        {&library->Skinning_Untextured_1Light, true, material},
        {&library->Untextured_1Light_Instanced, true, material},
    };
    for (const auto& c : cases) {
        device.unlighted = c.unlighted ? 1 : 0;
        Clear(kMarker);
        Use(c.program);
        // Skinned and instanced forms take identity bones and records.
        MatrixBuffer(6, {MAT4D{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
        MatrixBuffer(8, {MAT4D{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
        const int32_t bones[4] = {0, -1, -1, -1};
        const float weights[4] = {1, 0, 0, 0};
        float record[80] = {};
        for (int m = 0; m < 4; ++m)
            for (int i = 0; i < 4; ++i)
                record[m * 16 + i * 5] = 1.0f;
        std::memcpy(&record[68], diffuse, sizeof(diffuse));
        StorageBuffer(5, record, sizeof(record));
        Draw(c.program, Quad(0.0f, normal, &vertex, bones, weights));
        ExpectNear(Pixel(0, 20, 40), c.expected, 1e-6f, std::string(c.program->programName) + " colour");
        ExpectNear(Pixel(1, 20, 40), highlight, 1e-6f, std::string(c.program->programName) + " highlight");
    }
    device.unlighted = 0;

    // Opacity 0.0001 is drawn, anything below it is discarded.
    for (float alpha : {0.0001f, 0.0000999f}) {
        Clear(kMarker);
        rs.frontDiffuse[3] = alpha;
        Use(&library->Untextured_NoNL_1Light);
        Draw(&library->Untextured_NoNL_1Light, Quad(0.0f));
        const RGBA got = Pixel(0, 5, 5);
        if (alpha >= 0.0001f)
            ExpectNear(got, {0.8f, 0.6f, 0.5f, alpha}, 1e-7f, "opacity 0.0001 drawn");
        else
            ExpectNear(got, kMarker, 0.0f, "opacity below 0.0001 discarded");
    }
}

// The clipped programs keep world heights from yMin to yMax, both included.
// The plane is drawn at the world height 0.3 everywhere: the model matrix
// puts the object's y into world z and 0.3 into world y, the view turns it
// back to face the camera.
TEST_F(SurfacePrograms, HeightClipKeepsTheBounds)
{
    const MAT4D model = {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.3, 0, 1}};
    const MAT4D view = {{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -0.3, 1}};
    device.model = model;
    device.view = view;
    const RGBA color = {0.1f, 0.9f, 0.3f, 1.0f};
    struct {
        float yMin, yMax;
        bool drawn;
    } cases[] = {{0.3f, 0.5f, true}, {0.1f, 0.3f, true}, {0.3f, 0.3f, true}, {0.30001f, 0.5f, false}, {0.0f, 0.29999f, false}};
    for (SHADER_PROGRAM* program : {static_cast<SHADER_PROGRAM*>(&library->ColorVertex_Clipped_Unlighted),
                                    static_cast<SHADER_PROGRAM*>(&library->ColorVertex_Clipped_Unlighted_Instanced)}) {
        // The instanced form reads the same matrices from its record.
        float record[80] = {};
        MAT4D mv;
        MAT4D::Multiply(view, model, mv);
        for (int i = 0; i < 16; ++i) {
            record[i] = float(model.m[i]);
            record[16 + i] = float(model.m[i]);
            record[32 + i] = float(mv.m[i]);
            record[48 + i] = i % 5 == 0 ? 1.0f : 0.0f;
        }
        StorageBuffer(5, record, sizeof(record));
        for (const auto& c : cases) {
            device.clipHeightMin = c.yMin;
            device.clipHeightMax = c.yMax;
            Clear(kMarker);
            Use(program);
            Draw(program, Quad(0.0f, nullptr, &color));
            ExpectNear(Pixel(0, 32, 32), c.drawn ? color : kMarker, 0.0f,
                       std::string(program->programName) + " with " + std::to_string(c.yMin) + ".." + std::to_string(c.yMax));
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Lit colour
//-------------------------------------------------------------------------

// Facets of a sphere, each drawn as a plane of one normal, lit by one light
// with constant image-based light: 16 pixels equal the CPU evaluation within
// 2/255; with the unlit switch the unlit colour.
TEST_F(SurfacePrograms, LitColourMatchesTheCpuEvaluation)
{
    SHADING s;
    s.irradiance = {0.3, 0.25, 0.2};
    s.prefiltered = {0.5, 0.4, 0.6};
    s.lutScale = 0.7;
    s.lutBias = 0.1;
    s.radiance = {0.9, 0.8, 0.7};
    s.exposure = 1.25;
    SolidCube(19, {0.3f, 0.25f, 0.2f});
    SolidCube(20, {0.5f, 0.4f, 0.6f});
    SolidTexture(21, {0.7f, 0.1f, 0.0f, 1.0f});
    GX_RENDER_STATE& rs = device.renderState;
    rs.uniformValues[0] = float(s.exposure);
    struct FACET {
        V3 normal, light, albedo;
        double roughness, metallic;
    } facets[] = {
        {{0, 0, 1}, {0.3, 0.4, 1}, {0.8, 0.2, 0.1}, 0.5, 0.0},
        {{0.5, 0.3, 0.8}, {0, 1, 1}, {0.2, 0.7, 0.3}, 0.3, 1.0},
        {{-0.6, 0.2, 0.7}, {-1, 0.2, 0.5}, {0.5, 0.5, 0.9}, 0.9, 0.4},
        {{0.1, -0.7, 0.6}, {0.7, -0.7, 0.2}, {1.0, 1.0, 1.0}, 0.15, 0.0},
    };
    const int32_t pixels[4][2] = {{10, 12}, {50, 20}, {33, 33}, {20, 55}};
    for (const FACET& f : facets) {
        const float normal[3] = {float(f.normal.x), float(f.normal.y), float(f.normal.z)};
        s.normal = f.normal;
        s.light = f.light;
        s.albedo = f.albedo;
        s.roughness = f.roughness;
        s.metallic = f.metallic;
        GX_LIGHT& light = rs.lights[0];
        const V3 l = Normalize(f.light);
        const float dir[3] = {float(l.x), float(l.y), float(l.z)};
        std::memcpy(light.normalizedDirection, dir, sizeof(dir));
        std::memcpy(light.direction, dir, sizeof(dir));
        const float radiance[4] = {0.9f, 0.8f, 0.7f, 1.0f};
        std::memcpy(light.diffuse, radiance, sizeof(radiance));
        const float diffuse[4] = {float(f.albedo.x), float(f.albedo.y), float(f.albedo.z), 0.6f};
        std::memcpy(rs.frontDiffuse, diffuse, sizeof(diffuse));
        rs.uniformValues[1] = float(f.roughness);
        rs.uniformValues[2] = float(f.metallic);
        // The normal in float, as the vertex array holds it.
        s.normal = {normal[0], normal[1], normal[2]};
        s.albedo = {diffuse[0], diffuse[1], diffuse[2]};
        s.roughness = rs.uniformValues[1];
        s.metallic = rs.uniformValues[2];
        for (bool unlit : {false, true}) {
            device.unlighted = unlit ? 1 : 0;
            Clear(kMarker);
            Use(&library->Untextured_1Light);
            Draw(&library->Untextured_1Light, Quad(-0.5f, normal));
            for (const auto& p : pixels) {
                const RGBA got = Pixel(0, p[0], p[1]);
                const std::string what = "facet (" + std::to_string(f.normal.x) + ", " + std::to_string(f.normal.y) +
                                         ") at " + std::to_string(p[0]) + "," + std::to_string(p[1]);
                if (unlit) {
                    ExpectNear(got, {diffuse[0], diffuse[1], diffuse[2], 0.6f}, 1e-6f, what + " unlit");
                    continue;
                }
                const V3 c = CpuShade(s, PixelWorld(p[0], p[1], -0.5), {0, 0, 0}, 1.0);
                ExpectNear(got, {float(c.x), float(c.y), float(c.z), 0.6f}, 2.0f / 255, what);
                ExpectNear(Pixel(1, p[0], p[1]), {0, 0, 0, 1}, 0.0f, what + ": highlight with bloom off");
            }
        }
    }
    device.unlighted = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Shadows
//-------------------------------------------------------------------------

// The receivers' shadow factor, read as the lit colour over the colour of
// the same draw with nothing in the shadow map (the image-based light is
// black, so the colour is the direct light times the factor).
TEST_F(SurfacePrograms, ShadowFactorOfTheReceivers)
{
    GX_RENDER_STATE& rs = device.renderState;
    GX_LIGHT& light = rs.lights[0];
    const float up[3] = {0, 0, 1}, white[4] = {1, 1, 1, 1}, albedo[4] = {0.5f, 0.5f, 0.5f, 1};
    std::memcpy(light.normalizedDirection, up, sizeof(up));
    std::memcpy(light.diffuse, white, sizeof(white));
    std::memcpy(rs.frontDiffuse, albedo, sizeof(albedo));
    SHADER_PROGRAM* program = &library->ShadowMapped_Untextured_1Light;
    const float normal[3] = {0, 0, 1};
    auto draw = [&](float shadowFactor, int32_t x, int32_t y) {
        Clear(kMarker);
        Use(program);
        Draw(program, Quad(-0.5f, normal));
        const float got = Pixel(0, x, y)[0];
        SolidTexture(4, {1, 1, 1, 1});
        Clear(kMarker);
        Use(program);
        Draw(program, Quad(-0.5f, normal));
        const float lit = Pixel(0, x, y)[0];
        EXPECT_GT(lit, 0.01f);
        return std::make_pair(got / lit, shadowFactor);
    };

    // A map of 1000 one-texel columns, alternately in front (0) and behind
    // (1): the factor is the share of the 16 taps that land on a column
    // behind, found here from the same tap table.
    const double taps[16][2] = {{-0.94201624, -0.39906216}, {0.94558609, -0.76890725}, {-0.094184101, -0.92938870},
                                {0.34495938, 0.29387760},   {-0.91588581, 0.45771432},  {-0.81544232, -0.87912464},
                                {-0.38277543, 0.27676845},  {0.97484398, 0.75648379},   {0.44323325, -0.97511554},
                                {0.53742981, -0.47373420},  {-0.26496911, -0.41893023}, {0.79197514, 0.19090188},
                                {-0.24188840, 0.99706507},  {-0.81409955, 0.91437590},  {0.19984126, 0.78641367},
                                {0.14383161, -0.14100790}};
    constexpr int32_t kColumns = 1000;
    std::vector<float> columns(kColumns);
    for (int32_t i = 0; i < kColumns; ++i)
        columns[size_t(i)] = i % 2 ? 1.0f : 0.0f;
    // Pixels of a row whose taps all lie clear of texel edges, one per share.
    std::vector<std::pair<int32_t, int>> chosen;
    for (int32_t x = 2; x < kSize - 2 && chosen.size() < 4; ++x) {
        const double u = (PixelWorld(x, 30, -0.5).x) * 0.5 + 0.5;
        int lit = 0;
        double margin = 1;
        for (const auto& t : taps) {
            const double at = (u + t[0] * 0.0005) * kColumns;
            margin = std::min(margin, std::abs(at - std::round(at)));
            lit += int(std::floor(at)) % 2;
        }
        const bool seen = std::any_of(chosen.begin(), chosen.end(), [&](const auto& c) { return c.second == lit; });
        if (margin > 0.01 && lit > 0 && lit < 16 && !seen)
            chosen.push_back({x, lit});
    }
    ASSERT_GE(chosen.size(), 3u) << "pixels whose taps land clear of the edges";
    for (const auto& [x, lit] : chosen) {
        DepthTexture(4, kColumns, 1, columns);
        const auto r = draw(float(lit) / 16, x, 30);
        EXPECT_NEAR(r.first, r.second, 1e-3) << "PCF at column " << x << " (" << lit << " of 16 taps lit)";
    }

    // Trapezoid correction: with f = 100 the divisor 1 - y f is at most
    // 0.00001 above y = 0.01 and the look-up is uncorrected; below y = 0 it is
    // corrected. The map: left half in front, right half behind.
    std::vector<float> halves(64);
    for (int32_t i = 0; i < 64; ++i)
        halves[size_t(i)] = i < 32 ? 0.0f : 1.0f;
    device.trapezoidFactor = 100.0;
    struct { int32_t x, y; } points[] = {{40, 48}, {20, 48}, {40, 10}, {20, 10}};
    for (const auto& p : points) {
        const V3 w = PixelWorld(p.x, p.y, -0.5);
        const double k = 1 - w.y * 100.0;
        const double x = k > 0.00001 ? w.x / k : w.x;
        const float expected = x * 0.5 + 0.5 >= 0.5 ? 1.0f : 0.0f;
        DepthTexture(4, 64, 1, halves);
        const auto r = draw(expected, p.x, p.y);
        EXPECT_NEAR(r.first, r.second, 1e-3) << "trapezoid at " << p.x << "," << p.y << " (k = " << k << ")";
    }
    device.trapezoidFactor = 0.0;

    // A receiver whose shadow depth is 1 or more is lit, whatever the map.
    MAT4D pushed = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3.0, 1}};
    device.shadowTextureMatrix = pushed;
    DepthTexture(4, 1, 1, {0.0f});
    const auto beyond = draw(1.0f, 30, 30);
    EXPECT_NEAR(beyond.first, beyond.second, 1e-3) << "beyond the map's depth";
    device.shadowTextureMatrix.Identity();
    DepthTexture(4, 1, 1, {0.0f});
    const auto inFront = draw(0.0f, 30, 30);
    EXPECT_NEAR(inFront.first, inFront.second, 1e-3) << "everything in front";
}

// The casters' geometry stage: a triangle with 0, 1, 2 or 3 corners above
// clip y = 1 gives 1, 2, 1 or 0 triangles (3, 4, 3 and 0 strip vertices), and
// the depth written is the unwarped z x 0.5 + 0.5 whatever the warp.
TEST_F(SurfacePrograms, CasterCutsAtTheTopAndWritesTheUnwarpedDepth)
{
    device.Enable(GL_DEPTH_TEST);
    device.gl11.glDepthFunc(GL_ALWAYS);
    GLuint query = 0;
    device.gl.glGenQueries(1, &query);
    // Each case with a point inside its drawn part, before the warp.
    struct {
        float y[3];
        GLuint triangles;
        float inside[2];
    } cases[] = {{{-0.9f, -0.9f, 0.8f}, 1, {0.0f, -0.5f}},
                 {{-0.9f, -0.9f, 1.5f}, 2, {0.0f, -0.5f}},
                 {{-0.9f, 1.2f, 1.5f}, 1, {-0.12f, 0.37f}},
                 {{1.1f, 1.2f, 1.5f}, 0, {0.0f, -0.5f}}};
    for (SHADER_PROGRAM* program : {static_cast<SHADER_PROGRAM*>(&library->CastShadow),
                                    static_cast<SHADER_PROGRAM*>(&library->CastShadow_Clipped)}) {
        for (double f : {0.0, 0.3}) {
            device.trapezoidFactor = f;
            for (const auto& c : cases) {
                glClearDepth(0.125);
                glClear(GL_DEPTH_BUFFER_BIT);
                Use(program);
                MESH m;
                m.positions = {-0.9f, c.y[0], 0.2f, 0.9f, c.y[1], 0.2f, 0.0f, c.y[2], 0.2f};
                m.uvs.assign(6, 0.0f);
                device.gl.glBeginQuery(GL_PRIMITIVES_GENERATED, query);
                Draw(program, m);
                device.gl.glEndQuery(GL_PRIMITIVES_GENERATED);
                GLuint generated = 99;
                device.gl.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &generated);
                const std::string what = std::string(program->programName) + " f " + std::to_string(f) + " corners y " +
                                         std::to_string(c.y[0]) + ", " + std::to_string(c.y[1]) + ", " + std::to_string(c.y[2]);
                EXPECT_EQ(generated, c.triangles) << what;
                // The inside point through the warp (x / k, (y - f) / k).
                const double k = 1 - c.inside[1] * f;
                const double wx = c.inside[0] / k, wy = (c.inside[1] - f) / k;
                const auto px = int32_t((wx + 1) * kSize / 2), py = int32_t((wy + 1) * kSize / 2);
                EXPECT_NEAR(Depth(px, py), c.triangles ? 0.6f : 0.125f, 1e-6f) << what << " at " << px << "," << py;
            }
        }
    }
    device.gl.glDeleteQueries(1, &query);
    device.trapezoidFactor = 0.0;
    device.gl11.glDepthFunc(GL_LESS);
    device.Disable(GL_DEPTH_TEST);
}

// The shadow-space view programs: drawn in the warped shadow-map space with
// the corrected depth, and a motion vector of (0, 0) even when the camera
// moved (both clip positions are the same point).
TEST_F(SurfacePrograms, ShadowSpaceProgramsWriteCorrectedDepthAndNoMotion)
{
    device.Enable(GL_DEPTH_TEST);
    device.gl11.glDepthFunc(GL_ALWAYS);
    device.previousView.Translation(-0.3, 0.2, 0.0);
    device.unlighted = 1;
    const float normal[3] = {0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(device.renderState.frontDiffuse, white, sizeof(white));
    for (SHADER_PROGRAM* program : {static_cast<SHADER_PROGRAM*>(&library->Transformation_Shadow_Untextured_1Light),
                                    static_cast<SHADER_PROGRAM*>(&library->Transformation_Shadow_Textured_1Light)}) {
        for (double f : {0.0, 0.5}) {
            device.trapezoidFactor = f;
            Clear(kMarker);
            glClearDepth(0.125);
            glClear(GL_DEPTH_BUFFER_BIT);
            Use(program);
            // A square from -0.5 to 0.5 at z 0.4; the warp maps y to
            // (y - f) / (1 - y f) and keeps the depth z / w.
            MESH m;
            const float xy[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (const auto& v : xy) {
                m.positions.insert(m.positions.end(), {v[0], v[1], 0.4f});
                m.normals.insert(m.normals.end(), normal, normal + 3);
                m.uvs.insert(m.uvs.end(), {0, 0});
            }
            Draw(program, m);
            const std::string what = std::string(program->programName) + " f " + std::to_string(f);
            // Object point (0.2, 0.1): warped x 0.2 / k, y (0.1 - f) / k.
            const double k = 1 - 0.1 * f;
            const auto px = int32_t((0.2 / k + 1) * kSize / 2), py = int32_t(((0.1 - f) / k + 1) * kSize / 2);
            ExpectNear(Pixel(2, px, py), {0, 0, 0, 1}, 0.0f, what + ": no motion");
            EXPECT_NEAR(Depth(px, py), 0.7f, 1e-6f) << what << ": corrected depth z 0.4";
            ExpectNear(Pixel(0, px, py), {1, 1, 1, 1}, 0.0f, what + ": drawn there");
            // The warped square's top edge: y 0.5 goes to (0.5 - f) / (1 - 0.5 f).
            const double top = (0.5 - f) / (1 - 0.5 * f);
            const auto above = int32_t((top + 1) * kSize / 2) + 1;
            ExpectNear(Pixel(0, px, above), kMarker, 0.0f, what + ": nothing above the warped top");
        }
    }
    device.trapezoidFactor = 0.0;
    device.unlighted = 0;
    device.previousView.Identity();
    device.gl11.glDepthFunc(GL_LESS);
    device.Disable(GL_DEPTH_TEST);
}

//-------------------------------------------------------------------------
// [SECTION] Skinning
//-------------------------------------------------------------------------

// Skinned programs: identity poses draw what the rigid program draws; all
// bone slots empty collapse the mesh to the origin; the character index
// chooses its run of poses.
TEST_F(SurfacePrograms, SkinningFromBoneBuffers)
{
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    MAT4D identity;
    identity.Identity();
    MAT4D shifted;
    shifted.Translation(0.5, 0.0, 0.0);
    const int32_t bones[4] = {1, -1, -1, -1};
    const float weights[4] = {1, 0, 0, 0};
    // A triangle left of the centre: x from -0.9 to -0.1.
    auto triangle = [&](const int32_t* ids) {
        MESH m;
        m.positions = {-0.9f, -0.9f, 0, -0.1f, -0.9f, 0, -0.5f, 0.9f, 0};
        m.uvs.assign(6, 0);
        for (int i = 0; i < 3; ++i) {
            m.boneIds.insert(m.boneIds.end(), ids, ids + 4);
            m.weights.insert(m.weights.end(), weights, weights + 4);
        }
        return m;
    };
    auto draw = [&](int32_t character, const int32_t* ids) {
        Clear(kMarker);
        SHADER_PROGRAM* program = &library->Skinning_GlobalColorVertex;
        Use(program);
        UploadVec4Uniform(&device, &library->Skinning_GlobalColorVertex.u_GlobalColor, green);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_BoneCount"), 2);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_characterIdx"), character);
        Draw(program, triangle(ids));
        return std::make_pair(Pixel(0, 16, 20), Pixel(0, 48, 20));
    };
    // Poses: character 0 all identity, character 1 bone 1 moved right by
    // 0.5 in clip units (16 pixels), the inverse bind poses identity.
    MatrixBuffer(6, {identity, identity, identity, shifted});
    MatrixBuffer(8, {identity, identity});
    const auto rest = draw(0, bones);
    ExpectNear(rest.first, {0, 1, 0, 1}, 0.0f, "identity pose: the rigid place");
    ExpectNear(rest.second, kMarker, 0.0f, "identity pose: nothing on the right");
    const auto moved = draw(1, bones);
    ExpectNear(moved.first, kMarker, 0.0f, "second character: moved away");
    ExpectNear(Pixel(0, 28, 20), {0, 1, 0, 1}, 0.0f, "second character: 16 pixels right");
    // Inverse bind pose of bone 1 moving left undoes the pose's move.
    MAT4D back;
    back.Translation(-0.5, 0.0, 0.0);
    MatrixBuffer(8, {identity, back});
    const auto undone = draw(1, bones);
    ExpectNear(undone.first, {0, 1, 0, 1}, 0.0f, "pose times inverse bind pose");
    MatrixBuffer(8, {identity, identity});
    const int32_t none[4] = {-1, -1, -1, -1};
    const auto collapsed = draw(0, none);
    ExpectNear(collapsed.first, kMarker, 0.0f, "empty slots: collapsed to the origin");
    ExpectNear(collapsed.second, kMarker, 0.0f, "empty slots: collapsed to the origin");
}

//-------------------------------------------------------------------------
// [SECTION] Per-object records
//-------------------------------------------------------------------------

OBJECT_RECORD MakeRecord(double x, const RGBA& diffuse)
{
    OBJECT_RECORD r = {};
    MAT4D m;
    m.Translation(x, 0, 0);
    for (int i = 0; i < 16; ++i) {
        r.model[i] = r.previousModel[i] = r.modelView[i] = float(m.m[i]);
        r.normal[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    std::copy(diffuse.begin(), diffuse.end(), r.diffuse);
    return r;
}

// Base instance k reads record k in the vertex stage (place) and the
// fragment stage (colour), also through a caster's geometry stage (depth
// place); further instances read record k again.
TEST_F(SurfacePrograms, BaseInstanceChoosesTheRecord)
{
    const RGBA red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    std::vector<OBJECT_RECORD> records = {MakeRecord(-0.5, red), MakeRecord(0.5, blue), MakeRecord(0.0, red)};
    StorageBuffer(5, records.data(), records.size() * sizeof(OBJECT_RECORD));
    MESH half; // the quarter of the target around the centre
    half.positions = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    half.uvs.assign(12, 0);
    SHADER_PROGRAM* program = &library->Untextured_NoNL_1Light_Instanced;
    struct { GLuint base; GLsizei instances; int32_t inside, outside; RGBA color; } cases[] = {
        {0, 1, 10, 54, red}, {1, 1, 54, 10, blue}, {1, 3, 54, 10, blue}};
    for (const auto& c : cases) {
        Clear(kMarker);
        Use(program);
        Draw(program, half, c.instances, c.base);
        const std::string what = "base instance " + std::to_string(c.base) + ", " + std::to_string(c.instances) + " instances";
        ExpectNear(Pixel(0, c.inside, 32), c.color, 0.0f, what);
        ExpectNear(Pixel(0, c.outside, 32), kMarker, 0.0f, what + ": nothing elsewhere");
    }

    // The caster's three stages read the record: the depth lands at its place.
    device.Enable(GL_DEPTH_TEST);
    device.gl11.glDepthFunc(GL_ALWAYS);
    for (GLuint base : {0u, 1u}) {
        glClearDepth(0.125);
        glClear(GL_DEPTH_BUFFER_BIT);
        Use(&library->CastShadow_Instanced);
        Draw(&library->CastShadow_Instanced, half, 1, base);
        const int32_t at = base ? 54 : 10, away = base ? 10 : 54;
        EXPECT_NEAR(Depth(at, 32), 0.5f, 1e-6f) << "caster, base instance " << base;
        EXPECT_EQ(Depth(away, 32), 0.125f) << "caster, base instance " << base;
    }
    device.gl11.glDepthFunc(GL_LESS);
    device.Disable(GL_DEPTH_TEST);
}

// The atlas of the lit textured forms: the albedo follows the switch, the
// opacity always reads the atlas layer; the layer 2.6 reads layer 3; the
// depth pre-pass keeps full opacity only.
TEST_F(SurfacePrograms, AtlasAndDepthPrePass)
{
    // Four layers of one texel: layer i has the colour (0.1 (i + 1), 0.5, 0.25, alpha_i).
    const float alphas[4] = {1.0f, 0.999f, 0.5f, 0.75f};
    NewTexture(1, GL_TEXTURE_2D_ARRAY);
    std::vector<float> layers;
    for (int i = 0; i < 4; ++i)
        layers.insert(layers.end(), {0.1f * float(i + 1), 0.5f, 0.25f, alphas[i]});
    device.gl.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, 1, 1, 4, 0, GL_RGBA, GL_FLOAT, layers.data());
    const RGBA texel = {0.9f, 0.8f, 0.7f, 0.2f};
    SolidTexture(0, texel);
    OBJECT_RECORD r = MakeRecord(0.0, {1, 1, 1, 1});
    r.material[0] = 0.5f; // roughness
    const float normal[3] = {0, 0, 1};
    GX_RENDER_STATE& rs = device.renderState;
    // Only the unlit colour and the opacity are compared: the lit colour is
    // the texel's or the layer's through the same light.
    struct { int32_t atlas; bool unlit; float layer; RGBA expected; } cases[] = {
        {0, true, 3.0f, texel},
        {1, true, 3.0f, texel},
        {1, true, 2.6f, texel},
    };
    SHADER_PROGRAM* program = &library->Textured_1Light_Instanced;
    for (const auto& c : cases) {
        r.material[2] = c.layer;
        StorageBuffer(5, &r, sizeof(r));
        device.useTextureAtlas = c.atlas;
        device.unlighted = c.unlit;
        Clear(kMarker);
        Use(program);
        Draw(program, Quad(-0.5f, normal));
        ExpectNear(Pixel(0, 30, 30), c.expected, 1e-6f, "unlit, atlas " + std::to_string(c.atlas));
    }
    // Lit: the opacity is the layer's alpha whatever the switch; the albedo
    // with black light and ambient is invisible, so the light is white.
    const float white[4] = {1, 1, 1, 1}, up[3] = {0, 0, 1};
    std::memcpy(rs.lights[0].diffuse, white, sizeof(white));
    std::memcpy(rs.lights[0].normalizedDirection, up, sizeof(up));
    device.unlighted = 0;
    struct { int32_t atlas; float layer; float alpha; } lit[] = {{0, 3.0f, 0.75f}, {1, 3.0f, 0.75f}, {1, 2.6f, 0.75f}, {0, 2.0f, 0.5f}};
    RGBA albedoOff{}, albedoOn{};
    for (const auto& c : lit) {
        r.material[2] = c.layer;
        StorageBuffer(5, &r, sizeof(r));
        device.useTextureAtlas = c.atlas;
        Clear(kMarker);
        Use(program);
        Draw(program, Quad(-0.5f, normal));
        const RGBA got = Pixel(0, 30, 30);
        EXPECT_NEAR(got[3], c.alpha, 1e-6f) << "lit opacity, atlas " << c.atlas << ", layer " << c.layer;
        if (c.layer == 3.0f)
            (c.atlas ? albedoOn : albedoOff) = got;
    }
    // The same light on two albedos: the ratio of red to green is the
    // albedo's (texel 0.9 / 0.8 against layer 3's 0.4 / 0.5), the shading
    // being the same per channel for a dielectric of equal roughness.
    EXPECT_GT(albedoOff[0], albedoOff[1]) << "switch off: the texel's albedo";
    EXPECT_LT(albedoOn[0], albedoOn[1]) << "switch on: the layer's albedo";

    // Depth pre-pass: layer 0 (opacity 1) writes depth, layer 1 (0.999)
    // does not; a height outside the range is dropped whatever the opacity.
    device.useTextureAtlas = 0;
    device.Enable(GL_DEPTH_TEST);
    device.gl11.glDepthFunc(GL_ALWAYS);
    struct { float layer; float yMax; bool written; } prepass[] = {{0, 10, true}, {1, 10, false}, {0, -5, false}};
    for (const auto& c : prepass) {
        r.material[2] = c.layer;
        StorageBuffer(5, &r, sizeof(r));
        device.clipHeightMax = c.yMax;
        glClearDepth(0.125);
        glClear(GL_DEPTH_BUFFER_BIT);
        Use(&library->DepthPrePass_Instanced);
        Draw(&library->DepthPrePass_Instanced, Quad(0.5f));
        EXPECT_NEAR(Depth(30, 30), c.written ? 0.75f : 0.125f, 1e-6f)
            << "pre-pass layer " << c.layer << ", yMax " << c.yMax;
    }
    device.clipHeightMax = 3.402823466e+38f;
    device.gl11.glDepthFunc(GL_LESS);
    device.Disable(GL_DEPTH_TEST);
}

// Skinning_Picking_Instanced writes the record's identity as bytes, also
// with an identity whose highest byte is 0 (every fragment is written); two
// records that differ in their first pose matrix draw two poses.
TEST_F(SurfacePrograms, SkinnedRecordsPickAndPose)
{
    MAT4D identity;
    identity.Identity();
    MAT4D shifted;
    shifted.Translation(0.5, 0.0, 0.0);
    MatrixBuffer(6, {identity, shifted});
    MatrixBuffer(8, {identity});
    std::vector<OBJECT_RECORD> records = {MakeRecord(0.0, {1, 1, 1, 1}), MakeRecord(0.0, {1, 1, 1, 1})};
    records[0].objectColor[0] = 2;
    records[0].objectColor[1] = 1; // identity 258
    records[1].objectColor[0] = 7;
    records[1].skinning[0] = 1; // its pose starts at matrix 1
    StorageBuffer(5, records.data(), records.size() * sizeof(OBJECT_RECORD));
    const int32_t bones[4] = {0, -1, -1, -1};
    const float weights[4] = {1, 0, 0, 0};
    MESH m;
    m.positions = {-0.9f, -0.9f, 0, -0.1f, -0.9f, 0, -0.5f, 0.9f, 0};
    m.uvs.assign(6, 0);
    for (int i = 0; i < 3; ++i) {
        m.boneIds.insert(m.boneIds.end(), bones, bones + 4);
        m.weights.insert(m.weights.end(), weights, weights + 4);
    }
    SHADER_PROGRAM* program = &library->Skinning_Picking_Instanced;
    Clear(kMarker);
    Use(program);
    Draw(program, m, 1, 0);
    const RGBA got = Pixel(0, 16, 20);
    ExpectNear({got[0] * 255, got[1] * 255, got[2] * 255, got[3] * 255}, {2, 1, 0, 0}, 1e-4f, "identity 258");
    ExpectNear(Pixel(0, 28, 20), kMarker, 0.0f, "record 0: the rest pose");
    Clear(kMarker);
    Draw(program, m, 1, 1);
    const RGBA moved = Pixel(0, 28, 20);
    EXPECT_NEAR(moved[0] * 255, 7.0f, 1e-4f) << "record 1: its pose, 16 pixels right";
    ExpectNear(Pixel(0, 12, 20), kMarker, 0.0f, "record 1: away from the rest pose");
}

//-------------------------------------------------------------------------
// [SECTION] Bump maps
//-------------------------------------------------------------------------

// The six bump-map programs against the formula: the light along the
// object's x axis in the tangent frame, the bump texel turned, the cosine
// clamped; colour texel times the factor, opacity 1 - (1 - a)(1 - d).
TEST_F(SurfacePrograms, BumpMapsLightAlongTheObjectsXAxis)
{
    struct CASE {
        V3 normal;
        float tangent[4];
        RGBA bump, texel;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0, 1}, {0.5f, 0.25f, 0.5f, 1}, {0.8f, 0.6f, 0.4f, 0.5f}},
        {{0, 0, 1}, {1, 0, 0, -1}, {0.9f, 0.1f, 0.3f, 1}, {1, 1, 1, 0}},
        {{0.6, 0, 0.8}, {0.8f, 0, -0.6f, 1}, {0.2f, 0.3f, 0.9f, 1}, {0.5f, 0.5f, 1, 1}},
        {{0, 1, 0}, {0, 0, 1, 1}, {0.5f, 0.9f, 0.5f, 1}, {0.3f, 0.2f, 0.1f, 0.25f}}, // facing away: d = 0
    };
    SHADER_PROGRAM* programs[6] = {&library->BumpMapShader, &library->BumpMapped_Textured_1Light,
                                   &library->BumpMapped_Textured_Clipped_1Light, &library->BumpMapShader_Instanced,
                                   &library->BumpMapped_Textured_1Light_Instanced,
                                   &library->BumpMapped_Textured_Clipped_1Light_Instanced};
    const SHADER_UNIFORM_ENTRY_t* tangents[6] = {
        &library->BumpMapShader.a_tangent, &library->BumpMapped_Textured_1Light.a_tangent,
        &library->BumpMapped_Textured_Clipped_1Light.a_tangent, &library->BumpMapShader_Instanced.a_tangent,
        &library->BumpMapped_Textured_1Light_Instanced.a_tangent,
        &library->BumpMapped_Textured_Clipped_1Light_Instanced.a_tangent};
    for (int p = 0; p < 6; ++p) {
        for (const CASE& c : cases) {
            SolidTexture(0, c.texel);
            SolidTexture(2, c.bump);
            Clear(kMarker);
            Use(programs[p]);
            UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(programs[p], "BumpTex"), 2);
            const float normal[3] = {float(c.normal.x), float(c.normal.y), float(c.normal.z)};
            MESH m = Quad(0.0f, normal);
            std::vector<float> tangent;
            for (int v = 0; v < 6; ++v)
                tangent.insert(tangent.end(), c.tangent, c.tangent + 4);
            {
                SHADER_ATTRIBUTE_BINDER binder(&device);
                Bind(binder, programs[p], m);
                ASSERT_GE(tangents[p]->location, 0) << programs[p]->programName << ": a_tangent";
                binder.EnableFloat4(*tangents[p], Buffer(tangent), 0, 0);
                device.DrawArrays(GL_TRIANGLES, 0, 6, true);
            }
            // On the CPU, in the order of the formula.
            const V3 n = Normalize(c.normal);
            const V3 t = {c.tangent[0], c.tangent[1], c.tangent[2]};
            const V3 cross = {t.y * n.z - t.z * n.y, t.z * n.x - t.x * n.z, t.x * n.y - t.y * n.x};
            const V3 b = cross * c.tangent[3];
            const V3 light = Normalize({t.x, n.x, b.x});
            const V3 raw = {c.bump[0] * 2.0 - 1, c.bump[1] * 2.0 - 1, c.bump[2] * 2.0 - 1};
            const V3 bump = {-raw.y, raw.z, raw.x};
            const double d = std::clamp(Dot(bump, light), 0.0, 1.0);
            const RGBA expected = {float(c.texel[0] * d), float(c.texel[1] * d), float(c.texel[2] * d),
                                   float(1 - (1 - c.texel[3]) * (1 - d))};
            ExpectNear(Pixel(0, 30, 30), expected, 1e-5f,
                       std::string(programs[p]->programName) + " normal (" + std::to_string(c.normal.x) + ", " +
                           std::to_string(c.normal.y) + ", " + std::to_string(c.normal.z) + ")");
        }
    }
}

} // namespace
