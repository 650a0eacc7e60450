// The viewer's shadow light matrix, fitted before each shadow map to the
// focus of the current view, and the shadow debug overlays.
//
// Index of this file:
// [SECTION] View values
// [SECTION] ComputeShadowMatrix
// [SECTION] Debug overlays
#include "render/scene/viewer_camera.h"
#include "render/scene/viewer_scene.h"

#include "render/scene/rotation.h"
#include "render/scene/shadow_debug_draw.h"
#include "render/scene/shadow_light_matrix.h"
#include "shell/gl/gx_immediate.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] View values
//-------------------------------------------------------------------------

namespace {

// Eye, target and far distance of the shadow camera: the locked ones while
// the lock switch is on (taken from the view at the first call with the
// lock on), else the view camera's.
struct SHADOW_VIEW {
    VEC3D eye, target;
    double farDistance;
    bool locked;
};

// Has a side effect on the scene: it clears or fills the stored eye and target, so even a call
// made just to read the view can take the capture.
SHADOW_VIEW ShadowView(GENERICVIEWER* viewer, VIEWER_SCENE* scene, const CAMERA& camera)
{
    ShadowDebugInterface* debug = viewer->shadowDebug;
    SHADOW_VIEW v{camera.eye, camera.target, camera.farDistance, false};
    if (!debug || !debug->lockShadowCamera) {
        // Dropping the capture whenever the lock is off makes the next lock start from the view of
        // that moment, not from an older one.
        scene->lockedCaptured = 0;
        return v;
    }
    if (!scene->lockedCaptured) {
        scene->lockedEye = camera.eye;
        scene->lockedTarget = camera.target;
        scene->lockedCaptured = 1;
    }
    // The far distance is read from the debug settings on each call, so it can still be changed
    // while eye and target stay frozen.
    return {scene->lockedEye, scene->lockedTarget, debug->lockedCameraZFar, true};
}

// The light's travel direction: light 0's direction (normalised in place)
// negated, or straight down with the ground-ortho switch.
VEC3D ShadowLight(GENERICVIEWER* viewer)
{
    GX_LIGHT& light = viewer->device.renderState.lights[0];
    viewer->device.renderState.SetLightDirection(0, light.direction[0], light.direction[1], light.direction[2]);
    // Writing the unit vector back changes the stored light itself, and it happens before the
    // ground-ortho test, so it applies in that mode too. A stored {0, 2, 0} becomes {0, 1, 0} and
    // gives a travel direction of {0, -1, 0}.
    std::memcpy(light.direction, light.normalizedDirection, sizeof(light.direction));
    // With a vertical light, a point dropped onto the ground keeps its x and z, so caster
    // footprints do not shift with height.
    if (viewer->shadowDebug && viewer->shadowDebug->groundOrtho)
        return {0.0, -1.0, 0.0};
    return {-double(light.direction[0]), -double(light.direction[1]), -double(light.direction[2])};
}

// Vertical half extent per unit distance of the camera.
double VerticalTangent(const CAMERA_FRUSTUM& camera, const GX_DEVICE& device)
{
    // 0 means that no vertical value is set; it is then derived from the horizontal tangent and
    // the shape of the view.
    if (camera.verticalTangent != 0.0)
        return camera.verticalTangent;
    int32_t w = camera.rect[2], h = camera.rect[3];
    if (w <= 0 || h <= 0) {
        w = device.viewport[2];
        h = device.viewport[3];
    }
    // Height over width scales the horizontal tangent: 0.5 in a 1600 x 900 view gives 0.28125.
    // Without a usable width the view counts as square, which avoids a division by 0.
    return w > 0 ? camera.tangent * double(h) / double(w) : camera.tangent;
}

int32_t ShadowFocusOfView(GENERICVIEWER* viewer, VIEWER_SCENE* scene, const SHADOW_VIEW& v, const VEC3D& light,
                          int32_t draw, GX_SHADOW_FOCUS_t* focus)
{
    // Eye, target and far distance come from v, but the tangents and the near distance are the
    // current camera's even when v is locked. The roll is passed as 0.
    const CAMERA_FRUSTUM& camera = ViewRecord(scene, ResolveViewIndex(viewer, scene, -2));
    return ComputeShadowFocus(&viewer->device, focus, v.eye, v.target, 0.0, camera.tangent,
                              VerticalTangent(camera, viewer->device), camera.nearDistance, v.farDistance, light,
                              viewer->shadowCasters, draw, scene->minShadowFocusWidth);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] ComputeShadowMatrix
//-------------------------------------------------------------------------

int32_t SceneComputeShadowMatrix(GENERICVIEWER* viewer)
{
    // A result of 0 does not always mean that no matrix was stored: with the trapezoid switch off
    // the matrix is new and the result is still 0.
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene)
        return 0;
    const CAMERA_FRUSTUM& camera = ViewRecord(scene, ResolveViewIndex(viewer, scene, -2));
    SHADOW_VIEW v = ShadowView(viewer, scene, camera);
    const VEC3D light = ShadowLight(viewer);
    // The list is emptied first so that boxes of an earlier call do not pile up. It stays filled
    // afterwards, and the debug overlays read it again.
    viewer->shadowCasters.count = 0;
    viewer->AddShadowCasters();
    if ((camera.flags & CAMERA_QUATERNION) && !v.locked) {
        ROTATION rotation;
        // For a quaternion camera, target holds the quaternion's x, y and z instead of a point,
        // with w stored apart.
        rotation.q[0] = camera.target.x;
        rotation.q[1] = camera.target.y;
        rotation.q[2] = camera.target.z;
        rotation.q[3] = camera.quaternionW;
        if (rotation.IsIdentity())
            rotation.SetIdentity();
        rotation.Update();
        const VEC3D z = rotation.AxisZ();
        // The camera looks along its negative z axis, so eye minus that axis is a point straight
        // ahead, which is what the focus needs as a target.
        v.target = {v.eye.x - z.x, v.eye.y - z.y, v.eye.z - z.z};
    }
    ShadowDebugInterface* debug = viewer->shadowDebug;
    const int32_t draw = debug ? debug->showShadowDepth : 0;
    // A failure here or in the matrix step returns before the map is touched, so its matrix and
    // factor stay a matching pair from an earlier call.
    if (!ShadowFocusOfView(viewer, scene, v, light, draw, &scene->shadowFocus))
        return 0;
    GX_SHADOW_MAPPING_DATA& map = viewer->device.shadowMap;
    MAT4D matrix;
    // The matrix is built in a local and stored only on success. The last argument picks a depth
    // range of 0 to 1; the ground plane lands at depth 1 in either range.
    if (!ShadowLightMatrix(&matrix, scene->shadowFocus, light, scene->reversedDepth))
        return 0;
    map.lightMatrix = matrix;
    if (!map.trapezoidSwitch) {
        map.trapezoidFactor = 0.0;
        return 0;
    }
    const GROUND_POINT_t& q3 = scene->shadowFocus.quad[3];
    // The fit centres the far edge on x = 0 and scales the mean of the near and far widths to 2,
    // so the x of Q3 is half the far width. With parallel edges, an x of 1.3 gives 0.3: far width
    // 2.6, near width 1.4. A rectangle gives 0.
    map.trapezoidFactor = matrix.TransformPoint({q3.x, scene->shadowFocus.ground, q3.z}).x - 1.0;
    return map.trapezoidSwitch;
}

