// The post-processing chain of one viewer (TAV::POSTPROCESS::DATA): one
// record per pass, the three shared targets every pass reads from or writes
// into, and the entry points the viewer's frame calls at its start, around
// the 3D content of each view and after the 3D pass.
//
// The invariant the chain rests on: `SceneCopy` holds the untouched frame,
// every pass accumulates into `Composite`, and `Composite` is blitted back at
// the end; with no pass on, the frame comes back unchanged.
//
// Index of this file:
// [SECTION] Final overlay pass
// [SECTION] Chain object
#pragma once

#include "render/scene/postprocess_mssao.h"
#include "render/scene/postprocess_records.h"

#include "core/matrix.h"

#include <cstdint>

class GENERICVIEWER;
class SHADER_PROGRAM;

namespace TAV::POSTPROCESS {

struct DATA;

//-------------------------------------------------------------------------
// [SECTION] Final overlay pass
//-------------------------------------------------------------------------

namespace GENERIC {

struct DATA {
    ::TAV::POSTPROCESS::DATA* chain = nullptr;
    // The program drawn over the picture; null draws the rendering thread's
    // own `Rain` (a viewer is built on one thread and drawn on its own, so a
    // program of the building thread's library would outlive that thread).
    SHADER_PROGRAM* Program = nullptr;
    int32_t bEnabled = 0;
};

// With the record enabled: the program blended over `Composite` (source
// alpha, alpha of the destination kept), `SceneCopy`'s colour on unit 0.
void Apply(GX_DEVICE* device, DATA& record);

} // namespace GENERIC

namespace DEPTH_STATS {

// The frame's smallest non-zero and largest depth of `DepthCopy` into the
// read-back buffer, measured only when the previous measurement has
// completed (the frame skips it otherwise; the mapped values stay).
void Apply(GX_DEVICE* device, DATA& record);

} // namespace DEPTH_STATS

namespace BLOOM {

// Once the default framebuffer's size or sample count changed: the highlight
// target at that size and sample count (attached by the caller).
void InitHighlightTarget(DATA& record, GX_DEVICE* device, int32_t width, int32_t height, int32_t samples);
// Once the viewport size changed: the resolved highlight and the seven blur
// targets.
void InitTargets(DATA& record, GX_DEVICE* device);
// The highlight resolved, blurred, added back onto itself and blended into
// the output framebuffer (-1: the chain's `Composite`).
void Apply(GX_DEVICE* device, DATA& record, int32_t output);

} // namespace BLOOM

// The dual Kawase blur over targets[0..count]: down passes from target 0
// into each smaller one, then up passes back into target 0.
void ApplyDualKawaseBlur(GX_DEVICE* device, GX_RENDER_TARGET* targets, int32_t count, float offset);

namespace SMAA {

struct JITTER {
    double x = 0.0, y = 0.0; // pixels
};

// Once the viewport size or the default framebuffer's size or sample count
// changed: every target (the velocity at the framebuffer's size and
// samples), and the look-up tables once.
void InitTargets(DATA& record, GX_DEVICE* device, int32_t framebufferWidth, int32_t framebufferHeight,
                 int32_t samples);
// The frame's sub-pixel offset: (0, 0) outside the temporal mode, else
// (-0.25, 0.25) on even frames and (0.25, -0.25) on odd ones.
JITTER GetJitter(const DATA& record);
// Edges, weights and the neighbourhood blending from `SceneCopy` into
// `Composite`, through the frame's history in the temporal mode.
void Apply(GX_DEVICE* device, DATA& record);

} // namespace SMAA

namespace DEPTH_OF_FIELD {

// `Composite` blurred on discs that grow with the depth's distance from the
// depth at the focus point, in three passes through BlurA and BlurB.
void Apply(GX_DEVICE* device, DATA& record);

} // namespace DEPTH_OF_FIELD

// Debug labels "<name>_FBO", "<name>_TEX" and, with a depth texture,
// "<name>_DEPTHTEX" on the target's GL objects (names cut at 520 bytes).
int32_t LabelTarget(GX_RENDER_TARGET& target, GX_DEVICE* device, const char* name);

//-------------------------------------------------------------------------
// [SECTION] Chain object
//-------------------------------------------------------------------------

struct DATA {
    DATA();
    DATA(const DATA&) = delete;
    DATA& operator=(const DATA&) = delete;

    ::TAV::POSTPROCESS::MSSAO::DATA MSSAO;
    ::TAV::POSTPROCESS::ENV_MAP::DATA ENV_MAP;
    ::TAV::POSTPROCESS::VOLUMETRIC_LIGHTING::DATA VOLUMETRIC_LIGHTING;
    ::TAV::POSTPROCESS::BLOOM::DATA BLOOM;
    ::TAV::POSTPROCESS::SMAA::DATA SMAA;
    ::TAV::POSTPROCESS::DEPTH_OF_FIELD::DATA DEPTH_OF_FIELD;
    ::TAV::POSTPROCESS::DEPTH_STATS::DATA DEPTH_STATS;
    ::TAV::POSTPROCESS::GENERIC::DATA GENERIC;
    GENERICVIEWER* Viewer = nullptr; // the viewer of the current call
    int32_t bEnabled = 1;            // 0: every entry point returns at once
    // The viewport size the shared targets were built for.
    int32_t Width = 0, Height = 0;
    GX_RENDER_TARGET SceneCopy;  // the frame: RGBA8 and depth-stencil
    GX_RENDER_TARGET Composite;  // what the passes write, blitted back
    GX_RENDER_TARGET DepthCopy;  // SceneCopy's depth as one float channel
    uint64_t FrameIndex = 0;     // the device's frame counter at PreRender

    // Start of a frame with the 3D pass: the shared targets follow the
    // viewport size (built on the first call); the occlusion targets are
    // built in full with occlusion on, else only its neutral result.
    int32_t PreRender(GENERICVIEWER* viewer);
    // Around the 3D content of a view: the draw buffers the lit programs
    // write (colour, then the highlight with bloom, then the velocity at
    // attachment 2 with SMAA), and back to colour alone with the standard
    // shader set selected again. With occlusion on, a view matrix other
    // than the last occlusion pass's asks for one more frame.
    void BeginDraw3D(GENERICVIEWER* viewer);
    void EndDraw3D(GENERICVIEWER* viewer);
    // After the 3D pass: the frame copied, the passes in their order, the
    // result blitted back into the framebuffer bound on entry.
    void PostRender3D(GENERICVIEWER* viewer);
    // Before the lit geometry: the environment textures on units 18-21 and
    // the occlusion result on unit 17.
    void BindLightingTextures(GENERICVIEWER* viewer);
    void SetViewer(GENERICVIEWER* viewer) { Viewer = viewer; }
    // Deletes the shared targets (the viewer's GL objects go with its context).
    void Release(GX_DEVICE* device);
};

} // namespace TAV::POSTPROCESS
