// Platform windows and OpenGL contexts (SDL2 stands in for the system's
// windowing and its OpenGL binding).
//
// Threads. Every viewer thread owns one window, one OpenGL context and one
// event queue. SDL2 on X11 wants its video subsystem initialised, its windows
// created and destroyed and its events pumped on one thread, so this layer
// starts a hidden service thread ("SDL Service") on first use:
//   - the service thread runs SDL_Init(SDL_INIT_VIDEO), then loops: it runs the
//     requests queued by other threads (create, destroy, show, move, resize,
//     full screen, title ...), pumps SDL events every few milliseconds and
//     copies each event into the queue of the window it names (events that
//     name no window are dropped);
//   - a request is a call that blocks its caller until the service thread ran
//     it, with a bound (no call here waits forever);
//   - SDL's OpenGL attributes are process-wide and the X visual is fixed when
//     a window is made, so windows and contexts are both created on the service
//     thread (the context is released there at once); the viewer thread then
//     makes its context current, swaps and deletes it itself (GLX allows it;
//     SDL keeps the current context per thread).
//
// Extension points for the viewer layer (input mapping, cursors; hit tests go
// through SetNativeWindowHitTest):
//   - the per-window queue: PollWindowEvent / PeekWindowEvent / WaitWindowEvent
//     hand out WINDOW_EVENT records whose bytes are a copy of the SDL event;
//     platform files reinterpret them with platform/sdl_video.h, which also
//     gives the SDL window of a NATIVE_WINDOW and RunOnVideoThread (any SDL
//     video call that must run on the service thread);
//   - PostWindowUserEvent lets any thread post a message to a window's queue
//     (the stand-in for posting window messages, WM_CLOSE included).
// Nothing outside src/platform/ sees an SDL type.
//
// Index of this file:
// [SECTION] Video service
// [SECTION] Windows
// [SECTION] Event queues
// [SECTION] OpenGL contexts
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct NATIVE_WINDOW;
struct NATIVE_GL_CONTEXT;

//-------------------------------------------------------------------------
// [SECTION] Video service
//-------------------------------------------------------------------------

// Starts the service thread and SDL video on first use; true when video is
// available (false without a display: the reason is in LastVideoError). Any
// thread; later calls return the first result at once.
bool InitVideo();

// Starts loading the OpenGL driver on the service thread and returns at once,
// so that the driver (the larger part of making the first window) loads while
// the caller does other work; a window made later waits for it like for any
// request. The driver then stays loaded until video shuts down. Does nothing
// without video.
void PreloadOpenGl();

// Runs function on the service thread, the caller waiting up to timeoutMs
// (inline when called there). False when video is down or the bound passed
// before the service reached the call, which is then dropped and never runs;
// a call already under way when the bound passes is waited for to its end.
bool RunOnVideoService(std::function<void()> function, uint32_t timeoutMs);

// Text of the last failure of this layer (SDL's message), never null.
const char* LastVideoError();

// Stops the service thread and SDL. Every window must be destroyed first.
// Runs at process exit by itself; calling it earlier is allowed once.
void ShutdownVideo();

// Tests of a video service whose start fails or hangs: hook runs on the
// service thread before SDL video starts (false fails the start; a hook that
// blocks stands for a system start that does not return), and InitVideo waits
// initBoundMs for the start (0: the standard bound). Set before the first
// InitVideo; null and 0 undo it. Process-wide.
using VIDEO_START_HOOK = bool (*)();
void SetVideoStartTestHook(VIDEO_START_HOOK hook, uint32_t initBoundMs);
// Waits at most timeoutMs for the end of a start that InitVideo gave up on
// and ShutdownVideo left running; true when none is left. A process that
// ends while such a start runs inside the system's libraries may crash in
// their teardown: a caller that released the start waits for it here.
bool WaitForAbandonedVideoStart(uint32_t timeoutMs);

