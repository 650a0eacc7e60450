// The generic viewer (GENERICVIEWER): one window with its OpenGL device, its
// UI slot and its plug-in interfaces, driven by a message loop on the thread
// that runs it. The class chain is GL_WINDOW (window and device) ->
// VIEWPORT_WINDOW (views) -> GENERICVIEWER -> application classes.
//
// Threads: the thread that calls ViewerMain owns the window, the context and
// every virtual operation. Other threads may only call Close, wait on the
// ready, done and initialised events, or read the state flags.
//
// Paint on demand: the loop ticks when its queue is empty; a tick builds a UI
// frame only when the CRC-32 of the input state changed or a redraw was asked
// for, and the UI frame asks for a paint only when its draw hash changed.
//
// Index of this file:
// [SECTION] Flags
// [SECTION] GL_WINDOW
// [SECTION] VIEWPORT_WINDOW
// [SECTION] GENERICVIEWER
// [SECTION] Running a viewer
#pragma once

#include "core/dyn_array.h"
#include "platform/event.h"
#include "platform/gl_window.h"
#include "shell/gl/gx_device.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/gui_kept_frame.h"
#include "shell/viewer/input_state.h"
#include "shell/viewer/render_hooks.h"
#include "shell/viewer/shader_program.h"
#include "shell/viewer/shadow_casters.h"
#include "shell/viewer/viewer_resources.h"
#include "shell/viewer/viewer_interface.h"
#include "shell/viewer/window_messages.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class GENERICVIEWER;

//-------------------------------------------------------------------------
// [SECTION] Flags
//-------------------------------------------------------------------------

// State flags (GL_WINDOW::stateFlags).
constexpr uint32_t VIEWER_STATE_SKIP_MOUSE_MOVE = 0x1;
constexpr uint32_t VIEWER_STATE_RENDERING = 0x2;
constexpr uint32_t VIEWER_STATE_RENDER_AUX = 0x4;
constexpr uint32_t VIEWER_STATE_SHUT_DOWN = 0x8;
constexpr uint32_t VIEWER_STATE_GL_CONTEXT = 0x10;
constexpr uint32_t VIEWER_STATE_IN_PAINT = 0x20;

// Window flags (GL_WINDOW::windowFlags).
constexpr uint32_t VIEWER_WINDOW_FRAMED = 0x1;
constexpr uint32_t VIEWER_WINDOW_LARGE_FONT = 0x2;
constexpr uint32_t VIEWER_WINDOW_ALPHA = 0x4;
constexpr uint32_t VIEWER_WINDOW_SWAP_INTERVAL = 0x8;
constexpr uint32_t VIEWER_WINDOW_GL_LOADING = 0x10;
constexpr uint32_t VIEWER_WINDOW_TAB_NAVIGATION = 0x20;
constexpr uint32_t VIEWER_WINDOW_PAINT_IN_BACKGROUND = 0x40;
constexpr uint32_t VIEWER_WINDOW_FULL_SCREEN = 0x80;
constexpr uint32_t VIEWER_WINDOW_NO_SYSTEM_MENU = 0x100;
constexpr uint32_t VIEWER_WINDOW_ESC_KEEPS_OPEN = 0x200;
constexpr uint32_t VIEWER_WINDOW_BLUR = 0x400;
constexpr uint32_t VIEWER_WINDOW_FRAMELESS = 0x800;
constexpr uint32_t VIEWER_WINDOW_BORDERLESS_MONITOR = 0x1000;

// Pass flags of the settings record.
constexpr uint32_t VIEWER_PASS_2D = 0x1;
constexpr uint32_t VIEWER_PASS_3D = 0x2;
constexpr uint32_t VIEWER_PASS_UI = 0x4;

