// How a UI frame takes its memory's lock: as a writer while the user's hand
// may act in it, as a reader once the window was left alone, so that an idle
// window's frames do not wake the memory's resting update passes.
#pragma once

#include "memory/model/memory_lock.h"

class GENERICVIEWER;

// How long after the last frame that showed input (or held a key or button)
// a frame still counts as the user's: a click's effects may run a frame or
// two later, from the frames its redraw asks for.
constexpr int64_t kFrameQuietAfterInputMs = 2000;

// MT_READ for a frame of a window left alone for kFrameQuietAfterInputMs
// (GUI::FrameLeftAloneFor), MT_WRITE otherwise and without a window.
MEMORY_TAKE FrameMemoryTake(const GENERICVIEWER* viewer);
