// Records of the post-processing passes that are render-target work:
// volumetric lighting, depth of field, the bloom and SMAA target records, the
// depth-statistics read-back; the environment maps have their own header
// (postprocess_env_map.h). The chain (postprocess_chain.h) holds one of each;
// the passes that draw with them build, resize and release them here.
#pragma once

#include "render/scene/postprocess_env_map.h"
#include "shell/gl/render_target.h"

#include <cstdint>

struct GX_DEVICE;

namespace TAV::POSTPROCESS {

struct DATA;

namespace VOLUMETRIC_LIGHTING {

// The scattered light of the first light source (written as an image), the
// depth copy it marches to and the framebuffer that receives that copy.
struct DATA {
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    float Scattering = 0.6f; // anisotropy g of the phase function
    int32_t bApply = 1;      // 0: computed, not blended into the picture
    GX_RENDER_TARGET LightTarget;
    GX_RENDER_TARGET DepthTarget; // GL_DEPTH32F_STENCIL8 once built
    int32_t DepthFramebuffer = -1;
    int32_t Width = -1, Height = -1; // viewport size of the last build
    GX_DEVICE* Device = nullptr;     // stored by the pass; no resize without it

    // With the stored device and a viewport size other than the stored one:
    // the light target (RGBA8) and the depth target at that size, the
    // framebuffer that holds the depth, then GL_FRAMEBUFFER bound back to
    // mainFramebuffer (the chain's `Composite`). True when it built them.
    bool Resize(uint32_t mainFramebuffer);
    void Release();
};

// The light shafts of the device's first light, marched through the shadow
// map to the depth of the chain's `SceneCopy`, then box-filtered and added
// to `Composite` when bApply is set.
void Apply(GX_DEVICE* device, DATA& record);

} // namespace VOLUMETRIC_LIGHTING

namespace DEPTH_OF_FIELD {

// Two blur targets of the three-pass disc blur and what steers it.
struct DATA {
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    GX_RENDER_TARGET BlurA;           // pass 1's result, RGB8 at the viewport size
    GX_RENDER_TARGET BlurB;           // pass 2's result
    int32_t Width = -1, Height = -1;  // viewport size of the last build
    float FocusPoint[2] = {0.5f, 0.5f}; // in texture coordinates
    float DeltaDepthScale = 1.0f;     // factor on the depth difference

    // Both targets RGB8 at the viewport size when that size changed; true
    // when it built them.
    bool Resize(GX_DEVICE* device);
    void Release(GX_DEVICE* device);
};

} // namespace DEPTH_OF_FIELD

namespace BLOOM {

// The highlight output of the 3D pass, its single-sample copy and the blur
// chain (target i at the viewport's size / 2^i), all RGBA16F.
struct DATA {
    int32_t BlendMode = 0; // 0 added, 1 alpha-blended, else the blend as it is
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    int32_t Width = -1, Height = -1; // viewport size of the blur targets
    GX_RENDER_TARGET HighLightExtract;
    GX_RENDER_TARGET ResolvedHighlight;
    GX_RENDER_TARGET DownsampledBlur[7];
    int32_t BlurLevels = 3;   // down (and up) passes
    float BlurOffset = 3.0f;  // tap distance in half-texels
    float Intensity = 0.5f;   // factor of the blended bloom
    int32_t ResultTexture = -1;
};

} // namespace BLOOM

namespace SMAA {

// The anti-aliasing targets: edges, blending weights (sharing the edges'
// stencil texture), the motion the 3D programs write, the two frames of the
// temporal mode, and the two look-up tables (smaa_tables.h).
struct DATA {
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    int32_t Width = -1, Height = -1; // viewport size of the last build
    GX_RENDER_TARGET Edges;          // owns the stencil texture
    GX_RENDER_TARGET BlendWeights;
    GX_RENDER_TARGET Velocity;       // the default framebuffer's size and samples
    GX_RENDER_TARGET History[2];     // by frame parity
    int32_t AreaTexture = -1;
    int32_t SearchTexture = -1;
    int32_t bNeighborhoodBlending = 1;
    int32_t bStencilMask = 1;
    int32_t bTemporal = 1;
    // A multisampled `Velocity` resolved for the programs, which sample it
    // as an ordinary texture (unused with a single-sample one).
    GX_RENDER_TARGET ResolvedVelocity;

    // Deletes the targets and the tables.
    void Release(GX_DEVICE* device);
};

} // namespace SMAA

namespace DEPTH_STATS {

// The smallest non-zero and the largest depth of the frame, as bit patterns
// of non-negative floats, read back through a persistently mapped buffer a
// frame or more later.
struct DATA {
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    int32_t StatsBuffer = -1;                // shader storage {MinDepth, MaxDepth}
    int32_t ReadbackBuffer = -1;             // 8 bytes, mapped for reading
    const uint32_t* MappedResult = nullptr;  // {minimum bits, maximum bits}
    int32_t Width = -1, Height = -1;         // viewport size last seen
    void* Fence = nullptr;                   // GLsync after the last copy

    // Stores the viewport size when it changed; the first call makes both
    // buffers and maps the read-back one (they are never resized).
    void SetUp(GX_DEVICE* device);
    void Release(GX_DEVICE* device);
};

} // namespace DEPTH_STATS

} // namespace TAV::POSTPROCESS