// User messages of the viewer windows.
constexpr uint32_t WM_VIEWER_GL_MADE = WM_USER + 4;
constexpr uint32_t WM_VIEWER_GL_LOST = WM_USER + 5;
constexpr uint32_t WM_VIEWER_COMMAND = WM_USER + 6;
constexpr uint32_t WM_VIEWER_HELP_FOCUS = WM_USER + 7;
// Posted by GL_WINDOW::WakeLoop: ends the loop's wait, and is not dispatched.
// Above the range a viewer's own messages may use (WM_USER + 1 to 0x7FFF,
// OnUserMessage): WM_USER + 8 is the resize a scene viewer tells itself.
constexpr uint32_t WM_VIEWER_WAKE = 0x8000;

using VIEWER_MESSAGE_HANDLER = void (*)(GENERICVIEWER* viewer, uintptr_t wparam, intptr_t lparam);

//-------------------------------------------------------------------------
// [SECTION] GL_WINDOW
//-------------------------------------------------------------------------

class GL_WINDOW {
public:
    GL_WINDOW();
    GL_WINDOW(const GL_WINDOW&) = delete;
    GL_WINDOW& operator=(const GL_WINDOW&) = delete;
    virtual ~GL_WINDOW();

    // Slots from the first to DrawGUI (GENERICVIEWER gives the bodies).
    virtual void OnTick();   // GL_WINDOW::FlushPendingRedraw
    virtual void OnSetCursor(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled);
    virtual void OnIdle() {}
    virtual void OnRender() = 0;
    virtual void OnMouseMove(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled);
    virtual void OnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled);
    virtual void OnMouseWheel(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled);
    virtual void OnSize(int32_t width, int32_t height);
    virtual int32_t OnKeyMessage(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode);
    virtual void OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled);
    virtual void OnChar(uint32_t character, int32_t* handled);
    virtual void OnViewerCommand(uintptr_t wparam, int32_t* handled) { (void)wparam; (void)handled; }
    virtual void OnDropFile(const char* path, int32_t index, int32_t count) { (void)path; (void)index; (void)count; }
    virtual void OnCommand(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
    {
        (void)message; (void)wparam; (void)lparam; (void)handled;
    }
    virtual void OnSetFocus(uintptr_t wparam, int32_t* handled) { (void)wparam; (void)handled; }
    virtual void OnMove(int32_t x, int32_t y) { (void)x; (void)y; }
    virtual void OnTimer(uintptr_t timerId, intptr_t lparam) { (void)timerId; (void)lparam; }
    virtual int32_t CanClose() { return 1; }
    virtual int32_t AcceptsInput() { return 1; }
    virtual void OnUserMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
    {
        (void)message; (void)wparam; (void)lparam; (void)handled;
    }
    virtual void OnRegisteredMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
    {
        (void)message; (void)wparam; (void)lparam; (void)handled;
    }
    virtual int32_t OnCreateWindow(platform::NATIVE_WINDOW* window);
    virtual int32_t RequestRedraw();
    virtual void OnClose() {}
    virtual void DrawGUI(int32_t fromPaint) { (void)fromPaint; }

    // Viewer lock: a counted lock (see the file header of generic_viewer.cpp).
    void LockViewer();
    void UnlockViewer();

    // Fields, in the order of the record.
    int64_t renderTime = 0;            // ticks of the last painted frame; 0: nothing rendered yet
    GX_DEVICE device;
    platform::NATIVE_WINDOW* window = nullptr;
    GX_DEVICE* devicePointer = nullptr;
    GENERICVIEWER* owner = nullptr;
    uint32_t pixelFormatOptions = 3;
    std::recursive_mutex viewerLock;
    int32_t displayWidth = 0, displayHeight = 0; // the current display mode
    std::atomic<int32_t> viewerLockCount{0};
    int32_t redrawPending = 0;
    int32_t painting = 0;
    int32_t uiRedrawWanted = 0;
    std::atomic<uint32_t> stateFlags{0};
    uint32_t windowFlags = 0x8;
    std::map<uint32_t, VIEWER_MESSAGE_HANDLER> messageHandlers;
    std::atomic<uint32_t> loopThreadId{0};
    // Set while a WM_VIEWER_WAKE waits in the queue (WakeLoop posts one at most).
    std::atomic<bool> loopWakePosted{false};
    int32_t savedRect[4] = {};
    uint32_t lastDispatchedMessage = 1;
    INPUT_STATE_t input;
    uint32_t keyDown[8] = {};          // one bit per virtual-key code

    // Platform stand-ins for what the system keeps per window: the invalid
    // region (a paint is due), the posted quit, the key and button state of
    // the moment (GetKeyState), and this window's share of the foreground.
    int32_t paintDue = 0;
    int32_t quitPosted = 0;
    uint32_t currentModifiers = 0;
    uint32_t currentSides = 0;
    uint32_t currentButtons = 0;
    int32_t hasFocus = 0;
    // Guards `window` against other threads posting to it while the viewer's
    // thread destroys it.
    std::mutex postLock;

    // Posts a message to the window's queue from any thread; false when the
    // window is gone.
    bool PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
    // The system's InvalidateRect over the whole client area.
    void Invalidate()
    {
        paintDue = 1;
        WakeLoop();
    }
    // Called by another thread than the loop's after it asked for work the
    // loop looks for between events (a paint, a UI frame): ends the loop's
    // wait, which for an idle window lasts long. Nothing on the loop's own
    // thread, which looks before it waits.
    void WakeLoop();
};

