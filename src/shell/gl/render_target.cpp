// Render targets, their blits, the shadow-map target and the frame scratch
// arena.
//
// Index of this file:
// [SECTION] Render targets
// [SECTION] Blits
// [SECTION] Shadow map
// [SECTION] Frame scratch arena
#include "shell/gl/render_target.h"

#include "core/common_heap.h"
#include "shell/gl/gx_device.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Render targets
//-------------------------------------------------------------------------

int32_t RenderTargetExtent(int32_t requested, int32_t shift)
{
    // A shift outside 0 to 30 counts as no downscaling.
    if (shift < 0 || shift > 30)
        shift = 0;
    // Divides by 2 to the power of shift, rounding up so that no edge pixels are lost: 1081 with
    // shift 1 gives (1081 + 1) / 2 = 541. The 64-bit sum cannot overflow for large requests.
    const int64_t d = int64_t(1) << shift;
    return int32_t((int64_t(requested) + d - 1) / d);
}

namespace {

// Any format that is not listed counts as colour. Create passes its colour format through here, so
// a target whose main texture has a depth format gets it attached as depth.
GLenum AttachmentForFormat(GLenum format)
{
    switch (format) {
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
    case GL_DEPTH_COMPONENT32F: return GL_DEPTH_ATTACHMENT;
    case GL_DEPTH24_STENCIL8:
    case GL_DEPTH32F_STENCIL8: return GL_DEPTH_STENCIL_ATTACHMENT;
    case GL_STENCIL_INDEX1:
    case GL_STENCIL_INDEX4:
    case GL_STENCIL_INDEX8:
    case GL_STENCIL_INDEX16: return GL_STENCIL_ATTACHMENT;
    default: return GL_COLOR_ATTACHMENT0;
    }
}

} // namespace

// Serves for the first creation and for a resize. The colour texture gets a new name on each call,
// and so does the framebuffer of a target that is not layered, so names copied from the target
// earlier must be fetched again.
void GX_RENDER_TARGET::Create(GX_DEVICE* device, int32_t requestedW, int32_t requestedH)
{
    GX_SCOPED_FRAMEBUFFER keepFramebuffers(device, -1);
    GX_SCOPED_VIEWPORT keepViewport(device);

    // If either side is 0, both come from the device's viewport: a request of 0 by 512 does not
    // keep the 512.
    const bool requested = requestedW != 0 && requestedH != 0;
    requestedWidth = requested ? requestedW : device->viewport[2];
    requestedHeight = requested ? requestedH : device->viewport[3];
    width = storageWidth = RenderTargetExtent(requestedWidth, downscaleShift);
    height = storageHeight = RenderTargetExtent(requestedHeight, downscaleShift);

    if (colorTexture != -1)
        device->DeleteTexture(&colorTexture);
    colorTexture = device->NewTextureName();
    // An existing depth texture keeps its name; only its storage is specified again below.
    if (depthTexture == -1 && depthFormat != -1)
        depthTexture = device->NewTextureName();

    GX_TEXTURE_UNITS& units = device->textureUnits;
    if (layered) {
        GX_SCOPED_TEXTURE bind(device, GL_TEXTURE0, colorTexture, GL_TEXTURE_2D_ARRAY);
        // A layered target is an array texture of 16 layers. GL_RED and GL_UNSIGNED_BYTE describe
        // no data here, because the pixel pointer is null.
        device->gl.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GLint(colorFormat), width, height, 16, 0, GL_RED,
                                GL_UNSIGNED_BYTE, nullptr);
        units.SetTextureParameters(GL_TEXTURE_2D_ARRAY, GL_TEXTURE0, GLint(minFilter), GLint(magFilter), GLint(wrapS),
                                   GLint(wrapT));
        device->gl11.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_R, GLint(wrapR));
        // A layered target gets no framebuffer and no depth storage from this method.
        return;
    }

    if (framebuffer != -1) {
        const GLuint old = GLuint(framebuffer);
        device->gl.glDeleteFramebuffers(1, &old);
    }
    framebuffer = int32_t(device->NewFramebufferName());
    // Must use the same condition as AllocTexture, which decides the kind of storage; otherwise
    // the storage call would not reach the texture bound here.
    const GLenum textureTarget = samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    {
        GX_SCOPED_TEXTURE bind(device, GL_TEXTURE0, colorTexture, textureTarget);
        units.AllocTexture(GL_TEXTURE0, colorFormat, width, height, samples);
        // Multisample textures accept no filter or wrap parameters, so these are set for
        // single-sample ones only.
        if (samples <= 1)
            units.SetTextureParameters(GL_TEXTURE_2D, GL_TEXTURE0, GLint(minFilter), GLint(magFilter), GLint(wrapS),
                                       GLint(wrapT));
        // The attach call works on the bound framebuffer, so the bind has to come first.
        device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        units.FramebufferTexture2D(GL_FRAMEBUFFER, AttachmentForFormat(colorFormat), textureTarget,
                                   GLuint(colorTexture), 0);
    }
    if (depthFormat != -1) {
        GX_SCOPED_TEXTURE bind(device, GL_TEXTURE0, depthTexture, textureTarget);
        units.AllocTexture(GL_TEXTURE0, GLenum(depthFormat), width, height, samples);
        if (samples <= 1)
            units.SetTextureParameters(GL_TEXTURE_2D, GL_TEXTURE0, GL_NEAREST, GL_NEAREST, GLint(wrapS), GLint(wrapT));
    }
    // Tests the texture and not the format, so a depth texture already present in the target is
    // attached even when depthFormat is -1 and no storage was allocated for it above.
    if (depthTexture != -1) {
        device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        units.FramebufferTexture2D(GL_FRAMEBUFFER, depthAttachment, textureTarget, GLuint(depthTexture), 0);
    }
    device->gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

