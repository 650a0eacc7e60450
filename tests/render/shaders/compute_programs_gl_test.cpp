// The compute programs under the test display's GL: the depth statistics
// over textures of known depths (every texel visited whatever the group
// tiling), and the maximum-depth pyramid level against the same steps on the
// CPU.
#include "shader_target_fixture.h"
#include "synthetic_link_tables.h"

#include "render/shaders/program_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class ComputePrograms : public SHADER_TARGET_TEST {
protected:
    // A float texture of one channel, row 0 first, on a unit.
    int32_t RedTexture(int unit, int32_t width, int32_t height, const std::vector<float>& values)
    {
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(unit, name, GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, values.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return name;
    }
};

// Minimum of the non-zero depths and maximum, over textures whose group grid
// has full tiles of 16 groups and a narrower last tile; the extremes are
// placed in corners, in the last tile and in a partly covered group.
TEST_F(ComputePrograms, DepthStatsFindTheExtremes)
{
    SHADER_PROGRAM* program = &library->DepthStatsCompute;
    struct { int32_t width, height, minX, minY, maxX, maxY; } cases[] = {
        {40, 23, 0, 0, 39, 22}, {40, 23, 39, 22, 0, 0}, {300, 40, 299, 1, 150, 39}, {300, 40, 257, 38, 3, 17},
        {16, 16, 7, 8, 8, 7}, {17, 1, 16, 0, 0, 0}};
    for (const auto& c : cases) {
        std::vector<float> depths(size_t(c.width) * size_t(c.height), 0.5f);
        depths[size_t(c.minY) * size_t(c.width) + size_t(c.minX)] = 0.125f;
        depths[size_t(c.maxY) * size_t(c.width) + size_t(c.maxX)] = 0.875f;
        depths[size_t(c.width) / 2] = 0.0f; // a zero never lowers the minimum
        if (c.width == 17)
            depths[1] = 0.5f;
        RedTexture(3, c.width, c.height, depths);
        const uint32_t initial[2] = {0xFFFFFFFFu, 0u};
        const GLuint stats = StorageBuffer(0, initial, sizeof(initial));
        Use(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Depth"), 3);
        device.DispatchCompute(GLuint((c.width + 15) / 16), GLuint((c.height + 15) / 16), 1, true);
        uint32_t got[2] = {};
        ReadBuffer(stats, got, sizeof(got));
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + ", min at " +
                                 std::to_string(c.minX) + "," + std::to_string(c.minY) + ", max at " +
                                 std::to_string(c.maxX) + "," + std::to_string(c.maxY);
        EXPECT_EQ(got[0], Bits(0.125f)) << what;
        EXPECT_EQ(got[1], Bits(0.875f)) << what;
    }
    // All zeros: the maximum stays 0 and the minimum is the groups' starting
    // value 100.
    RedTexture(3, 20, 20, std::vector<float>(400, 0.0f));
    const uint32_t initial[2] = {0xFFFFFFFFu, 0u};
    const GLuint stats = StorageBuffer(0, initial, sizeof(initial));
    Use(program);
    UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Depth"), 3);
    device.DispatchCompute(2, 2, 1, true);
    uint32_t got[2] = {};
    ReadBuffer(stats, got, sizeof(got));
    EXPECT_EQ(got[0], Bits(100.0f)) << "zeros: the starting minimum";
    EXPECT_EQ(got[1], 0u) << "zeros: maximum 0";
}

// One pyramid level on the CPU, step by step as the program does it (the
// coordinates in single precision, as there).
std::vector<float> CpuMaxMip(const std::vector<float>& in, int32_t iw, int32_t ih, int32_t ow, int32_t oh, bool reversed)
{
    auto read = [&](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= iw || y >= ih ? 0.0f : in[size_t(y) * size_t(iw) + size_t(x)];
    };
    auto merge = [&](float a, float b) { return reversed ? std::min(a, b) : std::max(a, b); };
    std::vector<float> out(size_t(ow) * size_t(oh));
    for (int32_t y = 0; y < oh; ++y)
        for (int32_t x = 0; x < ow; ++x) {
            const float bx = float(x) / float(ow) * float(iw), by = float(y) / float(oh) * float(ih);
            float d = read(int32_t(std::ceil(bx)), int32_t(std::ceil(by)));
            d = merge(d, read(int32_t(std::ceil(bx)), int32_t(std::ceil(by + 1.0f))));
            d = merge(d, read(int32_t(std::ceil(bx + 1.0f)), int32_t(std::ceil(by))));
            d = merge(d, read(int32_t(std::ceil(bx + 1.0f)), int32_t(std::ceil(by + 1.0f))));
            const auto qx = int32_t(std::nearbyint(bx)), qy = int32_t(std::nearbyint(by));
            const bool oddX = iw % 2 == 1, oddY = ih % 2 == 1;
            if (oddX && x == iw - 3) {
                d = merge(d, read(qx + 1, qy));
                d = merge(d, read(qx + 1, qy - 1));
                if (oddY && y == ih - 3)
                    d = merge(d, read(qx + 1, qy + 1));
            } else if (oddY && y == ih - 3) {
                d = merge(d, read(qx, qy + 1));
                d = merge(d, read(qx - 1, qy + 1));
            }
            out[size_t(y) * size_t(ow) + size_t(x)] = d;
        }
    return out;
}

// A 2 x 2 level gives its maximum (minimum reversed); larger and odd sizes
// equal the CPU steps; odd sizes merge with the minimum in the reversed
// convention.
TEST_F(ComputePrograms, MaxMipMapLevel)
{
    SHADER_PROGRAM* program = &library->GenMaxMipMap;
    struct { int32_t iw, ih, ow, oh; } sizes[] = {{2, 2, 1, 1}, {4, 4, 2, 2}, {8, 6, 4, 3}, {3, 3, 1, 1}, {5, 3, 2, 1}, {7, 9, 3, 4}};
    for (const auto& s : sizes) {
        std::vector<float> in(size_t(s.iw) * size_t(s.ih));
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.05f + float((i * 37) % 19) / 20.0f;
        for (bool reversed : {false, true}) {
            const int32_t input = RedTexture(9, s.iw, s.ih, in);
            const int32_t output = RedTexture(9, s.ow, s.oh, std::vector<float>(size_t(s.ow) * size_t(s.oh), -1.0f));
            device.gl.glBindImageTexture(6, GLuint(input), 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32F);
            device.gl.glBindImageTexture(7, GLuint(output), 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32F);
            device.reversedZ = reversed ? 1 : 0;
            Use(program);
            device.DispatchCompute(GLuint((s.ow + 7) / 8), GLuint((s.oh + 7) / 8), 1, true);
            device.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
            std::vector<float> got(size_t(s.ow) * size_t(s.oh));
            device.textureUnits.BindTexture(9, output, GL_TEXTURE_2D);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, got.data());
            const std::vector<float> expected = CpuMaxMip(in, s.iw, s.ih, s.ow, s.oh, reversed);
            EXPECT_EQ(got, expected) << s.iw << " x " << s.ih << " to " << s.ow << " x " << s.oh
                                     << (reversed ? ", reversed" : "");
            if (s.iw == 2) {
                const float extreme = reversed ? *std::min_element(in.begin(), in.end()) : *std::max_element(in.begin(), in.end());
                EXPECT_EQ(got[0], extreme) << (reversed ? "2 x 2 minimum" : "2 x 2 maximum");
            }
        }
    }
    device.reversedZ = 0;
}

