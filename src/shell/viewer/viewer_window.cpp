// Viewer windows: creation by style code, placement on the monitor that
// shows most of the window, the size handler with its limits, and the two
// full-screen modes. The window manager draws the frame: frameless windows
// are borderless windows whose edges resize them through the frameless hit
// test; blur behind the window has no portable form under X11 and SDL (it
// belongs to each compositor), so a blur window is a borderless window with
// an alpha channel, as when composition is missing.
//
// Index of this file:
// [SECTION] Placement
// [SECTION] Creation and destruction
// [SECTION] Size
// [SECTION] Full screen
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/render_hooks.h"
#include "shell/viewer/video_recorder.h"

#include "platform/window_events.h"
#include "shell/viewer/window_frame.h"

#include <algorithm>

//-------------------------------------------------------------------------
// [SECTION] Placement
//-------------------------------------------------------------------------

VIEWER_RECT InitialWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                              int32_t screenHeight)
{
    if (width > 0)
        return {x, y, x + width, y + height};
    const int32_t marginX = -width;
    const int32_t marginY = height < 0 ? -height : -width;
    if (screenWidth <= 0 || screenHeight <= 0)
        return {marginX, y, marginX + width, y + height}; // no screen size: the configured values stay
    return {marginX, marginY, screenWidth - marginX, screenHeight - marginY};
}

namespace {

// The monitor that shows most of w (by area), or -1 when none shows any.
// Sizes in 64 bits: any int32 corners are taken.
int32_t MonitorShowingMost(const VIEWER_RECT& w, const VIEWER_RECT* monitors, int32_t count)
{
    auto empty = [](const VIEWER_RECT& r) { return r.right <= r.left || r.bottom <= r.top; };
    int32_t best = -1;
    int64_t bestArea = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        const VIEWER_RECT& m = monitors[i];
        if (empty(w) || empty(m))
            continue;
        const int32_t l = std::max(w.left, m.left), t = std::max(w.top, m.top);
        const int32_t r = std::min(w.right, m.right), b = std::min(w.bottom, m.bottom);
        if (r <= l || b <= t)
            continue;
        const int64_t area = (int64_t(r) - l) * (int64_t(b) - t);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

// Where a span [start, end) must begin to lie inside [mStart, mEnd): its
// start when it does, else against the edge it crosses (the start edge for a
// span wider than the monitor).
int64_t ClampSpan(int64_t start, int64_t end, int64_t mStart, int64_t mEnd)
{
    if (start < mStart)
        return mStart;
    if (end > mEnd)
        return end - start >= mEnd - mStart ? mStart : mEnd - (end - start);
    return start;
}

} // namespace

bool PlaceRectOnMonitors(const VIEWER_RECT& w, const VIEWER_RECT* monitors, int32_t count, int32_t* x, int32_t* y)
{
    if (count <= 0)
        return false;
    const int32_t best = MonitorShowingMost(w, monitors, count);
    int32_t nx = w.left, ny = w.top;
    if (best < 0) {
        nx = monitors[0].left;
        ny = monitors[0].top;
    } else {
        const VIEWER_RECT& m = monitors[best];
        nx = static_cast<int32_t>(ClampSpan(w.left, w.right, m.left, m.right));
        ny = static_cast<int32_t>(ClampSpan(w.top, w.bottom, m.top, m.bottom));
    }
    *x = nx;
    *y = ny;
    return nx != w.left || ny != w.top;
}

bool FitRectToMonitors(const VIEWER_RECT& w, const VIEWER_RECT* monitors, int32_t count, VIEWER_RECT* out)
{
    if (count <= 0 || w.right <= w.left || w.bottom <= w.top)
        return false;
    const int32_t best = MonitorShowingMost(w, monitors, count);
    const VIEWER_RECT& m = monitors[best < 0 ? 0 : best];
    const int64_t monitorWidth = int64_t(m.right) - m.left, monitorHeight = int64_t(m.bottom) - m.top;
    if (monitorWidth <= 0 || monitorHeight <= 0)
        return false;
    const int64_t width = std::min(int64_t(w.right) - w.left, monitorWidth);
    const int64_t height = std::min(int64_t(w.bottom) - w.top, monitorHeight);
    // Off every monitor: at the first one's corner, as a window placed at
    // its opening.
    const int64_t left = best < 0 ? m.left : ClampSpan(w.left, int64_t(w.left) + width, m.left, m.right);
    const int64_t top = best < 0 ? m.top : ClampSpan(w.top, int64_t(w.top) + height, m.top, m.bottom);
    // Inside the monitor: every value fits in 32 bits.
    *out = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
            static_cast<int32_t>(top + height)};
    return true;
}

int32_t GetMonitorRects(VIEWER_RECT* monitors, int32_t capacity)
{
    int32_t count = platform::DisplayCount();
    if (count > capacity)
        count = capacity; // monitors beyond the table are ignored
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t x, y, w, h;
        if (platform::DisplayBounds(i, &x, &y, &w, &h))
            monitors[n++] = {x, y, x + w, y + h};
    }
    return n;
}

