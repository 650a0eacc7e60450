// Generic viewer: class chain construction, registration with an owner
// token, initialisation, shut-down, destroy, closing from another thread, the
// title and the light presets, and ViewerMain.
//
// The viewer lock is a counted lock: the count goes up with an atomic
// increment and the thread that made it 1 enters the mutex; it goes down with
// an atomic decrement and the thread that made it 0 leaves. A paint renders
// only while the count is 0. Init sets the count directly (without the
// mutex) so that paints show black while the window is being made.
//
// Index of this file:
// [SECTION] GL_WINDOW
// [SECTION] VIEWPORT_WINDOW
// [SECTION] Construction and destruction
// [SECTION] Registry and life
// [SECTION] Title and lights
// [SECTION] ViewerMain
#include "shell/viewer/generic_viewer.h"

#include "core/frame_scratch.h"
#include "core/log.h"
#include "platform/thread.h"
#include "platform/thread_priority.h"
#include "platform/window_events.h"
#include "shell/viewer/message_box.h"
#include "shell/viewer/video_recorder.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] GL_WINDOW
//-------------------------------------------------------------------------

GL_WINDOW::GL_WINDOW()
{
    input.Clear();
}

GL_WINDOW::~GL_WINDOW()
{
    // The window normally went at WM_CLOSE or at the end of ViewerMain; a
    // viewer deleted without running still owns its window.
    if (window) {
        if (device.context)
            device.DeleteContext(device.context);
        std::lock_guard<std::mutex> guard(postLock);
        platform::DestroyNativeWindow(window);
        window = nullptr;
    }
    if (hasFocus)
        platform::NoteWindowFocus(false);
}

void GL_WINDOW::OnTick()
{
    // GL_WINDOW::FlushPendingRedraw
    if (redrawPending) {
        redrawPending = 0;
        RequestRedraw();
    }
}

void GL_WINDOW::OnSetCursor(uint32_t, uintptr_t, intptr_t, int32_t*) {}
void GL_WINDOW::OnMouseMove(uint32_t, uint32_t, int32_t, int32_t, int32_t*) {}
void GL_WINDOW::OnMouseButton(uint32_t, uint32_t, int32_t, int32_t, int32_t*) {}
void GL_WINDOW::OnMouseWheel(uint32_t, uintptr_t, intptr_t, int32_t*) {}
void GL_WINDOW::OnSize(int32_t, int32_t) {}
int32_t GL_WINDOW::OnKeyMessage(uint32_t, uint32_t, intptr_t, uint32_t) { return 0; }
void GL_WINDOW::OnKey(uint32_t, uint32_t, intptr_t, uint32_t, int32_t*) {}
void GL_WINDOW::OnChar(uint32_t, int32_t*) {}

void GL_WINDOW::LockViewer()
{
    if (viewerLockCount.fetch_add(1) + 1 == 1)
        viewerLock.lock();
}

void GL_WINDOW::UnlockViewer()
{
    if (viewerLockCount.fetch_sub(1) - 1 == 0)
        viewerLock.unlock();
}

void GL_WINDOW::WakeLoop()
{
    if (loopThreadId.load() == platform::CurrentThreadId())
        return;
    // One wake in the queue is enough: the loop clears the mark as it takes
    // the wake out, before it looks at what was asked.
    if (!loopWakePosted.exchange(true) && !PostMessage(WM_VIEWER_WAKE, 0, 0))
        loopWakePosted.store(false);
}

bool GL_WINDOW::PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    std::lock_guard<std::mutex> guard(postLock);
    if (!window)
        return false;
    return platform::PostWindowUserEvent(window, static_cast<int32_t>(message), wparam,
                                         static_cast<uintptr_t>(lparam));
}

//-------------------------------------------------------------------------
// [SECTION] VIEWPORT_WINDOW
//-------------------------------------------------------------------------

VIEWPORT_WINDOW::VIEWPORT_WINDOW()
{
    windowFlags |= 0x11;
    viewFlags |= 0x30;
}

//-------------------------------------------------------------------------
// [SECTION] Construction and destruction
//-------------------------------------------------------------------------

