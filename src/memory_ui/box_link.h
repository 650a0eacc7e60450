// Links between node boxes: the segment between two box centres clipped to
// the boxes' borders, drawn straight or as a cubic Bezier curve bent by an
// angle that grows with a curve index, with a dot at each end.
//
// Index of this file:
// [SECTION] Geometry
// [SECTION] Drawing
//
// The geometry is computed apart from the drawing, so that it can be checked
// without a window.
#pragma once

#include "imgui.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Geometry
//-------------------------------------------------------------------------

// Where a box link's parts go, in screen pixels.
struct BOX_LINK_GEOMETRY {
    ImVec2 borderA{0.0f, 0.0f}; // the border points of both boxes on the segment
    ImVec2 borderB{0.0f, 0.0f};
    int32_t curved = 0;
    // 0 when the border points coincide: the link has no direction, and only
    // its end dots are drawn.
    int32_t hasLine = 0;
    float bend = 0.0f; // curved form: the angle of each control point off the segment
    ImVec2 control1{0.0f, 0.0f};
    ImVec2 control2{0.0f, 0.0f};
    ImVec2 lineStart{0.0f, 0.0f};
    ImVec2 lineEnd{0.0f, 0.0f};
    ImVec2 dotA{0.0f, 0.0f};
    ImVec2 dotB{0.0f, 0.0f};
};

// atan(-dy / dx) of the segment (screen y down): +-pi/2 when vertical, 0 when
// the points coincide.
float SegmentAngle(ImVec2 from, ImVec2 to);

// The bend of a curved link of that curve index: (k + 1) (pi/2) / 7, computed
// in double precision.
float CurveBend(int32_t curveIndex);

// The control points of a curved link from a to b: a third of the chord from
// each end, turned by +bend about a and by -bend about b.
void CurveControlPoints(ImVec2 a, ImVec2 b, int32_t curveIndex, ImVec2* control1, ImVec2* control2);

// The border point of a box of that full size and turn, centred at centre,
// on a segment of angle theta (screen y down, theta = atan(-dy / dx)),
// moved towards the other point. The distance is the half width, or less
// where the segment leaves through the top or bottom side.
ImVec2 BoxBorderPoint(ImVec2 centre, ImVec2 size, float theta, float turn, ImVec2 towards);

// The link from the box at a to the box at b. reference is the segment whose
// angle turns box a in the straight form; curveIndex and the curved flag
// choose the form; gap is the room between a border and its dot.
BOX_LINK_GEOMETRY ComputeBoxLink(const ImVec2 reference[2], ImVec2 a, ImVec2 b, ImVec2 sizeA, ImVec2 sizeB,
                                 bool curved, int32_t curveIndex, float gap, float turnB);

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

// Draws the link into the draw list (the straight form's dot and line on
// channel 0 while the list's channels are split); thickness in tenths of a
// pixel.
void DrawBoxLinkGeometry(ImDrawList* list, const BOX_LINK_GEOMETRY& link, uint32_t colour, float thickness);