namespace {

constexpr int32_t kMaxMonitors = 100;

void PlaceWindowOnMonitors(platform::NATIVE_WINDOW* window)
{
    VIEWER_RECT monitors[kMaxMonitors];
    const int32_t n = GetMonitorRects(monitors, kMaxMonitors);
    int32_t x = 0, y = 0, w = 0, h = 0;
    platform::NativeWindowPosition(window, &x, &y);
    platform::NativeWindowSize(window, &w, &h);
    int32_t nx, ny;
    if (PlaceRectOnMonitors({x, y, x + w, y + h}, monitors, n, &nx, &ny))
        platform::SetNativeWindowPosition(window, nx, ny);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Creation and destruction
//-------------------------------------------------------------------------

platform::NATIVE_WINDOW* GENERICVIEWER::CreateViewerWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                                           int32_t code, platform::NATIVE_WINDOW* parent,
                                                           const char* titleText)
{
    (void)parent; // child windows are not offered by the window layer: a parent only owns
    const bool framed = (windowFlags & VIEWER_WINDOW_FRAMED) && !(code & 0x8);
    platform::WINDOW_DESC desc;
    desc.title = titleText;
    desc.width = width > 0 ? width : 1;
    desc.height = height > 0 ? height : 1;
    desc.x = x;
    desc.y = y;
    if (code == 2) {
        desc.x = platform::WINDOW_POS_CENTERED;
        desc.y = platform::WINDOW_POS_CENTERED;
    }
    desc.flags = 0;
    // Unframed windows resize through their edges (the hit test below), so
    // the window manager must allow resizing them too.
    desc.flags |= platform::WINDOW_RESIZABLE;
    if (!framed)
        desc.flags |= platform::WINDOW_BORDERLESS;
    if (code == 4)
        desc.flags |= platform::WINDOW_MAXIMIZED;
    desc.pixelFormat = PixelFormatFromFlags(pixelFormatOptions);
    // The scene renderer draws the frame off-screen and blits only its colour
    // into the window: the window's own depth and stencil would never be used.
    if (scene && GetRenderHooks().onRender) {
        desc.pixelFormat.depthBits = 0;
        desc.pixelFormat.stencilBits = 0;
    }
    platform::NATIVE_WINDOW* made = platform::CreateNativeWindow(desc);
    if (!made)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(postLock);
        window = made;
    }
    devicePointer = &device;
    // Every viewer window answers hit tests: the test itself gives the
    // default handling while the window has a frame or is full screen, and
    // the edge bands once it has none (frameless, unframed, borderless
    // monitor mode). A window layer without the hook keeps the default.
    InstallFramelessHitTest(made);
    if (!OnCreateWindow(made)) {
        DestroyViewerWindow();
        return nullptr;
    }
    switch (code) {
    case 1:
    case 2:
    case 4:
        platform::ShowNativeWindow(made, true);
        if (code != 4)
            PlaceWindowOnMonitors(made);
        break;
    case 8:
        platform::ShowNativeWindow(made, true);
        ToggleFullScreen(false, -1, -1);
        break;
    case 24:
        platform::ShowNativeWindow(made, true);
        ToggleFullScreen(true, width, height);
        break;
    default:
        break;
    }
    Invalidate(); // a new window is painted once shown
    return made;
}

int32_t GENERICVIEWER::OnCreateWindow(platform::NATIVE_WINDOW* w)
{
    return GL_WINDOW::OnCreateWindow(w);
}

int32_t GL_WINDOW::OnCreateWindow(platform::NATIVE_WINDOW* w)
{
    // No capture library is loaded from a fixed path: a debugger attaches on
    // its own.
    device.CreateContextOnWindow(w, pixelFormatOptions, (windowFlags & VIEWER_WINDOW_SWAP_INTERVAL) != 0,
                                 (windowFlags & VIEWER_WINDOW_GL_LOADING) != 0);
    if (!device.context)
        return 0;
    stateFlags.fetch_or(VIEWER_STATE_GL_CONTEXT);
    return 1;
}

void GENERICVIEWER::DestroyViewerWindow()
{
    if (device.context) {
        // The context's objects go before it: once it is deleted there is no
        // driver left to delete them with (the shut-down's releases then
        // find nothing to do).
        if (scene && GetRenderHooks().releaseScene)
            GetRenderHooks().releaseScene(this);
        ReleaseShaders();
        device.DeleteContext(device.context);
    }
    stateFlags.fetch_and(~VIEWER_STATE_GL_CONTEXT);
    platform::NATIVE_WINDOW* gone;
    {
        std::lock_guard<std::mutex> guard(postLock);
        gone = window;
        window = nullptr;
    }
    platform::DestroyNativeWindow(gone);
    if (hasFocus) {
        hasFocus = 0;
        platform::NoteWindowFocus(false);
    }
    quitPosted = 1; // WM_DESTROY posts the loop's quit
}

//-------------------------------------------------------------------------
// [SECTION] Size
//-------------------------------------------------------------------------

