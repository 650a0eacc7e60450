// The default framebuffer's depth format and rebuild test.
#include "render/scene/default_framebuffer.h"

#include "shell/gl/gx_device.h"
#include "shell/viewer/generic_viewer.h"

uint32_t DefaultFrameBufferDepthFormat(uint32_t passFlags)
{
    // A depth texture of the window's size is the framebuffer's largest texture
    // (8 bytes a pixel in a software driver): a window of UI alone has none.
    return (passFlags & (VIEWER_PASS_3D | VIEWER_PASS_2D)) ? GL_DEPTH32F_STENCIL8 : 0;
}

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
