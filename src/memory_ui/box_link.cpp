// Links between node boxes: border points, the straight and curved forms,
// and their drawing.
//
// Index of this file:
// [SECTION] Geometry
// [SECTION] Drawing
#include "memory_ui/box_link.h"

#include "memory_ui/concept_graph.h"

#include <algorithm>
#include <cmath>

//-------------------------------------------------------------------------
// [SECTION] Geometry
//-------------------------------------------------------------------------

namespace {

// A dot's centre lies one radius plus the gap from its border and the line begins two radii plus
// the gap away, so the line meets the dot's outer edge. With a gap of 2, the dot covers pixels 2
// to 12 and the line starts at 12.
constexpr float kDotRadius = 5.0f;
constexpr float kHalfPi = 1.57079632679489661923f;

// Zero for equal coordinates, which makes BoxBorderPoint keep the centre's own coordinate on that
// axis.
float Sign(float v)
{
    return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
}

// The unit vector, or the vector itself when it has no length.
ImVec2 Unit(ImVec2 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? ImVec2(v.x / length, v.y / length) : v;
}

// With screen y down, a positive angle turns clockwise to the eye: (1, 0) turned by pi/2 becomes
// (0, 1), which points down.
ImVec2 Turned(ImVec2 v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return ImVec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

ImVec2 Along(ImVec2 from, ImVec2 direction, float distance)
{
    return ImVec2(from.x + distance * direction.x, from.y + distance * direction.y);
}

} // namespace

// The arctangent keeps the slope but loses which end comes first, so BoxBorderPoint must recover
// the side from the points themselves. From (0, 0) to (10, -10) and back again both give pi/4.
float SegmentAngle(ImVec2 from, ImVec2 to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Handled apart because the division below would give an infinity, or NaN when the points
    // coincide.
    if (dx == 0.0f)
        return -dy > 0.0f ? kHalfPi : -dy < 0.0f ? -kHalfPi : 0.0f;
    return std::atan(-dy / dx);
}

// Index 0 already bends by pi/14, about 12.9 degrees, and index 6 reaches pi/2. Index -1 gives no
// bend, and lower ones bend to the other side.
float CurveBend(int32_t curveIndex)
{
    return static_cast<float>((curveIndex + 1) * (3.14159265358979323846 / 2.0) / 7.0);
}

void CurveControlPoints(ImVec2 a, ImVec2 b, int32_t curveIndex, ImVec2* control1, ImVec2* control2)
{
    const ImVec2 span(b.x - a.x, b.y - a.y);
    const ImVec2 d = Unit(span);
    const float third = std::sqrt(span.x * span.x + span.y * span.y) / 3.0f;
    const float bend = CurveBend(curveIndex);
    const ImVec2 out = Turned(ImVec2(third * d.x, third * d.y), bend);
    // The opposite sign of the bend puts both control points on the same side of the chord, giving
    // an arch and not an S. For a = (0, 0), b = (30, 0) and index 6, a third is 10 and the control
    // points are (0, 10) and (30, 10).
    const ImVec2 back = Turned(ImVec2(-third * d.x, -third * d.y), -bend);
    *control1 = ImVec2(a.x + out.x, a.y + out.y);
    *control2 = ImVec2(b.x + back.x, b.y + back.y);
}

// Only the choice of distance uses the turn; the direction stays theta. A 40 by 20 box without
// turn gives 20 at theta 0, about 14.1 at pi/4 and 10 at pi/2.
ImVec2 BoxBorderPoint(ImVec2 centre, ImVec2 size, float theta, float turn, ImVec2 towards)
{
    const float halfWidth = size.x * 0.5f;
    const float halfHeight = size.y * 0.5f;
    const float s = std::sin(theta - turn);
    // A segment along the box's own axis never reaches the top or bottom.
    const float r = s == 0.0f ? halfWidth : std::min(halfWidth, std::fabs(halfHeight / s));
    // The absolute values drop the sign of theta, and the signs of the offset to the other point
    // then select the quadrant.
    return ImVec2(centre.x + Sign(towards.x - centre.x) * std::fabs(r * std::cos(theta)),
                  centre.y + Sign(towards.y - centre.y) * std::fabs(r * std::sin(theta)));
}

BOX_LINK_GEOMETRY ComputeBoxLink(const ImVec2 reference[2], ImVec2 a, ImVec2 b, ImVec2 sizeA, ImVec2 sizeB,
                                 bool curved, int32_t curveIndex, float gap, float turnB)
{
    BOX_LINK_GEOMETRY link;
    // A non-zero index forces the curved form even when the flag is false; the flag alone gives
    // the curve of index 0.
    link.curved = (curved || curveIndex != 0) ? 1 : 0;
    const float theta = SegmentAngle(a, b);
    // Coincident centres give no side to leave by, so both border points stay on the centre,
    // hasLine becomes 0 and every offset below is zero.
    const bool coincident = a.x == b.x && a.y == b.y;
    link.borderB = coincident ? b : BoxBorderPoint(b, sizeB, theta, turnB, a);
    // When reference runs along the link itself, theta minus this turn is 0 and the border point
    // of a lies half a width out.
    const float turnA = link.curved ? 0.0f : SegmentAngle(reference[0], reference[1]);
    link.borderA = coincident ? a : BoxBorderPoint(a, sizeA, theta, turnA, b);
    const ImVec2 span(link.borderB.x - link.borderA.x, link.borderB.y - link.borderA.y);
    link.hasLine = (span.x != 0.0f || span.y != 0.0f) ? 1 : 0;
    const ImVec2 d = Unit(span);
    if (link.curved) {
        link.bend = CurveBend(curveIndex);
        CurveControlPoints(link.borderA, link.borderB, curveIndex, &link.control1, &link.control2);
        // A Bezier curve leaves its end towards the control point, so the dots and line ends are
        // moved along these directions and not along the chord.
        const ImVec2 u = Unit(ImVec2(link.control1.x - link.borderA.x, link.control1.y - link.borderA.y));
        const ImVec2 w = Unit(ImVec2(link.control2.x - link.borderB.x, link.control2.y - link.borderB.y));
        link.lineStart = Along(link.borderA, u, 2.0f * kDotRadius + gap);
        link.lineEnd = Along(link.borderB, w, 2.0f * kDotRadius + gap);
        link.dotA = Along(link.borderA, u, kDotRadius + gap);
        link.dotB = Along(link.borderB, w, kDotRadius + gap);
    } else {
        link.lineStart = Along(link.borderA, d, 2.0f * kDotRadius + gap);
        // Negative because d points from a to b and this end must move back towards a; in the
        // curved form w already points away from b.
        link.lineEnd = Along(link.borderB, d, -(2.0f * kDotRadius + gap));
        link.dotA = Along(link.borderA, d, kDotRadius + gap);
        link.dotB = Along(link.borderB, d, -(kDotRadius + gap));
    }
    return link;
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

void DrawBoxLinkGeometry(ImDrawList* list, const BOX_LINK_GEOMETRY& link, uint32_t colour, float thickness)
{
    const float width = 0.1f * thickness;
    // The curved form leaves the channels alone and draws on whichever one is current.
    if (link.curved) {
        if (link.hasLine)
            list->AddBezierCubic(link.lineStart, link.control1, link.control2, link.lineEnd, colour, width);
        list->AddCircleFilled(link.dotA, kDotRadius, colour, 12);
        list->AddCircleFilled(link.dotB, kDotRadius, colour, 12);
        return;
    }
    // Links lie under the nodes: channel 0 while the list is split.
    const bool split = list->_Splitter._Count > 1;
    // Saved so that the caller's channel is current again before the dot at b is drawn; that dot
    // therefore does not go under the nodes with the rest.
    const int previous = list->_Splitter._Current;
    if (split)
        list->ChannelsSetCurrent(0);
    list->AddCircleFilled(link.dotA, kDotRadius, colour, 12);
    if (link.hasLine)
        list->AddLine(link.lineStart, link.lineEnd, colour, width);
    if (split)
        list->ChannelsSetCurrent(previous);
    list->AddCircleFilled(link.dotB, kDotRadius, colour, 12);
}

void CONCEPT_GRAPH::DrawBoxLink(ImDrawList* list, const ImVec2 reference[2], ImVec2 a, ImVec2 b, ImVec2 sizeA,
                                ImVec2 sizeB, bool curved, int32_t curveIndex, uint32_t colour, float thickness,
                                float gap, float turnB)
{
    const BOX_LINK_GEOMETRY link = ComputeBoxLink(reference, a, b, sizeA, sizeB, curved, curveIndex, gap, turnB);
    DrawBoxLinkGeometry(list, link, colour, thickness);
}
