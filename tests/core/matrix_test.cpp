// Matrices: products against hand-computed values, the elementary transforms
// against their textbook matrices, perspective and look-at against the usual
// formulas, inverses, the float forms, Euler angles and the 3x3 transform.
#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using Rows = double[4][4];

// A matrix written row by row, as on paper, into the column-major layout.
MAT4D FromRows(const Rows& rows)
{
    MAT4D m;
    // Column-major storage puts row r, column c at index 4 * c + r, so the 3 in the top right
    // corner of kA (row 0, column 3) lands in m[12]. The tables in the tests can therefore stay in
    // paper order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[4 * c + r] = rows[r][c];
    return m;
}

// Gives a fresh start value for the in-place transforms. They multiply onto what the matrix
// already holds, so a chain of them needs a defined matrix to begin with.
MAT4D Identity()
{
    MAT4D m;
    m.Identity();
    return m;
}

// Walks the 16 stored elements and turns each index back into a position: element 13 is reported
// as row 1, column 3. A tolerance of 0.0 asks for equal values, though -0.0 still matches 0.0, and
// a NaN fails at any tolerance. The checks are non-fatal, so one run lists every wrong element.
void ExpectNear(const MAT4D& actual, const MAT4D& expected, double tolerance, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << ": element " << i << " (row " << i % 4
                                                          << ", column " << i / 4 << ")";
}

void ExpectNear(const VEC3D& actual, const VEC3D& expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << ": x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << ": y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << ": z";
}

// Both factors hold small integers, so their products are exact in double and can be compared with
// tolerance 0. They do not commute, which is what makes a swapped operand order visible.
const Rows kA = {{2, 0, 1, 3}, {1, 3, 0, -1}, {0, 1, 4, 2}, {0, 0, 0, 1}};
const Rows kB = {{1, 2, 0, 0}, {0, 1, -1, 2}, {3, 0, 1, 1}, {0, 0, 0, 1}};
// Worked by hand, row times column.
const Rows kAB = {{5, 4, 1, 4}, {1, 5, -3, 5}, {12, 1, 3, 8}, {0, 0, 0, 1}};
// Element (0, 0) shows the order: row 0 of B (1, 2, 0, 0) times column 0 of A (2, 1, 0, 0) is 2 +
// 2 = 4, while the same element of A x B is 5.
const Rows kBA = {{4, 6, 1, 1}, {1, 2, -4, -1}, {6, 1, 7, 12}, {0, 0, 0, 1}};
// A matrix with no zero and no structure, for the general paths.
const Rows kGeneral = {{4, 7, 2, 3}, {0.5, 5, 1, -2}, {1, -3, 6, 1}, {2, 1, -1, 3}};

TEST(Mat4d, ProductsAgainstHandValues)
{
    MAT4D a = FromRows(kA), b = FromRows(kB);
    // The result slot is preloaded with a or b where the call under test reads and overwrites the
    // same matrix, and left empty where the output is separate. Filling the table before the calls
    // run keeps a and b themselves unchanged for the later cases.
    struct Case {
        const char* what;
        MAT4D result;
        const Rows& expected;
    } cases[] = {
        {"Multiply(A, B)", {}, kAB},
        {"Multiply(B, A)", {}, kBA},
        {"A.MultiplyInPlace(B) = A x B", a, kAB},
        {"PostMultiplyInto(A, B): B = B x A", b, kBA},
        {"Multiply(A, B, A): out is the first operand", a, kAB},
        {"Multiply(A, B, B): out is the second operand", b, kAB},
    };
    MAT4D::Multiply(a, b, cases[0].result);
    MAT4D::Multiply(b, a, cases[1].result);
    cases[2].result.MultiplyInPlace(b);
    MAT4D::PostMultiplyInto(a, cases[3].result);
    // Output and first operand are the same object here. A product that wrote its elements
    // straight into the output would read back ones it had already replaced, and the comparison
    // with kAB would fail. The next call does the same with the second operand.
    MAT4D::Multiply(cases[4].result, b, cases[4].result);
    MAT4D::Multiply(a, cases[5].result, cases[5].result);
    for (const Case& c : cases)
        ExpectNear(c.result, FromRows(c.expected), 0.0, c.what);
}

