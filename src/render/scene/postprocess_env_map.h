// The viewer's environment (TAV::POSTPROCESS::ENV_MAP::DATA): a cube map of
// the sky, rendered from an atmosphere lit by the device's first light or
// converted from an equirectangular picture file, and the image-based
// lighting tables derived from it by the split-sum method: an irradiance
// cube, a prefiltered specular cube with one roughness per mip level and the
// BRDF integration table. The lit programs sample them on the fixed units 18
// (environment), 19 (irradiance), 20 (prefiltered) and 21 (BRDF table).
//
// The environment is built once, at the first frame, and again only when it
// is marked dirty or, with sun tracking, when the first light moved by more
// than the threshold. The capture cube is the source of the filtered maps:
// a copy of the environment, or the scene seen from the camera when a
// capture was asked for; the environment cube itself keeps the sky or the
// picture (the background).
#pragma once

#include "shell/gl/gx_device.h"

#include <cstdint>

class GENERICVIEWER;

// The resource (type 256) holding the atmosphere's noise picture.
constexpr uint32_t kNoiseResourceId = 108;

namespace TAV::POSTPROCESS {

struct DATA;

namespace ENV_MAP {

struct DATA {
    DATA();

    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    GX_DEVICE* Device = nullptr;
    char FileName[260] = {};             // environment picture; empty: the sky
    int32_t EnvCubeMap = 0;              // 0: not initialised
    int32_t EnvFramebuffers[6] = {};
    int32_t CaptureCubeMap = 0;
    int32_t CaptureFramebuffers[6] = {};
    int32_t Size = 512;                  // face size of both cubes and of the capture depth
    int32_t CaptureDepth = 0;
    int32_t IrradianceMap = 0;
    int32_t IrradianceSize = 32;
    int32_t IrradianceFramebuffers[6] = {};
    float SampleDeltaFine = 0.04f, SampleDeltaCoarse = 0.08f; // radians
    int32_t PrefilteredMap = 0;
    int32_t PrefilteredSize = 512;
    int32_t PrefilteredFramebuffers[6] = {};
    int32_t SampleCountFine = 32, SampleCountCoarse = 16;
    int32_t BRDFLut = 0;
    int32_t BRDFLutSize = 512;
    int32_t BRDFLutFramebuffer = 0;
    int32_t NoiseTexture = -1;
    int32_t bDirty = 1;
    int32_t bCaptureRequested = 0;
    int32_t bFromFile = 0;         // the last build loaded FileName (fine filtering)
    int32_t bTrackSun = 0;
    int32_t bDrawBackground = 1;
    int32_t bSkyWithFile = 0;      // with a file: the sky stays the background
    GX_LIGHT LightsAtLastSky[4] = {};
    float SunMoveThreshold = 0.034906585f; // 2 degrees

    // Atmosphere.
    float SunIntensity = 0.0f;
    float PlanetRadius = 0.0f;
    float AtmoSphereRadius = 0.0f;
    float RayleighScatteringCoeffs[3] = {};
    float MieScatteringCoefficient = 0.0f;
    float RayleighScaleHeight = 0.0f;
    float MieScaleHeight = 0.0f;
    float MiePreferredScaterringDirection = 0.0f;
    float GroundColor[3] = {};

    // Fog.
    float FogColor[3] = {-1.0f, -1.0f, -1.0f}; // used when bFogFromEnvironment is 0
    float FogRange[3] = {0.0f, 10.0f, 15.0f};  // start and end distance, layer height
    float FogPower = 0.99f;
    float FogDensity = 1.0f;
    float FogRoughness = 0.25f;                // x 8: the prefiltered map's level
    int32_t bFogFromEnvironment = 1;
    int32_t FogStencilMask = 128;              // stencil bits that keep pixels out of the fog

    // The nine atmosphere parameters of an earth-like planet.
    void SetDefaultAtmosphere();
    // Once per context (nothing when EnvCubeMap is set): stores the device,
    // makes the cubes, the tables' textures and their framebuffers, and
    // computes the BRDF table.
    void Init(GX_DEVICE* device);
    // The per-frame step: the environment and its filtered maps again when
    // dirty (or, tracking the sun, when it moved).
    void Render();
    void RenderOrLoadCubeMap();
    void RenderAtmoToCubeMap(const int32_t framebuffers[6]);
    void RenderFilteredMaps(float sampleDelta, int32_t sampleCount);
    // True when the first light's direction turned by more than the
    // threshold since the sky was rendered.
    bool HasSunMoved() const;
    // The environment cube behind everything, on the far plane.
    void Draw();
    // With a capture requested: the viewer's 3D content seen from the main
    // camera's eye into the capture cube, and the filtered maps from it.
    void RenderToCubeMap(GENERICVIEWER* viewer);
    // Distance and height fog blended over the chain's `Composite`, from
    // its `DepthCopy`, except where the stencil has a bit of the mask.
    void ApplyFog(GX_DEVICE* device);
};

// The look-at view from eye towards face i of a cube (+X, -X, +Y, -Y, +Z,
// -Z), with the up vectors of the cube-map convention.
void CubeFaceView(MAT4D& view, const VEC3D& eye, int32_t face);
// The 90-degree face frustum (half extent = near) for the depth convention.
void CubeFaceProjection(MAT4D& projection, double nearPlane, double farPlane, int32_t reversed);

} // namespace ENV_MAP

} // namespace TAV::POSTPROCESS