void GENERICVIEWER::SetClientSize(int32_t width, int32_t height)
{
    platform::SetNativeWindowSize(window, width, height);
}

void GENERICVIEWER::OnSize(int32_t width, int32_t height)
{
    bool clamped = false;
    if (width < minWidth) {
        width = minWidth;
        clamped = true;
    }
    if (maxWidth > 0 && width > maxWidth) {
        width = maxWidth;
        clamped = true;
    }
    if (height < minHeight) {
        SetClientSize(width, minHeight);
        RequestRedraw();
        return; // a new size event follows
    }
    if (maxHeight > 0 && height > maxHeight) {
        SetClientSize(width, maxHeight);
        RequestRedraw();
        return;
    }
    if (clamped) {
        SetClientSize(width, height);
        RequestRedraw();
        return;
    }
    // A resize ends a running recording; the capture follows the new size.
    if (auto* recorder = static_cast<VIDEO_RECORDER*>(videoRecorder)) {
        if (recorder->Stop())
            RecordingStopped(this);
        recorder->SetCaptureSize(width, height);
    }
    for (int32_t i = interfaces.count - 1; i >= 0; --i)
        interfaces[i]->OnSize(width, height);
    ResizeViewport(width, height);
    RequestRedraw();
}

void VIEWPORT_WINDOW::ViewportOnSize(int32_t width, int32_t height)
{
    (void)width;
    (void)height;
}

void GENERICVIEWER::ResizeViewport(int32_t width, int32_t height)
{
    if (const auto resize = GetRenderHooks().resizeViewport; resize && scene) {
        resize(this, width, height);
        return;
    }
    if (!device.context)
        return;
    const int32_t rect[4] = {0, 0, width, height};
    device.SetViewport(rect);
}

//-------------------------------------------------------------------------
// [SECTION] Full screen
//-------------------------------------------------------------------------

void GENERICVIEWER::ToggleFullScreen(bool changeDisplayMode, int32_t width, int32_t height)
{
    if (!window)
        return;
    if (windowFlags & VIEWER_WINDOW_BORDERLESS_MONITOR)
        ToggleBorderlessMonitor();
    // Full screen comes and goes on the monitor nearest the window.
    const int display = platform::NativeWindowDisplay(window);
    if (windowFlags & VIEWER_WINDOW_FULL_SCREEN) {
        platform::SetNativeWindowFullscreen(window, 0);
        // Back in a window a tenth of the monitor's size inside each of its edges.
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (platform::DisplayBounds(display, &x, &y, &w, &h) && w > 0 && h > 0) {
            const int32_t mx = static_cast<int32_t>(w * 0.1), my = static_cast<int32_t>(h * 0.1);
            platform::SetNativeWindowSize(window, w - 2 * mx, h - 2 * my);
            platform::SetNativeWindowPosition(window, x + mx, y + my);
        }
        windowFlags &= ~VIEWER_WINDOW_FULL_SCREEN;
        return;
    }
    int32_t dw = 0, dh = 0;
    platform::DisplayDesktopSize(display, &dw, &dh);
    // The display mode changes only when asked, or for a size other than the
    // monitor's own.
    const bool change = changeDisplayMode || (width != -1 && height != -1 && (width != dw || height != dh));
    if (change && width > 0 && height > 0) {
        platform::SetNativeWindowSize(window, width, height);
        if (platform::SetNativeWindowFullscreen(window, platform::WINDOW_FULLSCREEN))
            windowFlags |= VIEWER_WINDOW_FULL_SCREEN;
        return;
    }
    if (platform::SetNativeWindowFullscreen(window, platform::WINDOW_FULLSCREEN_DESKTOP))
        windowFlags |= VIEWER_WINDOW_FULL_SCREEN;
}

void GENERICVIEWER::ToggleBorderlessMonitor()
{
    if (!window)
        return;
    if (windowFlags & VIEWER_WINDOW_BORDERLESS_MONITOR) {
        platform::SetNativeWindowBordered(window, true);
        platform::SetNativeWindowPosition(window, savedRect[0], savedRect[1]);
        platform::SetNativeWindowSize(window, savedRect[2] - savedRect[0], savedRect[3] - savedRect[1]);
        windowFlags &= ~VIEWER_WINDOW_BORDERLESS_MONITOR;
        return;
    }
    int32_t x, y, w, h;
    platform::NativeWindowPosition(window, &x, &y);
    platform::NativeWindowSize(window, &w, &h);
    savedRect[0] = x;
    savedRect[1] = y;
    savedRect[2] = x + w;
    savedRect[3] = y + h;
    int32_t mx = 0, my = 0, mw = 0, mh = 0;
    if (!platform::DisplayBounds(platform::NativeWindowDisplay(window), &mx, &my, &mw, &mh))
        return;
    platform::SetNativeWindowBordered(window, false);
    platform::SetNativeWindowPosition(window, mx, my);
    platform::SetNativeWindowSize(window, mw, mh);
    windowFlags |= VIEWER_WINDOW_BORDERLESS_MONITOR;
}
