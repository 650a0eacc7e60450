// Depth and stencil bits of the depth formats.
#include "render/scene/depth_format.h"

#include "shell/gl/gx_device.h"

// Maps an OpenGL internal format to its bit counts with one switch: a combined format fills both
// fields, as GL_DEPTH24_STENCIL8 gives {24, 8}, and the others leave the missing part at 0.
DEPTH_FORMAT_BITS DepthFormatBits(uint32_t format)
{
    switch (format) {
    case GL_DEPTH_COMPONENT16: return {16, 0};
    case GL_DEPTH_COMPONENT24: return {24, 0};
    case GL_DEPTH_COMPONENT32:
    case GL_DEPTH_COMPONENT32F: return {32, 0};
    case GL_DEPTH24_STENCIL8: return {24, 8};
    case GL_DEPTH32F_STENCIL8: return {32, 8};
    case GL_STENCIL_INDEX1: return {0, 1};
    case GL_STENCIL_INDEX4: return {0, 4};
    case GL_STENCIL_INDEX8: return {0, 8};
    case GL_STENCIL_INDEX16: return {0, 16};
    default: return {0, 0};
    }
}
