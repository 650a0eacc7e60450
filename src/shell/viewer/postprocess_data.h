// Records of the post-processing chain and of the viewer that are render-target
// work: volumetric lighting, depth of field, the 9- and 5-target records, the
// depth-statistics readback, the chain's data object (TAV::POSTPROCESS::DATA)
// and the viewer resource record. The passes that draw with them live with the
// scene; here they are built, resized and released.
//
// Index of this file:
// [SECTION] Chain records
// [SECTION] TAV::POSTPROCESS::DATA
// [SECTION] Viewer resource record
#pragma once

#include "core/dyn_array.h"
#include "shell/gl/png_image.h"
#include "shell/gl/render_target.h"

#include <cstdint>

struct GX_DEVICE;
class GENERICVIEWER;

namespace TAV::POSTPROCESS {

//-------------------------------------------------------------------------
// [SECTION] Chain records
//-------------------------------------------------------------------------

namespace VOLUMETRIC_LIGHTING {

// Two targets (colour RGBA8, depth 32) and a framebuffer of its own that
// shares target 2's depth texture.
struct DATA {
    float strength = 0.6f;
    int32_t word = 0;
    int32_t enabled = 1;
    GX_RENDER_TARGET targets[2];
    int32_t framebuffer = -1;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    GX_DEVICE* device = nullptr; // stored by the pass; no resize without it

    // With the stored device and a viewport size other than the stored one:
    // recreates both targets and the framebuffer, then binds GL_FRAMEBUFFER
    // back to mainFramebuffer (the chain's main target). True when it resized.
    bool Resize(uint32_t mainFramebuffer);
    void Release();
};

} // namespace VOLUMETRIC_LIGHTING

namespace DEPTH_OF_FIELD {

struct DATA {
    GX_RENDER_TARGET targets[2];
    float values[3] = {0.5f, 0.5f, 1.0f};
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;

    // Both targets RGB8 at the viewport size when that size changed.
    bool Resize(GX_DEVICE* device);
    void Release(GX_DEVICE* device);
};

} // namespace DEPTH_OF_FIELD

// Sized by their passes.
struct NINE_TARGET_DATA {
    int32_t word = 0;
    GX_RENDER_TARGET targets[9];
    int32_t count = 3;
    float values[2] = {3.0f, 0.5f};
};

struct FIVE_TARGET_DATA {
    GX_RENDER_TARGET targets[5];
    int32_t unset[2] = {-1, -1};
    int32_t flags[3] = {1, 1, 1};
};

// Eight bytes of depth statistics read back through a persistently mapped
// buffer (buffers[1]); the pass copies into it, the CPU reads mapped.
struct DEPTH_STATISTICS {
    int32_t buffers[2] = {-1, -1};
    const void* mapped = nullptr;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;

    // When the viewport size changed and no buffers exist yet: makes them and
    // maps the second. True when it made them.
    bool Resize(GX_DEVICE* device);
    void Release(GX_DEVICE* device);
};

//-------------------------------------------------------------------------
// [SECTION] TAV::POSTPROCESS::DATA
//-------------------------------------------------------------------------

// Environment maps: three cube maps (units 18-20) and a 2D texture (unit 21).
struct ENVIRONMENT_MAPS {
    int32_t textures[4] = {-1, -1, -1, -1};
};

struct DATA {
    GX_RENDER_TARGET_SET targetSet; // first member
    GENERICVIEWER* viewer = nullptr;
    int32_t environment = 0;
    ENVIRONMENT_MAPS environmentMaps;
    uint32_t mainFramebuffer = 0;
    VOLUMETRIC_LIGHTING::DATA volumetricLighting;
    DEPTH_OF_FIELD::DATA depthOfField;
    NINE_TARGET_DATA nineTargets;
    FIVE_TARGET_DATA fiveTargets;

    void SetViewer(GENERICVIEWER* owner);
    // Stores the viewer; with the environment flag, binds the environment maps
    // and the colour texture of the set's last target (unit 17) through the
    // viewer's device.
    void BindSharedTextures(GENERICVIEWER* owner);
    // Same, with the device given (the viewer's own).
    void BindSharedTextures(GENERICVIEWER* owner, GX_DEVICE* device);
};

} // namespace TAV::POSTPROCESS

//-------------------------------------------------------------------------
// [SECTION] Viewer resource record
//-------------------------------------------------------------------------

struct VIEWER_RESOURCE_ENTRY {
    DYN_ARRAY<uint8_t> arrays[3];
    GX_IMAGE image = {}; // owns image.pixels (common heap)
};

struct VIEWER_RESOURCE_ARRAYS {
    DYN_ARRAY<uint8_t> arrays[3];
};

struct VIEWER_RESOURCES {
    VIEWER_RESOURCES();
    VIEWER_RESOURCES(const VIEWER_RESOURCES&) = delete;
    VIEWER_RESOURCES& operator=(const VIEWER_RESOURCES&) = delete;
    ~VIEWER_RESOURCES() { Release(); }

    DYN_ARRAY<VIEWER_RESOURCE_ENTRY*> entries;
    int32_t slots[8] = {};
    int32_t unsetSlots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t word = 0;
    uint8_t table[4000] = {};
    GX_RENDER_TARGET_SET targetSet;
    VIEWER_RESOURCE_ARRAYS* owned = nullptr;

    // Frees the owned record, every entry with its arrays and pixels, and the
    // arrays; safe to call twice.
    void Release();
};
