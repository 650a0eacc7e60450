// The scene renderer's record of one viewer: its cameras and viewports, its
// switches of the frame (depth convention, multisampling, the attachments'
// switches, the clear), the offscreen "DefaultFrameBuffer" with what its last
// rebuild saw, the frame statistics, the mouse ray and the navigation state.
// The render hooks make it at the viewer's construction; the viewer deletes it.
//
// Index of this file:
// [SECTION] VIEWER_SCENE
// [SECTION] The frame
#pragma once

#include "render/scene/camera.h"
#include "render/scene/default_framebuffer.h"
#include "render/scene/frame_stats.h"
#include "render/scene/grid_xz.h"
#include "render/scene/logo.h"
#include "render/scene/mouse_ray.h"
#include "render/scene/navigation.h"
#include "render/scene/postprocess_chain.h"
#include "render/scene/shadow_focus.h"
#include "core/matrix.h"
#include "shell/gl/gx_font.h"
#include "shell/viewer/generic_viewer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] VIEWER_SCENE
//-------------------------------------------------------------------------

constexpr int32_t kSceneViewportCapacity = 8;

struct VIEWER_SCENE : VIEWER_OWNED {
    VIEWER_SCENE();

    // Cameras: the main record, the current camera, the viewports.
    CAMERA_FRUSTUM mainCamera{true};
    CAMERA currentCamera;
    VIEWPORT viewports[kSceneViewportCapacity];
    CAMERA viewportCameras[kSceneViewportCapacity];
    int32_t viewportCount = 0;
    int32_t activeViewport = -1;
    // The view matrix each view had at its last 3D pass (the motion vectors'
    // previous frame): the main view first, then viewport i at i + 1.
    MAT4D previousViews[kSceneViewportCapacity + 1];
    // The viewer size kept by the resize, and width / height.
    int32_t viewerWidth = 0, viewerHeight = 0;
    float aspect = 1.0f;
    // The cursor goes to the window's centre at every resize.
    int32_t mouseCentring = 0;
    // Set: the 3D pass keeps the device's matrices (an application placed them).
    int32_t cameraOverride = 0;
    // The cameras' near and far follow the eye-target distance.
    int32_t autoClip = 1;

    // The post-processing chain, driven at the frame's start, around each
    // view's 3D content and after the 3D pass.
    TAV::POSTPROCESS::DATA postprocess;
    // The occlusion record of each viewport for the environment capture,
    // made at the first capture drawn in that viewport.
    std::unique_ptr<TAV::POSTPROCESS::MSSAO::DATA> viewportOcclusion[kSceneViewportCapacity];

    // Switches of the frame (0 = off).
    int32_t reversedDepth = 0;
    int32_t multisample = 0;
    int32_t smaa = 0;
    int32_t bloom = 0;
    int32_t toneMapping = 0;
    int32_t gammaCorrection = 0;
    int32_t ssao = 0;              // multi-scale ambient occlusion
    int32_t depthOfField = 0;
    int32_t fog = 0;
    int32_t volumetricLighting = 0; // light shafts through the shadow map
    int32_t skyDome = 0;
    int32_t envMapBackground = 0;   // the environment cube drawn behind the 3D content
    // Keep the colour of the previous frame in the 3D clear: the first is
    // set by applications that draw only their UI, the second by others.
    int32_t keepColour[2] = {};
    // One-shot request: the next 3D clear clears the colour too.
    int32_t clearColourRequest = 0;

    // The offscreen framebuffer and the size, samples and depth format bits
    // it was built with.
    DEFAULT_FRAMEBUFFER_t framebuffer;
    DEFAULT_FRAMEBUFFER_MEMORY framebufferMemory;
    int32_t framebufferSize[2] = {0, 0};
    int32_t samples = 1;
    int32_t depthBits = 0, stencilBits = 0;
    // Times the framebuffer was (re)built.
    int64_t framebufferBuilds = 0;
    // The viewer rectangle the passes draw into (the device viewport may
    // move to a viewport's rectangle while they run).
    int32_t passViewport[4] = {};

    FRAME_STATS stats;
    MOUSE_RAY mouseRay{};
    // The reference grid's buffers (made at its first draw).
    GRID_XZ_t grid;
    NAVIGATION_STATE navigation;
    // The attached child viewer, its rectangle in this viewer's client area
    // {left, top, right, bottom} and whether it shows (the wheel over it goes
    // to the child).
    GENERICVIEWER* attachedChild = nullptr;
    int32_t childRect[4] = {};
    int32_t childVisible = 0;
    // The application's attached object, released by the window's close.
    class VIEWER_ATTACHMENT* attachedObject = nullptr;

    // The 2D pass: the status bar's text (emptied at every frame's start),
    // the message over the blocked veil (other threads set it under the
    // lock; empty: the veil alone), the logo and its switch, the GL font of
    // the texts (made at the first 2D pass that draws a text).
    std::string statusText;
    std::mutex blockedMessageLock;
    std::string blockedMessage;
    int32_t hideLogo = 0;
    LOGO::LOGO_DATA logo;
    int32_t logoLoadTried = 0;
    GX_GL_FONT font;
    int32_t fontTried = 0;
    int32_t characterWidth = 0;
    int32_t textMargin = 0;

