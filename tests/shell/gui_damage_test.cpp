// The UI frame's damage between two frames' triangles: the box of what
// differs (in either frame), each triangle clipped to its rectangle, widened
// by a pixel and held inside the display. Expected boxes worked out by hand
// from the triangles' corners.
#include "shell/ui/gui_damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the box DamageBetween returns for two lists of triangles against boxes worked out by
// hand. A helper fills in one triangle, with one colour for its three corners and a clip rectangle
// starting at (0, 0). A table pairs a before list with an after list, and one loop runs each pair
// on a 100 x 100 display. List order matters to the result, not only which triangles are present.
GUI_DRAWN_TRIANGLE Triangle(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFF,
                            float clipRight = 100.0f, float clipBottom = 100.0f)
{
    GUI_DRAWN_TRIANGLE t{};
    const float corners[3][2] = {{x0, y0}, {x1, y1}, {x2, y2}};
    for (int k = 0; k < 3; ++k) {
        t.vertex[k].pos = ImVec2(corners[k][0], corners[k][1]);
        t.vertex[k].uv = ImVec2(0.5f, 0.5f);
        t.vertex[k].col = colour;
    }
    t.clip[0] = 0.0f;
    t.clip[1] = 0.0f;
    t.clip[2] = clipRight;
    t.clip[3] = clipBottom;
    t.texture = 1;
    return t;
}

struct DAMAGE_CASE {
    const char* name;
    std::vector<GUI_DRAWN_TRIANGLE> before, after;
    GUI_PIXEL_RECT expected; // x0, y0, x1, y1
    bool empty;
};

TEST(GuiDamage, TheBoxOfWhatChangedInEitherFrameWidenedByAPixel)
{
    // The box of this triangle is the whole display, so an unchanged triangle counted by mistake
    // turns a small expected box into 0, 0, 100, 100.
    const GUI_DRAWN_TRIANGLE a = Triangle(0, 0, 100, 0, 0, 100);
    const GUI_DRAWN_TRIANGLE b = Triangle(70, 70, 90, 70, 70, 90);
    const GUI_DRAWN_TRIANGLE caret = Triangle(10, 20, 30, 20, 10, 40);
    const GUI_DRAWN_TRIANGLE mid = Triangle(50.5f, 5.25f, 60, 5.25f, 50.5f, 15);
    const GUI_DRAWN_TRIANGLE midRed = Triangle(50.5f, 5.25f, 60, 5.25f, 50.5f, 15, 0xFF0000FF);
    // Reaches (80, 80) but is clipped to 40 x 40.
    const GUI_DRAWN_TRIANGLE clipped = Triangle(30, 30, 80, 30, 30, 80, 0xFFFFFFFF, 40.0f, 40.0f);
    const GUI_DRAWN_TRIANGLE outside = Triangle(50, 50, 60, 50, 50, 60, 0xFFFFFFFF, 40.0f, 40.0f);
    const GUI_DRAWN_TRIANGLE corner = Triangle(-5, -5, 5, -5, -5, 5);
    const GUI_DRAWN_TRIANGLE far = Triangle(95, 95, 99.5f, 95, 95, 99.5f);
    // Fractions round outward: mid starts at 50.5, 5.25, which gives 50, 5 and, a pixel wider, 49,
    // 4. The widening comes after the clip, so the clipped triangle ends at 40 + 1 = 41. The far
    // corner at 99.5 would reach 101 and is held at 100.
    const DAMAGE_CASE cases[] = {
        {"the same frame", {a, mid, b}, {a, mid, b}, {}, true},
        {"two empty frames", {}, {}, {}, true},
        {"a caret shown between two others", {a, b}, {a, caret, b}, {9, 19, 31, 41}, false},
        {"a caret hidden", {a, caret, b}, {a, b}, {9, 19, 31, 41}, false},
        {"a colour changed in the middle", {a, mid, b}, {a, midRed, b}, {49, 4, 61, 16}, false},
        {"a triangle gone, seen through its clip", {a, clipped, b}, {a, b}, {29, 29, 41, 41}, false},
        {"a triangle wholly outside its clip", {a, b}, {a, outside, b}, {}, true},
        {"held inside the display", {a}, {corner, a}, {0, 0, 6, 6}, false},
        {"changes at both ends", {caret, b}, {b, far}, {9, 19, 100, 100}, false},
        {"the same triangles in another order", {caret, mid}, {mid, caret}, {9, 4, 61, 41}, false},
        {"the first frame", {}, {caret}, {9, 19, 31, 41}, false},
    };
    for (const DAMAGE_CASE& c : cases) {
        const GUI_PIXEL_RECT got = DamageBetween(c.before, c.after, 100, 100);
        EXPECT_EQ(got.Empty(), c.empty) << c.name;
        // An empty box has no corners worth comparing, and a wrong emptiness was already reported
        // by the check above.
        if (c.empty || got.Empty())
            continue;
        EXPECT_EQ(got.x0, c.expected.x0) << c.name;
        EXPECT_EQ(got.y0, c.expected.y0) << c.name;
        EXPECT_EQ(got.x1, c.expected.x1) << c.name;
        EXPECT_EQ(got.y1, c.expected.y1) << c.name;
    }
}

} // namespace
