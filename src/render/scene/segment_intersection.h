// Exact crossing test of two segments on a signed 32-bit integer grid, and
// its wrappers for ground points (1/1024-unit fixed point).
//
// The test uses 64-bit products of 32-bit coordinate differences and no
// division: a crossing found here is never a floating-point near-miss, and a
// crossing exactly on a corner shared by two consecutive edges is counted by
// one of them only (SEGX_OPEN_END_2). The caller divides t_num by den once,
// for accepted crossings.
#pragma once

#include "render/scene/shadow_focus.h"

#include <cstdint>

struct IPOINT2_t {
    int32_t x;
    int32_t y;
};

// Option bits. The first segment is P->Q (parameter t), the second E->F (s).
constexpr uint32_t SEGX_COLLINEAR_OVERLAP = 0x01; // collinear overlapping segments intersect
constexpr uint32_t SEGX_DIRECTED = 0x02;          // only when Q is not left of E->F
constexpr uint32_t SEGX_OPEN_START_1 = 0x04;      // t > 0
constexpr uint32_t SEGX_OPEN_END_1 = 0x08;        // t < 1
constexpr uint32_t SEGX_OPEN_START_2 = 0x10;      // s > 0
constexpr uint32_t SEGX_OPEN_END_2 = 0x20;        // s < 1

// Ground coordinates beyond this many units do not fit the fixed-point grid.
constexpr double kSegmentFixedRange = 1048576.0;

// 0: no intersection under the options. A proper crossing returns +1 when Q
// is not on the positive side of E->F (cross(Q - E, U) <= 0), else -1, with
// t = t_num / den and s = s_num / den. An accepted collinear overlap returns
// +1 with den = 0 (t_num and s_num unset). V = Q - P and U = F - E.
int32_t IntersectSegmentsExact(IPOINT2_t P, IPOINT2_t Q, IPOINT2_t E, IPOINT2_t F, uint32_t options, int64_t* tNum,
                               int64_t* den, int64_t* sNum, IPOINT2_t V, IPOINT2_t U);
// The exact test with V and U formed here; s_num is dropped.
int32_t IntersectSegmentsInt(IPOINT2_t P, IPOINT2_t Q, IPOINT2_t E, IPOINT2_t F, uint32_t options, int64_t* tNum,
                             int64_t* den);
// Ground points rounded to the 1/1024 grid (ties to even); a nonzero result
// always has den >= 0. A coordinate that is not finite or lies at or beyond
// kSegmentFixedRange gives 0 (logged once per process): its grid
// differences would not fit 32 bits.
int32_t IntersectSegmentsFixed(const GROUND_POINT_t& P, const GROUND_POINT_t& Q, const GROUND_POINT_t& E,
                               const GROUND_POINT_t& F, uint32_t options, int64_t* tNum, int64_t* den);
// The fixed-point test on points already on the grid (den made >= 0).
int32_t IntersectSegmentsGrid(IPOINT2_t P, IPOINT2_t Q, IPOINT2_t E, IPOINT2_t F, uint32_t options, int64_t* tNum,
                              int64_t* den);
// The one log line for ground points off the grid.
void LogGroundPointOutOfRange();
// The grid point of a ground point (x from z, y from x); false when a
// coordinate is out of range.
bool GroundPointToFixed(const GROUND_POINT_t& point, IPOINT2_t* out);
