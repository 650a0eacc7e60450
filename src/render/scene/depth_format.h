// Depth and stencil bits of an OpenGL depth or stencil internal format.
#pragma once

#include <cstdint>

struct DEPTH_FORMAT_BITS {
    int32_t depthBits;
    int32_t stencilBits;
};

// {0, 0} for a format that is neither.
DEPTH_FORMAT_BITS DepthFormatBits(uint32_t format);