//-------------------------------------------------------------------------
// [SECTION] VIEWPORT_WINDOW
//-------------------------------------------------------------------------

class VIEWPORT_WINDOW : public GL_WINDOW {
public:
    VIEWPORT_WINDOW();

    // The 16 view-key lines (help_window.cpp).
    virtual void GetHelpText(HELP_LINES* lines);

    // The view keys (Esc, 0-9, G, H ...).
    void ViewportOnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled);
    void ViewportOnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled);
    void ViewportOnMouseWheel(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled);
    void ViewportOnSize(int32_t width, int32_t height);

    int32_t currentViewport = -1;
    int32_t displayMode = 0;
    uint32_t viewFlags = 0;
    int32_t shadingMode = 0;
    int32_t helpVisible = 0;
    // Size limits of the client area (0 = no maximum).
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

//-------------------------------------------------------------------------
// [SECTION] GENERICVIEWER
//-------------------------------------------------------------------------

struct VIEWER_SETTINGS {
    int32_t initGuard;
    int32_t initialised;
    int32_t running;
    int32_t checkVideoLibraries;
    int32_t inputBlocked;
    int32_t logo;
    int32_t hashCompare;
    int32_t fpsTitle;
    uint32_t passFlags;
    double sceneValue1;
    double sceneValue500;
    int32_t shadows;
    int32_t renderOneFloor;
    int32_t celShading;
    int32_t statusBar;
    int32_t lightDummy;
    int32_t borderlessMonitor;
    int32_t skyDome;
    int32_t flyingCamera;
    int32_t renderOptionG;
    int32_t renderOptionD;
    int32_t turningLights;
};

// Objects the viewer owns and deletes from the last to the first.
class VIEWER_OWNED {
public:
    virtual ~VIEWER_OWNED() = default;
};

class GENERICVIEWER : public VIEWPORT_WINDOW {
public:
    GENERICVIEWER();
    ~GENERICVIEWER() override;

