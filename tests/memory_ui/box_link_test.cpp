// Links between node boxes: border points of horizontal, vertical and
// diagonal segments, the bend of curved links, coincident centres, and what
// the drawing adds to a draw list.
#include "memory_ui/box_link.h"

#include "memory_ui/concept_graph.h"
#include "memory_ui_fixture.h"

#include <cmath>

namespace {

// The largest bend in the table of curved links below: index 6 reaches exactly this quarter turn.
constexpr float kHalfPi = 1.57079632679489661923f;
const ImVec2 kNoReference[2] = {ImVec2(0.0f, 0.0f), ImVec2(1.0f, 0.0f)};

float Distance(ImVec2 a, ImVec2 b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// The angle from direction u to direction v.
float AngleBetween(ImVec2 u, ImVec2 v)
{
    // Cross product over dot product, so the result is signed and neither vector needs unit
    // length. From (1, 0) to (0, 1) it gives atan2(1, 0), a positive quarter turn, which looks
    // clockwise on a screen whose y grows downwards.
    return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
}

} // namespace

TEST(BOX_LINK, BorderPointsOfStraightLinks)
{
    // The sizes are full widths and heights, so a border lies half a size from its centre. With
    // width 100 and centres at 0 and 300 the borders are at 50 and 250; with height 20 and centres
    // at 0 and 200 they are at 10 and 190.
    struct CASE {
        const char* what;
        ImVec2 a;
        ImVec2 b;
        ImVec2 size;
        ImVec2 borderA;
        ImVec2 borderB;
    } cases[] = {
        {"horizontal: the vertical sides", {0.0f, 0.0f}, {300.0f, 0.0f}, {100.0f, 20.0f}, {50.0f, 0.0f},
         {250.0f, 0.0f}},
        {"horizontal, right to left", {300.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 20.0f}, {250.0f, 0.0f},
         {50.0f, 0.0f}},
        {"vertical: the horizontal sides", {0.0f, 0.0f}, {0.0f, 200.0f}, {100.0f, 20.0f}, {0.0f, 10.0f},
         {0.0f, 190.0f}},
        {"vertical, upwards", {0.0f, 200.0f}, {0.0f, 0.0f}, {100.0f, 20.0f}, {0.0f, 190.0f}, {0.0f, 10.0f}},
    };
    for (const CASE& c : cases) {
        const BOX_LINK_GEOMETRY link = ComputeBoxLink(kNoReference, c.a, c.b, c.size, c.size, false, 0, 0.0f, 0.0f);
        EXPECT_NEAR(link.borderA.x, c.borderA.x, 1e-3f) << c.what;
        EXPECT_NEAR(link.borderA.y, c.borderA.y, 1e-3f) << c.what;
        EXPECT_NEAR(link.borderB.x, c.borderB.x, 1e-3f) << c.what;
        EXPECT_NEAR(link.borderB.y, c.borderB.y, 1e-3f) << c.what;
        EXPECT_EQ(link.curved, 0) << c.what;
        EXPECT_EQ(link.hasLine, 1) << c.what;
        // Dots touch the border plus gap, the line starts a dot further.
        EXPECT_NEAR(Distance(link.dotA, link.borderA), 5.0f, 1e-3f) << c.what;
        // Each end takes 10 units of the span. The horizontal borders are 200 apart and the
        // vertical ones 180, so room for a line remains in every case.
        EXPECT_NEAR(Distance(link.lineStart, link.borderA), 10.0f, 1e-3f) << c.what;
        EXPECT_NEAR(Distance(link.lineEnd, link.borderB), 10.0f, 1e-3f) << c.what;
    }
}

TEST(BOX_LINK, DiagonalEndsAtMostHalfTheWidthFromTheCentre)
{
    // On a square box a ray at 45 degrees meets the corner 70.7 from the centre, but the link must
    // still start within half the width, 50. The second angle is that case.
    const ImVec2 size(100.0f, 100.0f);
    const float angles[] = {0.3f, 0.785398f, 1.2f, 2.0f, -0.5f};
    for (float angle : angles) {
        // The sine is negated because screen y grows downwards, so a positive angle points up. At
        // 400 units the centres are far enough apart that the two ends, 50 each at most, cannot
        // meet.
        const ImVec2 b(400.0f * std::cos(angle), -400.0f * std::sin(angle));
        const BOX_LINK_GEOMETRY link =
            ComputeBoxLink(kNoReference, ImVec2(0.0f, 0.0f), b, size, size, false, 0, 0.0f, 0.0f);
        EXPECT_LE(Distance(link.borderA, ImVec2(0.0f, 0.0f)), 50.0f + 1e-3f) << "angle " << angle;
        EXPECT_LE(Distance(link.borderB, b), 50.0f + 1e-3f) << "angle " << angle;
        // On the segment, on the side of the other box.
        EXPECT_GT(link.borderA.x * b.x + link.borderA.y * b.y, 0.0f) << "angle " << angle;
    }
}

TEST(BOX_LINK, CurvedLinksBendByTheirIndex)
{
    // The bend is (index + 1) sevenths of a quarter turn. Index 0 is curved only because its flag
    // asks for it; indices 1 and 6 curve with the flag off.
    struct CASE {
        int32_t index;
        bool curvedFlag;
        float bend;
    } cases[] = {
        {0, true, kHalfPi / 7.0f},
        {1, false, 2.0f * kHalfPi / 7.0f},
        {6, false, kHalfPi},
    };
    const ImVec2 a(0.0f, 0.0f);
    const ImVec2 b(300.0f, 0.0f);
    // Half of the width 40 puts the borders at x = 20 and x = 280, a span of 260, so each control
    // point is expected about 86.67 from its border.
    const ImVec2 size(40.0f, 20.0f);
    for (const CASE& c : cases) {
        const BOX_LINK_GEOMETRY link = ComputeBoxLink(kNoReference, a, b, size, size, c.curvedFlag, c.index, 2.0f, 0.0f);
        EXPECT_EQ(link.curved, 1) << "index " << c.index;
        EXPECT_NEAR(link.bend, c.bend, 1e-6f) << "index " << c.index;
        const ImVec2 d(1.0f, 0.0f);
        const ImVec2 out(link.control1.x - link.borderA.x, link.control1.y - link.borderA.y);
        const ImVec2 back(link.control2.x - link.borderB.x, link.control2.y - link.borderB.y);
        EXPECT_NEAR(AngleBetween(d, out), c.bend, 1e-4f) << "index " << c.index;
        // Seen from b the angle has the opposite sign, which puts both control points on the same
        // side of the segment. With equal signs the curve would be an S and not a single arc.
        EXPECT_NEAR(AngleBetween(ImVec2(-1.0f, 0.0f), back), -c.bend, 1e-4f) << "index " << c.index;
        // A third of the span from each border.
        EXPECT_NEAR(Distance(link.control1, link.borderA), (280.0f - 20.0f) / 3.0f, 1e-3f) << "index " << c.index;
        // The gap of 2 passed above adds to the 5 that a dot keeps from the border.
        EXPECT_NEAR(Distance(link.dotA, link.borderA), 7.0f, 1e-3f) << "index " << c.index;
    }
}

TEST(BOX_LINK, CoincidentCentresGiveDotsAndNoLine)
{
    const ImVec2 centre(50.0f, 60.0f);
    for (bool curved : {false, true}) {
        const BOX_LINK_GEOMETRY link =
            ComputeBoxLink(kNoReference, centre, centre, ImVec2(40.0f, 20.0f), ImVec2(40.0f, 20.0f), curved, 0, 0.0f, 0.0f);
        EXPECT_EQ(link.hasLine, 0) << (curved ? "curved" : "straight");
        // Normalising a direction of length zero would give NaN, and hasLine alone would not show
        // it, so the points themselves are checked.
        for (ImVec2 p : {link.borderA, link.borderB, link.dotA, link.dotB, link.lineStart, link.lineEnd, link.control1})
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << (curved ? "curved" : "straight");
    }
    // Overlapping boxes whose border points meet.
    const BOX_LINK_GEOMETRY touching = ComputeBoxLink(kNoReference, ImVec2(0.0f, 0.0f), ImVec2(100.0f, 0.0f),
                                                      ImVec2(100.0f, 20.0f), ImVec2(100.0f, 20.0f), false, 0, 0.0f,
                                                      0.0f);
    // Here the centres are 100 apart and a direction exists, but both borders fall on x = 50, so
    // nothing is left to draw between them.
    EXPECT_EQ(touching.hasLine, 0);
}

// Adds nothing to the fixture; it gives the drawing tests a suite name of their own, since TEST
// and TEST_F cannot share one.
class BOX_LINK_DRAW_TEST : public MEMORY_UI_TEST {};

TEST_F(BOX_LINK_DRAW_TEST, DrawingAddsFiniteVerticesAndNoLineWithoutDirection)
{
    struct CASE {
        const char* what;
        ImVec2 a;
        ImVec2 b;
        bool curved;
    } cases[] = {
        {"straight", {20.0f, 20.0f}, {300.0f, 200.0f}, false},
        {"curved", {20.0f, 20.0f}, {300.0f, 200.0f}, true},
        {"coincident", {100.0f, 100.0f}, {100.0f, 100.0f}, false},
    };
    int vertices[3] = {};
    int i = 0;
    for (const CASE& c : cases) {
        WindowFrame([&] {
            ImDrawList* list = ImGui::GetWindowDrawList();
            // The window's draw list may already hold vertices of its own, so only the growth from
            // here on is counted and checked.
            const int before = list->VtxBuffer.Size;
            CONCEPT_GRAPH::DrawBoxLink(list, kNoReference, c.a, c.b, ImVec2(40.0f, 20.0f), ImVec2(40.0f, 20.0f),
                                       c.curved, 0, 0xFF0000FFu, 10.0f, 0.0f, 0.0f);
            // Stored before the vertices are checked: a failing ASSERT leaves only the lambda, and
            // the comparisons after the loop still need this count.
            vertices[i] = list->VtxBuffer.Size - before;
            for (int v = before; v < list->VtxBuffer.Size; ++v)
                ASSERT_TRUE(std::isfinite(list->VtxBuffer[v].pos.x) && std::isfinite(list->VtxBuffer[v].pos.y))
                    << c.what;
        });
        ++i;
    }
    // The coincident case draws dots alone and so serves as the baseline for the other two.
    EXPECT_GT(vertices[0], vertices[2]) << "a line adds vertices beyond the two dots";
    EXPECT_GT(vertices[1], vertices[0]) << "a curve has more vertices than a line";
    EXPECT_GT(vertices[2], 0) << "the dots";
}