    // Shadows: the focus of the last shadow matrix, the locked shadow camera
    // (taken from the view's camera when the lock switch goes on; its far
    // distance is the debug interface's), the minimum near width of the
    // focus, the translucency switch of the 3D pass.
    GX_SHADOW_FOCUS_t shadowFocus{};
    VEC3D lockedEye{}, lockedTarget{};
    int32_t lockedCaptured = 0;
    double minShadowFocusWidth = 0.0;
    int32_t translucency = 0;

    // The 3D content passes: the program-set switch, the cel outline (its
    // colour and width, and the flag set while it is drawn).
    int32_t programSet = 0;
    float celOutlineColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float celOutlineWidth = 2.0f;
    int32_t celActive = 0;

    // Glow: the switch, one colour per glow object (their number is the
    // count), the object being drawn (read by Draw3DLighted with kind 2),
    // and the targets, made by the first glow pass (names -1 until then).
    int32_t glow = 0;
    std::vector<std::array<float, 4>> glowColours;
    int32_t currentGlow = -1;
    struct GLOW_TARGETS {
        int32_t framebuffer = -1, colourTexture = -1, depthTexture = -1;
        int32_t halfFramebuffer[2] = {-1, -1}; // A and B
        int32_t halfTexture[2] = {-1, -1};
    } glowTargets;
};

// The viewer's scene record; null when the render hooks made none.
VIEWER_SCENE* SceneOf(GENERICVIEWER* viewer);

//-------------------------------------------------------------------------
// [SECTION] The frame
//-------------------------------------------------------------------------

// The paint of a viewer: depth convention, default framebuffer, the passes
// inside it, the blit to the window's back buffer, the end of the frame and
// the mouse ray.
void SceneOnRender(GENERICVIEWER* viewer);
// The start of a frame: the shaders' switches, the frame scratch, the
// interfaces' pre-render operations, the frame statistics and the title.
// Always 1.
int32_t SceneBeginFrame(GENERICVIEWER* viewer);
// The 3D clear of the current view.
void SceneClear(GENERICVIEWER* viewer);
// Builds the default framebuffer again when the size, a format or a switch
// changed; true when it did. A depth format of 0 gives it no depth texture.
bool UpdateDefaultFrameBuffer(GENERICVIEWER* viewer, VIEWER_SCENE* scene, int32_t width, int32_t height,
                              uint32_t colourFormat, uint32_t depthFormat);
// Deletes the default framebuffer and its textures (context current).
void ReleaseDefaultFrameBuffer(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
// Deletes every OpenGL object of the scene (context current).
void ReleaseSceneObjects(GENERICVIEWER* viewer, VIEWER_SCENE* scene);

// The 3D content of one view in its fixed order of passes: opaque lighted
// (kind 4; kind 3 alone with shadowPass), the cel outline (kind 1, with
// celShading), unlighted, transparent lighted (kind 5), transparent unlighted;
// each pass the viewer's drawing operation, then every visible interface's.
void Render3DContent(GENERICVIEWER* viewer, int32_t celShading, int32_t shadowPass);
// Makes the glow targets at their first use, and gives their textures the
// current viewport's size (half of it for A and B) at every call.
void UpdateGlowTargets(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
// The glow targets go (context current).
void ReleaseGlowTargets(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
// The 3D pass (GENERICVIEWER::Render3D's body): the content of the current view.
void SceneRender3D(GENERICVIEWER* viewer);

// The shadow map of the current view (GENERICVIEWER::RenderCastShadow's body).
void SceneRenderCastShadow(GENERICVIEWER* viewer);
// GENERICVIEWER::ComputeShadowMatrix's body: the focus of the current view
// and the light matrix fitted to it; 0 (matrix and factor kept) when no
// focus or no matrix could be made.
int32_t SceneComputeShadowMatrix(GENERICVIEWER* viewer);
// The shadow debug overlays of the 3D content (the frusta, the clip cube
// and the fitted region).
void DrawShadowDebugOverlays(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
// The fitted region: the focus corners and the lifted ones as coloured
// points (red, green, blue, yellow, magenta) and white outlines, drawn with
// the matrix as model matrix.
void DrawShadowFitDebug(GX_DEVICE* device, const GX_SHADOW_FOCUS_t& focus, const MAT4D& matrix);

// The 2D pass (GENERICVIEWER::Render2D's body): the application's 2D drawing
// in normalised coordinates, then in window pixels the viewport borders, the
// status bar, the blocked veil with its message and the logo.
void SceneRender2D(GENERICVIEWER* viewer);
// Writes stencil 1 inside every viewport with a positive area (a rectangle,
// or the ellipse inscribed in it) and 0 elsewhere; nothing without viewports
// or without a current program.
void DrawViewportMasks(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
// The viewport borders of the 2D pass (pixel space of the pass).
void DrawViewportBorders(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
