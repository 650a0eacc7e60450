// Render targets (size rounding, attachments, clears, blits), the shadow-map
// target and the frame scratch arena.
#include "gl_test_context.h"

#include "core/common_heap.h"

#include <cstring>

namespace {

TEST(RenderTargetExtent, RoundsUp)
{
    // An inexact division rounds up: 1921 at shift 2 is (1921 + 3) >> 2 = 481, while 1920 gives
    // exactly 480. The last case keeps the rounding step from overflowing, since 0x7FFFFFFF + 1
    // does not fit an int32_t.
    struct { int32_t requested; int32_t shift; int32_t expected; } cases[] = {
        {1920, 2, 480}, {1080, 2, 270}, {1921, 2, 481}, {1081, 2, 271}, {1920, 0, 1920},
        {1, 3, 1}, {0, 2, 0}, {7, 1, 4}, {0x7FFFFFFF, 1, 0x40000000}};
    for (const auto& c : cases)
        EXPECT_EQ(RenderTargetExtent(c.requested, c.shift), c.expected) << c.requested << " >> " << c.shift;
}

class GxRenderTarget : public GL_TEST {};

TEST_F(GxRenderTarget, CreateSizesFromTheViewportWithTheShift)
{
    // The third case asks for 0 x 600 and gets 800 x 500, so one zero dimension discards the other
    // one too. The fourth ignores the viewport: 64 x 32 at shift 1 gives 32 x 16.
    struct { int32_t vw, vh, shift, rw, rh, w, h; } cases[] = {
        {1920, 1080, 2, 0, 0, 480, 270},
        {1921, 1081, 2, 0, 0, 481, 271},
        {800, 500, 0, 0, 600, 800, 500},   // a zero dimension means the whole viewport
        {800, 500, 1, 64, 32, 32, 16},
    };
    for (const auto& c : cases) {
        const int32_t vp[4] = {0, 0, c.vw, c.vh};
        device.SetViewport(vp);
        GX_RENDER_TARGET target;
        target.downscaleShift = c.shift;
        target.Create(&device, c.rw, c.rh);
        EXPECT_EQ(target.width, c.w) << c.vw << "x" << c.vh << " shift " << c.shift;
        EXPECT_EQ(target.height, c.h) << c.vw << "x" << c.vh << " shift " << c.shift;
        EXPECT_EQ(target.storageWidth, c.w);
        EXPECT_NE(target.framebuffer, -1);
        EXPECT_EQ(device.viewport[2], c.vw) << "the viewport is restored";
        // glCheckFramebufferStatus reports on the bound framebuffer, so the target is bound by
        // hand for the check and unbound again before Release deletes it.
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target.framebuffer));
        EXPECT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.Release(&device);
    }
}

TEST_F(GxRenderTarget, DepthFormatsAttachAsDepth)
{
    struct { GLenum format; GLenum attachment; } cases[] = {
        {GL_DEPTH_COMPONENT32, GL_DEPTH_ATTACHMENT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT},
        {GL_RGBA8, GL_COLOR_ATTACHMENT0},
    };
    for (const auto& c : cases) {
        GX_RENDER_TARGET target;
        target.colorFormat = c.format;
        target.Create(&device, 16, 16);
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target.framebuffer));
        GLint name = 0;
        // A packed depth-stencil texture attached to GL_DEPTH_STENCIL_ATTACHMENT sits on both the
        // depth and the stencil point, so asking the depth point finds its name.
        const GLenum query = c.attachment == GL_DEPTH_STENCIL_ATTACHMENT ? GLenum(GL_DEPTH_ATTACHMENT) : c.attachment;
        device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, query, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                        &name);
        EXPECT_EQ(name, target.colorTexture) << std::hex << c.format;
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.Release(&device);
    }
}