    // Slots of GL_WINDOW given their bodies here.
    void OnTick() override;
    void OnSetCursor(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled) override;
    void OnRender() override;
    void OnMouseMove(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled) override;
    void OnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled) override;
    void OnMouseWheel(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled) override;
    void OnSize(int32_t width, int32_t height) override;
    int32_t OnKeyMessage(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode) override;
    void OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled) override;
    void OnChar(uint32_t character, int32_t* handled) override;
    void OnMove(int32_t x, int32_t y) override { (void)x; (void)y; }
    int32_t CanClose() override;
    int32_t AcceptsInput() override { return settings.inputBlocked ? 0 : 1; }
    int32_t OnCreateWindow(platform::NATIVE_WINDOW* window) override;
    int32_t RequestRedraw() override;
    // Releases the scene's attached object (through the render hooks).
    void OnClose() override;
    // Fills the shadow map for the current view (through the render hooks;
    // nothing without them).
    void RenderCastShadow();
    void DrawGUI(int32_t fromPaint) override;
    // The view keys, the 14 command lines, then each enabled interface's
    // lines (help_window.cpp).
    void GetHelpText(HELP_LINES* lines) override;

    // Slots of GENERICVIEWER, in order.
    virtual void DrawUI() {}
    virtual void Draw2D(float aspectRatio) { (void)aspectRatio; }
    virtual void Draw3DUnlighted() {}
    virtual void Draw3DLighted(int32_t passKind) { (void)passKind; }
    virtual void Draw3DTransparentUnlighted() {}
    virtual void Draw3DPost() {}
    virtual void OnCreated() {}
    virtual void SignalReady() { readyEvent.Set(); }
    virtual void OnInit() {}
    virtual void BeginFrame();
    virtual void EndFrame();
    virtual void OnShutdown() {}
    virtual void ClearBuffers();
    virtual void Render3D();
    virtual void Render2D();
    virtual void Draw2DOverlay() {}
    virtual void PreCreateWindow(int32_t rect[4]) { (void)rect; }
    virtual void OnInitDone() {}
    virtual void GetSceneBounds(double* bounds) { (void)bounds; }
    // The shadow-caster operation: adds the boxes whose shadows the shadow
    // map must hold to shadowCasters (emptied before each call).
    virtual void AddShadowCasters() {}
    // Fits the light matrix of the device's shadow map to the current view
    // (through the render hooks); non-zero when a new matrix was made.
    virtual int32_t ComputeShadowMatrix();
    virtual void OnRecorderAttached() {}
    // Stores a word of the viewer and returns the word it replaced; nothing in
    // the viewer reads it.
    virtual uint32_t SetOverlayFlag(uint32_t flag)
    {
        const uint32_t previous = overlayFlag;
        overlayFlag = flag;
        return previous;
    }
    // The shader-library slots; they reach the thread's library through the
    // render hooks (render_hooks.h) and do nothing before those are installed.
    // InitShaderNames binds the library's descriptors (building the library);
    // ReleaseShaders releases its programs and the viewer's checkerboard
    // program with the viewer's device.
    virtual void InitShaderNames();
    virtual void ReleaseShaders();
    // Rebuilds the library's and the UI's programs from their shader projects
    // (shader_reload.h).
    virtual void ReloadShaders();
    // The thread's programs: the UI program, then the library's members in
    // catalogue order; returns how many were written (at most capacity).
    virtual int32_t GetShaderPrograms(SHADER_PROGRAM** out, int32_t capacity);
    // Stores the render kind and takes the kind's eight programs into
    // shaderSet (kind 0 clears it; an unknown kind leaves it as it was), then
    // hands (kind, a, b) to every interface. a selects the clipped forms, b the
    // instanced forms (render/shaders/shader_sets.h lists the sets).
    virtual void SelectShaderSet(int32_t renderKind, intptr_t a, intptr_t b);
    virtual void UpdateTitle();
    virtual void OnGuiInitialised() {}
    virtual void OnCanClose() {}
    virtual void OnRegister() {}

    // --- Registry and life ---
    int32_t Create(int32_t* ownerTokenOut);
    // False when the window or its context could not be made.
    bool Init(const char* title, platform::NATIVE_WINDOW* parent, void* icon, int32_t threadPriority);
    void Shutdown();
    void Destroy(int32_t ownerToken);
    // Posts WM_CLOSE; with wait, waits up to 10000 ms for the done event and
    // returns WAIT_OBJECT_0 or WAIT_TIMEOUT; else with spin, yields until the
    // shut-down bit is set (bounded too) and returns spin.
    uint32_t Close(int32_t spin, int32_t wait);
    int32_t RemoveInterface(VIEWER_INTERFACE* face);
    // Appends an interface, hands it the viewer and asks for a redraw.
    void AddInterface(VIEWER_INTERFACE* face);
    void ApplyLightPreset(int64_t step);
    // Loads the video encoder from the program's folder and attaches a
    // recorder (video_recorder.h); 1 when one is attached. Without the
    // library, and when the caller asked for a dialogue (askToCopy or a
    // callback), the user is told that recording is unavailable.
    int32_t CheckVideoRecordingDll(int32_t askToCopy, void (*callback)(GENERICVIEWER* viewer));
    void MarkUiDirty()
    {
        uiRedrawWanted = 1;
        WakeLoop();
    }
    // The loop's longest wait once nothing happened for a while: work asked
    // by other threads ends it (WakeLoop), so it only bounds what is looked
    // for without being asked.
    uint32_t idleWaitMs = 1000;

    // --- Loop, frame and window procedure ---
    void MessageLoop();
    // One message through the window procedure (GenericViewerWndProc).
    intptr_t WindowProc(const VIEWER_MSG& msg);
    void Paint();
    void RenderImGUI();
    void ResizeViewport(int32_t width, int32_t height);
    // Moves the system cursor to the client area's centre and skips the move
    // message that follows.
    void CenterCursor();

    // --- Window (creation, placement, full screen) ---
    platform::NATIVE_WINDOW* CreateViewerWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                                int32_t styleCode, platform::NATIVE_WINDOW* parent, const char* title);
    void ToggleFullScreen(bool changeDisplayMode, int32_t width, int32_t height);
    void ToggleBorderlessMonitor();
    void SetClientSize(int32_t width, int32_t height);
    // Destroys the window after WM_CLOSE (or a failed Init).
    void DestroyViewerWindow();

    // Fields, in the order of the record (the scene passes' own are not here).
    int32_t defaultFramebuffer[5] = {-1, -1, -1, -1, -1};
    void* videoRecorder = nullptr;
    int32_t videoLibrariesCopied = 0;
    int64_t clockMs = 0;
    uint32_t lastInputCrc = 0;
    uint32_t frameScratchSize = 1048576;
    DYN_ARRAY<VIEWER_OWNED*> ownedObjects;
    float clearColor[4] = {0.3f, 0.4f, 0.5f, 1.0f};
    int32_t placeX = 0, placeY = 0, placeWidth = 1280, placeHeight = 720, styleCode = 2;
    float frameRate = -1.0f;
    float renderLoad = 0.0f;
    char fontFace[260] = {};
    int32_t fontSize = 0;
    int32_t lightPresetIndex = 0;
    float lightAnimation = 1.0f;
    std::string title;                 // UTF-8
    platform::EVENT readyEvent{false};
    platform::EVENT doneEvent{true};
    float lightVector[3] = {100.0f, 400.0f, 100.0f};
    int32_t flyingCameraFlags = 1;
    // Movement keys pressed since the last frame's step: a key released
    // within one frame still moves the flying camera once.
    int32_t flyingCameraTaps = 0;
    VIEWER_INTERFACE* focusedInterface = nullptr;
    int32_t renderOptions[2] = {};
    double sceneRange[2] = {0.0, 0.0};
    GUI gui;
    uint32_t lastUiDrawHash = 0;
    // When the UI next changes by itself (a text field's caret blinks), in
    // performance-counter ticks; 0: never. The loop builds a UI frame then.
    int64_t uiFrameDueAt = 0;
    // Set by a window of the UI frame that shows values moving with time by
    // themselves (a live plot); cleared as each UI frame starts. Read by
    // other threads that decide whether the window needs a frame.
    std::atomic<int32_t> frameShowsLiveData{0};
    VIEWER_SETTINGS settings;
    platform::EVENT initialisedEvent{true};
    float ambientColor[4] = {};
    int32_t registrationCount = 1;
    int32_t ownerToken = -1;
    DYN_ARRAY<VIEWER_INTERFACE*> interfaces;
    ShadowDebugInterface* shadowDebug = nullptr;
    int64_t frameCounter = 0;          // frames rendered (the title marker steps with it)
    // A viewer that draws the UI pass alone may keep its picture and draw
    // again only where each frame changed (gui_kept_frame.h).
    int32_t keepUiPicture = 0;
    GUI_KEPT_FRAME keptUiPicture;
    // Times the interface focus moved (the help window's WM_USER+7).
    int32_t helpFocusNotices = 0;
    // The help window (help_window.h), made at its first showing; one of
    // ownedObjects.
    VIEWER_OWNED* helpWindow = nullptr;
    // The viewer resource record, built with the viewer and released by the
    // destructor (the post-processing chain lives in the scene record).
    VIEWER_RESOURCES resources;
    // The word of SetOverlayFlag.
    uint32_t overlayFlag = 0;
    // The viewer's own checkerboard program (released by ReleaseShaders).
    CheckerShader checker;
    // The programs that SelectShaderSet chose: slot 0 is the viewer's lighted
    // program, slot 1 its unlighted program.
    int32_t shaderSetKind = 0;
    SHADER_PROGRAM* shaderSet[kShaderSetSize] = {};
    // The scene renderer's record (cameras, viewports, the default
    // framebuffer, frame statistics, navigation), made by the render hooks
    // with the viewer; null without them.
    VIEWER_OWNED* scene = nullptr;
    // The shadow casters of the current shadow map (AddShadowCasters).
    DYN_ARRAY<SHADOW_CASTER_BOX_t> shadowCasters;
};