struct DRAW_COMMAND {
    uint32_t count, instanceCount, firstIndex, baseVertex, baseInstance;
};

// Instances for the culling: each a box of half-size h at (x, 0, z), scaled
// by 2 in y through its model matrix, with a command of its own.
struct PRE_DRAW_SCENE {
    std::vector<OBJECT_RECORD> records;
    std::vector<DRAW_COMMAND> commands;
    std::vector<float> boxes; // 8 corners of 4 floats per instance

    void Add(double x, double z, float h, uint32_t identifier)
    {
        OBJECT_RECORD r = {};
        MAT4D m;
        m.Translation(x, 0, z);
        m.Scale(1, 2, 1);
        for (int i = 0; i < 16; ++i)
            r.model[i] = float(m.m[i]);
        r.objectColor[0] = identifier & 255;
        r.objectColor[1] = (identifier >> 8) & 255;
        r.objectColor[2] = (identifier >> 16) & 255;
        r.objectColor[3] = identifier >> 24;
        records.push_back(r);
        const uint32_t n = uint32_t(commands.size());
        commands.push_back({36, 7, 100 * n, n, n});
        for (int k = 0; k < 8; ++k)
            boxes.insert(boxes.end(), {k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h, 1.0f});
    }
};

class PreDraw : public ComputePrograms {
protected:
    struct RESULT {
        std::vector<OBJECT_RECORD> records;
        std::vector<DRAW_COMMAND> input, output;
        int32_t drawCount = 0, debugCount = 0;
        std::vector<uint32_t> debugCommands; // 4 words each
        std::vector<float> debugVertices;    // 8 floats each
    };

