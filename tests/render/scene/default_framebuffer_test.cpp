// When the default framebuffer is built again, and the depth format that a
// frame's passes give it.
#include "render/scene/default_framebuffer.h"
#include "shell/gl/gx_device.h"
#include "shell/viewer/generic_viewer.h"

#include <gtest/gtest.h>

namespace {

// Checks the rebuild decision on plain structs, with no GL calls made here. The check takes the
// current size, the wanted size, the formats and the switches, and keeps what it saw last for its
// next call, so the order of calls matters: one call's result depends on the calls before it.
TEST(DefaultFrameBuffer, RebuildTest)
{
    DEFAULT_FRAMEBUFFER_t record;
    DEFAULT_FRAMEBUFFER_MEMORY memory;
    DEFAULT_FRAMEBUFFER_SWITCHES base;
    const uint32_t C = GL_RGBA8, D = GL_DEPTH32F_STENCIL8;
    // The first call always builds, even with matching sizes.
    EXPECT_TRUE(DefaultFrameBufferNeedsRebuild(record, memory, 640, 480, 640, 480, C, D, base));
    // The check builds nothing itself, so the test sets a handle by hand, as if the build had
    // taken place.
    record.framebuffer = 3;
    EXPECT_FALSE(DefaultFrameBufferNeedsRebuild(record, memory, 640, 480, 640, 480, C, D, base))
        << "an unchanged frame never rebuilds";

    // Each row differs from the base state in exactly one input, so a failing row names the change
    // that went unnoticed.
    struct {
        const char* name;
        int32_t width, height;
        uint32_t colour, depth;
        DEFAULT_FRAMEBUFFER_SWITCHES switches;
    } cases[] = {
        {"width", 800, 480, C, D, base},
        {"height", 640, 500, C, D, base},
        {"colour format", 640, 480, GL_RGBA16F, D, base},
        {"depth format", 640, 480, C, GL_DEPTH24_STENCIL8, base},
        {"no depth", 640, 480, C, 0, base},
        {"bloom", 640, 480, C, D, {1, 0, 0, 0}},
        {"SMAA", 640, 480, C, D, {0, 1, 0, 0}},
        {"multisample", 640, 480, C, D, {0, 0, 1, 0}},
        {"highlight texture", 640, 480, C, D, {0, 0, 0, 9}},
    };
    for (const auto& k : cases) {
        DEFAULT_FRAMEBUFFER_t r;
        r.framebuffer = 3;
        DEFAULT_FRAMEBUFFER_MEMORY m;
        // Primes the memory with the base state; the result is not needed. Without it the next
        // call would be a first call, which builds whatever the row changes.
        DefaultFrameBufferNeedsRebuild(r, m, 640, 480, 640, 480, C, D, base);
        // The change rebuilds once; the same state next frame does not.
        EXPECT_TRUE(DefaultFrameBufferNeedsRebuild(r, m, 640, 480, k.width, k.height, k.colour, k.depth, k.switches))
            << k.name;
        // The current size now equals the wanted one, as after a rebuild: for "width", 640 to 800
        // becomes 800 to 800.
        EXPECT_FALSE(
            DefaultFrameBufferNeedsRebuild(r, m, k.width, k.height, k.width, k.height, k.colour, k.depth, k.switches))
            << k.name;
        // The test never sets this field, so the check itself must have stored it.
        EXPECT_EQ(r.colourFormat, k.colour) << k.name;
    }
    // A lost framebuffer is built again.
    record.framebuffer = -1;
    // All other inputs match the last call on this memory, so only the handle of -1 can cause the
    // rebuild.
    EXPECT_TRUE(DefaultFrameBufferNeedsRebuild(record, memory, 640, 480, 640, 480, C, D, base));
    // Two viewers keep their own memory: a multisampled one does not make the other rebuild.
    DEFAULT_FRAMEBUFFER_t a, b;
    DEFAULT_FRAMEBUFFER_MEMORY ma, mb;
    a.framebuffer = b.framebuffer = 1;
    DEFAULT_FRAMEBUFFER_SWITCHES ms{0, 0, 1, 0};
    DefaultFrameBufferNeedsRebuild(a, ma, 100, 100, 100, 100, C, D, base);
    DefaultFrameBufferNeedsRebuild(b, mb, 100, 100, 100, 100, C, D, ms);
    // With shared memory, b's multisample switch of 1 would look like a change back to 0 here.
    EXPECT_FALSE(DefaultFrameBufferNeedsRebuild(a, ma, 100, 100, 100, 100, C, D, base));
    EXPECT_FALSE(DefaultFrameBufferNeedsRebuild(b, mb, 100, 100, 100, 100, C, D, ms));
}

// A 2D or 3D pass brings in the depth-stencil format, with or without the UI pass; the UI alone,
// or no pass, gives 0.
TEST(DefaultFrameBuffer, DepthFormatFollowsThePasses)
{
    struct {
        uint32_t passes;
        uint32_t depthFormat;
    } cases[] = {
        {VIEWER_PASS_UI, 0},
        {0, 0},
        {VIEWER_PASS_3D, GL_DEPTH32F_STENCIL8},
        {VIEWER_PASS_2D, GL_DEPTH32F_STENCIL8},
        {VIEWER_PASS_3D | VIEWER_PASS_UI, GL_DEPTH32F_STENCIL8},
        {VIEWER_PASS_2D | VIEWER_PASS_UI, GL_DEPTH32F_STENCIL8},
        {VIEWER_PASS_2D | VIEWER_PASS_3D | VIEWER_PASS_UI, GL_DEPTH32F_STENCIL8},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DefaultFrameBufferDepthFormat(k.passes), k.depthFormat) << "passes 0x" << std::hex << k.passes;
}

} // namespace
