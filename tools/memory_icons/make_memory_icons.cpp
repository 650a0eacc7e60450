// Draws the two pictures of the memory viewer's description windows: the
// kernel button of the concept window (a nucleus in two crossed orbits) and
// the concept button of the relation window (two nodes joined by an arrow).
// Each is a 64 x 64 RGBA PNG made of plain shapes, written with zlib at a
// fixed compression level, so that the same program writes the same bytes.
//
//     make_memory_icons <output folder>
// writes KernelIcon.png and RelationIcon.png into the folder.
//
// Index of this file:
// [SECTION] Canvas and shapes
// [SECTION] The two pictures
// [SECTION] Entry
#include "../common/shape_canvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

//-------------------------------------------------------------------------
// [SECTION] Canvas and shapes
//-------------------------------------------------------------------------

// A ring around an ellipse of half-axes (a, b) turned by angle: the points
// whose normalised distance to the centre lies within the width.
bool InOrbit(double x, double y, double cx, double cy, double a, double b, double angle, double width)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double u = (x - cx) * c + (y - cy) * s;
    const double v = -(x - cx) * s + (y - cy) * c;
    const double d = std::sqrt((u * u) / (a * a) + (v * v) / (b * b));
    // The ring's width in pixels, measured along the short axis.
    return std::fabs(d - 1.0) * b <= width * 0.5;
}

// The triangle (a, b, c): the same side of each edge.
bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    const double d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
    const double d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
    const double d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

//-------------------------------------------------------------------------
// [SECTION] The two pictures
//-------------------------------------------------------------------------

const RGBA kOutline = {0.08, 0.08, 0.10, 1.0};
const RGBA kOrbit = {0.55, 0.80, 1.00, 1.0};
const RGBA kNucleus = {1.00, 0.72, 0.25, 1.0};
const RGBA kNode = {0.45, 0.90, 0.55, 1.0};
const RGBA kArrow = {0.95, 0.95, 0.95, 1.0};

// A nucleus in two orbits crossing at right angles, each with its electron.
std::vector<uint8_t> KernelIcon()
{
    SHAPE_CANVAS canvas(kSize, kSize);
    const double c = kSize * 0.5;
    const double quarter = std::acos(0.0) * 0.5; // 45 degrees
    for (double angle : {quarter, -quarter})
        canvas.Fill(kOrbit, [&](double x, double y) { return InOrbit(x, y, c, c, 28.0, 11.0, angle, 3.0); });
    const double electron = 28.0 * std::cos(quarter);
    canvas.Fill(kOrbit, [&](double x, double y) { return InDisc(x, y, c + electron, c + electron, 4.5); });
    canvas.Fill(kOrbit, [&](double x, double y) { return InDisc(x, y, c - electron, c + electron, 4.5); });
    canvas.Fill(kOutline, [&](double x, double y) { return InDisc(x, y, c, c, 12.5); });
    canvas.Fill(kNucleus, [&](double x, double y) { return InDisc(x, y, c, c, 10.5); });
    return canvas.Bytes();
}

// Two nodes, the arrow from the first to the second between them.
std::vector<uint8_t> RelationIcon()
{
    SHAPE_CANVAS canvas(kSize, kSize);
    const double y = kSize * 0.5;
    canvas.Fill(kArrow, [&](double px, double py) { return InSegment(px, py, 20.0, y, 40.0, y, 4.0); });
    canvas.Fill(kArrow, [&](double px, double py) { return InTriangle(px, py, 38.0, y - 8.0, 38.0, y + 8.0, 49.0, y); });
    for (double cx : {11.0, 55.0}) {
        canvas.Fill(kOutline, [&](double px, double py) { return InDisc(px, py, cx, y, 9.5); });
        canvas.Fill(kNode, [&](double px, double py) { return InDisc(px, py, cx, y, 7.5); });
    }
    return canvas.Bytes();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entry
//-------------------------------------------------------------------------

int main(int argc, char** argv)
{
    const SHAPE_PICTURE icons[] = {{"KernelIcon.png", kSize, kSize, KernelIcon},
                                   {"RelationIcon.png", kSize, kSize, RelationIcon}};
    return WriteShapePictures(argc, argv, "make_memory_icons", icons);
}