    // The settings of CSUniforms and the keep list, then one dispatch.
    RESULT Run(const PRE_DRAW_SCENE& scene, int32_t hasOcclusion, int32_t pickingCulling, int32_t showCulled,
               int32_t debug, const std::vector<uint32_t>& keep = {})
    {
        const size_t n = scene.records.size();
        const GLuint records = StorageBuffer(5, scene.records.data(), n * sizeof(OBJECT_RECORD));
        const GLuint input = StorageBuffer(8, scene.commands.data(), n * sizeof(DRAW_COMMAND));
        const std::vector<DRAW_COMMAND> empty(n, DRAW_COMMAND{0xEEu, 0xEEu, 0xEEu, 0xEEu, 0xEEu});
        const GLuint output = StorageBuffer(9, empty.data(), n * sizeof(DRAW_COMMAND));
        const int32_t zero = 0;
        const GLuint count = StorageBuffer(10, &zero, 4);
        StorageBuffer(11, scene.boxes.data(), scene.boxes.size() * sizeof(float));
        const GLuint debugCommands = StorageBuffer(12, std::vector<uint32_t>(n * 4, 0).data(), n * 16);
        std::vector<uint32_t> list = {uint32_t(keep.size())};
        list.insert(list.end(), keep.begin(), keep.end());
        list.push_back(0); // a buffer is never empty
        StorageBuffer(13, list.data(), list.size() * 4);
        const GLuint debugCount = StorageBuffer(14, &zero, 4);
        const GLuint debugVertices = StorageBuffer(15, std::vector<float>(n * 24 * 8, 0.0f).data(), n * 24 * 32);
        SHADER_PROGRAM* program = &library->GenericPreDraw;
        Use(program);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_bHasOcclusionTex"), hasOcclusion);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_bPickingIDCullingActivated"), pickingCulling);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_bShowCulledObjects"), showCulled);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_PreDrawDebugMode"), debug);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_ShadowmapDepthPrePass"), 0);
        UploadInt(&device, Record<SHADER_UNIFORM_SCALAR>(program, "u_Occlusion"), 3);
        device.DispatchCompute(1, 1, 1, true);
        RESULT r;
        r.records.resize(n);
        ReadBuffer(records, r.records.data(), n * sizeof(OBJECT_RECORD));
        r.input.resize(n);
        ReadBuffer(input, r.input.data(), n * sizeof(DRAW_COMMAND));
        r.output.resize(n);
        ReadBuffer(output, r.output.data(), n * sizeof(DRAW_COMMAND));
        ReadBuffer(count, &r.drawCount, 4);
        ReadBuffer(debugCount, &r.debugCount, 4);
        r.debugCommands.resize(n * 4);
        ReadBuffer(debugCommands, r.debugCommands.data(), n * 16);
        r.debugVertices.resize(n * 24 * 8);
        ReadBuffer(debugVertices, r.debugVertices.data(), n * 24 * 32);
        return r;
    }

    // A 64 x 64 pyramid of one depth at every level, on unit 3.
    void Pyramid(float depth)
    {
        int32_t name = device.NewTextureName();
        textures.push_back(name);
        device.textureUnits.BindTexture(3, name, GL_TEXTURE_2D);
        for (int level = 0, size = 64; size >= 1; ++level, size /= 2) {
            const std::vector<float> texels(size_t(size) * size_t(size), depth);
            glTexImage2D(GL_TEXTURE_2D, level, GL_R32F, size, size, 0, GL_RED, GL_FLOAT, texels.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    }

    // The kept commands: instanceCount per input command, and the packed list
    // (any order) equal to the kept inputs with instanceCount 1.
    static void ExpectKept(const RESULT& r, const PRE_DRAW_SCENE& scene, const std::vector<int>& kept, const std::string& what)
    {
        ASSERT_EQ(r.drawCount, int32_t(kept.size())) << what;
        for (size_t i = 0; i < scene.commands.size(); ++i) {
            const bool isKept = std::find(kept.begin(), kept.end(), int(i)) != kept.end();
            EXPECT_EQ(r.input[i].instanceCount, isKept ? 1u : 0u) << what << ", command " << i;
            EXPECT_EQ(r.input[i].firstIndex, scene.commands[i].firstIndex) << what << ": the rest stays";
        }
        std::vector<uint32_t> packed;
        for (int32_t j = 0; j < r.drawCount; ++j) {
            EXPECT_EQ(r.output[size_t(j)].instanceCount, 1u) << what;
            EXPECT_EQ(r.output[size_t(j)].count, 36u) << what;
            const uint32_t n = r.output[size_t(j)].baseInstance;
            EXPECT_EQ(r.output[size_t(j)].firstIndex, 100 * n) << what << ": a whole input command";
            packed.push_back(n);
        }
        std::sort(packed.begin(), packed.end());
        EXPECT_EQ(packed, std::vector<uint32_t>(kept.begin(), kept.end())) << what;
    }
};

// Without occlusion every instance in the frustum is kept; every instance
// gets its model-view and normal matrices, culled or not.
TEST_F(PreDraw, FrustumKeepsWhatItHoldsAndMatricesAreWritten)
{
    device.view.Translation(0.1, 0, 0);
    PRE_DRAW_SCENE scene;
    scene.Add(-0.5, 0, 0.1f, 1);   // inside
    scene.Add(0.5, 0.2, 0.1f, 2);  // inside
    scene.Add(5, 0, 0.1f, 3);      // right of the frustum
    scene.Add(0, -3, 0.1f, 4);     // behind the near plane
    scene.Add(-1.15, 0, 0.2f, 5);  // across the left plane: kept
    const RESULT r = Run(scene, 0, 0, 0, 0);
    ExpectKept(r, scene, {0, 1, 4}, "frustum");
    for (size_t i = 0; i < scene.records.size(); ++i) {
        MAT4D m;
        for (int k = 0; k < 16; ++k)
            m.m[k] = scene.records[i].model[k];
        MAT4D mv;
        MAT4D::Multiply(device.view, m, mv);
        MAT4D inverse;
        ASSERT_TRUE(m.Invert(inverse));
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                EXPECT_NEAR(r.records[i].modelView[col * 4 + row], mv.m[col * 4 + row], 1e-6) << "model-view " << i;
                EXPECT_NEAR(r.records[i].normal[col * 4 + row], inverse.m[row * 4 + col], 1e-6) << "normal matrix " << i;
            }
    }
}

