// Plug-in objects of a viewer (VIEWER_INTERFACE): fed and drawn by the viewer
// in each pass, offered the input the UI did not capture, from the last
// registered to the first. And the built-in ShadowDebugInterface (hot key
// 'S') that every viewer registers.
#pragma once

#include <cstdint>

class GENERICVIEWER;
struct HELP_LINES;      // the help window's line list

class VIEWER_INTERFACE {
public:
    int32_t visible = 1;
    int32_t enabled = 1;
    GENERICVIEWER* viewer = nullptr;
    uint32_t hotKey = 0;   // the character of Ctrl+Shift+key that focuses it

    VIEWER_INTERFACE() = default;
    VIEWER_INTERFACE(const VIEWER_INTERFACE&) = delete;
    VIEWER_INTERFACE& operator=(const VIEWER_INTERFACE&) = delete;

    // Slot order of the viewer's calls. Handlers report "handled" through
    // the out flag (cleared by the caller).
    virtual void Create() {}
    virtual void Destroy() {}
    virtual void Shutdown() {}
    virtual void OnGLReady() {}
    virtual void OnSize(int32_t width, int32_t height) { (void)width; (void)height; }
    virtual void Update() {}
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void GetHelpText(HELP_LINES* lines) = 0;
    virtual void OnChar(uint32_t character, int32_t* handled) { (void)character; (void)handled; }
    virtual void OnKey(GENERICVIEWER* window, uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode,
                       int32_t* handled)
    {
        (void)window; (void)message; (void)key; (void)lparam; (void)keyCode; (void)handled;
    }
    virtual void OnMouseButton(GENERICVIEWER* window, uint32_t message, uint32_t keys, int32_t x, int32_t y,
                               int32_t* handled)
    {
        (void)window; (void)message; (void)keys; (void)x; (void)y; (void)handled;
    }
    virtual void OnMouseWheel(GENERICVIEWER* window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              int32_t* handled)
    {
        (void)window; (void)message; (void)wparam; (void)lparam; (void)handled;
    }
    virtual void OnMouseMove(GENERICVIEWER* window, uint32_t message, uint32_t keys, int32_t x, int32_t y,
                             int32_t* handled)
    {
        (void)window; (void)message; (void)keys; (void)x; (void)y; (void)handled;
    }
    virtual void OnRecordingStopped() {}
    virtual void ToggleEnabled() { enabled = !enabled; }
    virtual int32_t IsEnabled() { return enabled; }
    virtual void ToggleVisible() { visible = !visible; }
    virtual int32_t IsVisible() { return visible; }
    virtual void DrawUI() {}
    // The 2D pass's drawing, in normalised coordinates (width / height given).
    virtual void Render2D(float aspectRatio) { (void)aspectRatio; }
    // The 3D content passes (render kinds of Draw3DLighted: 1 outline, 2 glow
    // silhouette, 3 shadow map, 4 opaque, 5 transparent).
    virtual void Draw3DUnlighted() {}
    virtual void Draw3DLighted(int32_t renderKind) { (void)renderKind; }
    virtual void Draw3DTransparentUnlighted() {}
    virtual void SetShaderSet(int32_t renderKind, intptr_t a, intptr_t b) { (void)renderKind; (void)a; (void)b; }
    virtual ~VIEWER_INTERFACE() = default;
    virtual void SetViewer(GENERICVIEWER* v) { viewer = v; }
};

// The shadow-map debug view: its keys and help lines belong to the help
// window and the scene passes; here it is the interface every viewer holds.
class ShadowDebugInterface : public VIEWER_INTERFACE {
public:
    ShadowDebugInterface() { hotKey = 'S'; }
    // Its header line and ten key lines (help_window.cpp).
    void GetHelpText(HELP_LINES* lines) override;
    // Key-down only: C, D, F, L, O, T toggle the debug views, the numeric-pad
    // plus and minus double and halve the locked camera's far distance, Scroll
    // Lock locks the shadow camera, S asks for one depth-map save (the key
    // its help line names; Ctrl+Shift+S stays the interface's focus key).
    void OnKey(GENERICVIEWER* window, uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode,
               int32_t* handled) override;

    char header[260] = {};               // the header line the help points at
    // Words read by the shadow passes.
    int32_t showCameraFrustum = 0;
    int32_t showShadowDepth = 0;
    int32_t showFrustumInfo = 0;
    int32_t showLightFrustum = 0;
    int32_t groundOrtho = 0;
    int32_t showTransformInCube = 0;
    int32_t lockShadowCamera = 0;
    int32_t saveDepthMap = 0;
    double lockedCameraZFar = 1000.0;
};