// Clears one mip level of the textures directly, without binding a framebuffer. A null colorValue
// clears to zeros, as glClearTexImage defines it.
void GX_RENDER_TARGET::Clear(GX_DEVICE* device, const void* colorValue, int32_t level, const void* depthValue)
{
    if (colorTexture == -1)
        return;
    GLenum format, type;
    FormatForInternalFormat(colorFormat, &format, &type);
    device->gl.glClearTexImage(GLuint(colorTexture), level, format, type, colorValue);
    if (depthTexture != -1) {
        // Eight bytes cover the largest depth format in the table, 32-bit float depth with
        // stencil. Without a depthValue the depth is therefore cleared to 0, not to the usual far
        // value of 1.
        static const uint8_t zero[8] = {};
        FormatForInternalFormat(GLenum(depthFormat), &format, &type);
        device->gl.glClearTexImage(GLuint(depthTexture), level, format, type, depthValue ? depthValue : zero);
    }
}

void GX_RENDER_TARGET::Release(GX_DEVICE* device)
{
    device->DeleteTexture(&colorTexture);
    device->DeleteTexture(&depthTexture);
    if (framebuffer != -1) {
        const GLuint name = GLuint(framebuffer);
        device->gl.glDeleteFramebuffers(1, &name);
        // Marks the framebuffer as gone, so a second Release does not delete a name that GL may
        // have given out again, and Create can build the target anew.
        framebuffer = -1;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Blits
//-------------------------------------------------------------------------

void GX_DEVICE::BlitToTarget(const GX_RENDER_TARGET& target, GLuint sourceFramebuffer)
{
    GX_SCOPED_DEBUG_GROUP group(this, "BLIT");
    GX_SCOPED_FRAMEBUFFER keepFramebuffers(this, -1);
    GX_SCOPED_VIEWPORT keepViewport(this);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target.framebuffer));
    // Copies the viewport's rectangle onto the whole target. The blit takes corners, not sizes: a
    // viewport of 10, 20, 640, 480 gives (10, 20) to (650, 500). GL allows only GL_NEAREST when
    // depth or stencil is included, and needs matching depth and stencil formats on both sides.
    gl.glBlitFramebuffer(viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3], 0, 0,
                         target.width, target.height,
                         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
}

