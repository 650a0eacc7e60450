// The device's upload ring of uniform blocks: streamed bytes land where the
// ring says, packed or strided; the ring's buffer is made once and its
// regions come round again; a segment is written again only after the fence
// placed when the head left it was waited for; draws spread over many ring
// cycles keep the colours of their own uploads; an unchanged block is bound again from its region while that region lies in
// the open segment, and streamed again once it does not.
#include "gl_test_context.h"

#include "core/crc32.h"
#include "shell/viewer/shader_program.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace {

class UploadRing : public GL_TEST {
protected:
    std::vector<uint8_t> ReadBack(GLuint buffer, uint32_t offset, uint32_t size)
    {
        std::vector<uint8_t> bytes(size);
        device.gl.glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        device.gl.glGetBufferSubData(GL_COPY_READ_BUFFER, offset, size, bytes.data());
        device.gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return bytes;
    }
};

TEST_F(UploadRing, StreamedBytesLandAtTheGivenOffset)
{
    uint8_t source[64];
    for (int i = 0; i < 64; ++i)
        source[i] = uint8_t(i * 3 + 1);
    struct { const char* name; uint32_t count, size, stride; } cases[] = {
        {"packed", 4, 16, 0},
        {"stride equal to the size", 2, 32, 32},
        {"strided: every other 8 bytes", 4, 8, 16},
    };
    for (const auto& c : cases) {
        GLuint buffer = 0;
        uint32_t offset = 0;
        ASSERT_TRUE(device.StreamUpload(c.count, c.size, c.stride, source, &buffer, &offset)) << c.name;
        EXPECT_EQ(offset % uint32_t(device.bufferOffsetAlignment), 0u) << c.name;
        const std::vector<uint8_t> bytes = ReadBack(buffer, offset, c.count * c.size);
        const uint32_t stride = c.stride ? c.stride : c.size;
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(std::memcmp(bytes.data() + i * c.size, source + i * stride, c.size), 0) << c.name << ", element " << i;
    }
}

TEST_F(UploadRing, TheBufferIsMadeOnceAndItsRegionsComeRound)
{
    std::vector<uint8_t> filler(200000, 0x5A);
    GLuint first = 0, buffer = 0;
    uint32_t firstOffset = 0, offset = 0;
    ASSERT_TRUE(device.StreamUpload(1, 256, 0, filler.data(), &first, &firstOffset));
    bool cameRound = false;
    // Three rings' worth of uploads.
    const uint32_t uploads = 3 * device.uploadRing.capacity / uint32_t(filler.size()) + 1;
    for (uint32_t i = 0; i < uploads; ++i) {
        ASSERT_TRUE(device.StreamUpload(1, uint32_t(filler.size()), 0, filler.data(), &buffer, &offset)) << i;
        EXPECT_EQ(buffer, first) << "upload " << i << ": the ring's buffer is not made again";
        EXPECT_LE(offset + filler.size(), device.uploadRing.capacity) << "upload " << i << ": a block never wraps";
        cameRound = cameRound || offset <= firstOffset;
    }
    EXPECT_TRUE(cameRound) << "the ring did not come back to its start";
    EXPECT_EQ(device.uploadRing.abandoned, 0u) << "no fence wait ran out";

    // A block larger than a segment gets a ring large enough for it.
    std::vector<uint8_t> large(device.uploadRing.capacity / GX_UPLOAD_RING::kSegments + 16, 0xC3);
    ASSERT_TRUE(device.StreamUpload(1, uint32_t(large.size()), 0, large.data(), &buffer, &offset));
    EXPECT_GE(device.uploadRing.capacity / GX_UPLOAD_RING::kSegments, large.size());
    EXPECT_EQ(ReadBack(buffer, offset, uint32_t(large.size())), large);
}

// The fence protocol, watched through the device's entry points: a fence is
// placed for the segment the head leaves, and no byte of a fenced segment is
// written before that fence was waited for.
struct FENCE_WATCH {
    GX_DEVICE* device = nullptr;
    PFNGLFENCESYNCPROC fence = nullptr;
    PFNGLCLIENTWAITSYNCPROC wait = nullptr;
    std::vector<std::pair<GLsync, uint32_t>> placed; // fence, segment it guards
    std::vector<int> pending;                         // per segment: fenced, not yet waited for
    int waits = 0;
};
FENCE_WATCH g_watch;

GLsync APIENTRY WatchFence(GLenum condition, GLbitfield flags)
{
    GLsync f = g_watch.fence(condition, flags);
    const uint32_t s = g_watch.device->uploadRing.segment;
    g_watch.placed.push_back({f, s});
    g_watch.pending[s] = 1;
    return f;
}