//-------------------------------------------------------------------------
// [SECTION] Debug overlays
//-------------------------------------------------------------------------

void DrawShadowFitDebug(GX_DEVICE* device, const GX_SHADOW_FOCUS_t& focus, const MAT4D& matrix)
{
    const GROUND_POINT_t* Q = focus.quad;
    const GROUND_POINT_t* T = focus.lifted;
    const GROUND_POINT_t ground[4] = {Q[3], Q[2], Q[0], Q[1]};
    const GROUND_POINT_t top[4] = {T[3], T[2], T[0], T[1]};
    float points[8][3];
    for (int i = 0; i < 4; ++i) {
        // Ground points are {z, x}, so they are reordered to x, height, z. Entry i + 4 is the
        // lifted partner of entry i, which the connecting lines below rely on.
        points[i][0] = float(ground[i].x), points[i][1] = float(focus.ground), points[i][2] = float(ground[i].z);
        points[i + 4][0] = float(top[i].x), points[i + 4][1] = float(focus.top), points[i + 4][2] = float(top[i].z);
    }
    // The corners are world positions: the identity shows them in place, while a light matrix
    // shows where they land in the clip cube. The model matrix is not restored here, so the caller
    // has to keep it.
    device->model = matrix;
    // Colours follow the point order: far ground corners red, near ground corners green, far top
    // corners blue, then Q0's top yellow and Q1's top magenta.
    static const float kColours[8][4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1},
                                         {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    device->renderState.SetPointSize(10.0f);
    {
        GX_SCOPED_PRIMITIVE dots(device, GL_POINTS, GX_IM_POSITIONS | GX_IM_COLORS);
        for (int i = 0; i < 8; ++i) {
            SetDebugColour(device, kColours[i]);
            batch.Vertex3fv(points[i]);
        }
    }
    const float white[4] = {1, 1, 1, 1};
    SetDebugColour(device, white);
    for (int ring = 0; ring < 8; ring += 4) {
        GX_SCOPED_LINE_PRIMITIVE loop(device, GL_LINE_LOOP, 4.0f, GX_IM_POSITIONS | GX_IM_COLORS);
        for (int i = 0; i < 4; ++i)
            batch.Vertex3fv(points[ring + i]);
    }
    {
        GX_SCOPED_LINE_PRIMITIVE lines(device, GL_LINES, 4.0f, GX_IM_POSITIONS | GX_IM_COLORS);
        for (int i = 0; i < 4; ++i) {
            batch.Vertex3fv(points[i]);
            batch.Vertex3fv(points[i + 4]);
        }
    }
    device->renderState.SetPointSize(1.0f);
}

namespace {

// The perspective of the shadow camera (x scale 1 / tangent, y scale 1 /
// (tangent x height / width)) x its look-at with up +y.
MAT4D ShadowCameraMatrix(const SHADOW_VIEW& v, const CAMERA& camera, const VIEWER_SCENE& scene)
{
    const double n = camera.nearDistance, f = v.farDistance;
    const double aspect = scene.viewerWidth > 0 ? double(scene.viewerHeight) / double(scene.viewerWidth) : 1.0;
    MAT4D projection;
    std::memset(projection.m, 0, sizeof(projection.m));
    projection.m[0] = 1.0 / camera.tangent;
    projection.m[5] = 1.0 / (camera.tangent * aspect);
    // Together with w = -z this maps the near plane to depth -1 and the far plane to 1. For n = 1
    // and f = 3 the terms are -2 and -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3. The two
    // distances must differ.
    projection.m[10] = (n + f) / (n - f);
    projection.m[14] = 2.0 * n * f / (n - f);
    projection.m[11] = -1.0;
    MAT4D lookAt;
    lookAt.Identity();
    MAT4D::LookAt(v.eye, v.target, {0.0, 1.0, 0.0}, lookAt);
    MAT4D out;
    MAT4D::Multiply(projection, lookAt, out);
    return out;
}

void DrawClipCube(GX_DEVICE* device)
{
    GX_IMMEDIATE_BATCH& batch = device->immediateBatch;
    // Each pair is x and z; y is supplied by the loops, which draw the faces y = 1 and y = -1
    // before the four edges joining them.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (float y : {1.0f, -1.0f}) {
        GX_SCOPED_LINE_PRIMITIVE loop(device, GL_LINE_LOOP, 1.0f, GX_IM_POSITIONS | GX_IM_COLORS);
        for (const auto& c : corners)
            batch.Vertex3f(c[0], y, c[1]);
    }
    GX_SCOPED_LINE_PRIMITIVE edges(device, GL_LINES, 1.0f, GX_IM_POSITIONS | GX_IM_COLORS);
    for (const auto& c : corners) {
        batch.Vertex3f(c[0], 1.0f, c[1]);
        batch.Vertex3f(c[0], -1.0f, c[1]);
    }
}

} // namespace