GENERICVIEWER::GENERICVIEWER()
{
    std::memset(&settings, 0, sizeof(settings));
    settings.hashCompare = 1;
    settings.fpsTitle = 1;
    settings.passFlags = VIEWER_PASS_2D | VIEWER_PASS_3D | VIEWER_PASS_UI;
    settings.sceneValue1 = 1.0;
    settings.sceneValue500 = 500.0;
    shadowDebug = new ShadowDebugInterface;
    AddInterface(shadowDebug);
    if (const auto createScene = GetRenderHooks().createScene) {
        scene = createScene(this);
        if (scene)
            *ownedObjects.Push() = scene;
    }
}

GENERICVIEWER::~GENERICVIEWER()
{
    if (shadowDebug) {
        const int32_t i = interfaces.IndexOf(shadowDebug);
        if (i >= 0)
            interfaces.RemoveAtSwap(i);
        delete shadowDebug;
        shadowDebug = nullptr;
    }
    for (int32_t i = ownedObjects.count - 1; i >= 0; --i)
        delete ownedObjects[i];
    ownedObjects.count = 0;
    helpWindow = nullptr;
    VIDEO_RECORDER::Unload(static_cast<VIDEO_RECORDER*>(videoRecorder));
    videoRecorder = nullptr;
    gui.Shutdown();
    resources.Release();
    shadowCasters.Free();
    // The shadow map's object outlives a shut-down without a context (its
    // OpenGL names went with the context): it goes here without GL calls.
    delete device.shadowMap.owned;
    device.shadowMap.owned = nullptr;
}

void GENERICVIEWER::AddInterface(VIEWER_INTERFACE* face)
{
    if (!face)
        return;
    *interfaces.Push() = face;
    face->SetViewer(this);
    RequestRedraw();
}

int32_t GENERICVIEWER::RemoveInterface(VIEWER_INTERFACE* face)
{
    const int32_t i = interfaces.IndexOf(face);
    if (i < 0)
        return 0;
    interfaces.RemoveAtSwap(i);
    if (focusedInterface == face)
        focusedInterface = nullptr; // a removed interface must not keep the keys
    face->SetViewer(nullptr);
    return RequestRedraw();
}

//-------------------------------------------------------------------------
// [SECTION] Registry and life
//-------------------------------------------------------------------------

namespace {

// Owner tokens come from a private counter: drawing them with rand() would
// change the sequence that the program's simulations take from it.
std::atomic<uint32_t> g_nextOwnerToken{0x1d2b};

int32_t NextOwnerToken()
{
    return static_cast<int32_t>((g_nextOwnerToken.fetch_add(0x2f5) + 0x2f5) & 0x7fff);
}

} // namespace

int32_t GENERICVIEWER::Create(int32_t* ownerTokenOut)
{
    if (ownerToken >= 0)
        return 0;
    registrationCount = 1;
    ownerToken = NextOwnerToken();
    if (ownerTokenOut)
        *ownerTokenOut = ownerToken;
    OnRegister();
    OnCreated();
    for (int32_t i = 0; i < interfaces.count; ++i)
        interfaces[i]->Create();
    return 1;
}

bool GENERICVIEWER::Init(const char* titleText, platform::NATIVE_WINDOW* parent, void* icon, int32_t threadPriority)
{
    (void)icon; // the window manager draws its own icon
    // Below normal for ViewerMain's -1; a level the system refuses (raising
    // needs a privilege) leaves the thread as it was.
    platform::SetCurrentThreadPriority(threadPriority);
    if (settings.initGuard)
        return window != nullptr;
    input.Clear();
    input.Refresh(currentButtons, currentModifiers);
    gui.CreateContext();
    gui.SetModifiers(input.modifiers);
    viewerLockCount.store(1);
    settings.initGuard = 1;
    owner = this;

    pixelFormatOptions |= 3;
    if (!(windowFlags & VIEWER_WINDOW_LARGE_FONT))
        pixelFormatOptions &= ~0x20u;
    pixelFormatOptions |= 0x4;
    if (windowFlags & VIEWER_WINDOW_FRAMELESS)
        windowFlags |= VIEWER_WINDOW_BLUR;
    if (windowFlags & VIEWER_WINDOW_BLUR)
        windowFlags |= VIEWER_WINDOW_ALPHA;
    if (windowFlags & VIEWER_WINDOW_ALPHA)
        pixelFormatOptions |= 0x10;
    if (pixelFormatOptions & 0x20)
        renderOptions[0] = 1;

    int32_t screenW = 0, screenH = 0;
    if (!platform::DisplayDesktopSize(0, &screenW, &screenH))
        screenW = screenH = 0;
    VIEWER_RECT r = InitialWindowRect(placeX, placeY, placeWidth, placeHeight, screenW, screenH);
    title = titleText ? titleText : "";
    int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
    PreCreateWindow(rect);
    if (!CreateViewerWindow(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], styleCode, parent, title.c_str())) {
        viewerLockCount.store(0);
        return false;
    }

    device.SetClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    ApplyLightPreset(0);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    InitShaderNames();
    if (const auto updateSize = GetRenderHooks().updateViewerSize; updateSize && scene)
        updateSize(this);
    device.Enable(GL_CULL_FACE);
    if (sceneRange[1] >= -FLT_MAX)
        sceneRange[0] = -FLT_MAX;
    if (sceneRange[0] <= FLT_MAX)
        sceneRange[1] = FLT_MAX;
    OnInit();
    platform::DisplayDesktopSize(0, &displayWidth, &displayHeight);
    for (int32_t i = 0; i < interfaces.count; ++i)
        interfaces[i]->OnGLReady();
    settings.initialised = 1;
    initialisedEvent.Set();
    viewerLockCount.store(0);
    // Only a viewer that asks for it touches the encoder library.
    if (settings.checkVideoLibraries)
        CheckVideoRecordingDll(1, nullptr);
    OnInitDone();
    settings.running = 1;
    return true;
}

