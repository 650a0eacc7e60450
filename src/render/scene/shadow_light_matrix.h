// The light matrix of the trapezoidal shadow map: light projection x light
// view, fitted so that the focus quad and the casters' height range fill the
// shadow map's clip cube.
#pragma once

#include "core/matrix.h"
#include "render/scene/shadow_focus.h"

// Rotates the light to look along -z with the focus's far edge Q3-Q2 along
// x, scales the quad into [-1, 1], shears the ground into the plane z = 1
// and the side edges symmetric about x = 0, and moves Q3-Q2 to y = -1. With
// zeroToOne the depth goes to [0, 1] instead of [-1, 1]. 1 with the matrix
// in out; 0, out untouched, for a degenerate focus (a divisor of 0: corners
// sharing a coordinate after a step, no height range, a light along the
// ground) or a result that is not finite.
int32_t ShadowLightMatrix(MAT4D* out, const GX_SHADOW_FOCUS_t& focus, const VEC3D& light, int32_t zeroToOne);
