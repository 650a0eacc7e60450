// The viewer's offscreen "DefaultFrameBuffer": its record, the depth format
// a frame's passes need, and the test that decides when it must be built
// again (size, formats, or one of the switches that add attachments changed).
//
// What the last rebuild saw is remembered per viewer: two viewers of
// different sizes or switches never rebuild each other's framebuffer.
#pragma once

#include <cstdint>

struct DEFAULT_FRAMEBUFFER_t {
    int32_t framebuffer = -1;  // -1: none
    int32_t colourTexture = -1;
    int32_t depthTexture = -1;
    uint32_t colourFormat = 0;
    uint32_t depthFormat = 0;  // 0: no depth texture
};

// The switches and names whose change asks for a rebuild.
struct DEFAULT_FRAMEBUFFER_SWITCHES {
    int32_t bloom = 0;
    int32_t smaa = 0;
    int32_t multisample = 0;
    uint32_t highlightTexture = 0; // the bloom highlight target's texture name
};

struct DEFAULT_FRAMEBUFFER_MEMORY {
    DEFAULT_FRAMEBUFFER_SWITCHES last;
    int32_t seen = 0; // 0: nothing remembered yet, the first call rebuilds
};

// Whether the framebuffer must be built again for a drawable of width x
// height, given the size the device stores for it. The remembered switches and
// the record's formats are updated on every call.
bool DefaultFrameBufferNeedsRebuild(DEFAULT_FRAMEBUFFER_t& record, DEFAULT_FRAMEBUFFER_MEMORY& memory,
                                    int32_t storedWidth, int32_t storedHeight, int32_t width, int32_t height,
                                    uint32_t colourFormat, uint32_t depthFormat,
                                    const DEFAULT_FRAMEBUFFER_SWITCHES& now);

// The depth-and-stencil format of the framebuffer for a frame drawing these
// passes (VIEWER_PASS_*): 0, no depth texture, when the UI alone draws (it
// tests neither depth nor stencil), else 32-bit float depth with a stencil
// (the viewport masks, the glow and the fog's mask use it).
uint32_t DefaultFrameBufferDepthFormat(uint32_t passFlags);