namespace {

// Teardown takes the viewer lock (once a window exists) and then lets a frame
// being painted finish, so no frame runs on what is about to go away.
// Returns whether the lock was taken.
bool LockOutsideFrame(GENERICVIEWER* viewer)
{
    if (!viewer->window)
        return false;
    viewer->LockViewer();
    // Bounded like Close: a frame that never ends must not hang the teardown.
    int32_t waited = 0;
    while ((viewer->stateFlags.load() & VIEWER_STATE_RENDERING) && waited < 10000) {
        platform::SleepMs(1);
        ++waited;
    }
    if (waited >= 10000)
        LogPrintf("GENERICVIEWER: frame still rendering after 10 s; tearing down anyway\n");
    return true;
}

} // namespace

void GENERICVIEWER::Shutdown()
{
    const bool locked = LockOutsideFrame(this);
    for (int32_t i = interfaces.count - 1; i >= 0; --i) {
        VIEWER_INTERFACE* face = interfaces[i];
        face->Shutdown();
        interfaces.RemoveAtSwap(i);
        if (focusedInterface == face)
            focusedInterface = nullptr;
        face->SetViewer(nullptr);
    }
    if (device.context) {
        device.shadowMap.Release();
        device.FreeExtensions();
    }
    if (auto* recorder = static_cast<VIDEO_RECORDER*>(videoRecorder)) {
        recorder->End();
        recorder->ReleaseGL(&device);
        VIDEO_RECORDER::Unload(recorder);
        videoRecorder = nullptr;
    }
    if (device.context && scene && GetRenderHooks().releaseScene)
        GetRenderHooks().releaseScene(this);
    ReleaseShaders();
    OnShutdown();
    stateFlags.fetch_and(~VIEWER_STATE_RENDER_AUX);
    stateFlags.fetch_or(VIEWER_STATE_SHUT_DOWN);
    if (locked)
        UnlockViewer();
}

void GENERICVIEWER::Destroy(int32_t token)
{
    if (token != ownerToken) {
        MessageBoxAnsi(window, "You are not the owner of the viewer ! Destroy call not allowed...",
                       "ERROR : Viewer Destroy", MB_ICONERROR | MB_OK);
        return;
    }
    const bool locked = LockOutsideFrame(this);
    --registrationCount;
    ownerToken = -1;
    for (int32_t i = 0; i < interfaces.count; ++i)
        interfaces[i]->Destroy();
    SignalReady();
    if (locked)
        UnlockViewer();
}

uint32_t GENERICVIEWER::Close(int32_t spin, int32_t wait)
{
    PostMessage(WM_CLOSE, 0, 0);
    if (wait)
        return doneEvent.Wait(10000) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    if (spin) {
        // Bounded like every other wait: a viewer that never shuts down does
        // not hold the caller forever.
        for (int i = 0; i < 10000 && !(stateFlags.load() & VIEWER_STATE_SHUT_DOWN); ++i)
            platform::SleepMs(1);
    }
    return static_cast<uint32_t>(spin);
}