// Needs a scene and a non-null shadowDebug, as neither is checked. The caster list and the light
// matrix it shows are those left by the shadow matrix step.
void DrawShadowDebugOverlays(GENERICVIEWER* viewer, VIEWER_SCENE* scene)
{
    ShadowDebugInterface* debug = viewer->shadowDebug;
    GX_DEVICE& device = viewer->device;
    const CAMERA_FRUSTUM& camera = ViewRecord(scene, ResolveViewIndex(viewer, scene, -2));
    if (debug->showCameraFrustum || debug->showLightFrustum) {
        device.model.Identity();
        GX_SCOPED_PROGRAM program(&device, viewer->shaderSet[0], "bLockShadowAndLight");
        if (debug->showCameraFrustum) {
            const SHADOW_VIEW v = ShadowView(viewer, scene, camera);
            double low = 0.0, high = 0.0;
            // Only the result matters here: it is 0 for an empty caster list, and then no camera
            // frustum is drawn.
            if (ComputeCasterHeightRange(viewer->shadowCasters.data, viewer->shadowCasters.count, &low, &high))
                device.DrawFrustum(ShadowCameraMatrix(v, camera, *scene), false, false);
        }
        if (debug->showLightFrustum)
            device.DrawFrustumKeystone(device.shadowMap.lightMatrix, false, false,
                                       float(device.shadowMap.trapezoidFactor));
    }
    if (debug->lockShadowCamera) {
        // The scoped objects put back matrices, colour and diffuse at the end of the block, since
        // the drawing below overwrites the model matrix and the debug colour.
        GX_SCOPED_MATRICES keep(&device);
        GX_SCOPED_COLOR keepColour(&device);
        GX_SCOPED_DIFFUSE keepDiffuse(&device);
        device.model.Identity();
        const float magenta[4] = {1, 0, 1, 1};
        SetDebugColour(&device, magenta);
        DrawClipCube(&device);
        const VEC3D light = ShadowLight(viewer);
        const SHADOW_VIEW v = ShadowView(viewer, scene, camera);
        // A local record keeps this repeated computation, run with drawing on, from overwriting
        // the scene's stored focus.
        GX_SHADOW_FOCUS_t focus{};
        if (ShadowFocusOfView(viewer, scene, v, light, 1, &focus)) {
            MAT4D identity;
            identity.Identity();
            DrawShadowFitDebug(&device, focus, identity);
        }
    }
}