// Key commands of the viewer (acting on key release); true when the code is
// one of the table's.
bool RunViewerKeyCommand(GENERICVIEWER* viewer, uint32_t keyCode);

// The title with the moving marker: "%s - [%s] %.1f fps - [%.1f%%]", UTF-8.
std::string ViewerTitleText(const std::string& title, int64_t frameCounter, float frameRate, float renderLoad);

//-------------------------------------------------------------------------
// [SECTION] Running a viewer
//-------------------------------------------------------------------------

// Runs the viewer on the calling thread: registration, initialisation, the
// message loop until the window is closed, shut-down and destroy, then the
// done event. Returns 0 after a normal run, -1 when the window or its
// context could not be made (then without entering the loop).
int32_t ViewerMain(GENERICVIEWER* viewer, const char* title, platform::NATIVE_WINDOW* parent, void* icon);

// The step a caller runs between the window's initialisation and the first
// turn of its loop, on the viewer's thread (argument: the caller's): what the
// first frame needs and another thread prepared while the window was made.
using VIEWER_BEFORE_LOOP = void (*)(GENERICVIEWER* viewer, void* argument);

// ViewerMain with that step; it runs only when the window was made.
int32_t ViewerMain(GENERICVIEWER* viewer, const char* title, platform::NATIVE_WINDOW* parent, void* icon,
                   VIEWER_BEFORE_LOOP beforeLoop, void* argument);

// Placement helpers (pure: tested by tables).
struct VIEWER_RECT {
    int32_t left, top, right, bottom;
};
// Init's window rectangle: a width of 0 or less asks for a window inset
// from the screen edges.
VIEWER_RECT InitialWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                              int32_t screenHeight);
// Where the window must move to sit on the monitor that shows most of it;
// false when it stays.
bool PlaceRectOnMonitors(const VIEWER_RECT& window, const VIEWER_RECT* monitors, int32_t count, int32_t* x,
                         int32_t* y);
// A window rectangle read from a file brought onto the monitors: no wider or
// taller than the monitor that shows most of it (the first when none does),
// and moved onto that monitor. Any int32 corners are taken without overflow.
// False (out untouched) for an empty rectangle or when no monitor is known.
bool FitRectToMonitors(const VIEWER_RECT& window, const VIEWER_RECT* monitors, int32_t count, VIEWER_RECT* out);
// The desktop rectangles of the displays, at most capacity; their number.
int32_t GetMonitorRects(VIEWER_RECT* monitors, int32_t capacity);
