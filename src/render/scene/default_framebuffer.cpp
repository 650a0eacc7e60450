// The default framebuffer's rebuild test.
#include "render/scene/default_framebuffer.h"

bool DefaultFrameBufferNeedsRebuild(DEFAULT_FRAMEBUFFER_t& record, DEFAULT_FRAMEBUFFER_MEMORY& memory,
                                    int32_t storedWidth, int32_t storedHeight, int32_t width, int32_t height,
                                    uint32_t colourFormat, uint32_t depthFormat,
                                    const DEFAULT_FRAMEBUFFER_SWITCHES& now)
{
    bool rebuild = !memory.seen || record.framebuffer == -1 || width != storedWidth || height != storedHeight ||
                   now.highlightTexture != memory.last.highlightTexture || now.smaa != memory.last.smaa ||
                   now.multisample != memory.last.multisample || now.bloom != memory.last.bloom ||
                   colourFormat != record.colourFormat || depthFormat != record.depthFormat;
    memory.last = now;
    memory.seen = 1;
    record.colourFormat = colourFormat;
    record.depthFormat = depthFormat;
    return rebuild;
}
