// The frame's depth convention. Reversed depth (clear to 0, GL_GREATER, clip
// depth 0 to 1) needs glClipControl, which OpenGL 4.5 and GL_ARB_clip_control
// provide; the entry point is looked up once per process. Without it a
// reversed frame falls back to the normal convention (clear to 1, GL_LEQUAL)
// and says so once in the log: calling the missing entry is never an option.
#pragma once

#include <cstdint>

struct GX_DEVICE;

using GL_CLIP_CONTROL_FN = void (*)(uint32_t origin, uint32_t depth);

// The process's glClipControl, looked up at the first call with the device's
// context current; null when the driver has neither OpenGL 4.5 nor the
// extension.
GL_CLIP_CONTROL_FN ClipControlEntry(GX_DEVICE& device);
// For the tests: with `missing` the process behaves as if the driver had no
// clip control; without, the entry is looked up again at the next call.
void SetClipControlMissing(bool missing);

// Sets the depth convention of a frame; returns the reversed flag in effect
// (0 when reversed depth was asked for without clip control). Without clip
// control and without reversed depth the depth state is left alone.
int32_t ApplyDepthConvention(GX_DEVICE& device, int32_t reversed);
