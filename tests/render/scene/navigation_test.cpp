// Camera navigation: orbit, pan, dolly, wheel and the flying camera's keys,
// with and without Alt, through the vertical and with cursor jumps.
#include "render/scene/navigation.h"
#include "render/scene/rotation.h"
#include "shell/viewer/window_messages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives the camera code with plain eye and target points and compares where they end up, so no
// window or GL context is needed. A drag passes through NAVIGATION_STATE: a press sets a button
// flag, the first move turns it into a mode, and later moves follow that mode. Several tests set
// the mode directly to skip the press. The keyboard step and the dolly take no such state, and the
// last tests cover the rotation record and the decoding of window messages.
double HorizontalAngle(const VEC3D& a, const VEC3D& b)
{
    // The cross and dot products of the x and z parts give the angle through atan2, which stays
    // exact for tiny angles where an arc cosine would lose digits. Height is ignored and the sign
    // dropped, so a turn either way gives the same value between 0 and pi.
    return std::fabs(std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z));
}

VEC3D Sub(const VEC3D& a, const VEC3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TEST(Navigation, GesturesNeedAltUnlessForced)
{
    // The result and the movement are separate answers: an orbit or pan without Alt still returns
    // 1 although nothing moves, while a dolly without Alt returns 0. Forcing replaces Alt, but not
    // the button.
    struct {
        const char* name;
        int32_t buttons;
        int32_t alt, force;
        int32_t expectedResult;
        bool moves;
    } cases[] = {
        {"orbit without Alt", NAV_LEFT, 0, 0, 1, false},
        {"pan without Alt", NAV_MIDDLE, 0, 0, 1, false},
        {"pan with left and right without Alt", NAV_LEFT | NAV_RIGHT, 0, 0, 1, false},
        {"dolly without Alt", NAV_RIGHT, 0, 0, 0, false},
        {"orbit with Alt", NAV_LEFT, 1, 0, 1, true},
        {"orbit with all three", NAV_LEFT | NAV_RIGHT | NAV_MIDDLE, 1, 0, 1, true},
        {"pan with Alt", NAV_MIDDLE, 1, 0, 1, true},
        {"dolly with Alt", NAV_RIGHT, 1, 0, 1, true},
        {"orbit forced", NAV_LEFT, 0, 1, 1, true},
        {"pan forced", NAV_MIDDLE, 0, 1, 1, true},
        {"dolly forced", NAV_RIGHT, 0, 1, 1, true},
        {"no button", 0, 1, 1, 0, false},
    };
    for (const auto& k : cases) {
        NAVIGATION_STATE state;
        // All three presses are pending in every case, so the button bits in the flags alone
        // decide which gesture starts.
        state.leftPressed = state.rightPressed = state.middlePressed = 1;
        VEC3D eye{28, 21, 28}, target{0, 0, 0};
        int32_t yUp = 1;
        int32_t flags = k.buttons | (k.alt ? NAV_ALT : 0);
        // The horizontal motion comes before the flags and the vertical motion after them. Here 7
        // and 5 do not cancel, so the dolly, which uses their sum, has to move the eye.
        int32_t result = CameraMouseControl(state, 800, 7, flags, 5, eye, target, yUp, 0.5, k.force);
        EXPECT_EQ(result, k.expectedResult) << k.name;
        bool moved = eye.x != 28 || eye.y != 21 || eye.z != 28 || target.x != 0 || target.y != 0 || target.z != 0;
        EXPECT_EQ(moved, k.moves) << k.name;
    }
}

TEST(Navigation, ModeIsTakenAtTheFirstMoveAfterAPress)
{
    NAVIGATION_STATE state;
    VEC3D eye{0, 5, 20}, target{0, 0, 0};
    int32_t yUp = 1;
    state.leftPressed = 1;
    // This first move consumes the press: it picks the mode from the buttons and clears the flag.
    // Alt matters only at this moment, which is why the next call can do without it.
    EXPECT_EQ(CameraMouseControl(state, 800, 4, NAV_LEFT | NAV_ALT, 0, eye, target, yUp, 0.5, 0), 1);
    EXPECT_EQ(state.mode, NAV_MODE_ORBIT);
    EXPECT_EQ(state.leftPressed, 0);
    // Alt released mid-drag: the gesture goes on.
    VEC3D before = eye;
    CameraMouseControl(state, 800, 4, NAV_LEFT, 0, eye, target, yUp, 0.5, 0);
    EXPECT_NE(eye.x, before.x);
    // Two viewers keep their own gestures.
    NAVIGATION_STATE other;
    EXPECT_EQ(other.mode, NAV_MODE_NONE);
}

TEST(Navigation, OrbitTurnsByTheStatedRate)
{
    NAVIGATION_STATE state;
    state.mode = NAV_MODE_ORBIT;
    // The target lies off the origin, so a turn about the origin instead of the target would
    // change the distance compared below.
    VEC3D eye{0, 0, 20}, target{1, 2, 3};
    int32_t yUp = 1;
    VEC3D v0 = Sub(eye, target);
    double r0 = std::sqrt(v0.x * v0.x + v0.y * v0.y + v0.z * v0.z);
    ASSERT_EQ(CameraMouseControl(state, 800, 16, NAV_LEFT | NAV_ALT, 0, eye, target, yUp, 0.5, 0), 1);
    VEC3D v1 = Sub(eye, target);
    // 16 pixels at 0.00625 radians each make a turn of 0.1. The vertical motion is 0, so no tilt
    // mixes into the angle.
    EXPECT_NEAR(HorizontalAngle(v0, v1), 16 * 0.00625, 1e-12);
    EXPECT_NEAR(std::sqrt(v1.x * v1.x + v1.y * v1.y + v1.z * v1.z), r0, 1e-9);
    EXPECT_EQ(target.x, 1.0) << "orbit never moves the target";
    // No motion: nothing to do.
    EXPECT_EQ(CameraMouseControl(state, 800, 0, NAV_LEFT | NAV_ALT, 0, eye, target, yUp, 0.5, 0), 0);
}

TEST(Navigation, OrbitThroughTheVerticalFlipsYUp)
{
    NAVIGATION_STATE state;
    state.mode = NAV_MODE_ORBIT;
    // The eye starts about 0.01 radians from the vertical, so a short drag carries it over the
    // top. The loop stops at the first flip, because further steps would keep tilting from the
    // other side; the count only bounds a drag that never flips.
    VEC3D eye{0, 10, 0.1}, target{0, 0, 0};
    int32_t yUp = 1;
    // Dragging up (dy < 0 tilts toward the top) crosses over the target.
    for (int i = 0; i < 40 && yUp == 1; i++)
        CameraMouseControl(state, 800, 0, NAV_LEFT | NAV_ALT, -20, eye, target, yUp, 0.5, 0);
    EXPECT_EQ(yUp, 0);
    EXPECT_LT(eye.z, 0.0) << "the eye went over to the other side";
    // With Y-up 0 the vertical direction is inverted: the same drag goes back.
    VEC3D a = eye;
    // Both copies start from the same eye and each has its own Y-up value, since the call can
    // change it. Opposite drags under opposite values must land on the same point.
    int32_t yUpA = 0, yUpB = 1;
    VEC3D b = eye;
    CameraMouseControl(state, 800, 0, NAV_LEFT | NAV_ALT, 10, a, target, yUpA, 0.5, 0);
    CameraMouseControl(state, 800, 0, NAV_LEFT | NAV_ALT, -10, b, target, yUpB, 0.5, 0);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(Navigation, PanMovesOnePixelAtTheTargetDistance)
{
    NAVIGATION_STATE state;
    state.mode = NAV_MODE_PAN;
    const double tangent = 0.5;
    const int32_t width = 1000;
    VEC3D eye{0, 0, 50}, target{0, 0, 0};
    int32_t yUp = 1;
    // At distance 50 the view is 2 x 50 x 0.5 = 50 units wide, so one of 1000 pixels covers 0.05.
    // Moving 3 and 2 pixels shifts the target by 0.15 and 0.10.
    double pixel = 50.0 * tangent * 2.0 / width;
    ASSERT_EQ(CameraMouseControl(state, width, 3, NAV_MIDDLE | NAV_ALT, 2, eye, target, yUp, tangent, 0), 1);
    // Looking down -Z: right = (-v.z, 0, v.x) = (50, 0, 0) normalised, up' = right x v.
    EXPECT_NEAR(target.x, 3 * pixel, 1e-12);
    // Only the size of the vertical shift is checked, not its direction.
    EXPECT_NEAR(std::fabs(target.y), 2 * pixel, 1e-12);
    EXPECT_NEAR(eye.x - target.x, 0.0, 1e-12) << "eye and target move together";
    EXPECT_NEAR(eye.z - target.z, 50.0, 1e-12);
}

TEST(Navigation, DollyAndWheel)
{
    struct {
        const char* name;
        double amount;
        double expectedDistance; // from a start at 100
    } cases[] = {
        {"amount 1000 puts the eye on the target", 1000.0, 0.0},
        {"one wheel notch moves 12 %", 120.0, 88.0},
        {"a notch backward moves away", -120.0, 112.0},
        {"nothing", 0.0, 100.0},
    };
    for (const auto& k : cases) {
        // The eye starts at distance 100, from 60 and 80, so the expected distances read as
        // percentages. The amount is in thousandths of the current distance: 120 leaves 100 x (1 -
        // 0.12) = 88.
        VEC3D eye{0, 60, 80}, target{0, 0, 0};
        CameraDolly(eye, target, k.amount);
        EXPECT_NEAR(VectorDistance(eye, target), k.expectedDistance, 1e-9) << k.name;
    }
    // The mouse dolly takes (-dx - dy) x 2.
    NAVIGATION_STATE state;
    state.mode = NAV_MODE_DOLLY;
    VEC3D eye{0, 60, 80}, target{0, 0, 0};
    int32_t yUp = 1;
    CameraMouseControl(state, 800, -20, NAV_RIGHT | NAV_ALT, -10, eye, target, yUp, 0.5, 0);
    // The motion gives (20 + 10) x 2 = 60 thousandths, so the eye ends at distance 94.
    EXPECT_NEAR(VectorDistance(eye, target), 100.0 * (1.0 - 0.06), 1e-9);
}

TEST(Navigation, CursorsFollowTheButtons)
{
    // The left button decides together with the others: with the right one it pans, with the
    // middle one it still orbits. Without Alt, or without a button, there is no cursor.
    struct {
        int32_t flags;
        int32_t cursor;
    } cases[] = {
        {NAV_LEFT | NAV_ALT, NAV_CURSOR_ORBIT},
        {NAV_LEFT | NAV_MIDDLE | NAV_ALT, NAV_CURSOR_ORBIT},
        {NAV_LEFT | NAV_RIGHT | NAV_ALT, NAV_CURSOR_PAN},
        {NAV_MIDDLE | NAV_ALT, NAV_CURSOR_PAN},
        {NAV_RIGHT | NAV_ALT, NAV_CURSOR_DOLLY},
        {NAV_ALT, -1},
        {NAV_LEFT, -1},
    };
    for (const auto& k : cases) {
        NAVIGATION_STATE state;
        // Starting at -1 shows whether the callback ran: when no cursor applies, the value must
        // still be -1 afterwards.
        int32_t shown = -1;
        state.cursorContext = &shown;
        // The lambda captures nothing, so it converts to a plain function pointer and reaches the
        // local variable through the context pointer.
        state.showCursor = [](void* context, NAV_CURSOR cursor) { *static_cast<int32_t*>(context) = cursor; };
        EXPECT_EQ(CameraMouseCursorFor(state, k.flags), k.cursor) << "flags " << k.flags;
        EXPECT_EQ(shown, k.cursor) << "flags " << k.flags;
    }
}

TEST(Navigation, KeyboardStep)
{
    struct {
        const char* name;
        int32_t keys, yaw, pitch;
        VEC3D eyeMove; // expected eye displacement, in units of the step (eye.y + 1) x 0.0001 x r
    } cases[] = {
        {"forward", NAV_KEY_FORWARD, 0, 0, {0, 0, -1}},
        {"backward", NAV_KEY_BACKWARD, 0, 0, {0, 0, 1}},
        {"side A", NAV_KEY_SIDE_A, 0, 0, {-1, 0, 0}},
        {"side B", NAV_KEY_SIDE_B, 0, 0, {1, 0, 0}},
        {"level forward", NAV_KEY_LEVEL_FORWARD, 0, 0, {0, 0, -1}},
        {"level backward", NAV_KEY_LEVEL_BACKWARD, 0, 0, {0, 0, 1}},
        {"forward wins over backward", NAV_KEY_FORWARD | NAV_KEY_BACKWARD, 0, 0, {0, 0, -1}},
        {"jump ignored", NAV_KEY_FORWARD, 500, -300, {0, 0, -1}},
        {"no key", 0, 0, 0, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        // Eye and target are at the same height, so the view is level and the forward and level
        // forward keys move the eye alike.
        VEC3D eye{0, 9, 10}, target{0, 9, 0};
        int32_t yUp = 1;
        ASSERT_EQ(KeyboardCameraStep(k.keys, k.yaw, k.pitch, eye, target, yUp, 0.5), 1) << k.name;
        // The step grows with the height above the ground and with the distance to the target: (9
        // + 1) x 0.0001 x 10 = 0.01.
        double unit = (9.0 + 1.0) * 0.0001 * 10.0;
        EXPECT_NEAR(eye.x, k.eyeMove.x * unit, 1e-12) << k.name;
        EXPECT_NEAR(eye.y - 9.0, k.eyeMove.y * unit, 1e-12) << k.name;
        EXPECT_NEAR(eye.z - 10.0, k.eyeMove.z * unit, 1e-12) << k.name;
        EXPECT_NEAR(VectorDistance(eye, target), 10.0, 1e-9) << k.name << ": the target goes with the eye";
    }
    // A turn within the limit rotates the view by 0.002 rad per pixel.
    VEC3D eye{0, 0, 10}, target{0, 0, 0};
    int32_t yUp = 1;
    KeyboardCameraStep(0, 50, 0, eye, target, yUp, 0.5);
    // The view turns about the eye, so the direction is taken from eye to target, the reverse of
    // the orbit test: 50 x 0.002 = 0.1.
    EXPECT_NEAR(HorizontalAngle({0, 0, -10}, Sub(target, eye)), 0.1, 1e-12);
}

TEST(Rotation, QuaternionOperations)
{
    ROTATION r;
    EXPECT_TRUE(r.IsIdentity());
    // The setters return 0 when the result is the identity and 1 when there is a real rotation.
    EXPECT_EQ(r.FromYaw(0.0), 0);
    EXPECT_EQ(r.flags & ROTATION_IDENTITY, ROTATION_IDENTITY);
    EXPECT_EQ(r.FromAxisAngle(1.0, {0, 0, 0}), 0) << "a zero axis gives the identity";
    EXPECT_EQ(r.FromAxisAngle(0.0, {0, 1, 0}), 0);

    ASSERT_EQ(r.FromYaw(M_PI / 2), 1);
    VEC3D x = r.Apply({1, 0, 0});
    EXPECT_NEAR(x.x, 0.0, 1e-12);
    EXPECT_NEAR(x.z, -1.0, 1e-12) << "a positive turn about Y takes +X to -Z";

    // The general matrix agrees with the yaw-only one and with core's rotation.
    ROTATION g;
    // The axis has length 3, so the matrices agree only if it is brought to unit length first.
    // FromAxisAngle leaves the record marked as changed until Update, so the matrix is compared
    // after that call.
    ASSERT_EQ(g.FromAxisAngle(M_PI / 2, {0, 3, 0}), 1);
    EXPECT_TRUE(g.Changed());
    g.Update();
    EXPECT_FALSE(g.Changed());
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(g.matrix[i], r.matrix[i], 1e-12) << "element " << i;

    ROTATION a;
    // An axis off all coordinate axes keeps the sine terms in the matrix, so reading a row in
    // place of a column would give a different Z axis.
    ASSERT_EQ(a.FromAxisAngle(0.7, {1, 2, -2}), 1);
    a.Update();
    VEC3D z = a.Apply({0, 0, 1});
    VEC3D axisZ = a.AxisZ();
    EXPECT_NEAR(z.x, axisZ.x, 1e-12);
    EXPECT_NEAR(z.y, axisZ.y, 1e-12);
    EXPECT_NEAR(z.z, axisZ.z, 1e-12);
    VEC3D scaled = a.AxisZScaled(3.0);
    EXPECT_NEAR(scaled.y, 3.0 * axisZ.y, 1e-12);

    ROTATION n;
    // The last element is the scalar part. Dividing -4 by the length 4 gives -1, which turns
    // nothing and so counts as the identity, with its sign kept.
    n.q[0] = 0.0, n.q[1] = 0.0, n.q[2] = 0.0, n.q[3] = -4.0;
    n.flags = 0;
    EXPECT_EQ(n.Normalise(), 1);
    EXPECT_EQ(n.q[3], -1.0);
    EXPECT_EQ(n.flags, ROTATION_IDENTITY) << "a normalised identity resets the record";
    EXPECT_EQ(n.Normalise(), 0) << "a unit quaternion is left alone";
    // A zero quaternion has no length to divide by, so it is left alone and not flagged as the
    // identity.
    n.SetZero();
    EXPECT_EQ(n.Normalise(), 0);
    EXPECT_EQ(n.flags, 0u);

    // The vector is scaled in place and its former length returned: 3, 4 has length 5 and becomes
    // 0.6, 0.8.
    VEC3D v{3, 4, 0};
    EXPECT_EQ(NormaliseVector(v), 5.0);
    EXPECT_NEAR(v.x, 0.6, 1e-15);
    VEC3D zero{0, 0, 0};
    EXPECT_EQ(NormaliseVector(zero), 0.0);
    EXPECT_EQ(zero.x, 0.0) << "an eye on the target leaves a zero direction";
}

} // namespace

namespace {

TEST(Navigation, ButtonMessagesAndWheel)
{
    // Every message meets a fresh state, so a press must set its own flag and no other. Presses
    // ask for the mouse capture, which keeps a drag going outside the window, and releases give it
    // back.
    struct {
        uint32_t message;
        NAV_CAPTURE capture;
        int32_t left, right, middle;
    } cases[] = {
        {WM_LBUTTONDOWN, NAV_CAPTURE_TAKE, 1, 0, 0},   {WM_RBUTTONDOWN, NAV_CAPTURE_TAKE, 0, 1, 0},
        {WM_MBUTTONDOWN, NAV_CAPTURE_TAKE, 0, 0, 1},   {WM_LBUTTONUP, NAV_CAPTURE_RELEASE, 0, 0, 0},
        {WM_RBUTTONUP, NAV_CAPTURE_RELEASE, 0, 0, 0},  {WM_MBUTTONUP, NAV_CAPTURE_RELEASE, 0, 0, 0},
        {WM_MOUSEMOVE, NAV_CAPTURE_NONE, 0, 0, 0},
    };
    for (const auto& k : cases) {
        NAVIGATION_STATE state;
        EXPECT_EQ(CameraMouseMessage(state, k.message), k.capture) << "message 0x" << std::hex << k.message;
        EXPECT_EQ(state.leftPressed, k.left) << "message 0x" << std::hex << k.message;
        EXPECT_EQ(state.rightPressed, k.right) << "message 0x" << std::hex << k.message;
        EXPECT_EQ(state.middlePressed, k.middle) << "message 0x" << std::hex << k.message;
    }

    // Packs a point as Windows does, x in the low word and y in the high word. The casts to
    // unsigned 16 bits keep the sign bits of a negative x from overwriting y.
    auto point = [](int16_t x, int16_t y) {
        return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                     static_cast<uint16_t>(x));
    };
    // The left edge is negative to check that coordinates are read as signed: -5 taken as unsigned
    // would be 65531, far outside. All edges count as inside, unlike in PtInRect, so 100, 60 is
    // over the child and 61 is below it.
    const int32_t child[4] = {-20, 10, 100, 60}; // left, top, right, bottom
    struct {
        const char* name;
        int32_t visible;
        intptr_t lparam;
        bool over;
    } wheel[] = {
        {"inside", 1, point(50, 30), true},
        {"on the corner", 1, point(100, 60), true},
        {"negative x inside", 1, point(-5, 30), true},
        {"left of it", 1, point(-21, 30), false},
        {"below it", 1, point(50, 61), false},
        {"hidden child", 0, point(50, 30), false},
    };
    for (const auto& k : wheel)
        EXPECT_EQ(WheelOverChild(k.visible, child, k.lparam), k.over) << k.name;

    const uintptr_t forward = static_cast<uintptr_t>(120) << 16;
    // The wheel delta is a signed value in the high word: -240, two notches back, is stored as
    // 65296 and must come back negative.
    const uintptr_t backward = static_cast<uintptr_t>(static_cast<uint16_t>(-240)) << 16;
    EXPECT_EQ(WheelDollyAmount(forward, 0), 120.0);
    EXPECT_EQ(WheelDollyAmount(backward, 0), -240.0);
    EXPECT_EQ(WheelDollyAmount(forward, 1), 0.0) << "Ctrl or Shift leaves the camera";
}

} // namespace