// Number of displays and the bounds of display i in desktop coordinates.
int DisplayCount();
bool DisplayBounds(int index, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// The desktop mode of display i (the monitor's resolution).
bool DisplayDesktopSize(int index, int32_t* width, int32_t* height);
// The display nearest the window (the one that holds most of it); 0 when it
// cannot be told.
int NativeWindowDisplay(const NATIVE_WINDOW* window);

//-------------------------------------------------------------------------
// [SECTION] Windows
//-------------------------------------------------------------------------

enum WINDOW_FLAGS : uint32_t {
    WINDOW_VISIBLE = 0x01,            // shown at creation (else hidden)
    WINDOW_BORDERLESS = 0x02,         // no frame or title bar
    WINDOW_RESIZABLE = 0x04,
    WINDOW_FULLSCREEN = 0x08,         // exclusive mode at the window's size
    WINDOW_FULLSCREEN_DESKTOP = 0x10, // covers the monitor at its resolution
    WINDOW_MAXIMIZED = 0x20,
    WINDOW_ALWAYS_ON_TOP = 0x40,
    WINDOW_SKIP_TASKBAR = 0x80,
};

// A position value that centres the window on the first display.
constexpr int32_t WINDOW_POS_CENTERED = 0x2FFF0000;
// A position value that lets the window manager choose.
constexpr int32_t WINDOW_POS_UNDEFINED = 0x1FFF0000;

// Frame-buffer request of a window. The X visual is fixed when the window is
// made, so the request belongs to the window; when the driver offers no such
// visual, depth and stencil fall back (Mesa under Xvfb offers 32/0 and 24/8
// but no 32/1): see GL_PIXEL_FORMAT in gl_window.cpp for the order tried.
struct GL_PIXEL_FORMAT {
    int32_t colorBits = 24;  // red + green + blue
    int32_t alphaBits = 8;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    int32_t accumBits = 0;
    bool doubleBuffer = true;
};

struct WINDOW_DESC {
    const char* title = "";     // UTF-8
    int32_t x = WINDOW_POS_UNDEFINED;
    int32_t y = WINDOW_POS_UNDEFINED;
    int32_t width = 1280;       // client area
    int32_t height = 720;
    uint32_t flags = 0;         // WINDOW_FLAGS
    GL_PIXEL_FORMAT pixelFormat;
};

// Creates the window (on the service thread) and its event queue; null on
// failure (LastVideoError). Any thread; the window belongs to the caller.
NATIVE_WINDOW* CreateNativeWindow(const WINDOW_DESC& desc);
// Destroys the window and drops its queue; the window's context must have been
// deleted first. Null is ignored.
void DestroyNativeWindow(NATIVE_WINDOW* window);

// The pixel format that the window really got (after the fallbacks).
GL_PIXEL_FORMAT WindowPixelFormat(const NATIVE_WINDOW* window);

void ShowNativeWindow(NATIVE_WINDOW* window, bool show);
void RaiseNativeWindow(NATIVE_WINDOW* window);
void SetNativeWindowTitle(NATIVE_WINDOW* window, const char* title);
void SetNativeWindowPosition(NATIVE_WINDOW* window, int32_t x, int32_t y);
void SetNativeWindowSize(NATIVE_WINDOW* window, int32_t width, int32_t height);
void SetNativeWindowMinimumSize(NATIVE_WINDOW* window, int32_t width, int32_t height);
void SetNativeWindowMaximumSize(NATIVE_WINDOW* window, int32_t width, int32_t height);
void SetNativeWindowBordered(NATIVE_WINDOW* window, bool bordered);
// mode: 0 windowed, WINDOW_FULLSCREEN or WINDOW_FULLSCREEN_DESKTOP; true on success.
bool SetNativeWindowFullscreen(NATIVE_WINDOW* window, uint32_t mode);

// What a press at a point of a window does (the window system then moves or
// resizes the window itself). The values are SDL's hit-test results.
enum WINDOW_HIT_AREA : int32_t {
    WINDOW_HIT_NORMAL = 0,         // client area: the press goes to the window
    WINDOW_HIT_DRAGGABLE = 1,      // moves the window
    WINDOW_HIT_RESIZE_TOP_LEFT = 2,
    WINDOW_HIT_RESIZE_TOP = 3,
    WINDOW_HIT_RESIZE_TOP_RIGHT = 4,
    WINDOW_HIT_RESIZE_RIGHT = 5,
    WINDOW_HIT_RESIZE_BOTTOM_RIGHT = 6,
    WINDOW_HIT_RESIZE_BOTTOM = 7,
    WINDOW_HIT_RESIZE_BOTTOM_LEFT = 8,
    WINDOW_HIT_RESIZE_LEFT = 9,
};
// A window's hit test: (x, y) in client coordinates, the client size and the
// window's NativeWindowState bits of the moment. It runs on the service thread
// (where SDL asks it), so it must not touch state of the window's owner.
using WINDOW_HIT_TEST = WINDOW_HIT_AREA (*)(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t state);
// Installs the hit test through SDL's hook (null removes it); false when the
// window system offers none.
bool SetNativeWindowHitTest(NATIVE_WINDOW* window, WINDOW_HIT_TEST test);
// Asks the window's hit test about a point through the entry that SDL calls,
// on the service thread; WINDOW_HIT_NORMAL without one.
WINDOW_HIT_AREA NativeWindowHitTest(NATIVE_WINDOW* window, int32_t x, int32_t y);

// Client size in window coordinates, and the drawable size in pixels.
void NativeWindowSize(const NATIVE_WINDOW* window, int32_t* width, int32_t* height);
void NativeWindowDrawableSize(const NATIVE_WINDOW* window, int32_t* width, int32_t* height);
void NativeWindowPosition(const NATIVE_WINDOW* window, int32_t* x, int32_t* y);
// The current WINDOW_FLAGS plus WINDOW_STATE bits.
enum WINDOW_STATE : uint32_t {
    WINDOW_HAS_INPUT_FOCUS = 0x100,
    WINDOW_HAS_MOUSE_FOCUS = 0x200,
    WINDOW_MINIMIZED = 0x400,
};
uint32_t NativeWindowState(const NATIVE_WINDOW* window);

//-------------------------------------------------------------------------
// [SECTION] Event queues
//-------------------------------------------------------------------------

// One event of a window's queue: a copy of the SDL event (platform files read
// it through platform/sdl_video.h). type is SDL's event type.
struct WINDOW_EVENT {
    alignas(8) uint8_t bytes[64];
    uint32_t Type() const { return *reinterpret_cast<const uint32_t*>(bytes); }
};

// Event type of the records posted with PostWindowUserEvent (SDL_USEREVENT).
constexpr uint32_t WINDOW_USER_EVENT = 0x8000;

// The user fields of a WINDOW_USER_EVENT record.
struct WINDOW_USER_MESSAGE {
    int32_t code;
    uintptr_t a;
    uintptr_t b;
};

// Takes the oldest event of the window's queue; false when it is empty.
bool PollWindowEvent(NATIVE_WINDOW* window, WINDOW_EVENT* out);
// Copies the oldest event without taking it; false when the queue is empty.
bool PeekWindowEvent(NATIVE_WINDOW* window, WINDOW_EVENT* out);
// Waits at most timeoutMs for an event and takes it; false on time-out.
bool WaitWindowEvent(NATIVE_WINDOW* window, WINDOW_EVENT* out, uint32_t timeoutMs);
// Appends a WINDOW_USER_EVENT to the window's queue and wakes its waiter.
// Any thread. False when the window is null.
bool PostWindowUserEvent(NATIVE_WINDOW* window, int32_t code, uintptr_t a, uintptr_t b);
bool ReadWindowUserEvent(const WINDOW_EVENT& event, WINDOW_USER_MESSAGE* out);
// Number of queued events.
int WindowEventCount(NATIVE_WINDOW* window);

//-------------------------------------------------------------------------
// [SECTION] OpenGL contexts
//-------------------------------------------------------------------------

struct GL_CONTEXT_REQUEST {
    int32_t major = 4;
    int32_t minor = 5;
    bool core = false;   // false: compatibility profile
    bool debug = true;   // debug context flag
};

// Creates a context for the window on the calling thread and leaves it
// current there; null on failure (LastVideoError). A compatibility request
// that the driver refuses at the asked version is retried at the driver's
// default version (the driver then gives the highest it has).
NATIVE_GL_CONTEXT* CreateGLContext(NATIVE_WINDOW* window, const GL_CONTEXT_REQUEST& request);
// Makes the context current on the calling thread for the window; null and
// null release the thread's current context. True on success.
bool MakeGLContextCurrent(NATIVE_WINDOW* window, NATIVE_GL_CONTEXT* context);
// Deletes the context (released first when current on the calling thread).
void DeleteGLContext(NATIVE_GL_CONTEXT* context);
// The context current on the calling thread, or null.
NATIVE_GL_CONTEXT* CurrentGLContext();
// Shows the back buffer of the window's current context.
void SwapWindowBuffers(NATIVE_WINDOW* window);
// Address of an OpenGL function by name, for the current context; null when
// the driver does not know it.
void* GetProcAddress(const char* name);
// Swap interval of the current context: 1 synchronised, 0 immediate, -1
// adaptive. True when the driver took it.
bool SetSwapInterval(int32_t interval);
int32_t GetSwapInterval();
// Swap control of the current context: can the interval be set, and is the
// adaptive interval (-1) accepted. Probes leave the interval as it was.
void QuerySwapControl(bool* available, bool* adaptive);

} // namespace platform