TEST_F(GxRenderTarget, ClearsColourAndDepth)
{
    GX_RENDER_TARGET none;
    none.Clear(&device, nullptr, 0, nullptr); // no colour texture: nothing, no crash
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));

    GX_RENDER_TARGET target;
    // Both depth fields are set before Create, which then makes a second texture, depthTexture,
    // beside the colour one.
    target.depthFormat = GL_DEPTH_COMPONENT32;
    target.depthAttachment = GL_DEPTH_ATTACHMENT;
    target.Create(&device, 4, 4);
    ASSERT_NE(target.depthTexture, -1);
    const uint8_t red[4] = {255, 0, 0, 255};
    const float one = 1.0f;
    target.Clear(&device, red, 0, &one);
    uint8_t pixel[4] = {};
    float depth = 0.0f;
    {
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    }
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(depth, 1.0f);
    target.Clear(&device, red, 0, nullptr); // null depth: zero bytes
    {
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    }
    // Four zero bytes are the float 0.0. The variable still held 1.0 from the first read, so the 0
    // has to come from this second clear.
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
    target.Release(&device);
}

TEST_F(GxRenderTarget, BlitsFromTheViewportAndBack)
{
    const int32_t vp[4] = {0, 0, 8, 8};
    device.SetViewport(vp);
    GX_RENDER_TARGET a, b;
    a.Create(&device, 8, 8);
    b.Create(&device, 8, 8);
    const uint8_t green[4] = {0, 255, 0, 255};
    // Only a is cleared, so green found in b must have come through the blit. The viewport and
    // both targets are 8 x 8, so no scaling is involved.
    a.Clear(&device, green, 0, nullptr);
    device.BlitToTarget(b, GLuint(a.framebuffer));
    uint8_t pixel[4] = {};
    {
        GX_SCOPED_FRAMEBUFFER bind(&device, b.framebuffer);
        glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    EXPECT_EQ(pixel[1], 255);
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "the blit leaves the bindings as they were";
    a.Release(&device);
    b.Release(&device);
}

TEST_F(GxRenderTarget, ShadowMapIsADepthOnlyFramebufferOnUnitFour)
{
    GX_SHADOW_MAPPING_DATA& map = device.shadowMap;
    map.Release(); // not created: nothing
    // Create takes no size, so the map's dimensions have to be in place before the call.
    map.mapWidth = map.mapHeight = 64;
    map.notCreated = 0;
    map.Create(&device);
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(map.framebuffer));
    EXPECT_EQ(device.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    map.BindShadowMap();
    EXPECT_EQ(device.textureUnits.units[4].name, map.depthTexture);
    map.Release();
    // Release uses two different empty values: -1 for the texture and 0 for the framebuffer. The
    // record of unit 4 must go back to 0 as well, because GL drops a deleted texture from the
    // units of the current context.
    EXPECT_EQ(map.depthTexture, -1);
    EXPECT_EQ(map.framebuffer, 0);
    EXPECT_EQ(device.textureUnits.units[4].name, 0);
}

TEST(GxRenderTargetSet, StartsFromTheDefaults)
{
    // This is a plain TEST without the GL fixture, so constructing the set has to work without a
    // device. A width or texture of -1 means that Create has not run.
    GX_RENDER_TARGET_SET set;
    EXPECT_EQ(set.owner, nullptr);
    EXPECT_FLOAT_EQ(set.parameters[2], -7.76f);
    for (const GX_RENDER_TARGET& t : set.targets) {
        EXPECT_EQ(t.width, -1);
        EXPECT_EQ(t.colorFormat, GLenum(GL_RGBA8));
        EXPECT_EQ(t.colorTexture, -1);
        EXPECT_EQ(t.samples, 1);
    }
}

// The arena works on a record that lives outside it, so the tests can read top, capacity and the
// high-water mark directly. TearDown frees the block through that record.
class GxScratchArena : public ::testing::Test {
protected:
    void TearDown() override { FreeFrameScratch(&record); }
    FRAME_SCRATCH_t record = {};
    GX_SCRATCH_ARENA arena{&record};

    // Tells memory in the arena's block from heap memory. The range is half open, and with a
    // capacity of 0 it is empty, so no pointer counts as inside.
    bool InBlock(void* p) const
    {
        return p >= record.buffer && p < record.buffer + record.capacity;
    }
};

TEST_F(GxScratchArena, AllocationsCarryHeaderAndGuards)
{
    arena.Reserve(1024);
    auto* p = static_cast<uint8_t*>(arena.Alloc(10));
    ASSERT_TRUE(InBlock(p));
    // An allocation is laid out as size, guard, payload, guard, guard, in four-byte words around
    // the payload. For 10 bytes that makes 8 + 10 + 8 = 26, the value of top below. The words are
    // copied with memcpy because p + 10 is not four-byte aligned.
    uint32_t words[2];
    std::memcpy(words, p - 8, 8);
    EXPECT_EQ(words[0], 10u);
    EXPECT_EQ(words[1], GX_SCRATCH_GUARD);
    std::memcpy(words, p + 10, 8);
    EXPECT_EQ(words[0], GX_SCRATCH_GUARD);
    EXPECT_EQ(words[1], GX_SCRATCH_GUARD);
    EXPECT_EQ(record.top, 26u);
}

TEST_F(GxScratchArena, FreeingTheFirstOfTwoReleasesBoth)
{
    arena.Reserve(1024);
    void* a = arena.Alloc(100);
    void* b = arena.Alloc(50);
    ASSERT_TRUE(InBlock(a) && InBlock(b));
    // The two allocations take 116 and 66 bytes, so top stands at 182. Freeing a moves the mark
    // back to where a began, 0, which gives up b as well without a call of its own.
    arena.Free(a, false);
    EXPECT_EQ(record.top, 0u);
    EXPECT_EQ(arena.Alloc(100), a) << "the same place is handed out again";
}

TEST_F(GxScratchArena, DownwardsOnlyNeverRaisesTheMark)
{
    arena.Reserve(1024);
    void* a = arena.Alloc(100);
    void* b = arena.Alloc(50);
    arena.Free(a, false);
    // b began at 116 and the mark is already 0. Without the true argument, putting the mark back
    // to b's start would raise it to 116 and count freed space as used.
    arena.Free(b, true); // b lies above the mark now
    EXPECT_EQ(record.top, 0u);
}

TEST_F(GxScratchArena, OverflowGoesToTheHeapAndTheBlockGrowsOnceEmpty)
{
    arena.Reserve(1048576);
    // With 16 bytes of header and guards this takes exactly 100 bytes of the block, which keeps
    // the sums below simple.
    void* small = arena.Alloc(100 - 16);
    ASSERT_TRUE(InBlock(small));
    void* big = arena.Alloc(2 * 1048576);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(InBlock(big)) << "live allocations keep the block: heap memory instead";
    std::memset(big, 0x5A, 2 * 1048576);
    arena.Free(big, false);
    EXPECT_EQ(record.top, 100u);
    arena.Free(small, false);
    // The heap request counts with its bare size: 100 + 2097152 = 2097252. Once the last
    // allocation is freed the block grows to that peak plus a tenth, 2306977 bytes, which holds
    // the next request of 2097168 including its overhead.
    const uint32_t peak = 100 + 2 * 1048576;
    EXPECT_EQ(record.highestHighWater, peak);
    EXPECT_EQ(record.capacity, uint32_t(uint64_t(peak) * 11 / 10));
    EXPECT_TRUE(InBlock(arena.Alloc(2 * 1048576))) << "the next frame of the same demand fits";
}

TEST_F(GxScratchArena, EmptyArenaGrowsForAnyRequest)
{
    struct { uint32_t bytes; } cases[] = {{0}, {1}, {15}, {16}, {5000}};
    for (const auto& c : cases) {
        // The record is emptied before every case, so no request can live off the block of the
        // case before. Even a request for 0 bytes needs header and guards, which puts its pointer
        // 8 bytes into the block.
        FreeFrameScratch(&record);
        void* p = arena.Alloc(c.bytes);
        ASSERT_NE(p, nullptr) << c.bytes;
        EXPECT_TRUE(InBlock(p)) << c.bytes;
        arena.Free(p, false);
        EXPECT_EQ(record.top, 0u) << c.bytes;
    }
}

TEST_F(GxScratchArena, ReserveNeverMovesABlockInUse)
{
    arena.Reserve(256);
    void* p = arena.Alloc(32);
    uint8_t* block = record.buffer;
    // p is still live here, and moving the block would leave it dangling, so the larger reserve
    // must not replace the buffer. After Free the same call may grow it.
    arena.Reserve(4096);
    EXPECT_EQ(record.buffer, block);
    arena.Free(p, false);
    arena.Reserve(4096);
    EXPECT_GE(record.capacity, 4096u);
    arena.SetUsed(0);
    EXPECT_EQ(record.top, 0u);
}

} // namespace