int32_t GENERICVIEWER::CanClose()
{
    if (!gui.HasContext())
        gui.CreateContext();
    if (videoRecorder)
        static_cast<VIDEO_RECORDER*>(videoRecorder)->End();
    gui.Shutdown();
    OnCanClose();
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Title and lights
//-------------------------------------------------------------------------

std::string ViewerTitleText(const std::string& titleText, int64_t frameCounter, float frameRate, float renderLoad)
{
    static const char kEllipsis[] = "\xE2\x80\xA6"; // U+2026 in UTF-8 (window titles are UTF-8)
    static const char kBullet[] = "\xE2\x80\xA2";   // U+2022
    const int k = static_cast<int>(((frameCounter % 6) + 6) % 6);
    const int p = k <= 3 ? k : 6 - k;
    std::string marker;
    for (int i = 0; i < 4; ++i)
        marker += i == p ? kBullet : kEllipsis;
    char tail[96];
    std::snprintf(tail, sizeof(tail), "] %.1f fps - [%.1f%%]", frameRate, renderLoad * 6000.0f);
    return titleText + " - [" + marker + tail;
}

void GENERICVIEWER::UpdateTitle()
{
    if (!window)
        return;
    const std::string text = settings.fpsTitle ? ViewerTitleText(title, frameCounter, frameRate, renderLoad) : title;
    platform::SetNativeWindowTitle(window, text.c_str());
}

void GENERICVIEWER::ApplyLightPreset(int64_t step)
{
    GX_RENDER_STATE& rs = device.renderState;
    const float ambient[4] = {0, 0, 0, 0}, diffuse[4] = {1, 1, 1, 0};
    std::memcpy(rs.lights[0].ambient, ambient, sizeof(ambient));
    std::memcpy(rs.lights[0].diffuse, diffuse, sizeof(diffuse));
    std::memcpy(rs.frontAmbient, ambientColor, sizeof(ambientColor));
    float v[3];
    if (step != 0) {
        const double roll = -std::fmod(static_cast<double>(step) * 0.005, 3.1415927);
        const double yaw = 0.8530157 - lightAnimation * 0.41032693;
        v[0] = static_cast<float>(100.0 * std::sin(yaw) * std::sin(roll));
        v[1] = static_cast<float>(-100.0 * std::cos(yaw) * std::sin(roll));
        v[2] = static_cast<float>(100.0 * std::cos(roll));
        std::memcpy(lightVector, v, sizeof(v));
    } else if (lightPresetIndex < 0) {
        std::memcpy(v, lightVector, sizeof(v));
    } else {
        static const float kPresets[5][3] = {
            {1.1f, 0.99f, 1.0f}, {-1.1f, 0.99f, 1.0f}, {-1.1f, 0.99f, -1.0f}, {1.1f, 0.99f, -1.0f}, {100.1f, 0.99f, -1.0f}};
        std::memcpy(v, kPresets[lightPresetIndex % 5], sizeof(v));
    }
    rs.SetLightDirection(0, v[0], v[1], v[2]);
}

//-------------------------------------------------------------------------
// [SECTION] ViewerMain
//-------------------------------------------------------------------------

int32_t ViewerMain(GENERICVIEWER* viewer, const char* titleText, platform::NATIVE_WINDOW* parent, void* icon)
{
    return ViewerMain(viewer, titleText, parent, icon, nullptr, nullptr);
}

int32_t ViewerMain(GENERICVIEWER* viewer, const char* titleText, platform::NATIVE_WINDOW* parent, void* icon,
                   VIEWER_BEFORE_LOOP beforeLoop, void* argument)
{
    if (!viewer)
        return -1;
    InstallViewerMessageBoxes();
    int32_t token = -1;
    viewer->Create(&token);
    const bool ready = viewer->Init(titleText, parent, icon, -1);
    platform::SetCurrentThreadName("Viewer Thread");
    if (ready && beforeLoop)
        beforeLoop(viewer, argument);
    // Without a window the loop would wait for a quit that never comes.
    if (ready)
        viewer->MessageLoop();
    viewer->Shutdown();
    viewer->Destroy(token);
    if (viewer->window)
        viewer->DestroyViewerWindow();
    RemoveViewerMessageBoxes();
    viewer->doneEvent.Set();
    // The thread's frame scratch block goes back with the viewer's run.
    FreeFrameScratch(GetFrameScratch());
    return ready ? 0 : -1;
}