GLenum APIENTRY WatchWait(GLsync f, GLbitfield flags, GLuint64 timeout)
{
    ++g_watch.waits;
    for (const auto& p : g_watch.placed)
        if (p.first == f)
            g_watch.pending[p.second] = 0;
    return g_watch.wait(f, flags, timeout);
}

TEST_F(UploadRing, NoSegmentIsWrittenBeforeItsFenceWasWaitedFor)
{
    GLuint buffer = 0;
    uint32_t offset = 0;
    uint8_t seed[16] = {};
    ASSERT_TRUE(device.StreamUpload(1, 16, 0, seed, &buffer, &offset)); // makes the ring
    g_watch = FENCE_WATCH{};
    g_watch.device = &device;
    g_watch.fence = device.gl.glFenceSync;
    g_watch.wait = device.gl.glClientWaitSync;
    g_watch.pending.assign(GX_UPLOAD_RING::kSegments, 0);
    device.gl.glFenceSync = WatchFence;
    device.gl.glClientWaitSync = WatchWait;
    const uint32_t segment = device.uploadRing.capacity / GX_UPLOAD_RING::kSegments;
    // Sizes that straddle segment boundaries and the ring's end in turn.
    const uint32_t sizes[] = {70000, 512, segment - 100, 3000, segment / 3};
    std::vector<uint8_t> bytes(segment, 0x77);
    for (int i = 0; i < 60; ++i) {
        const uint32_t n = sizes[i % 5];
        ASSERT_TRUE(device.StreamUpload(1, n, 0, bytes.data(), &buffer, &offset)) << "upload " << i;
        for (uint32_t s = offset / segment; s <= (offset + n - 1) / segment; ++s)
            EXPECT_EQ(g_watch.pending[s], 0) << "upload " << i << " wrote segment " << s << " before its fence was waited for";
    }
    EXPECT_GE(g_watch.placed.size(), 2u * GX_UPLOAD_RING::kSegments) << "the ring went round at least twice";
    EXPECT_GE(g_watch.waits, int(GX_UPLOAD_RING::kSegments));
    device.gl.glFenceSync = g_watch.fence;
    device.gl.glClientWaitSync = g_watch.wait;
}

const char kTintVertex[] = R"(#version 450
layout(location = 1) in vec2 a_Pos;
layout(std140) uniform Frame { vec4 u_Place; vec4 u_Tint; };
void main() { gl_Position = vec4(a_Pos * u_Place.zw + u_Place.xy, 0.0, 1.0); }
)";

// The fragment stage reads the block: a software rasteriser reads it when the
// queued draws are finally rasterised, long after the upload.
const char kTintFragment[] = R"(#version 450
layout(std140) uniform Frame { vec4 u_Place; vec4 u_Tint; };
out vec4 o_Color;
void main() { o_Color = u_Tint; }
)";

class TINT_PROGRAM : public SHADER_PROGRAM {
public:
    SHADER_UNIFORM_VEC4 place;
    SHADER_UNIFORM_VEC4 tint;
    int BindUniformLocations(GX_DEVICE* device, const SHADER_LINK_TABLES_t& tables) override
    {
        const int r = SHADER_PROGRAM::BindUniformLocations(device, tables);
        SHADER_UNIFORM::BindVec4(&place, Crc32("u_Place"), tables);
        SHADER_UNIFORM::BindVec4(&tint, Crc32("u_Tint"), tables);
        return r;
    }
};

