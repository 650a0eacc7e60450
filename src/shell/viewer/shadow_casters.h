// The shadow-caster box that a viewer's shadow-caster operation adds to the
// viewer's list before each shadow map: the scene renderer fits the shadow
// map's focus region to these boxes.
#pragma once

#include "core/vector.h"

// Corners 0-3 are one face ring, 4-7 the opposite one; corner i joins i + 4.
struct SHADOW_CASTER_BOX_t {
    VEC3D corners[8];
};
