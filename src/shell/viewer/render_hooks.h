// The table through which the viewer reaches the shader library and the
// scene renderer: the shell is built before the render code and cannot name
// it, so the render libraries fill this table once, before any viewer runs
// (InstallShaderLibraryHooks of render/shaders, InstallSceneHooks of
// render/scene, called by the program's entry and by the tests). Until then
// every hook is null: the viewer's shader slots do nothing and the viewer
// paints its own minimal frame.
#pragma once

#include <cstdint>

class GENERICVIEWER;
class SHADER_PROGRAM;
class VIEWER_OWNED;
class VIEWPORT_WINDOW;
struct GX_DEVICE;
struct SHADER_DESC_t;

// Number of programs in one shader set of GENERICVIEWER::SelectShaderSet.
constexpr int kShaderSetSize = 8;

struct RENDER_HOOKS {
    // Binds the calling thread's library to its descriptors (building the
    // library on the thread's first call); false when the library could not
    // be allocated.
    bool (*bindShaderDescriptors)();
    // Releases every program of the calling thread's library with the device.
    void (*releaseShaderLibrary)(GX_DEVICE* device);
    // Writes the calling thread's library programs (at most capacity) and
    // returns how many were written; 0 without a library.
    int32_t (*listShaderPrograms)(SHADER_PROGRAM** out, int32_t capacity);
    // The eight programs of render kind 1 to 6 for the two variant flags;
    // false for any other kind or without a library (out is then untouched).
    bool (*shaderSetPrograms)(int32_t renderKind, bool clipped, bool instanced, SHADER_PROGRAM* out[kShaderSetSize]);
    // The descriptor that the viewer's own checkerboard program compiles.
    const SHADER_DESC_t* (*checkerDescriptor)();
    // The library's descriptor table (process-wide, a reload replaces its
    // texts) and its number of entries in *count.
    SHADER_DESC_t* (*shaderDescriptors)(int32_t* count);

    // --- The frame (null: the viewer's own minimal frame) ---
    // Makes the viewer's scene record at its construction (the viewer
    // deletes it); null when there is no memory for it.
    VIEWER_OWNED* (*createScene)(GENERICVIEWER* viewer);
    // Releases the scene's OpenGL objects at shut-down, context current.
    void (*releaseScene)(GENERICVIEWER* viewer);
    // The paint of a viewer that has a scene record.
    void (*onRender)(GENERICVIEWER* viewer);
    // The start of a frame (GENERICVIEWER::BeginFrame's body).
    int32_t (*beginFrame)(GENERICVIEWER* viewer);
    // The 3D clear (GENERICVIEWER::ClearBuffers' body).
    void (*clear)(GENERICVIEWER* viewer);
    // The 3D pass (GENERICVIEWER::Render3D's body).
    void (*render3D)(GENERICVIEWER* viewer);
    // The 2D pass (GENERICVIEWER::Render2D's body).
    void (*render2D)(GENERICVIEWER* viewer);
    // The shadow map of the current view (GENERICVIEWER::RenderCastShadow's body).
    void (*renderCastShadow)(GENERICVIEWER* viewer);
    // GENERICVIEWER::ComputeShadowMatrix's body.
    int32_t (*computeShadowMatrix)(GENERICVIEWER* viewer);
    // A view key of the scene's cameras (8, 9, the keypad's '/', Shift+A, G);
    // false when the key did nothing.
    bool (*viewKey)(VIEWPORT_WINDOW* window, uint32_t keyCode);

    // --- Camera navigation (null: the mouse only reaches the interfaces) ---
    // keys is the mouse keys word of the message (input_state.h): the button
    // and Alt state at the time of the message, so that a click shorter than
    // a frame still counts.
    // A button message: the gesture's press flags and the navigation cursor.
    void (*mouseButton)(GENERICVIEWER* viewer, uint32_t message, uint32_t keys);
    // A mouse move by (dx, dy) pixels; true when the camera took it (the
    // interfaces then do not see it).
    bool (*mouseMove)(GENERICVIEWER* viewer, uint32_t keys, int32_t dx, int32_t dy);
    // The wheel (the viewer's HandleMouseWheel): sets *handled.
    void (*mouseWheel)(GENERICVIEWER* viewer, uintptr_t wparam, intptr_t lparam, int32_t* handled);
    // A camera chord of the keyboard commands (Ctrl, Ctrl+Shift: pan; Alt,
    // Alt+Shift: orbit, with the arrows); false when the code is none.
    bool (*cameraKey)(GENERICVIEWER* viewer, uint32_t keyCode);

    // --- The viewer size (null: the device viewport alone follows the window) ---
    // GENERICVIEWER::ResizeViewport's body.
    void (*resizeViewport)(GENERICVIEWER* viewer, int32_t width, int32_t height);
    // The viewer size from the device viewport, at initialisation.
    void (*updateViewerSize)(GENERICVIEWER* viewer);
    // The window closes (GENERICVIEWER::OnClose's body).
    void (*onClose)(GENERICVIEWER* viewer);
};

// The installed table (all hooks null before the installer ran).
const RENDER_HOOKS& GetRenderHooks();
// Replaces the table; null clears it. Called before the viewers start.
void SetRenderHooks(const RENDER_HOOKS* hooks);