// The pyramid: a near occluder (depth 0) hides what lies behind the middle
// of the depth range (the reference starts there); a far one (depth 1) hides
// nothing; a box under 0.001 on screen is dropped even so; showing the culled
// keeps exactly the occluded instances of the frustum.
TEST_F(PreDraw, OcclusionTinyBoxesAndShowCulled)
{
    PRE_DRAW_SCENE scene;
    scene.Add(-0.5, 0.5, 0.1f, 1);
    scene.Add(0.5, 0.5, 0.1f, 2);
    scene.Add(0.0, 0.5, 0.0004f, 3); // 0.0004 of the target wide
    scene.Add(5, 0.5, 0.1f, 4);      // outside the frustum
    scene.Add(0.0, -0.5, 0.1f, 5);   // in front of the middle: never hidden
    Pyramid(1.0f);
    ExpectKept(Run(scene, 1, 0, 0, 0), scene, {0, 1, 4}, "far occluder");
    ExpectKept(Run(scene, 0, 0, 0, 0), scene, {0, 1, 2, 4}, "no occlusion texture: the tiny box too");
    Pyramid(0.0f);
    ExpectKept(Run(scene, 1, 0, 0, 0), scene, {4}, "near occluder");
    ExpectKept(Run(scene, 1, 0, 1, 0), scene, {0, 1, 2}, "show culled: the occluded of the frustum");
}

