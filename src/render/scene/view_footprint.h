// The view's footprint on the ground: where the view frustum's side faces
// meet the ground plane y = h (the view ground points), how far towards the
// eye shadows of casters between h and top can reach the visible ground (the
// inner points), and the heading-aligned rectangle around both, the first
// focus quad.
#pragma once

#include "render/scene/shadow_focus.h"

// The near and far rectangles of the frustum, corners 0 top left, 1 top
// right, 2 bottom right, 3 bottom left as the camera sees them; dir is the
// unit viewing direction. False (outputs untouched) when eye and target
// coincide or the direction is vertical (no right vector).
bool ComputeViewFrustumCorners(const VEC3D& eye, const VEC3D& target, double roll, double tanX, double tanY,
                               double nearDistance, double farDistance, VEC3D* dir, VEC3D nearCorners[4],
                               VEC3D farCorners[4]);
// The ground points of one side face, bounded by the edges An->Af and
// Bn->Bf: an edge that meets the ground within its length gives its crossing,
// the other then lies on the far edge's line (or is its far corner dropped
// along the light). 1 when at least one edge meets the ground within its
// length.
int32_t TraceFrustumSideOnGround(const VEC3D& An, const VEC3D& Bn, const VEC3D& Af, const VEC3D& Bf,
                                 const VEC3D& light, double h, GROUND_POINT_t* outA, GROUND_POINT_t* outB);
// Fills the record's leftFaceFlag, view, inner and quad (ground and top must
// be set). False when the viewing direction is vertical or zero: the heading
// is undefined and the record's ground fields are not written.
bool ComputeViewGroundFootprint(GX_DEVICE* device, int32_t draw, const VEC3D& eye, const VEC3D& target, double roll,
                                double tanX, double tanY, double nearDistance, double farDistance, const VEC3D& light,
                                GX_SHADOW_FOCUS_t* focus);
