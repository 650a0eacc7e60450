// Multi-resolution ambient occlusion (TAV::POSTPROCESS::MSSAO::DATA): the
// scene's depth linearised and deinterleaved at 1/2 to 1/16, occlusion per
// level from pairs of depth samples, then blurred and upsampled from the
// coarsest level to "ResultSSAO" (1 = unoccluded), which the lit programs
// sample on unit 17 in the next frame.
//
// Index of this file:
// [SECTION] Targets
// [SECTION] Record and passes
#pragma once

#include "core/matrix.h"
#include "shell/gl/render_target.h"

#include <cstdint>

struct GX_DEVICE;
class SHADER_PROGRAM;

namespace TAV::POSTPROCESS {

struct DATA;

namespace MSSAO {

//-------------------------------------------------------------------------
// [SECTION] Targets
//-------------------------------------------------------------------------

// The indices of the record's targets.
enum TARGET : int32_t {
    SourceColor, SourceDepth, DepthValues, LinearZ,
    DS2x, DS4x, DS8x, DS16x,
    DS2xAtlas, DS4xAtlas, DS8xAtlas, DS16xAtlas,
    AO2x, AO4x, AO8x, AO16x,
    AoMerged2x, AoMerged4x, AoMerged8x,
    ResultSSAO,
    TARGET_COUNT
};

// Format, downscale shift (the viewport size / 2^shift, rounded up) and
// layering of each target.
struct TARGET_LAYOUT {
    uint32_t format;
    int32_t shift;
    int32_t layered;
};
const TARGET_LAYOUT& TargetLayout(int32_t index);

// The sample distances' inverse thicknesses (sqrt(1 - r)) and normalised
// weights, twelve each; five weights are 0.
const float* SampleThickness();
const float* SampleWeights();

//-------------------------------------------------------------------------
// [SECTION] Record and passes
//-------------------------------------------------------------------------

struct DATA {
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    float RejectionFalloff = 10.0f;       // the program takes -1 / value
    float Intensity = 0.5f;               // 0: no occlusion, 1: all of it
    float BlurTolerance = -7.76f;         // log10
    float UpsampleTolerance = -12.0f;     // log10
    float NoiseFilterTolerance = 0.0f;    // log10
    int32_t bApply = 0;                   // also darken the picture
    int32_t CopyFramebuffer = -1;         // colour 0 = DepthValues
    int32_t SourceFramebuffer = -1;       // SourceColor and SourceDepth
    GX_RENDER_TARGET targets[TARGET_COUNT];
    int32_t Width = -1, Height = -1;      // viewport size of the last build
    MAT4D LastView = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

    // At a new viewport size with neutralOnly: "ResultSSAO" alone, cleared
    // to 1. Else, at a new size or before the first full build: all twenty
    // targets and both framebuffers, "ResultSSAO" cleared to 1.
    void InitTargets(GX_DEVICE* device, int32_t neutralOnly);
    // The occlusion of the source's depth into "ResultSSAO" (source -1: the
    // chain's `SceneCopy`, applied into its `Composite`; else that
    // framebuffer at the device viewport's origin, applied into itself).
    void Apply(GX_DEVICE* device, int32_t source);
    // One level: the atlas's slices tested into the level's occlusion target;
    // tanHalfFov is the tangent of half the vertical field of view.
    void RenderOcclusion(GX_DEVICE* device, const GX_RENDER_TARGET& atlas, const GX_RENDER_TARGET& occlusion,
                         float tanHalfFov);
    // The low level's occlusion blurred and upsampled onto the high level's
    // depth, times the high level's own occlusion when there is one.
    void UpsampleOcclusion(GX_DEVICE* device, const GX_RENDER_TARGET& lowDepth, const GX_RENDER_TARGET& lowOcclusion,
                           const GX_RENDER_TARGET& highDepth, const GX_RENDER_TARGET* highOcclusion,
                           const GX_RENDER_TARGET& output);
    void Release(GX_DEVICE* device);
};

// The uniforms of the two upsample programs: the inverse resolutions, the
// noise filter strength, step size and both tolerances; the samplers on
// units 0 (low depth), 1 (high depth), 2 (low occlusion) and, for the blend
// variant, 3 (high occlusion).
void SetUpsampleBlendUniforms(SHADER_PROGRAM* program, GX_DEVICE* device, const float invLow[2],
                              const float invHigh[2], float noiseFilter, float stepSize, float blurTolerance,
                              float upsampleTolerance);
void SetUpsampleUniforms(SHADER_PROGRAM* program, GX_DEVICE* device, const float invLow[2], const float invHigh[2],
                         float noiseFilter, float stepSize, float blurTolerance, float upsampleTolerance);

} // namespace MSSAO

} // namespace TAV::POSTPROCESS
