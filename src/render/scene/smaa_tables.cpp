// The anti-aliasing look-up tables (layout in smaa_tables.h). A run of edge
// pixels is read as a stair of the true outline: at an end with a step the
// outline passes half a pixel off the edge, and it reaches the edge itself
// half-way along the run; an end without a step, or with steps on both
// sides, adds nothing. A pixel's shares are the areas between that line and
// the edge over the pixel's width, on either side.
//
// A diagonal staircase is read as a 45-degree outline through the middles of
// its steps: the pixel of a step keeps a corner triangle of legs 1/2 on the
// far side of it, 1/8 of the pixel, and so does its neighbour. Where the
// staircase turns into a longer step at an end, the true line leaves that
// outline: it passes half a step (along the diagonal's normal, in units of
// x + y) to one side at the turn, half a pixel beyond the run's last step,
// and meets the outline half-way along the run. A pixel's shares are its
// triangles under the line shifted so at the pixel's middle.
#include "render/scene/smaa_tables.h"

#include <cmath>

namespace {

// Height of the outline over the edge at an end with this shape.
double EndHeight(int32_t shape, double offset)
{
    if (shape == 1)
        return 0.5 + offset;
    if (shape == 3)
        return -0.5 + offset;
    return 0.0;
}

// Integral of max(h, 0) over [a, b] for h linear from ha to hb.
double PositivePart(double a, double ha, double b, double hb)
{
    if (b <= a)
        return 0.0;
    if (ha >= 0.0 && hb >= 0.0)
        return 0.5 * (ha + hb) * (b - a);
    if (ha <= 0.0 && hb <= 0.0)
        return 0.0;
    const double zero = a + (b - a) * ha / (ha - hb);
    return ha > 0.0 ? 0.5 * ha * (zero - a) : 0.5 * hb * (b - zero);
}

double Clamp01(double v)
{
    return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

} // namespace

double SmaaSubsampleOffset(int32_t index)
{
    static const double kOffsets[7] = {0.0, -0.25, 0.25, -0.125, 0.125, -0.375, 0.375};
    return index >= 0 && index < 7 ? kOffsets[index] : 0.0;
}

SMAA_SHARES SmaaRunShares(int32_t startShape, int32_t endShape, double fromStart, double toEnd, double offset)
{
    const double length = fromStart + toEnd + 1.0;
    const double middle = 0.5 * length;
    const double h0 = EndHeight(startShape, offset), h1 = EndHeight(endShape, offset);
    // The line: h0 at 0 down to 0 at the middle, then 0 up to h1 at the end.
    auto height = [&](double t) { return t < middle ? h0 * (1.0 - t / middle) : h1 * (t / middle - 1.0); };
    const double a = fromStart, b = fromStart + 1.0;
    const double split = middle > a && middle < b ? middle : a;
    SMAA_SHARES s;
    const double pieces[2][2] = {{a, split}, {split, b}};
    for (const auto& piece : pieces) {
        const double ha = piece[0] == middle ? 0.0 : height(piece[0]);
        const double hb = piece[1] == middle ? 0.0 : height(piece[1]);
        s.pixelTakes += PositivePart(piece[0], ha, piece[1], hb);
        s.neighbourTakes += PositivePart(piece[0], -ha, piece[1], -hb);
    }
    s.pixelTakes = Clamp01(s.pixelTakes);
    s.neighbourTakes = Clamp01(s.neighbourTakes);
    return s;
}

SMAA_SHARES SmaaDiagonalShares(int32_t startShape, int32_t endShape, double fromStart, double toEnd, double offset)
{
    auto endShift = [](int32_t shape) { return shape == 1 ? 0.5 : shape == 2 ? -0.5 : 0.0; };
    const double length = fromStart + toEnd + 1.0;
    // The shift runs from the turn half a pixel before the first step to
    // the one half a pixel after the last.
    const double middle = 0.5 * (length + 1.0), t = fromStart + 1.0;
    const double d0 = endShift(startShape), d1 = endShift(endShape);
    const double shift = (t < middle ? d0 * (1.0 - t / middle) : d1 * (t / middle - 1.0)) + offset;
    const double toPixel = Clamp01(0.5 + shift), toNeighbour = Clamp01(0.5 - shift);
    SMAA_SHARES s;
    s.pixelTakes = 0.5 * toPixel * toPixel;
    s.neighbourTakes = 0.5 * toNeighbour * toNeighbour;
    return s;
}

int32_t SmaaSearchKept(bool forward, int32_t runCode, int32_t crossCode)
{
    const bool runNear = runCode >= 3, runFar = runCode == 1 || runCode == 4;
    const bool crossNear = crossCode / 3 > 0, crossFar = crossCode % 3 > 0;
    if (forward)
        return (crossNear || !runNear) ? 0 : (crossFar || !runFar) ? 1 : 2;
    return !runNear ? 0 : (crossNear || !runFar) ? 1 : 2;
}

std::vector<uint8_t> BuildSmaaAreaTable()
{
    std::vector<uint8_t> table(size_t(kSmaaAreaWidth) * kSmaaAreaHeight * 2, 0);
    auto put = [&table](int32_t x, int32_t y, const SMAA_SHARES& s) {
        uint8_t* texel = &table[(size_t(y) * kSmaaAreaWidth + size_t(x)) * 2];
        texel[0] = uint8_t(std::lround(s.pixelTakes * 255.0));
        texel[1] = uint8_t(std::lround(s.neighbourTakes * 255.0));
    };
    static const int32_t kShapes[4] = {0, 1, 3, 4};
    for (int32_t sub = 0; sub < 7; ++sub) {
        const double offset = SmaaSubsampleOffset(sub);
        for (int32_t start : kShapes)
            for (int32_t end : kShapes)
                for (int32_t j = 0; j < 16; ++j)
                    for (int32_t i = 0; i < 16; ++i)
                        put(16 * start + i, 80 * sub + 16 * end + j,
                            SmaaRunShares(start, end, double(i * i), double(j * j), offset));
        for (int32_t start = 0; start < 3; ++start)
            for (int32_t end = 0; end < 3; ++end)
                for (int32_t j = 0; j < 16; ++j)
                    for (int32_t i = 0; i < 16; ++i)
                        put(80 + 16 * start + i, 80 * sub + 16 * end + j,
                            SmaaDiagonalShares(start, end, double(i), double(j), offset));
    }
    return table;
}

std::vector<uint8_t> BuildSmaaSearchTable()
{
    std::vector<uint8_t> table(size_t(kSmaaSearchWidth) * kSmaaSearchHeight, 0);
    for (int32_t forward = 0; forward < 2; ++forward)
        for (int32_t run = 0; run <= 4; ++run)
            for (int32_t cross = 0; cross <= 8; ++cross)
                table[size_t(run) * kSmaaSearchWidth + size_t(cross + 16 * forward)] =
                    uint8_t(127 * SmaaSearchKept(forward != 0, run, cross));
    return table;
}
