// Vectors: the 2D operations of the graph views, VEC3D/VEC3F/VEC4I, SinCos
// and the constants record.
#include "core/math_constants.h"
#include "core/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

TEST(Vec2f, Operations)
{
    // Both operands serve every row, so an operation that changed a in place would spoil the rows
    // after it.
    VEC2F a{3, 4}, b{-1, 2};
    struct Case {
        const char* what;
        VEC2F result, expected;
    } cases[] = {
        {"Add", a.Add(b), {2, 6}},
        {"Sub", a.Sub(b), {4, 2}},
        {"DivScalar(2)", a.DivScalar(2), {1.5f, 2}},
        {"DivScalar(-0.5)", a.DivScalar(-0.5f), {-6, -8}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.result.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(c.result.y, c.expected.y) << c.what;
    }
    // The differences are 4 and 2, so the squares sum to 16 + 4 = 20.
    EXPECT_FLOAT_EQ(VEC2F::Distance(a, b), std::sqrt(20.0f));
    EXPECT_FLOAT_EQ(VEC2F::Distance(a, a), 0.0f);
}

TEST(Vec2f, TurnsInPlace)
{
    // Lambdas without captures convert to the plain function pointer, which lets calls with
    // different arguments share one table. In the (2, 3) row, (1, 2) becomes (-4, 7); y needs the
    // old x, since using the new -4 would give -12 + 4 = -8.
    struct Case {
        const char* what;
        VEC2F start;
        void (*apply)(VEC2F&);
        VEC2F expected;
    } cases[] = {
        {"MultiplyComplex(0, 1): a quarter turn", {1, 0}, [](VEC2F& v) { v.MultiplyComplex(0, 1); }, {0, 1}},
        {"MultiplyComplex(2, 3)", {1, 2}, [](VEC2F& v) { v.MultiplyComplex(2, 3); }, {1 * 2 - 2 * 3, 1 * 3 + 2 * 2}},
        {"Rotate(pi / 2)", {2, 0}, [](VEC2F& v) { v.Rotate(std::numbers::pi_v<float> / 2); }, {0, 2}},
        {"Rotate(pi)", {1, 1}, [](VEC2F& v) { v.Rotate(std::numbers::pi_v<float>); }, {-1, -1}},
        {"Rotate(-pi / 4)", {1, 1}, [](VEC2F& v) { v.Rotate(-std::numbers::pi_v<float> / 4); },
         {std::sqrt(2.0f), 0}},
    };
    for (const Case& c : cases) {
        VEC2F v = c.start;
        c.apply(v);
        // The tolerance is absolute because some expected values are 0: pi / 2 is not exact in
        // float, so the turned vector keeps a tiny remainder that a relative comparison with 0
        // would reject.
        EXPECT_NEAR(v.x, c.expected.x, 1e-6) << c.what;
        EXPECT_NEAR(v.y, c.expected.y, 1e-6) << c.what;
    }
}

TEST(Vec2f, Normalize)
{
    VEC2F v{3, 4};
    // The return value is the length before scaling, here the root of 9 + 16.
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    // A zero vector stays zero instead of becoming NaN.
    VEC2F zero{0, 0};
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
}

TEST(Vec3, NormaliseCrossScaleAdd)
{
    struct Case {
        const char* what;
        VEC3F in;
        float length;
        VEC3F out;
    } cases[] = {
        {"zero vector left alone", {0, 0, 0}, 0.0f, {0, 0, 0}},
        {"(3, 0, 4)", {3, 0, 4}, 5.0f, {0.6f, 0, 0.8f}},
        {"unit vector left alone", {0, -1, 0}, 1.0f, {0, -1, 0}},
        {"(0, 0, 0.5)", {0, 0, 0.5f}, 0.5f, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        VEC3F v = c.in;
        // Normalise returns the old length too, so 0.5 comes back for a vector that is then
        // stretched to length 1.
        EXPECT_FLOAT_EQ(v.Normalise(), c.length) << c.what;
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.what;
        EXPECT_FLOAT_EQ(v.z, c.out.z) << c.what;
    }

    VEC3D x{1, 0, 0}, y{0, 1, 0};
    VEC3D z = VEC3D::Cross(x, y);
    EXPECT_EQ(z.x, 0.0);
    EXPECT_EQ(z.y, 0.0);
    EXPECT_EQ(z.z, 1.0);
    // Works out to (-3, 6, -3). Small whole numbers are exact in double, so plain equality is
    // enough.
    VEC3D c = VEC3D::Cross({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(c.x, 2 * 6 - 3 * 5);
    EXPECT_EQ(c.y, 3 * 4 - 1 * 6);
    EXPECT_EQ(c.z, 1 * 5 - 2 * 4);
    // The order matters: scaling first gives (2, -4, 6) and then 2.5 for x, while adding first
    // would give 3.
    VEC3D s = VEC3D{1, -2, 3}.Scale(2).Add({0.5, 0.5, 0.5});
    EXPECT_EQ(s.x, 2.5);
    EXPECT_EQ(s.y, -3.5);
    EXPECT_EQ(s.z, 6.5);
}

TEST(Vec4i, EqualsComparesAllFourWords)
{
    // Each unequal row differs from base in a single word, so a comparison that skipped a word
    // would fail exactly one case.
    VEC4I base{1, 2, 3, 4};
    struct Case {
        VEC4I other;
        bool equal;
    } cases[] = {{{1, 2, 3, 4}, true}, {{0, 2, 3, 4}, false}, {{1, 0, 3, 4}, false},
                 {{1, 2, 0, 4}, false}, {{1, 2, 3, 0}, false}};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(base.Equals(cases[i].other), cases[i].equal) << "case " << i;
}

TEST(MathConstants, ValuesAndOneInstance)
{
    const MATH_CONSTANTS& k = GetMathConstants();
    // Comparing addresses shows that repeated calls return the same record, not equal copies.
    EXPECT_EQ(&k, &GetMathConstants());
    struct Case {
        const char* what;
        double value, expected;
    } cases[] = {
        {"zero", k.zero, 0.0},   {"one", k.one, 1.0},       {"two", k.two, 2.0},
        {"half", k.half, 0.5},   {"pi", k.pi, 3.141592653589793}, {"2 pi", k.twoPi, 6.283185307179586},
        {"pi / 2", k.halfPi, 1.5707963267948966}, {"1e-6", k.epsilon, 1e-6}, {"2e-8", k.smallEpsilon, 2e-8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.what;
    char text[64];
    // Seventeen significant digits tell any two doubles apart; with fewer, this constant could
    // print like the literal 4e-16, from which it must differ.
    std::snprintf(text, sizeof text, "%.17g", k.tinyEpsilon);
    EXPECT_STREQ(text, "4.0000000000000004e-16");
    EXPECT_NE(k.tinyEpsilon, 4e-16);

    double cs[2];
    // The cosine goes to the first element and the sine to the second, the reverse of the order in
    // the function's name. At pi / 6 the two differ, so a swap would show.
    SinCos(std::numbers::pi / 6, cs);
    EXPECT_DOUBLE_EQ(cs[0], std::sqrt(3.0) / 2);
    EXPECT_DOUBLE_EQ(cs[1], 0.5);
}

} // namespace