// The identifier filter: identifier 258 keeps the instance whose colour is
// (2, 1, 0, 0); an empty list keeps nothing; the filter off keeps all.
TEST_F(PreDraw, PickingIdentifiersToKeep)
{
    PRE_DRAW_SCENE scene;
    scene.Add(-0.5, 0, 0.1f, 258);
    scene.Add(0.5, 0, 0.1f, 259);
    scene.Add(0.0, 0.3, 0.1f, 0x01000102u);
    ExpectKept(Run(scene, 0, 1, 0, 0, {258}), scene, {0}, "keep 258");
    ExpectKept(Run(scene, 0, 1, 0, 0, {7, 0x01000102u, 259}), scene, {1, 2}, "keep 259 and 0x01000102");
    ExpectKept(Run(scene, 0, 1, 0, 0, {}), scene, {}, "empty list");
    ExpectKept(Run(scene, 0, 0, 0, 0, {}), scene, {0, 1, 2}, "filter off");
}

// Debug boxes: one command of 24 line vertices per instance in the frustum,
// at the box's world corners, green when visible and red when not.
TEST_F(PreDraw, DebugBoxes)
{
    PRE_DRAW_SCENE scene;
    scene.Add(-0.5, 0.5, 0.1f, 1);
    scene.Add(5, 0.5, 0.1f, 2); // outside: no box
    scene.Add(0.5, 0.5, 0.1f, 3);
    Pyramid(0.0f);
    const RESULT r = Run(scene, 1, 0, 0, 1);
    ASSERT_EQ(r.debugCount, 2);
    const int edges[24] = {0, 1, 1, 5, 5, 4, 4, 0, 1, 3, 0, 2, 4, 6, 5, 7, 2, 3, 3, 7, 7, 6, 6, 2};
    std::vector<double> centres;
    for (int32_t j = 0; j < 2; ++j) {
        const uint32_t* c = &r.debugCommands[size_t(j) * 4];
        EXPECT_EQ(c[0], 24u);
        EXPECT_EQ(c[1], 1u);
        EXPECT_EQ(c[2], uint32_t(24 * j));
        EXPECT_EQ(c[3], uint32_t(j));
        const float* v = &r.debugVertices[size_t(24 * j) * 8];
        const double x = v[0] + 0.1; // corner 0 is (-h, -h, -h), at the instance's x - 0.1
        centres.push_back(x);
        for (int k = 0; k < 24; ++k) {
            const float* p = v + k * 8;
            const int corner = edges[k];
            EXPECT_NEAR(p[0], x + (corner & 1 ? 0.1 : -0.1), 1e-6) << "box " << j << " vertex " << k;
            EXPECT_NEAR(p[1], corner & 2 ? 0.2 : -0.2, 1e-6) << "scaled y, box " << j << " vertex " << k;
            EXPECT_NEAR(p[2], corner & 4 ? 0.6 : 0.4, 1e-6) << "box " << j << " vertex " << k;
            EXPECT_EQ(p[3], 1.0f);
            EXPECT_EQ((RGBA{p[4], p[5], p[6], p[7]}), (RGBA{1, 0, 0, 0.7f})) << "hidden by the near occluder: red";
        }
    }
    std::sort(centres.begin(), centres.end());
    EXPECT_NEAR(centres[0], -0.5, 1e-6);
    EXPECT_NEAR(centres[1], 0.5, 1e-6);
    const RESULT seen = Run(scene, 0, 0, 0, 1);
    ASSERT_EQ(seen.debugCount, 2);
    EXPECT_EQ((RGBA{seen.debugVertices[4], seen.debugVertices[5], seen.debugVertices[6], seen.debugVertices[7]}),
              (RGBA{0, 1, 0, 0.1f})) << "visible: green";
}

