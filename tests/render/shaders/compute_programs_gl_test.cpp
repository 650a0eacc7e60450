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
    void TearDown() override
    {
        if (device.context)
            for (GLuint b : storage)
                device.gl.glDeleteBuffers(1, &b);
        SHADER_TARGET_TEST::TearDown();
    }

    template <typename RECORD>
    RECORD* Record(SHADER_PROGRAM* program, const char* name)
    {
        SHADER_PROGRAM* all[kShaderProgramCount];
        library->ListPrograms(all);
        for (int32_t i = 0; i < kShaderProgramCount; ++i)
            if (all[i] == program)
                return FindRecord<RECORD>(program, i, name);
        return nullptr;
    }

    GLuint StorageBuffer(GLuint binding, const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        device.gl.glGenBuffers(1, &buffer);
        storage.push_back(buffer);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
        device.gl.glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_READ);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        device.gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
        return buffer;
    }

    void ReadBuffer(GLuint buffer, void* out, size_t bytes)
    {
        device.gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
        device.gl.glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(bytes), out);
        device.gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    }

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

    std::vector<GLuint> storage;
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

} // namespace