// 128 squares of 16 x 16 pixels, each drawn with its own colour from its own
// upload, with 300 KB streamed between two draws: the ring goes round about
// ten times between the first draw and the read-back, and every square keeps
// the colour of its own upload.
TEST_F(UploadRing, QueuedDrawsKeepTheirBlocksThroughManyCycles)
{
    const SHADER_DESC_t desc = VertexFragmentDesc("Tint", kTintVertex, kTintFragment);
    TINT_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &desc, nullptr), 1)
        << (CapturedBoxes().empty() ? "" : CapturedBoxes().back().text);
    const float square[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    int32_t vertices = device.NewBufferName();
    device.BindBuffer(GL_ARRAY_BUFFER, GLuint(vertices));
    device.BufferData(GL_ARRAY_BUFFER, sizeof(square), square, GL_STATIC_DRAW);
    device.gl.glEnableVertexAttribArray(SHADER_LOC_POS);
    device.gl.glVertexAttribPointer(SHADER_LOC_POS, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    GX_SCOPED_DISABLE noDepth(&device, GL_DEPTH_TEST);
    const int32_t viewport[4] = {0, 0, 256, 128};
    device.SetViewport(viewport);
    device.SetClearColor(0, 0, 0, 0);
    device.gl11.glClear(GL_COLOR_BUFFER_BIT);

    auto colourOf = [](int k, float out[4]) {
        out[0] = float(k % 8) / 7.0f;
        out[1] = float((k / 8) % 4) / 3.0f;
        out[2] = float(k / 32) / 3.0f;
        out[3] = 1.0f;
    };
    std::vector<uint8_t> filler(300000, 0x11);
    program.Use(&device, nullptr);
    for (int k = 0; k < 128; ++k) {
        const float place[4] = {-1.0f + float(k % 16) * 0.125f, -1.0f + float(k / 16) * 0.25f, 0.125f, 0.25f};
        float tint[4];
        colourOf(k, tint);
        UploadVec4Uniform(&device, &program.place, place);
        UploadVec4Uniform(&device, &program.tint, tint);
        device.DrawArrays(GL_TRIANGLES, 0, 6, false);
        GLuint buffer = 0;
        uint32_t offset = 0;
        ASSERT_TRUE(device.StreamUpload(1, uint32_t(filler.size()), 0, filler.data(), &buffer, &offset));
    }
    EXPECT_EQ(device.uploadRing.abandoned, 0u);

    std::vector<uint8_t> pixels(256 * 128 * 4);
    glReadPixels(0, 0, 256, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int k = 0; k < 128; ++k) {
        const int x = (k % 16) * 16 + 8, y = (k / 16) * 16 + 8;
        float tint[4];
        colourOf(k, tint);
        const uint8_t* p = pixels.data() + (y * 256 + x) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], tint[c] * 255.0f, 1.0f) << "square " << k << ", channel " << c;
    }
    device.gl.glDisableVertexAttribArray(SHADER_LOC_POS);
    device.DeleteBuffer(&vertices);
    program.Unbind(&device, nullptr);
    program.Release(&device);
}

// An unchanged block keeps its region while the head stays in that region's
// segment; a change, or the head moving on to another segment, streams it
// again (the fence guarding the old segment predates the later draws).
TEST_F(UploadRing, AnUnchangedBlockIsBoundAgainFromItsRegion)
{
    const SHADER_DESC_t desc = VertexFragmentDesc("Tint", kTintVertex, kTintFragment);
    TINT_PROGRAM program;
    ASSERT_EQ(SHADER_PROGRAM::CompileByName(&device, &program, &desc, nullptr), 1);
    program.Use(&device, nullptr);
    ASSERT_EQ(program.blockCount, 1);
    const float tint[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    UploadVec4Uniform(&device, &program.tint, tint);
    program.UploadUniformBlocks(&device);
    const uint32_t first = program.blocks[0].offset;

    program.UploadUniformBlocks(&device);
    EXPECT_EQ(program.blocks[0].offset, first) << "unchanged: bound again from its region";
    GLint bound = -1, boundStart = -1;
    device.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, GLuint(program.blocks[0].binding), &bound);
    device.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_START, GLuint(program.blocks[0].binding), &boundStart);
    EXPECT_EQ(bound, program.blocks[0].buffer);
    EXPECT_EQ(uint32_t(boundStart), first);

    UploadVec4Uniform(&device, &program.tint, tint);
    program.UploadUniformBlocks(&device);
    EXPECT_EQ(program.blocks[0].offset, first) << "equal bytes written again change nothing";

    const float other[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    UploadVec4Uniform(&device, &program.tint, other);
    program.UploadUniformBlocks(&device);
    const uint32_t second = program.blocks[0].offset;
    EXPECT_NE(second, first) << "a changed block is streamed again";

    std::vector<uint8_t> filler(device.uploadRing.capacity / GX_UPLOAD_RING::kSegments, 0x22);
    GLuint buffer = 0;
    uint32_t offset = 0;
    ASSERT_TRUE(device.StreamUpload(1, uint32_t(filler.size()), 0, filler.data(), &buffer, &offset));
    program.UploadUniformBlocks(&device);
    EXPECT_NE(program.blocks[0].offset, second) << "its segment closed: the block is streamed again";
    const std::vector<uint8_t> bytes = ReadBack(GLuint(program.blocks[0].buffer), program.blocks[0].offset, 32);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, other, 16), 0) << "the new region holds the block's bytes";
    program.Unbind(&device, nullptr);
    program.Release(&device);
}

} // namespace
