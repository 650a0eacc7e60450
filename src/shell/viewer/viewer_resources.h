// The viewer's resource record: entries of byte arrays with a decoded image
// each, an owned record of arrays, the slot tables and the target set; freed
// with the viewer.
#pragma once

#include "core/dyn_array.h"
#include "shell/gl/png_image.h"
#include "shell/gl/render_target.h"

#include <cstdint>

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