TEST(Mat4d, TranslationScaleAndIdentity)
{
    // Translation and SetMirrorX are called without setting an identity first, because they define
    // the whole matrix. Translate and Scale, used further down, multiply onto the existing one
    // instead.
    MAT4D t;
    t.Translation(1, 2, 3);
    Rows translation = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    ExpectNear(t, FromRows(translation), 0.0, "Translation(1, 2, 3)");
    // The origin cancels the 3x3 part, so the result shows the fourth column alone and proves that
    // TransformPoint adds the translation.
    ExpectNear(t.TransformPoint({0, 0, 0}), {1, 2, 3}, 0.0, "origin moved by Translation(1, 2, 3)");

    MAT4D mirror;
    mirror.SetMirrorX();
    Rows mirrorRows = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectNear(mirror, FromRows(mirrorRows), 0.0, "SetMirrorX");
    ExpectNear(mirror.TransformPoint({2, 3, 4}), {-2, 3, 4}, 0.0, "SetMirrorX on a point");
}

// Each in-place transform must equal M x N with N its textbook matrix; the
// start M is a general matrix so that every column takes part.
TEST(Mat4d, ElementaryTransformsAreRightProducts)
{
    // At 0.7 radians the cosine (about 0.765) and the sine (about 0.644) differ and neither is 0
    // or 1, so a swapped pair or a lost sign changes the result.
    const double c = std::cos(0.7), s = std::sin(0.7);
    // The lambdas have to be captureless to convert to a plain function pointer, which is why
    // cosine and sine are passed as arguments. Scale and Translate share the signature and leave
    // both unnamed.
    struct Case {
        const char* what;
        void (*apply)(MAT4D&, double c, double s);
        Rows right; // N in M = M x N
    } cases[] = {
        {"Scale(2, -3, 0.5)", [](MAT4D& m, double, double) { m.Scale(2, -3, 0.5); },
         {{2, 0, 0, 0}, {0, -3, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}}},
        {"Translate(1.5, -2, 4)", [](MAT4D& m, double, double) { m.Translate(1.5, -2, 4); },
         {{1, 0, 0, 1.5}, {0, 1, 0, -2}, {0, 0, 1, 4}, {0, 0, 0, 1}}},
        {"RotateX", [](MAT4D& m, double c, double s) { m.RotateX(c, s); },
         {{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}},
        {"RotateY", [](MAT4D& m, double c, double s) { m.RotateY(c, s); },
         {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}},
        {"RotateByCosSin", [](MAT4D& m, double c, double s) { m.RotateByCosSin(c, s); },
         {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    // Every case starts again from kGeneral, so no transform sees the effect of the one before.
    // The expected value comes from Multiply, which the first test checks against hand values; if
    // that test fails too, look there first. The tolerance allows for sums rounded in a different
    // order.
    for (const Case& k : cases) {
        MAT4D m = FromRows(kGeneral);
        k.apply(m, c, s);
        MAT4D expected;
        MAT4D::Multiply(FromRows(kGeneral), FromRows(k.right), expected);
        ExpectNear(m, expected, 1e-12, k.what);
    }
}

// Pins the direction of positive rotation: x goes to y, y to z and z to x. Passing the cosine 0
// and sine 1 directly, instead of computing them from an angle, keeps the results exact, so the
// tolerance can be 0.
TEST(Mat4d, QuarterTurnsMoveTheAxes)
{
    struct Case {
        const char* what;
        void (*apply)(MAT4D&);
        VEC3D in, out;
    } cases[] = {
        {"RotateByCosSin(0, 1): x to y", [](MAT4D& m) { m.RotateByCosSin(0, 1); }, {1, 0, 0}, {0, 1, 0}},
        {"RotateByCosSin(0, 1): y to -x", [](MAT4D& m) { m.RotateByCosSin(0, 1); }, {0, 1, 0}, {-1, 0, 0}},
        {"RotateX(0, 1): y to z", [](MAT4D& m) { m.RotateX(0, 1); }, {0, 1, 0}, {0, 0, 1}},
        {"RotateY(0, 1): z to x", [](MAT4D& m) { m.RotateY(0, 1); }, {0, 0, 1}, {1, 0, 0}},
        {"RotateY(0, 1): x to -z", [](MAT4D& m) { m.RotateY(0, 1); }, {1, 0, 0}, {0, 0, -1}},
        // The rotation is applied first, then the translation of the start matrix.
        {"Translation then RotateByCosSin", [](MAT4D& m) { m.Translation(10, 0, 0); m.RotateByCosSin(0, 1); },
         {1, 0, 0}, {10, 1, 0}},
    };
    for (const Case& c : cases) {
        // The identity matters for the plain rotations; the last case replaces it by calling
        // Translation. There (1, 0, 0) turns to (0, 1, 0) and is then moved to (10, 1, 0). The
        // opposite order would turn (11, 0, 0) into (0, 11, 0).
        MAT4D m = Identity();
        c.apply(m);
        ExpectNear(m.TransformPoint(c.in), c.out, 0.0, c.what);
    }
}

TEST(Mat4d, PerspectiveMatchesTheTextbookProjection)
{
    struct Case {
        double fovY, aspect, nearPlane, farPlane;
    } cases[] = {{60.0, 16.0 / 9.0, 0.1, 100.0}, {90.0, 1.0, 1.0, 10.0}, {35.0, 0.75, 0.5, 2000.0}};
    for (const Case& c : cases) {
        std::string what = "fov " + std::to_string(c.fovY) + ", aspect " + std::to_string(c.aspect);
        // Half the field of view in radians: degrees / 2 * pi / 180. For 90 degrees this is pi /
        // 4, its tangent is 1, and so f below is 1.
        double half = c.fovY * std::numbers::pi / 360.0;
        // gluPerspective, written with its cotangent f.
        double f = 1.0 / std::tan(half);
        // The last row copies -z into w, which produces the perspective divide. With near 1 and
        // far 10 the third row is (0, 0, -11/9, -20/9).
        Rows glu = {{f / c.aspect, 0, 0, 0},
                    {0, f, 0, 0},
                    {0, 0, (c.farPlane + c.nearPlane) / (c.nearPlane - c.farPlane),
                     2 * c.farPlane * c.nearPlane / (c.nearPlane - c.farPlane)},
                    {0, 0, -1, 0}};
        MAT4D m;
        for (double& e : m.m)
            e = 99.0; // every element not set must come out 0
        // The first two arguments are half the width and half the height of the view at distance
        // 1, not an angle and an aspect ratio. For 90 degrees and aspect 1 both are 1.
        m.SetPerspective(c.aspect * std::tan(half), std::tan(half), c.nearPlane, c.farPlane);
        ExpectNear(m, FromRows(glu), 1e-12, what);

        // Depth: the near plane maps to -1 and the far plane to +1 after the divide.
        for (double z : {c.nearPlane, c.farPlane}) {
            // Projects a point on the view axis by hand. The camera looks along -z, so depth z
            // means coordinate -z, and x and y add nothing. With near 1 and far 10, depth 1 gives
            // 11/9 - 20/9 = -1 over w = 1, and depth 10 gives 110/9 - 20/9 = 10 over w = 10.
            double clipZ = m.m[10] * -z + m.m[14];
            double clipW = m.m[11] * -z;
            EXPECT_NEAR(clipZ / clipW, z == c.nearPlane ? -1.0 : 1.0, 1e-9) << what << " at depth " << z;
        }
    }
}

// The textbook look-at view matrix: rows (s, -s.eye), (u, -u.eye), (-f, f.eye).
MAT4D TextbookLookAt(const VEC3D& eye, const VEC3D& target, const VEC3D& up)
{
    // Divides by the length without a zero check, so the eye must differ from the target and up
    // must not be parallel to the view direction. The cases that use this helper keep to that.
    auto normalise = [](VEC3D v) {
        double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return VEC3D{v.x / l, v.y / l, v.z / l};
    };
    auto dot = [](const VEC3D& a, const VEC3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    VEC3D f = normalise({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    VEC3D s = normalise({f.y * up.z - f.z * up.y, f.z * up.x - f.x * up.z, f.x * up.y - f.y * up.x});
    // Needs no normalising, since s and f are perpendicular unit vectors. Computing u from them
    // instead of using up is what allows an up vector that is not orthogonal to the view.
    VEC3D u = {s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x};
    Rows rows = {{s.x, s.y, s.z, -dot(s, eye)},
                 {u.x, u.y, u.z, -dot(u, eye)},
                 {-f.x, -f.y, -f.z, dot(f, eye)},
                 {0, 0, 0, 1}};
    return FromRows(rows);
}

TEST(Mat4d, LookAtMatchesTheTextbookView)
{
    struct Case {
        const char* what;
        VEC3D eye, target, up;
    } cases[] = {
        {"on the z axis", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
        {"oblique, up not orthogonal", {3, -2, 7}, {1, 4, -1}, {0.2, 1, 0.1}},
        {"looking down x, up z", {-4, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // LookAt multiplies onto the matrix it is given, so the bare view matrix comes out only
        // from an identity start.
        MAT4D view = Identity();
        MAT4D::LookAt(c.eye, c.target, c.up, view);
        ExpectNear(view, TextbookLookAt(c.eye, c.target, c.up), 1e-12, c.what);
        // The eye goes to the origin and the target straight ahead (-z).
        ExpectNear(view.TransformPoint(c.eye), {0, 0, 0}, 1e-12, std::string(c.what) + ": eye");
        // A view matrix rotates and translates but does not scale, so the target must lie at its
        // original distance from the eye. For the eye at (-4, 0, 0) looking at the origin, d is 4
        // and the target lands on (0, 0, -4).
        double d = std::sqrt(std::pow(c.target.x - c.eye.x, 2) + std::pow(c.target.y - c.eye.y, 2) +
                             std::pow(c.target.z - c.eye.z, 2));
        ExpectNear(view.TransformPoint(c.target), {0, 0, -d}, 1e-12, std::string(c.what) + ": target");
    }

    // On a non-identity start the view is applied after it: M x View.
    MAT4D start = FromRows(kGeneral);
    MAT4D::LookAt(cases[1].eye, cases[1].target, cases[1].up, start);
    MAT4D expected;
    MAT4D::Multiply(FromRows(kGeneral), TextbookLookAt(cases[1].eye, cases[1].target, cases[1].up), expected);
    ExpectNear(start, expected, 1e-12, "LookAt on a general matrix");

    // The worked case: a camera at z = 5 looking at the origin is a translation by -5.
    MAT4D simple = Identity();
    // Here f is (0, 0, -1), s is (1, 0, 0) and u is (0, 1, 0). Everything stays a whole number, so
    // the result is compared exactly.
    MAT4D::LookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, simple);
    MAT4D translation;
    translation.Translation(0, 0, -5);
    ExpectNear(simple, translation, 0.0, "camera at z = 5");
}

// Requires only that the degenerate call leaves no NaN; the matrix it produces is not pinned down.
TEST(Mat4d, LookAtWithTheEyeOnTheTargetLeavesNoNaN)
{
    // f has length 0: it is not normalised, so nothing is divided by 0.
    MAT4D view = Identity();
    MAT4D::LookAt({1, 2, 3}, {1, 2, 3}, {0, 1, 0}, view);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(std::isnan(view.m[i])) << "element " << i;
}

TEST(Mat4d, InverseTimesMatrixIsIdentity)
{
    // Each call multiplies on the right, so a point is scaled first, then translated, then turned
    // about y and last about x.
    MAT4D rotated = Identity();
    rotated.RotateX(std::cos(0.3), std::sin(0.3));
    rotated.RotateY(std::cos(-1.1), std::sin(-1.1));
    rotated.Translate(4, -5, 6);
    rotated.Scale(2, 0.5, 3);
    MAT4D perspective;
    // The bottom row of this matrix is not (0, 0, 0, 1), so an inverse that assumed an affine
    // matrix would fail here.
    perspective.SetPerspective(1.5, 1.0, 0.1, 50.0);
    struct Case {
        const char* what;
        MAT4D m;
    } cases[] = {
        {"identity", Identity()}, {"A", FromRows(kA)}, {"general", FromRows(kGeneral)},
        {"rotation, translation, scale", rotated}, {"perspective", perspective},
    };
    for (const Case& c : cases) {
        MAT4D inverse;
        // Must be fatal: when Invert returns 0 the output is not written, and the products below
        // would be built from meaningless elements.
        ASSERT_EQ(c.m.Invert(inverse), 1) << c.what;
        MAT4D left, right;
        MAT4D::Multiply(inverse, c.m, left);
        MAT4D::Multiply(c.m, inverse, right);
        ExpectNear(left, Identity(), 1e-12, std::string(c.what) + ": inverse x M");
        ExpectNear(right, Identity(), 1e-12, std::string(c.what) + ": M x inverse");
    }
}

TEST(Mat4d, InverseOfKnownForms)
{
    MAT4D t, tInverse, s, sInverse;
    t.Translation(1, -2, 3);
    tInverse.Translation(-1, 2, -3);
    s = Identity();
    // Powers of two have exact reciprocals in double: 2, 4 and -8 become 0.5, 0.25 and -0.125. The
    // expected matrix itself thus carries no rounding.
    s.Scale(2, 4, -8);
    sInverse = Identity();
    sInverse.Scale(0.5, 0.25, -0.125);
    struct Case {
        const char* what;
        MAT4D m, expected;
    } cases[] = {{"translation", t, tInverse}, {"scale", s, sInverse}};
    for (const Case& c : cases) {
        MAT4D out;
        ASSERT_EQ(c.m.Invert(out), 1) << c.what;
        ExpectNear(out, c.expected, 1e-15, c.what);
    }

    // Into itself.
    MAT4D inPlace = FromRows(kGeneral), expected;
    ASSERT_EQ(FromRows(kGeneral).Invert(expected), 1);
    // Source and destination are one object. Comparing exactly with the separate-output result
    // catches any element that is overwritten before it has been read for the last time.
    ASSERT_EQ(inPlace.Invert(inPlace), 1);
    ExpectNear(inPlace, expected, 0.0, "inverted into itself");
}

TEST(Mat4d, SingularMatrixLeavesTheOutputUntouched)
{
    Rows zeroColumn = {{1, 0, 2, 3}, {4, 0, 5, 6}, {7, 0, 8, 9}, {1, 0, 2, 1}};
    Rows equalRows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {0, 0, 0, 1}};
    // The first and third columns add up to twice the second, for example 1 + 3 = 2 * 2, although
    // no row or column is zero or repeated.
    Rows dependentColumns = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 1}};
    Rows zero = {};
    struct Case {
        const char* what;
        const Rows& rows;
    } cases[] = {{"zero column", zeroColumn},
                 {"two equal rows", equalRows},
                 {"dependent columns", dependentColumns},
                 {"all zero", zero}};
    for (const Case& c : cases) {
        MAT4D out;
        // A different value in each slot also reveals elements that were merely exchanged, which
        // one common filler would hide.
        for (int i = 0; i < 16; ++i)
            out.m[i] = 100.0 + i;
        EXPECT_EQ(FromRows(c.rows).Invert(out), 0) << c.what;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out.m[i], 100.0 + i) << c.what << ": element " << i << " was written";
    }
}

TEST(Fmat4, FloatCopyAndInverse)
{
    MAT4D d = FromRows(kGeneral);
    // One third has no exact float form, unlike the other elements of kGeneral, so this element
    // shows that the copy rounds as a cast does.
    d.m[5] = 1.0 / 3.0;
    FMAT4 f;
    f.FromDMat4(d);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(f.m[i], static_cast<float>(d.m[i])) << "element " << i;

    FMAT4 inverse;
    ASSERT_EQ(f.Invert(inverse), 1);
    // inverse x f = I, by a product written out here in float.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            // Index 4 * k + r is row r, column k of the inverse, and 4 * c + k is row k, column c
            // of f, so the sum is one element of inverse x f.
            for (int k = 0; k < 4; ++k)
                sum += inverse.m[4 * k + r] * f.m[4 * c + k];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << "row " << r << ", column " << c;
        }
    }

    FMAT4 singular, out;
    // The second row is twice the first, which makes the matrix singular, and its small integers
    // survive the conversion to float exactly.
    singular.FromDMat4(FromRows(Rows{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 0, 1}}));
    for (float& e : out.m)
        e = -7.0f;
    EXPECT_EQ(singular.Invert(out), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out.m[i], -7.0f) << "element " << i << " was written";

    // Element copies.
    FMAT4 copy;
    copy = f;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(copy.m[i], f.m[i]);
}

// Elementary rotations as row matrices, multiplied in the test.
using Rows3 = double[3][3];

// Writes out while still reading a and b, so out must be a separate array. The caller keeps the
// intermediate zy for that reason.
void Product3(const Rows3& a, const Rows3& b, Rows3& out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

TEST(Mat3f, FromEulerIsRzRyRx)
{
    struct Case {
        float roll, pitch, yaw;
    } cases[] = {{0, 0, 0}, {0.3f, 0, 0}, {0, -0.8f, 0}, {0, 0, 1.2f}, {0.4f, -1.0f, 2.5f}, {-2.0f, 0.7f, -0.1f}};
    for (const Case& c : cases) {
        std::string what = "roll " + std::to_string(c.roll) + ", pitch " + std::to_string(c.pitch) + ", yaw " +
                           std::to_string(c.yaw);
        // The angles are float, so these calls use the float overloads and the doubles hold float
        // precision. The tolerance of 1e-6 below fits that.
        double cr = std::cos(c.roll), sr = std::sin(c.roll), cp = std::cos(c.pitch), sp = std::sin(c.pitch),
               cy = std::cos(c.yaw), sy = std::sin(c.yaw);
        Rows3 rx = {{1, 0, 0}, {0, cr, -sr}, {0, sr, cr}};
        Rows3 ry = {{cp, 0, sp}, {0, 1, 0}, {-sp, 0, cp}};
        Rows3 rz = {{cy, -sy, 0}, {sy, cy, 0}, {0, 0, 1}};
        Rows3 zy, expected;
        // Building Rz x Ry first and then multiplying by Rx on the right means that a vector is
        // rolled first, then pitched, then yawed.
        Product3(rz, ry, zy);
        Product3(zy, rx, expected);

        MAT3F m;
        m.FromEuler(c.roll, c.pitch, c.yaw);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(m.m[3 * col + r], expected[r][col], 1e-6) << what << ": row " << r << ", column " << col;
    }

    // A quarter yaw turns x into y: column 0 is the image of x.
    MAT3F yaw;
    // The float nearest to pi / 2 is not the exact angle, so its cosine is tiny but not 0 and the
    // checks need a tolerance.
    yaw.FromEuler(0, 0, static_cast<float>(std::numbers::pi / 2));
    EXPECT_NEAR(yaw.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(yaw.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(yaw.m[2], 0.0f, 1e-6f);
}

TEST(Mat3dXform, RowOrderAndIdentityFlag)
{
    // Each output component is a row times the vector: (1, -1, 2) gives 1 - 2 + 6 = 5, 4 - 5 + 12
    // = 11 and 7 - 8 + 18 = 17. Reading the array by columns would turn (1, 0, 0) into (1, 2, 3)
    // instead of (1, 4, 7).
    MAT3D_XFORM x{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0};
    struct Case {
        VEC3D in, out;
    } cases[] = {{{1, 0, 0}, {1, 4, 7}}, {{0, 1, 0}, {2, 5, 8}}, {{1, -1, 2}, {5, 11, 17}}};
    for (const Case& c : cases)
        ExpectNear(x.Rotate(c.in), c.out, 0.0, "row-stored matrix");

    // With the flag the matrix is not read at all.
    MAT3D_XFORM identity{{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN}, MAT3D_XFORM::kIdentity};
    // NaN survives any multiplication, even by 0, so a single matrix element used in the sums
    // would make this comparison fail.
    ExpectNear(identity.Rotate({1.5, -2, 3}), {1.5, -2, 3}, 0.0, "identity flag");
}

} // namespace
