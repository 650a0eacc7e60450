// Caster footprints of the shadow focus: the convex hull of a caster box's
// corners dropped along the light onto the ground, and its clipping against
// the focus quad, which marks the quad's edges that the footprint holds and
// collects the footprint's part inside the quad as points.
#pragma once

#include "render/scene/shadow_focus.h"

constexpr int32_t kFootprintHullCapacity = 6;

// 1 with the counter-clockwise hull (3 to 6 points); 0 when fewer than three
// distinct corners remain, the hull would need more than six points, or the
// light has no downward part (y = 0).
int32_t BuildCasterFootprintHull(const SHADOW_CASTER_BOX_t& box, const VEC3D& light, double h,
                                 GROUND_POINT_t hull[kFootprintHullCapacity], int32_t* count);
// One caster against the quad: fixes the edges meeting at quad corners inside
// the footprint and the edges its boundary crosses, and leaves in the record
// the crossing points and the footprint corners inside the quad. A caster
// without a hull leaves the record untouched.
void ClipFootprintAgainstFocus(GX_DEVICE* device, const GROUND_POINT_t quad[4], const SHADOW_CASTER_BOX_t& box,
                               const VEC3D& light, double h, FOCUS_CLIP_t* record, int32_t draw);
void ClipHullAgainstQuad(const GROUND_POINT_t quad[4], const GROUND_POINT_t* hull, int32_t count,
                         FOCUS_CLIP_t* record);
// The crossings (0 to 2) of A->B with the quad's edges, each edge's end
// excluded so that a shared corner counts once.
int32_t ClipSegmentAgainstQuad(const GROUND_POINT_t quad[4], const GROUND_POINT_t& A, const GROUND_POINT_t& B,
                               FOCUS_CLIP_t* record);