void GX_DEVICE::BlitFromTarget(const GX_RENDER_TARGET& target, GLuint destinationFramebuffer)
{
    GX_SCOPED_DEBUG_GROUP group(this, "BLIT");
    GX_SCOPED_FRAMEBUFFER keepFramebuffers(this, -1);
    GX_SCOPED_VIEWPORT keepViewport(this);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target.framebuffer));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destinationFramebuffer);
    // The reverse copy, scaled to the viewport if the sizes differ. It moves colour only, so the
    // destination keeps its own depth and stencil.
    gl.glBlitFramebuffer(0, 0, target.width, target.height, viewport[0], viewport[1], viewport[0] + viewport[2],
                         viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

//-------------------------------------------------------------------------
// [SECTION] Shadow map
//-------------------------------------------------------------------------

void GX_SHADOW_MAPPING_DATA::Create(GX_DEVICE* owner)
{
    device = owner;
    framebuffer = int32_t(device->NewFramebufferName());
    depthTexture = device->NewTextureName();
    GX_TEXTURE_UNITS& units = device->textureUnits;
    // Unit 4 is the shadow map's unit, here and in BindShadowMap. The texture must be bound before
    // the calls below, which act on the unit's current texture.
    units.BindTexture(4, depthTexture, GL_TEXTURE_2D);
    units.SetTexture2DParameters(GL_TEXTURE4, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER);
    // Lookups outside the map return depth 1, the far end of the default range, so nothing there
    // appears to lie in front of the sampled point.
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    units.SetBorderColor(GL_TEXTURE4, border);
    units.AllocDepth32F(GL_TEXTURE4, mapWidth, mapHeight);
    units.UnbindUnit(GL_TEXTURE4, GL_TEXTURE_2D);

    GLint drawBinding = 0;
    // The saved draw binding goes back through GL_FRAMEBUFFER at the end, which sets the read
    // binding to the same framebuffer.
    device->gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    units.AttachTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GLuint(depthTexture), 0);
    // The framebuffer has depth only. These settings belong to the bound framebuffer and tell GL
    // not to expect a colour attachment, without which older GL rules call it incomplete.
    device->gl11.glDrawBuffer(GL_NONE);
    device->gl11.glReadBuffer(GL_NONE);
    device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawBinding));
}

// Goes through the unit cache, so repeated calls while the map is still bound make no GL call.
// Before Create has set a device it does nothing.
void GX_SHADOW_MAPPING_DATA::BindShadowMap()
{
    if (device)
        device->textureUnits.BindTexture(4, depthTexture, GL_TEXTURE_2D);
}

void GX_SHADOW_MAPPING_DATA::Release()
{
    if (notCreated || !device)
        return;
    device->DeleteTexture(&depthTexture);
    // Here 0 means no framebuffer, unlike in GX_RENDER_TARGET, where it is -1.
    if (framebuffer) {
        const GLuint name = GLuint(framebuffer);
        device->gl.glDeleteFramebuffers(1, &name);
        framebuffer = 0;
    }
    if (owned) {
        // The nested target's GL objects need the device to be freed, so they are released before
        // the delete.
        owned->Release(device);
        delete owned;
        owned = nullptr;
    }
    // Makes another Release return at once.
    notCreated = 1;
}

//-------------------------------------------------------------------------
// [SECTION] Frame scratch arena
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kOverhead = 16; // header {size, guard} and two guards after

// Frees the old block before allocating the new one and copies nothing, so it may be called only
// while the arena is empty. If it fails, buffer is null and capacity is 0.
void ReplaceBlock(FRAME_SCRATCH_t* r, uint64_t bytes)
{
    if (r->buffer)
        CommonHeapFree(r->buffer);
    r->buffer = nullptr;
    r->capacity = 0;
    if (bytes > 0xFFFFFFFFull)
        return; // the record counts in 32 bits
    r->buffer = static_cast<uint8_t*>(CommonHeapAlloc(size_t(bytes)));
    r->capacity = r->buffer ? uint32_t(bytes) : 0;
}

} // namespace

