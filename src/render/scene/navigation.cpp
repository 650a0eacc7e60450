// Camera navigation by mouse, wheel and keys.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Mouse
// [SECTION] Keys
#include "render/scene/navigation.h"

#include "render/scene/rotation.h"
#include "shell/viewer/window_messages.h"

#include <cstdlib>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

// Turns mouse, wheel and key input into changes of a camera's eye, target and yUp flag. A
// button-down message sets a press flag in NAVIGATION_STATE; the first move handled by that
// button's gesture consumes it in TakeMode and settles the mode, which later moves of the drag
// follow. CameraMouseControl picks orbit, pan or dolly from the held buttons, while
// KeyboardCameraStep flies the camera without using that state. Orbiting and flying both flip yUp
// when the eye passes over the vertical through the target.
constexpr double kOrbitRadiansPerPixel = 0.00625;
constexpr double kFlyRadiansPerPixel = 0.002;

VEC3D Sub(const VEC3D& a, const VEC3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// v turned about Y by `yaw`, then about `axis` (when not zero) by `pitch`.
VEC3D Turn(const VEC3D& v, double yaw, const VEC3D& axis, double pitch)
{
    ROTATION rotation;
    rotation.FromYaw(yaw);
    VEC3D out = rotation.Apply(v);
    // The callers' axis is the horizontal perpendicular of the view, which is zero when the view
    // is vertical; the pitch is then left out.
    if (axis.x != 0.0 || axis.y != 0.0 || axis.z != 0.0) {
        rotation.FromAxisAngle(pitch, axis);
        rotation.Update();
        out = rotation.Apply(out);
    }
    return out;
}

// Whether two points lie on opposite sides of the target in the horizontal plane.
bool CrossesVertical(const VEC3D& before, const VEC3D& after, const VEC3D& target)
{
    // This is the dot product of the two horizontal offsets from the target, negative once their
    // directions differ by more than 90 degrees.
    return (before.x - target.x) * (after.x - target.x) + (before.z - target.z) * (after.z - target.z) < 0.0;
}

// Alt counts only on the first move after a press. Releasing it during the drag keeps the mode,
// and pressing it late does not start one.
int32_t TakeMode(int32_t& pressed, int32_t flags, int32_t mode, int32_t current)
{
    if (!pressed)
        return current;
    pressed = 0;
    return (flags & NAV_ALT) ? mode : NAV_MODE_NONE;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Mouse
//-------------------------------------------------------------------------

NAV_CAPTURE CameraMouseMessage(NAVIGATION_STATE& state, uint32_t message)
{
    switch (message) {
    case WM_LBUTTONDOWN: state.leftPressed = 1; return NAV_CAPTURE_TAKE;
    case WM_RBUTTONDOWN: state.rightPressed = 1; return NAV_CAPTURE_TAKE;
    case WM_MBUTTONDOWN: state.middlePressed = 1; return NAV_CAPTURE_TAKE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return NAV_CAPTURE_RELEASE;
    default: return NAV_CAPTURE_NONE;
    }
}

bool WheelOverChild(int32_t childVisible, const int32_t childRect[4], intptr_t lparam)
{
    if (!childVisible)
        return false;
    // The casts keep the sign, as screen coordinates can be negative on a monitor left of or above
    // the primary one: 0xFFF6 reads as -10.
    const int32_t x = static_cast<int16_t>(lparam & 0xFFFF);
    const int32_t y = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
    return childRect[0] <= x && x <= childRect[2] && childRect[1] <= y && y <= childRect[3];
}

double WheelDollyAmount(uintptr_t wparam, int32_t ctrlOrShiftHeld)
{
    if (ctrlOrShiftHeld)
        return 0.0;
    return static_cast<int16_t>((wparam >> 16) & 0xFFFF);
}

int32_t CameraMouseCursorFor(const NAVIGATION_STATE& state, int32_t flags)
{
    if (!(flags & NAV_ALT))
        return -1;
    bool left = flags & NAV_LEFT, right = flags & NAV_RIGHT, middle = flags & NAV_MIDDLE;
    NAV_CURSOR cursor;
    // The same button choice as in CameraMouseControl, so the cursor matches the gesture: left
    // alone or with middle orbits, left with right pans. Keep the two in step.
    if (left && (middle || !right))
        cursor = NAV_CURSOR_ORBIT;
    else if (middle || (left && right))
        cursor = NAV_CURSOR_PAN;
    else if (right)
        cursor = NAV_CURSOR_DOLLY;
    else
        return -1;
    state.ShowCursor(cursor);
    return cursor;
}

void CameraDolly(VEC3D& eye, const VEC3D& target, double amount)
{
    VEC3D v = Sub(target, eye);
    double d = VectorDistance(target, eye);
    NormaliseVector(v);
    // The step is a share of the remaining distance: at distance 50, an amount of 120 moves the
    // eye by 6. Negative amounts move it away.
    eye = eye.Add(v.Scale(d * amount * 0.001));
}

// Turns the eye-to-target vector and rebuilds the eye from the fixed target, so the distance
// between them is kept.
static int32_t Orbit(NAVIGATION_STATE& state, int32_t dx, int32_t flags, int32_t dy, VEC3D& eye, const VEC3D& target,
                     int32_t& yUp, int32_t force)
{
    state.mode = TakeMode(state.leftPressed, flags, NAV_MODE_ORBIT, state.mode);
    if (state.mode != NAV_MODE_ORBIT && !force)
        return 1;
    // With the camera upside down the vertical motion is reversed, so that a drag still turns the
    // picture the way the mouse moves.
    if (!yUp)
        dy = -dy;
    if (dx == 0 && dy == 0)
        return 0;
    state.ShowCursor(NAV_CURSOR_ORBIT);
    VEC3D v = Sub(target, eye);
    double r = NormaliseVector(v);
    VEC3D axis{-v.z, 0.0, v.x};
    v = Turn(v, dx * kOrbitRadiansPerPixel, axis, dy * kOrbitRadiansPerPixel).Scale(r);
    // A view straight up or down has no horizontal part and would leave the next move without a
    // pitch axis, so this step is dropped and the eye stays.
    if (v.x == 0.0 && v.z == 0.0)
        return 1;
    VEC3D newEye = Sub(target, v);
    // Must run before eye is overwritten, as it compares the old and new positions.
    if (CrossesVertical(eye, newEye, target))
        yUp = !yUp;
    eye = newEye;
    return 1;
}

static int32_t Pan(NAVIGATION_STATE& state, int32_t viewportWidth, int32_t dx, int32_t flags, int32_t dy, VEC3D& eye,
                   VEC3D& target, int32_t yUp, double tangent, int32_t force)
{
    state.mode = TakeMode(state.middlePressed, flags, NAV_MODE_PAN, state.mode);
    if (state.mode != NAV_MODE_PAN && !force)
        return 1;
    if (!yUp) {
        dx = -dx;
        dy = -dy;
    }
    state.ShowCursor(NAV_CURSOR_PAN);
    VEC3D v = Sub(target, eye);
    // Looking straight up or down, the horizontal perpendicular would be zero, so a perpendicular
    // in the XY plane stands in for it.
    VEC3D right = (v.x != 0.0 || v.z != 0.0) ? VEC3D{-v.z, 0.0, v.x} : VEC3D{v.y, -v.x, 0.0};
    NormaliseVector(right);
    VEC3D up = VEC3D::Cross(right, v);
    NormaliseVector(up);
    // One pixel of mouse motion moves by one pixel at the target's distance.
    double u = viewportWidth > 0 ? VectorDistance(target, eye) * (tangent * 2.0) / viewportWidth : 0.0;
    VEC3D t = right.Scale(dx * u).Add(up.Scale(dy * u));
    // Eye and target shift by the same vector, which keeps the view direction and distance.
    eye = eye.Add(t);
    target = target.Add(t);
    return 1;
}

int32_t CameraMouseControl(NAVIGATION_STATE& state, int32_t viewportWidth, int32_t dx, int32_t flags, int32_t dy,
                           VEC3D& eye, VEC3D& target, int32_t& yUp, double tangent, int32_t force)
{
    bool left = flags & NAV_LEFT, right = flags & NAV_RIGHT, middle = flags & NAV_MIDDLE;
    if (left && (middle || !right))
        return Orbit(state, dx, flags, dy, eye, target, yUp, force);
    if ((left && right) || middle)
        return Pan(state, viewportWidth, dx, flags, dy, eye, target, yUp, tangent, force);
    if (right) {
        state.mode = TakeMode(state.rightPressed, flags, NAV_MODE_DOLLY, state.mode);
        if (state.mode != NAV_MODE_DOLLY && !force)
            return 0;
        state.ShowCursor(NAV_CURSOR_DOLLY);
        // Dragging left or up moves closer, right or down moves away: 10 pixels left give an
        // amount of 20, or 2 % of the distance.
        CameraDolly(eye, target, (-dx - dy) * 2.0);
        return 1;
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Keys
//-------------------------------------------------------------------------

int32_t KeyboardCameraStep(int32_t keyFlags, int32_t yawDelta, int32_t pitchDelta, VEC3D& eye, VEC3D& target,
                           int32_t& yUp, double tangent)
{
    (void)tangent;
    if (std::abs(yawDelta) > 100)
        yawDelta = 0;
    if (std::abs(pitchDelta) > 100)
        pitchDelta = 0;
    VEC3D v = Sub(target, eye);
    double r = VectorDistance(target, eye);
    NormaliseVector(v);
    VEC3D a{-v.z, 0.0, v.x};
    // Scaled back to length r, so v is again the whole eye-to-target vector; a keeps the direction
    // from before the turn.
    v = Turn(v, -yawDelta * kFlyRadiansPerPixel, a, -pitchDelta * kFlyRadiansPerPixel).Scale(r);
    if (v.x == 0.0 && v.z == 0.0)
        return 0;
    // Faster when higher above the ground.
    double step = (eye.y + 1.0) * 0.0001;
    VEC3D before = eye;
    // v already has length r, so scaling by step alone matches the r * step used for the other
    // directions. In each pair of opposite keys the first one tested wins when both are held.
    if (keyFlags & NAV_KEY_FORWARD)
        eye = eye.Add(v.Scale(step));
    else if (keyFlags & NAV_KEY_BACKWARD)
        eye = eye.Add(v.Scale(-step));
    if (keyFlags & NAV_KEY_SIDE_A)
        eye = eye.Add(a.Scale(-r * step));
    else if (keyFlags & NAV_KEY_SIDE_B)
        eye = eye.Add(a.Scale(r * step));
    // A quarter turn of a gives {v.x, 0, v.z} of the unit view before the turn: its horizontal
    // part, so these keys keep the eye's height.
    VEC3D level{a.z, -a.y, -a.x};
    if (keyFlags & NAV_KEY_LEVEL_FORWARD)
        eye = eye.Add(level.Scale(r * step));
    else if (keyFlags & NAV_KEY_LEVEL_BACKWARD)
        eye = eye.Add(level.Scale(-r * step));
    // The target is placed again from the moved eye, which applies the turn and keeps the distance
    // r.
    target = eye.Add(v);
    if (CrossesVertical(before, eye, target))
        yUp = !yUp;
    return 1;
}