// Procedural geometry: a sphere of N divisions writes 6 N^2 vertices on the
// unit sphere, a cube 45 (halfway to its edge lines with wireframe factor
// 0.5), a cylinder of S slices 12 S with radii 1 and r; an instance outside
// the frustum and one of an unknown type get instance count 0 and leave
// their ranges untouched.
TEST_F(ComputePrograms, ProceduralGeometryAndItsCulling)
{
    struct INSTANCE {
        float model[16];
        uint32_t type, dataOffset, dataSize, pad;
        float color[4];
    };
    static_assert(sizeof(INSTANCE) == 96, "the instance's layout");
    struct VERTEX {
        float pos[4], normal[4], color[4];
    };
    auto intBits = [](int32_t v) {
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    const std::vector<float> data = {intBits(5), 0.4f, 0.0f, 0.4f, 0.5f, 0.5f, intBits(7), 1.0f, 0.3f, 0.4f, 0.0f};
    struct CASE { uint32_t type, offset; double x; uint32_t count; bool culled; } cases[] = {
        {0, 0, 0.0, 6 * 5 * 5, false}, // sphere, N = 5
        {1, 1, 0.2, 45, false},        // solid cube of side 0.4
        {1, 3, -0.2, 45, false},       // cube of side 0.4, wireframe factor 0.5
        {2, 5, 0.0, 12 * 7, false},    // cylinder, top radius 0.5, 7 slices, smooth 1
        {1, 8, 9.0, 45, true},         // a cube right of the frustum
        {7, 0, 0.0, 0, true},          // unknown type
    };
    std::vector<INSTANCE> instances;
    std::vector<uint32_t> commands;
    uint32_t first = 0;
    std::vector<uint32_t> firsts;
    for (const CASE& c : cases) {
        INSTANCE in = {};
        MAT4D m;
        m.Translation(c.x, 0.0, 0.0);
        m.Scale(0.3, 0.3, 0.3);
        for (int k = 0; k < 16; ++k)
            in.model[k] = float(m.m[k]);
        in.type = c.type;
        in.dataOffset = c.offset;
        in.color[0] = 0.25f;
        in.color[3] = 1.0f;
        instances.push_back(in);
        commands.insert(commands.end(), {c.count, 99u, first, 0u});
        firsts.push_back(first);
        first += 100 + c.count; // a gap of 100 vertices after each range
    }
    VERTEX sentinel;
    std::fill(std::begin(sentinel.pos), std::end(sentinel.color), -7.0f);
    std::vector<VERTEX> vertices(first, sentinel);
    const GLuint commandBuffer = StorageBuffer(8, commands.data(), commands.size() * 4);
    StorageBuffer(15, instances.data(), instances.size() * sizeof(INSTANCE));
    StorageBuffer(14, data.data(), data.size() * 4);
    const GLuint vertexBuffer = StorageBuffer(13, vertices.data(), vertices.size() * sizeof(VERTEX));
    Use(&library->PGPU);
    device.DispatchCompute(1, 1, 1, true);
    std::vector<uint32_t> counts(commands.size());
    ReadBuffer(commandBuffer, counts.data(), counts.size() * 4);
    ReadBuffer(vertexBuffer, vertices.data(), vertices.size() * sizeof(VERTEX));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CASE& c = cases[i];
        const std::string what = "instance " + std::to_string(i) + " of type " + std::to_string(c.type);
        EXPECT_EQ(counts[i * 4 + 1], c.culled ? 0u : 1u) << what << ": instance count";
        uint32_t written = 0;
        for (uint32_t v = firsts[i]; v < firsts[i] + c.count + 100; ++v)
            written += vertices[v].pos[0] != -7.0f;
        EXPECT_EQ(written, c.culled ? 0u : c.count) << what << ": vertices written, none past the range";
        if (c.culled)
            continue;
        // Back to object space: the model is a translation and a scale of 0.3.
        auto object = [&](uint32_t v, int axis) { return (vertices[v].pos[axis] - (axis == 0 ? c.x : 0.0)) / 0.3; };
        for (uint32_t v = firsts[i]; v < firsts[i] + c.count; ++v) {
            ASSERT_EQ(vertices[v].color[0], 0.25f) << what;
            ASSERT_EQ(vertices[v].pos[3], 1.0f) << what;
            const double x = object(v, 0), y = object(v, 1), z = object(v, 2);
            if (c.type == 0) {
                ASSERT_NEAR(x * x + y * y + z * z, 1.0, 1e-4) << what << " vertex " << v - firsts[i];
                const double n = std::hypot(vertices[v].normal[0], vertices[v].normal[1], vertices[v].normal[2]);
                ASSERT_NEAR(n, 1.0, 1e-4) << what << ": normalised normal";
            } else if (c.type == 1) {
                ASSERT_LE(std::max({std::abs(x), std::abs(y), std::abs(z)}), 0.2 + 1e-5) << what;
            }
        }
        if (c.type == 1 && c.offset == 3) {
            // Triangle 0 (points 0, 1, 3 solid; 0, 1, 0 wire) halfway: its
            // third vertex between (o, o, o) and (-o, o, o) at (0, o, o).
            const uint32_t v = firsts[i] + 2;
            EXPECT_NEAR(object(v, 0), 0.0, 1e-5) << what;
            EXPECT_NEAR(object(v, 1), 0.2, 1e-5) << what;
            EXPECT_NEAR(object(v, 2), 0.2, 1e-5) << what;
        }
        if (c.type == 2) {
            // Per slice: bottom centre, A, B (radius 1, z 0), top centre, C, D
            // (radius 0.5, z 1).
            for (uint32_t s = 0; s < 7; ++s) {
                const uint32_t b = firsts[i] + 12 * s;
                EXPECT_NEAR(std::hypot(object(b + 1, 0), object(b + 1, 1)), 1.0, 1e-4) << what << " slice " << s;
                EXPECT_NEAR(object(b + 1, 2), 0.0, 1e-5) << what;
                EXPECT_NEAR(std::hypot(object(b + 4, 0), object(b + 4, 1)), 0.5, 1e-4) << what << " slice " << s;
                EXPECT_NEAR(object(b + 4, 2), 1.0, 1e-5) << what;
                EXPECT_NEAR(vertices[b].normal[2], -1.0f, 1e-5f) << what << ": bottom faces down";
            }
        }
    }
}

} // namespace