// While allocations are live the request is dropped without notice; Alloc then falls back to the
// heap if the space runs out.
void GX_SCRATCH_ARENA::Reserve(uint32_t bytes)
{
    // Only an empty arena may move its block: live allocations point into it.
    if (bytes > r_->capacity && r_->top == 0)
        ReplaceBlock(r_, bytes);
}

// Sets the fill level without a check or a high-water update. The value must not exceed capacity,
// or the free-space subtraction in Alloc wraps.
void GX_SCRATCH_ARENA::SetUsed(uint32_t bytes)
{
    r_->top = bytes;
}

// Takes the next piece of the block, stack fashion. A request of 100 bytes in an empty arena uses
// 116: header at 0, data at 8, guards at 108 and 112, and top becomes 116.
void* GX_SCRATCH_ARENA::Alloc(uint32_t n)
{
    const uint64_t need = uint64_t(n) + kOverhead;
    while (need > uint64_t(r_->capacity) - r_->top) {
        if (r_->top > 0) {
            // Live pointers forbid moving the block, so this request goes to the heap and the
            // shortfall is noted. With top at 200 and n = 100 the mark becomes 300, and Free
            // enlarges the block once the arena is empty.
            const uint64_t demand = uint64_t(r_->top) + n;
            if (demand > r_->frameHighWater)
                r_->frameHighWater = demand > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(demand);
            // A request for 0 bytes asks the heap for 1, so it still asks for a real block.
            return CommonHeapAlloc(n ? n : 1);
        }
        // The header and guards count too: growing by n alone never fits an
        // empty request and loops forever.
        ReplaceBlock(r_, uint64_t(r_->capacity) + need);
        if (!r_->buffer)
            return nullptr;
    }
    if (!r_->buffer)
        return nullptr;
    uint8_t* header = r_->buffer + r_->top;
    const uint32_t guard = GX_SCRATCH_GUARD;
    // memcpy is used because the sizes are not rounded: after a request of 5 bytes top is 21, so
    // later headers, guards and data can sit at odd offsets.
    std::memcpy(header, &n, 4);
    std::memcpy(header + 4, &guard, 4);
    std::memcpy(header + 8 + n, &guard, 4);
    std::memcpy(header + 12 + n, &guard, 4);
    r_->top += uint32_t(need);
    if (r_->top > r_->frameHighWater)
        r_->frameHighWater = r_->top;
    return header + 8;
}

// Frees like a stack: top drops to this block's header, which also gives up everything allocated
// after it. Pointers outside the block came from the heap fallback and go back to the heap.
void GX_SCRATCH_ARENA::Free(void* p, bool downwardsOnly)
{
    if (!p)
        return;
    uint8_t* header = static_cast<uint8_t*>(p) - 8;
    if (r_->buffer && header >= r_->buffer && header < r_->buffer + r_->capacity) {
        const uint32_t offset = uint32_t(header - r_->buffer);
        // downwardsOnly allows frees in any order. With blocks at 0 and 116, freeing the first
        // sets top to 0; freeing the second afterwards would raise it to 116 again, and the flag
        // keeps it at 0.
        r_->top = downwardsOnly && r_->top < offset ? r_->top : offset;
        if (r_->top == 0) {
            if (r_->frameHighWater > r_->highestHighWater)
                r_->highestHighWater = r_->frameHighWater;
            // The arena is empty, so the block may move now. It grows to the noted demand plus a
            // tenth: 300 gives 330 bytes, so a similar load is likelier to fit next time.
            if (r_->frameHighWater > r_->capacity)
                ReplaceBlock(r_, uint64_t(r_->frameHighWater) * 11 / 10);
            // The next round measures its own peak; highestHighWater keeps the largest one seen.
            r_->frameHighWater = 0;
        }
        return;
    }
    CommonHeapFree(p);
}
