// Off-screen drawing records of the device: render targets and their sets,
// the shadow-map target kept in the device, and the per-thread frame scratch
// arena from which frame-temporary arrays are taken.
//
// Index of this file:
// [SECTION] Render targets
// [SECTION] Shadow map
// [SECTION] Frame scratch arena
#pragma once

#include "core/frame_scratch.h"
#include "core/matrix.h"

#include <cstdint>

struct GX_DEVICE;

//-------------------------------------------------------------------------
// [SECTION] Render targets
//-------------------------------------------------------------------------

// A colour texture, an optional depth texture and a framebuffer, sized from
// the viewport divided by 2^downscaleShift (rounded up). Names -1 = none.
struct GX_RENDER_TARGET {
    int32_t width = -1;
    int32_t height = -1;
    int32_t layered = 0;              // a 16-layer GL_TEXTURE_2D_ARRAY, no framebuffer
    uint32_t colorFormat = 0x8058;    // GL_RGBA8; a depth/stencil format makes it that attachment
    uint32_t minFilter = 0x2600;      // GL_NEAREST
    uint32_t magFilter = 0x2600;
    uint32_t wrapS = 0x812F;          // GL_CLAMP_TO_EDGE
    uint32_t wrapT = 0x812F;
    uint32_t wrapR = 0x812F;
    int32_t colorTexture = -1;
    uint32_t depthAttachment = 0;     // set by the target's user (e.g. GL_DEPTH_ATTACHMENT)
    int32_t depthFormat = -1;         // -1 = no depth texture
    int32_t depthTexture = -1;
    int32_t framebuffer = -1;
    int32_t downscaleShift = 0;
    int32_t requestedWidth = 0;       // 0 = the viewport's
    int32_t requestedHeight = 0;
    int32_t storageWidth = 0;
    int32_t storageHeight = 0;
    int32_t samples = 1;              // > 1: multisample target

    // (Re)creates the target; a requested width or height of 0 means the
    // device's viewport size.
    void Create(GX_DEVICE* device, int32_t requestedW, int32_t requestedH);
    // Clears the colour texture (level) to the value, and the depth texture to
    // the depth value or to zero bytes when it is null. Nothing without a
    // colour texture.
    void Clear(GX_DEVICE* device, const void* colorValue, int32_t level, const void* depthValue);
    // Deletes the textures and the framebuffer (the names become -1).
    void Release(GX_DEVICE* device);
};

// The size that Create gives a requested extent: ceil(requested / 2^shift).
int32_t RenderTargetExtent(int32_t requested, int32_t shift);

struct GX_RENDER_TARGET_SET {
    void* owner = nullptr;
    float parameters[4] = {10.0f, 0.5f, -7.76f, -12.0f}; // the post-processing chain's
    int32_t zeros[2] = {0, 0};
    int32_t unset[2] = {-1, -1};
    GX_RENDER_TARGET targets[20];
};

//-------------------------------------------------------------------------
// [SECTION] Shadow map
//-------------------------------------------------------------------------

// The shadow pass's object kept by the map; its release takes the device.
struct GX_SHADOW_PASS_OBJECT {
    virtual ~GX_SHADOW_PASS_OBJECT() = default;
    virtual void Release(GX_DEVICE* device) = 0;
};

struct GX_SHADOW_MAPPING_DATA {
    int32_t notCreated = 1;   // the needs-init flag
    int32_t framebuffer = 0;
    int32_t depthTexture = -1;
    int32_t savedDrawFramebuffer[2] = {0, 0}; // at BeginRender
    int32_t mapWidth = 0;     // set by Init before Create
    int32_t mapHeight = 0;
    // Light projection x light view (the viewer's ComputeShadowMatrix), and
    // the projection in force at the end of the last cast pass.
    MAT4D lightMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    MAT4D castProjection = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    double trapezoidFactor = 0.0;
    int32_t trapezoidSwitch = 1;
    // State that BeginRender changes and EndCast puts back.
    int32_t scissorWasOn = 0;
    double savedClearDepth = 1.0;
    int32_t savedDepthFunc = 0;
    GX_DEVICE* device = nullptr;
    // The depth-map debug program's holder (made by Init).
    GX_SHADOW_PASS_OBJECT* owned = nullptr;

    // Once: the map of min(maximum texture size / 4, 4096) square, its
    // framebuffer and the debug program.
    void Init(GX_DEVICE* owner);
    // Framebuffer with a 32-bit float depth texture on unit 4 (linear filters,
    // border clamp to 1).
    void Create(GX_DEVICE* device);
    void BindShadowMap();
    // Bracket the drawing into the map: its framebuffer and viewport, depth
    // cleared to 1 with GL_LEQUAL, no scissor, projection = the light matrix.
    void BeginRender();
    void EndCast();
    // After the shadowed colour pass: with showDepth the depth map in grey in
    // the top-left corner (a square of a quarter of the viewport's width);
    // with saveRequest the depth map is written as "ShadowDepthMap.png"
    // beside the executable. Unit 4 is unbound.
    void EndRender(int32_t saveRequest, int32_t showDepth);
    // Nothing while not created; else deletes the texture and the framebuffer
    // and releases and deletes the owned object.
    void Release();
};

// The side of the square shadow map for a maximum texture size.
inline int32_t ShadowMapSize(int32_t maxTextureSize)
{
    const int32_t quarter = maxTextureSize / 4;
    return quarter < 4096 ? quarter : 4096;
}

// Writes the depth texture of the map (unit 4 free) as a grey PNG file;
// false when it cannot be read or written.
bool SaveShadowDepthMap(GX_DEVICE* device, const GX_SHADOW_MAPPING_DATA& map, const char* path);

//-------------------------------------------------------------------------
// [SECTION] Frame scratch arena
//-------------------------------------------------------------------------

// The calling thread's frame scratch stack. It works on the core's per-thread
// record (FRAME_SCRATCH_t: block, capacity, used, peak, highest peak). Every
// allocation carries 16 bytes: a header {size, guard} and two guard words
// after the payload.
class GX_SCRATCH_ARENA {
public:
    explicit GX_SCRATCH_ARENA(FRAME_SCRATCH_t* record = GetFrameScratch()) : r_(record) {}

    // Grows the block to at least bytes (contents are not kept).
    void Reserve(uint32_t bytes);
    void SetUsed(uint32_t bytes);
    // A pointer bump; falls back to the heap when the block is in use and too
    // small. Null only when the heap fails.
    void* Alloc(uint32_t bytes);
    // Releases p and everything allocated after it (with downwardsOnly, never
    // raises the used mark). A heap fallback pointer goes back to the heap.
    void Free(void* p, bool downwardsOnly);

    FRAME_SCRATCH_t* Record() const { return r_; }

private:
    FRAME_SCRATCH_t* r_;
};

constexpr uint32_t GX_SCRATCH_GUARD = 0xA4A4A4A4u;
