// The focus trapezoid: a tighter replacement of the heading rectangle around
// the view ground points and the inner points, and the intersection of two
// ground lines.
#pragma once

#include "render/scene/shadow_focus.h"

// The crossing of the lines (P, D) and (R, E); false (X untouched) when they
// are parallel.
bool IntersectLines2D(const GROUND_POINT_t& P, const GROUND_POINT_t& D, const GROUND_POINT_t& R,
                      const GROUND_POINT_t& E, GROUND_POINT_t* X);
// Replaces the rectangle by the view ground quad when it holds every inner
// point, else by a trapezoid on the rectangle's reference side and its
// opposite, made symmetric about the reference side's bisector. P and J are
// the view and inner points in counter-clockwise order. The rectangle stays
// when leftFaceFlag is 0, when no side or more than one lies on a view edge,
// when a needed common tangent does not exist, or when two consecutive lines
// have no crossing.
void FitFocusTrapezoid(GROUND_POINT_t quad[4], const GROUND_POINT_t* const P[4], const GROUND_POINT_t* const J[4],
                       int32_t leftFaceFlag);
