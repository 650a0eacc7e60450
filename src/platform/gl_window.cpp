// Platform windows and OpenGL contexts on SDL2: the video service thread, the
// window records with their event queues, and the context calls.
//
// Index of this file:
// [SECTION] Service thread
// [SECTION] Windows
// [SECTION] Event queues
// [SECTION] OpenGL contexts
#include "platform/gl_window.h"

#include "platform/event.h"
#include "platform/large_block.h"
#include "platform/sdl_video.h"
#include "platform/thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace platform {

struct NATIVE_WINDOW {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;
    GL_PIXEL_FORMAT format;
    std::mutex queueLock;
    std::condition_variable queueSignal;
    std::deque<WINDOW_EVENT> queue;
    std::atomic<WINDOW_HIT_TEST> hitTest{nullptr}; // read by SDL's hook on the service thread
};

namespace {

// Bound of every request to the service thread: window creation under a busy
// X server can take a while, but nothing may wait forever.
constexpr uint32_t kRequestTimeoutMs = 10000;
constexpr uint32_t kInitTimeoutMs = 15000;
// Period of the service loop's event pump when it cannot wait on the display
// connection (no window yet, or a driver without one).
constexpr uint32_t kPumpPeriodMs = 4;
// Bound of the service loop's sleep on the display connection once the
// program has been idle for kIdleAfterMs. Input from the display wakes the
// loop at once, and so do the calls of other threads that may read display
// events off the connection (a swap, a context made current) and the events
// pushed into SDL's queue: the bound is only a safety net, for input that
// comes by another road (an input method's bus answers a key press within
// the busy period that press began). For a while after user input (keys,
// pointer, text, the window's own events) the loop keeps the short period;
// a window's frames and requests do not keep it busy. Every wake-up of an
// idle program costs a share of a core; at this bound it wakes twice a
// second.
constexpr int kIdleWaitMs = 500;
constexpr int64_t kIdleAfterMs = 2000;

//-------------------------------------------------------------------------
// [SECTION] Service thread
//-------------------------------------------------------------------------

// A call for the service thread. Its caller may give up waiting before the
// service reaches it: the call is then abandoned and never runs, since what it
// refers to lives in the caller's frame.
struct REQUEST {
    std::function<void()> function;
    std::mutex lock;
    std::condition_variable signal;
    bool started = false;
    bool abandoned = false;
    bool done = false;
};

struct VIDEO_SERVICE {
    std::mutex lock;             // requests, state, error text
    std::deque<std::shared_ptr<REQUEST>> requests;
    THREAD* thread = nullptr;
    THREAD* abandoned = nullptr; // a start InitVideo gave up on, left to end by itself
    uint32_t threadId = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> quitSdl{true}; // SDL_Quit when the loop ends
    bool started = false;        // InitVideo ran once
    bool available = false;      // SDL video is up
    bool ready = false;          // the service thread answered InitVideo in time
    bool gaveUp = false;         // InitVideo stopped waiting: a late start must not serve
    std::condition_variable wake; // a request was queued, or stop
    int wakeFd = -1;             // the same news for a thread asleep in poll
    int displayFd = -1;          // the display connection, once a window showed it
    std::chrono::steady_clock::time_point lastWork; // service thread only
    std::string error;

    std::mutex windowsLock;      // the routing table
    std::unordered_map<uint32_t, NATIVE_WINDOW*> windows;
};

VIDEO_SERVICE& Service()
{
    static VIDEO_SERVICE* service = new VIDEO_SERVICE; // outlives exit-time calls
    return *service;
}

thread_local std::string t_error;

void SetError(const char* what)
{
    t_error = what;
    if (const char* sdl = SDL_GetError(); sdl && *sdl) {
        t_error += ": ";
        t_error += sdl;
    }
}

uint32_t EventWindowId(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
    }
}

void FreeEventData(const SDL_Event& e)
{
    if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file)
        SDL_free(e.drop.file);
}

void PushToWindow(NATIVE_WINDOW* window, const WINDOW_EVENT& record)
{
    {
        std::lock_guard<std::mutex> guard(window->queueLock);
        window->queue.push_back(record);
    }
    window->queueSignal.notify_all();
}

void RouteEvent(const SDL_Event& e)
{
    VIDEO_SERVICE& s = Service();
    const uint32_t id = EventWindowId(e);
    std::lock_guard<std::mutex> guard(s.windowsLock);
    auto it = id ? s.windows.find(id) : s.windows.end();
    if (it == s.windows.end()) {
        FreeEventData(e); // no window of ours: nobody would free a dropped file name
        return;
    }
    WINDOW_EVENT record = {};
    std::memcpy(record.bytes, &e, sizeof(e));
    PushToWindow(it->second, record);
}

void RunQueuedRequests()
{
    VIDEO_SERVICE& s = Service();
    for (;;) {
        std::shared_ptr<REQUEST> request;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.requests.empty())
                return;
            request = s.requests.front();
            s.requests.pop_front();
        }
        {
            std::lock_guard<std::mutex> guard(request->lock);
            if (request->abandoned)
                continue;
            request->started = true;
        }
        request->function();
        {
            std::lock_guard<std::mutex> guard(request->lock);
            request->done = true;
        }
        request->signal.notify_all();
    }
}

struct INIT_RESULT {
    EVENT ready{true};
};

// The tests' stand-in for a start that fails or hangs, and their bound.
std::atomic<VIDEO_START_HOOK> g_startHook{nullptr};
std::atomic<uint32_t> g_initBoundMs{kInitTimeoutMs};

// Tries of a named display that did not answer, and the pause between two.
constexpr int kDisplayRetries = 5;
constexpr int kDisplayRetryMs = 200;

// Drivers that draw nowhere a user can see.
bool IsVisibleVideoDriver(const char* driver)
{
    if (!driver)
        return false;
    for (const char* hidden : {"offscreen", "dummy"})
        if (SDL_strcasecmp(driver, hidden) == 0)
            return false;
    return true;
}

// The service loop's sleep between two pumps: until a request is queued, the
// display connection has input or the period passes (the idle bound once
// nothing happened for a while), so that an idle program does not wake.
// SDL's own wake-up of a waiting thread sends an X event to a window that
// another request may just have destroyed (BadWindow ends the process), so
// the loop waits on its own descriptors instead. A request queued after the
// check below has written the wake descriptor, which poll then finds readable.
// What a user did (a key, the pointer, text): the busy period follows it.
// The answers to a window's own frames (a swap's) and other traffic of the
// display connection wake the loop but start no busy period.
bool IsUserInput(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_WINDOWEVENT:
    case SDL_DROPFILE:
        return true;
    default:
        return false;
    }
}

void WaitForWork()
{
    VIDEO_SERVICE& s = Service();
    const auto now = std::chrono::steady_clock::now();
    const bool idle = now - s.lastWork > std::chrono::milliseconds(kIdleAfterMs);
    bool noWindow = false;
    {
        std::lock_guard<std::mutex> guard(s.windowsLock);
        noWindow = s.windows.empty();
    }
    {
        std::unique_lock<std::mutex> guard(s.lock);
        if (s.wakeFd < 0 || s.displayFd < 0 || noWindow) {
            // Without a window no event has anywhere to go: only requests
            // (the first window's among them) need the loop, and they wake it.
            const uint32_t waitMs = noWindow && idle ? uint32_t(kIdleWaitMs) : kPumpPeriodMs;
            if (s.wake.wait_for(guard, std::chrono::milliseconds(waitMs),
                                [&] { return !s.requests.empty() || s.stop.load(); }))
                s.lastWork = std::chrono::steady_clock::now();
            return;
        }
        if (!s.requests.empty() || s.stop.load())
            return;
    }
    pollfd fds[2] = {{s.wakeFd, POLLIN, 0}, {s.displayFd, POLLIN, 0}};
    poll(fds, 2, idle ? kIdleWaitMs : int(kPumpPeriodMs));
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read_ = read(s.wakeFd, &count, sizeof count);
}

uint32_t ServiceMain(void* argument)
{
    INIT_RESULT* init = static_cast<INIT_RESULT*>(argument);
    VIDEO_SERVICE& s = Service();
    SetCurrentThreadName("SDL Service");
    if (VIDEO_START_HOOK hook = g_startHook.load(); hook && !hook()) {
        bool late = false;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            late = s.gaveUp;
            if (!late) {
                s.ready = true;
                s.error = "SDL video unavailable: its start was refused";
            }
        }
        if (late)
            delete init; // InitVideo no longer looks at it
        else
            init->ready.Set();
        return 1;
    }
    // The process keeps its own signal handling; SDL must not take SIGINT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    std::string error = ok ? std::string() : std::string("SDL video unavailable: ") + SDL_GetError();
    // Without a reachable display SDL falls back to a driver that shows no
    // window: the program would run on, unseen and unreachable. A display
    // that is named but did not answer (a server busy with other clients)
    // gets a few more tries, a fifth of a second apart.
    const char* driver = ok ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool displayNamed =
        (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) && !std::getenv("SDL_VIDEODRIVER");
    for (int attempt = 0; ok && displayNamed && !IsVisibleVideoDriver(driver) && attempt < kDisplayRetries;
         ++attempt) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::this_thread::sleep_for(std::chrono::milliseconds(kDisplayRetryMs));
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        driver = ok ? SDL_GetCurrentVideoDriver() : nullptr;
    }
    if (!ok && error.empty())
        error = std::string("SDL video unavailable: ") + SDL_GetError();
    if (ok && !IsVisibleVideoDriver(driver)) {
        error = std::string("SDL video driver \"") + (driver ? driver : "") +
                "\" shows no window (no display reachable: is DISPLAY or WAYLAND_DISPLAY set to a running server?)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ok = false;
    }
    bool late = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // A start that came after InitVideo stopped waiting stays down: the
        // program already reported video as unavailable and may be ending.
        late = s.gaveUp;
        s.threadId = CurrentThreadId();
        if (!late) {
            s.ready = true;
            if (ok)
                s.available = true;
            else
                s.error = error;
        }
    }
    if (ok && late)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (late) {
        delete init; // InitVideo no longer looks at it
        return 1;
    }
    if (ok)
        s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    init->ready.Set(); // InitVideo deletes init once it has seen this signal
    if (!ok)
        return 1;

    while (!s.stop.load()) {
        RunQueuedRequests();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            RouteEvent(e);
            if (IsUserInput(e))
                s.lastWork = std::chrono::steady_clock::now();
        }
        WaitForWork();
    }
    RunQueuedRequests();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.available = false;
    }
    if (s.quitSdl.load())
        SDL_Quit();
    return 0;
}

void WakeService()
{
    VIDEO_SERVICE& s = Service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.wake.notify_all();
    if (s.wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(s.wakeFd, &one, sizeof one);
    }
}

// Runs function on the service thread (inline when already there). False when
// video is down or the bound passed before the service reached the call. A
// late call is dropped unless the caller keeps it (a call that captures
// nothing of the caller's frame and must still happen). A call the service
// has begun when the bound passes is waited for to its end, since it may
// write into the caller's frame.
bool PostAndWait(std::function<void()> function, uint32_t timeoutMs, bool keepWhenLate)
{
    if (!InitVideo())
        return false;
    VIDEO_SERVICE& s = Service();
    if (CurrentThreadId() == s.threadId) {
        function();
        return true;
    }
    auto request = std::make_shared<REQUEST>();
    request->function = std::move(function);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.available)
            return false;
        s.requests.push_back(request);
    }
    WakeService();
    std::unique_lock<std::mutex> guard(request->lock);
    if (request->signal.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return request->done; }))
        return true;
    if (keepWhenLate)
        return false;
    if (!request->started) {
        request->abandoned = true;
        return false;
    }
    request->signal.wait(guard, [&] { return request->done; });
    return true;
}

bool RunOnService(std::function<void()> function, uint32_t timeoutMs = kRequestTimeoutMs)
{
    return PostAndWait(std::move(function), timeoutMs, false);
}

} // namespace

bool RunOnVideoService(std::function<void()> function, uint32_t timeoutMs)
{
    return PostAndWait(std::move(function), timeoutMs, false);
}

namespace {

// At process exit the service thread stops but SDL stays up: SDL_Quit would
// close the display and unload the GL driver while the driver still holds
// blocks of its own, and the process is ending anyway.
void ShutdownAtExit()
{
    Service().quitSdl.store(false);
    ShutdownVideo();
}

} // namespace

bool InitVideo()
{
    VIDEO_SERVICE& s = Service();
    static std::mutex initLock;
    std::lock_guard<std::mutex> once(initLock);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.started)
            return s.available;
        s.started = true;
    }
    auto* init = new INIT_RESULT;
    s.thread = CreateThread(ServiceMain, init);
    if (!s.thread) {
        delete init;
        std::lock_guard<std::mutex> guard(s.lock);
        s.error = "cannot start the video service thread";
        return false;
    }
    const bool signalled = init->ready.Wait(g_initBoundMs.load());
    std::atexit(ShutdownAtExit);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.ready) {
            // Stuck in the system's start (a display or bus that does not
            // answer): video is down for good, and the thread is left to end
            // by itself; the start block is now the thread's to free.
            s.gaveUp = true;
            s.error = "the video service did not start in time";
            return false;
        }
    }
    // Answered just as the bound passed: its signal follows at once.
    if (signalled || init->ready.Wait(kRequestTimeoutMs))
        delete init;
    std::lock_guard<std::mutex> guard(s.lock);
    return s.available;
}

void PreloadOpenGl()
{
    if (!InitVideo())
        return;
    VIDEO_SERVICE& s = Service();
    // Nobody waits for this request: the queue's shared pointer keeps it.
    auto request = std::make_shared<REQUEST>();
    request->function = [] { SDL_GL_LoadLibrary(nullptr); };
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.available)
            return;
        s.requests.push_back(request);
    }
    WakeService();
}

const char* LastVideoError()
{
    if (!t_error.empty())
        return t_error.c_str();
    VIDEO_SERVICE& s = Service();
    std::lock_guard<std::mutex> guard(s.lock);
    static thread_local std::string copy;
    copy = s.error;
    return copy.c_str();
}

void ShutdownVideo()
{
    VIDEO_SERVICE& s = Service();
    THREAD* thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        thread = s.thread;
        s.thread = nullptr;
    }
    if (!thread)
        return;
    s.stop.store(true);
    WakeService();
    // A service that never started cannot see the stop until the system's
    // start returns, which may be never: waiting for it would only hold the
    // program's end (it ends by itself, without serving, if it ever returns).
    bool ready = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        ready = s.ready;
    }
    if (!ready) {
        std::lock_guard<std::mutex> guard(s.lock);
        s.abandoned = thread;
        return;
    }
    WaitThread(thread, 5000);
    Release(thread);
}

bool WaitForAbandonedVideoStart(uint32_t timeoutMs)
{
    VIDEO_SERVICE& s = Service();
    THREAD* thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        thread = s.abandoned;
    }
    if (!thread)
        return true;
    if (!WaitThread(thread, timeoutMs))
        return false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.abandoned != thread)
            return true; // another caller took it meanwhile
        s.abandoned = nullptr;
    }
    Release(thread);
    return true;
}

void SetVideoStartTestHook(VIDEO_START_HOOK hook, uint32_t initBoundMs)
{
    g_startHook.store(hook);
    g_initBoundMs.store(initBoundMs ? initBoundMs : kInitTimeoutMs);
}

int DisplayCount()
{
    int count = 0;
    RunOnService([&count] { count = SDL_GetNumVideoDisplays(); });
    return count < 0 ? 0 : count;
}

bool DisplayBounds(int index, int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    SDL_Rect r = {};
    int rc = -1;
    if (!RunOnService([&] { rc = SDL_GetDisplayBounds(index, &r); }) || rc != 0)
        return false;
    *x = r.x;
    *y = r.y;
    *width = r.w;
    *height = r.h;
    return true;
}

int NativeWindowDisplay(const NATIVE_WINDOW* window)
{
    int index = -1;
    if (window)
        RunOnService([&] { index = SDL_GetWindowDisplayIndex(window->sdl); });
    return index >= 0 ? index : 0;
}

bool DisplayDesktopSize(int index, int32_t* width, int32_t* height)
{
    SDL_DisplayMode mode = {};
    int rc = -1;
    if (!RunOnService([&] { rc = SDL_GetDesktopDisplayMode(index, &mode); }) || rc != 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

SDL_Window* SdlWindowOf(const NATIVE_WINDOW* window)
{
    return window ? window->sdl : nullptr;
}

void WakeVideoService()
{
    WakeService();
}

bool RunOnVideoThread(void (*function)(void* argument), void* argument, uint32_t timeoutMs)
{
    return RunOnService([function, argument] { function(argument); }, timeoutMs);
}

//-------------------------------------------------------------------------
// [SECTION] Windows
//-------------------------------------------------------------------------

namespace {

void ApplyPixelFormat(const GL_PIXEL_FORMAT& f)
{
    const int channel = f.colorBits >= 24 ? 8 : f.colorBits / 3;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, f.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, f.accumBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, f.accumBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, f.accumBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, f.accumBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f.doubleBuffer ? 1 : 0);
}

int CountFallbacks(const GL_PIXEL_FORMAT& request, GL_PIXEL_FORMAT* out)
{
    // Depth and stencil as asked, then what common drivers offer, keeping a
    // stencil buffer when one was asked for; accumulation and alpha go last.
    int n = 0;
    auto add = [&](int depth, int stencil, int accum, int alpha) {
        GL_PIXEL_FORMAT f = request;
        f.depthBits = depth;
        f.stencilBits = stencil;
        f.accumBits = accum;
        f.alphaBits = alpha;
        for (int i = 0; i < n; ++i)
            if (std::memcmp(&out[i], &f, sizeof(f)) == 0)
                return;
        out[n++] = f;
    };
    const int d = request.depthBits, st = request.stencilBits;
    add(d, st, request.accumBits, request.alphaBits);
    add(d, st, 0, request.alphaBits);
    if (st > 0) {
        add(d > 0 ? 24 : 0, 8, 0, request.alphaBits);
        add(24, 8, 0, request.alphaBits);
        add(d, 0, 0, request.alphaBits);
    } else {
        add(d > 24 ? 24 : d, 0, 0, request.alphaBits);
        add(d > 0 ? 24 : 0, 8, 0, request.alphaBits);
    }
    add(d > 0 ? 16 : 0, 0, 0, request.alphaBits);
    add(d > 0 ? 16 : 0, 0, 0, 0);
    add(0, 0, 0, 0);
    return n;
}

} // namespace

NATIVE_WINDOW* CreateNativeWindow(const WINDOW_DESC& desc)
{
    if (!InitVideo()) {
        t_error = LastVideoError();
        return nullptr;
    }
    auto* window = new NATIVE_WINDOW;
    std::string title = desc.title ? desc.title : "";
    std::string error;
    const bool ran = RunOnService([&] {
        uint32_t sdlFlags = SDL_WINDOW_OPENGL;
        sdlFlags |= (desc.flags & WINDOW_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (desc.flags & WINDOW_BORDERLESS) sdlFlags |= SDL_WINDOW_BORDERLESS;
        if (desc.flags & WINDOW_RESIZABLE) sdlFlags |= SDL_WINDOW_RESIZABLE;
        if (desc.flags & WINDOW_FULLSCREEN) sdlFlags |= SDL_WINDOW_FULLSCREEN;
        if (desc.flags & WINDOW_FULLSCREEN_DESKTOP) sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (desc.flags & WINDOW_MAXIMIZED) sdlFlags |= SDL_WINDOW_MAXIMIZED;
        if (desc.flags & WINDOW_ALWAYS_ON_TOP) sdlFlags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (desc.flags & WINDOW_SKIP_TASKBAR) sdlFlags |= SDL_WINDOW_SKIP_TASKBAR;
        const int x = desc.x == WINDOW_POS_CENTERED ? int(SDL_WINDOWPOS_CENTERED)
                      : desc.x == WINDOW_POS_UNDEFINED ? int(SDL_WINDOWPOS_UNDEFINED) : desc.x;
        const int y = desc.y == WINDOW_POS_CENTERED ? int(SDL_WINDOWPOS_CENTERED)
                      : desc.y == WINDOW_POS_UNDEFINED ? int(SDL_WINDOWPOS_UNDEFINED) : desc.y;
        GL_PIXEL_FORMAT formats[12];
        const int count = CountFallbacks(desc.pixelFormat, formats);
        for (int i = 0; i < count && !window->sdl; ++i) {
            ApplyPixelFormat(formats[i]);
            window->sdl = SDL_CreateWindow(title.c_str(), x, y, desc.width, desc.height, sdlFlags);
            if (window->sdl)
                window->format = formats[i];
        }
        if (!window->sdl) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            return;
        }
        window->id = SDL_GetWindowID(window->sdl);
        if (Service().displayFd < 0) {
            const int fd = DisplayConnectionFd(window->sdl);
            std::lock_guard<std::mutex> guard(Service().lock);
            Service().displayFd = fd;
        }
        std::lock_guard<std::mutex> guard(Service().windowsLock);
        Service().windows[window->id] = window;
    });
    if (!ran || !window->sdl) {
        t_error = ran ? error : std::string("the video service did not answer");
        delete window; // a request that did not run never will
        return nullptr;
    }
    return window;
}

void DestroyNativeWindow(NATIVE_WINDOW* window)
{
    if (!window)
        return;
    // Kept when late: the window still goes once the service reaches it.
    const bool ran = PostAndWait(
        [window] {
            {
                std::lock_guard<std::mutex> guard(Service().windowsLock);
                Service().windows.erase(window->id);
            }
            SDL_DestroyWindow(window->sdl);
            window->sdl = nullptr;
        },
        kRequestTimeoutMs, true);
    if (!ran)
        return; // still in use by the late request: leaking is the safe choice
    for (const WINDOW_EVENT& e : window->queue)
        FreeEventData(SdlEventOf(e));
    delete window;
}

GL_PIXEL_FORMAT WindowPixelFormat(const NATIVE_WINDOW* window)
{
    return window ? window->format : GL_PIXEL_FORMAT{};
}

void ShowNativeWindow(NATIVE_WINDOW* window, bool show)
{
    if (window)
        RunOnService([=] { show ? SDL_ShowWindow(window->sdl) : SDL_HideWindow(window->sdl); });
}

void RaiseNativeWindow(NATIVE_WINDOW* window)
{
    if (window)
        RunOnService([=] { SDL_RaiseWindow(window->sdl); });
}

void SetNativeWindowTitle(NATIVE_WINDOW* window, const char* title)
{
    if (!window)
        return;
    std::string copy = title ? title : "";
    RunOnService([window, copy] { SDL_SetWindowTitle(window->sdl, copy.c_str()); });
}

void SetNativeWindowPosition(NATIVE_WINDOW* window, int32_t x, int32_t y)
{
    if (window)
        RunOnService([=] { SDL_SetWindowPosition(window->sdl, x, y); });
}

void SetNativeWindowSize(NATIVE_WINDOW* window, int32_t width, int32_t height)
{
    if (window)
        RunOnService([=] { SDL_SetWindowSize(window->sdl, width, height); });
}

void SetNativeWindowMinimumSize(NATIVE_WINDOW* window, int32_t width, int32_t height)
{
    if (window)
        RunOnService([=] { SDL_SetWindowMinimumSize(window->sdl, width, height); });
}

void SetNativeWindowMaximumSize(NATIVE_WINDOW* window, int32_t width, int32_t height)
{
    if (window)
        RunOnService([=] { SDL_SetWindowMaximumSize(window->sdl, width, height); });
}

void SetNativeWindowBordered(NATIVE_WINDOW* window, bool bordered)
{
    if (window)
        RunOnService([=] { SDL_SetWindowBordered(window->sdl, bordered ? SDL_TRUE : SDL_FALSE); });
}

bool SetNativeWindowFullscreen(NATIVE_WINDOW* window, uint32_t mode)
{
    if (!window)
        return false;
    const uint32_t sdlMode = (mode & WINDOW_FULLSCREEN_DESKTOP) ? uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP)
                             : (mode & WINDOW_FULLSCREEN)       ? uint32_t(SDL_WINDOW_FULLSCREEN)
                                                                : 0u;
    int rc = -1;
    return RunOnService([&] { rc = SDL_SetWindowFullscreen(window->sdl, sdlMode); }) && rc == 0;
}

namespace {

static_assert(int(WINDOW_HIT_NORMAL) == int(SDL_HITTEST_NORMAL) && int(WINDOW_HIT_DRAGGABLE) == int(SDL_HITTEST_DRAGGABLE) &&
                  int(WINDOW_HIT_RESIZE_TOP_LEFT) == int(SDL_HITTEST_RESIZE_TOPLEFT) &&
                  int(WINDOW_HIT_RESIZE_LEFT) == int(SDL_HITTEST_RESIZE_LEFT),
              "hit areas are SDL's hit-test results");

// The one entry SDL calls for every window with a hit test.
SDL_HitTestResult HitTestHook(SDL_Window* sdl, const SDL_Point* point, void* data)
{
    auto* window = static_cast<NATIVE_WINDOW*>(data);
    const WINDOW_HIT_TEST test = window ? window->hitTest.load() : nullptr;
    if (!test || !point)
        return SDL_HITTEST_NORMAL;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    const int32_t area = test(point->x, point->y, w, h, NativeWindowState(window));
    // Anything outside SDL's range would be undefined for SDL: normal handling.
    return area >= WINDOW_HIT_NORMAL && area <= WINDOW_HIT_RESIZE_LEFT ? static_cast<SDL_HitTestResult>(area)
                                                                      : SDL_HITTEST_NORMAL;
}

} // namespace

bool SetNativeWindowHitTest(NATIVE_WINDOW* window, WINDOW_HIT_TEST test)
{
    if (!window)
        return false;
    int rc = -1;
    std::string error;
    // SDL wants the hook set where it runs its video calls: the service thread.
    const bool ran = RunOnService([&] {
        window->hitTest.store(test);
        rc = test ? SDL_SetWindowHitTest(window->sdl, HitTestHook, window)
                  : SDL_SetWindowHitTest(window->sdl, nullptr, nullptr);
        if (rc != 0)
            error = std::string("cannot install the window's hit test: ") + SDL_GetError();
    });
    if (!ran || rc != 0) {
        t_error = ran ? error : std::string("the video service did not answer");
        return false;
    }
    return true;
}

WINDOW_HIT_AREA NativeWindowHitTest(NATIVE_WINDOW* window, int32_t x, int32_t y)
{
    if (!window)
        return WINDOW_HIT_NORMAL;
    SDL_HitTestResult result = SDL_HITTEST_NORMAL;
    RunOnService([&] {
        const SDL_Point point = {x, y};
        result = HitTestHook(window->sdl, &point, window);
    });
    return static_cast<WINDOW_HIT_AREA>(result);
}

// SDL keeps the size, position and flags in the window record; reading them
// makes no call to the window system.
void NativeWindowSize(const NATIVE_WINDOW* window, int32_t* width, int32_t* height)
{
    int w = 0, h = 0;
    if (window)
        SDL_GetWindowSize(window->sdl, &w, &h);
    *width = w;
    *height = h;
}

void NativeWindowDrawableSize(const NATIVE_WINDOW* window, int32_t* width, int32_t* height)
{
    int w = 0, h = 0;
    if (window)
        SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    *width = w;
    *height = h;
}

void NativeWindowPosition(const NATIVE_WINDOW* window, int32_t* x, int32_t* y)
{
    int px = 0, py = 0;
    if (window)
        SDL_GetWindowPosition(window->sdl, &px, &py);
    *x = px;
    *y = py;
}

uint32_t NativeWindowState(const NATIVE_WINDOW* window)
{
    if (!window)
        return 0;
    const uint32_t f = SDL_GetWindowFlags(window->sdl);
    uint32_t state = 0;
    if (f & SDL_WINDOW_SHOWN) state |= WINDOW_VISIBLE;
    if (f & SDL_WINDOW_BORDERLESS) state |= WINDOW_BORDERLESS;
    if (f & SDL_WINDOW_RESIZABLE) state |= WINDOW_RESIZABLE;
    if ((f & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) state |= WINDOW_FULLSCREEN_DESKTOP;
    else if (f & SDL_WINDOW_FULLSCREEN) state |= WINDOW_FULLSCREEN;
    if (f & SDL_WINDOW_MAXIMIZED) state |= WINDOW_MAXIMIZED;
    if (f & SDL_WINDOW_ALWAYS_ON_TOP) state |= WINDOW_ALWAYS_ON_TOP;
    if (f & SDL_WINDOW_INPUT_FOCUS) state |= WINDOW_HAS_INPUT_FOCUS;
    if (f & SDL_WINDOW_MOUSE_FOCUS) state |= WINDOW_HAS_MOUSE_FOCUS;
    if (f & SDL_WINDOW_MINIMIZED) state |= WINDOW_MINIMIZED;
    return state;
}

//-------------------------------------------------------------------------
// [SECTION] Event queues
//-------------------------------------------------------------------------

static_assert(WINDOW_USER_EVENT == SDL_USEREVENT, "the user event type is SDL's");

bool PollWindowEvent(NATIVE_WINDOW* window, WINDOW_EVENT* out)
{
    if (!window)
        return false;
    std::lock_guard<std::mutex> guard(window->queueLock);
    if (window->queue.empty())
        return false;
    *out = window->queue.front();
    window->queue.pop_front();
    return true;
}

bool PeekWindowEvent(NATIVE_WINDOW* window, WINDOW_EVENT* out)
{
    if (!window)
        return false;
    std::lock_guard<std::mutex> guard(window->queueLock);
    if (window->queue.empty())
        return false;
    *out = window->queue.front();
    return true;
}

bool WaitWindowEvent(NATIVE_WINDOW* window, WINDOW_EVENT* out, uint32_t timeoutMs)
{
    if (!window)
        return false;
    std::unique_lock<std::mutex> guard(window->queueLock);
    if (!window->queueSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                      [&] { return !window->queue.empty(); }))
        return false;
    *out = window->queue.front();
    window->queue.pop_front();
    return true;
}

bool PostWindowUserEvent(NATIVE_WINDOW* window, int32_t code, uintptr_t a, uintptr_t b)
{
    if (!window)
        return false;
    SDL_Event e = {};
    e.type = SDL_USEREVENT;
    e.user.windowID = window->id;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(a);
    e.user.data2 = reinterpret_cast<void*>(b);
    WINDOW_EVENT record = {};
    std::memcpy(record.bytes, &e, sizeof(e));
    PushToWindow(window, record);
    return true;
}

bool ReadWindowUserEvent(const WINDOW_EVENT& event, WINDOW_USER_MESSAGE* out)
{
    const SDL_Event& e = SdlEventOf(event);
    if (e.type != SDL_USEREVENT)
        return false;
    out->code = e.user.code;
    out->a = reinterpret_cast<uintptr_t>(e.user.data1);
    out->b = reinterpret_cast<uintptr_t>(e.user.data2);
    return true;
}

int WindowEventCount(NATIVE_WINDOW* window)
{
    if (!window)
        return 0;
    std::lock_guard<std::mutex> guard(window->queueLock);
    return static_cast<int>(window->queue.size());
}

//-------------------------------------------------------------------------
// [SECTION] OpenGL contexts
//-------------------------------------------------------------------------

NATIVE_GL_CONTEXT* CreateGLContext(NATIVE_WINDOW* window, const GL_CONTEXT_REQUEST& request)
{
    // The software renderer allocates its per-flush scene memory (a 33 KB
    // state record per draw whose uniform blocks moved) by the megabyte and
    // frees it after each flush: the heap keeps it.
    KeepFreedHeapMemory();
    if (!window) {
        t_error = "no window";
        return nullptr;
    }
    // Made on the service thread, where SDL's process-wide attributes and the
    // window's visual live, then released there and made current here.
    SDL_GLContext context = nullptr;
    std::string error;
    const bool ran = RunOnService([&] {
        ApplyPixelFormat(window->format);
        auto attempt = [&](int major, int minor, bool versioned) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                request.core ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, request.debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, versioned ? major : 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, versioned ? minor : 1);
            context = SDL_GL_CreateContext(window->sdl);
        };
        attempt(request.major, request.minor, true);
        if (!context && !request.core)
            attempt(0, 0, false);
        if (!context) {
            error = std::string("cannot create the OpenGL context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window->sdl, nullptr);
    });
    if (!ran || !context) {
        t_error = ran ? error : std::string("the video service did not answer");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window->sdl, context) != 0) {
        SetError("cannot make the new OpenGL context current");
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return reinterpret_cast<NATIVE_GL_CONTEXT*>(context);
}

bool MakeGLContextCurrent(NATIVE_WINDOW* window, NATIVE_GL_CONTEXT* context)
{
    if (!InitVideo())
        return false;
    const bool made = SDL_GL_MakeCurrent(window ? window->sdl : nullptr, reinterpret_cast<SDL_GLContext>(context)) == 0;
    // Like a swap, the driver's round trip may have read display events off
    // the connection where the sleeping service would not see them.
    WakeService();
    if (!made) {
        SetError("cannot make the OpenGL context current");
        return false;
    }
    return true;
}

void DeleteGLContext(NATIVE_GL_CONTEXT* context)
{
    if (!context)
        return;
    // SDL releases it first when it is current on this thread.
    SDL_GL_DeleteContext(reinterpret_cast<SDL_GLContext>(context));
}

NATIVE_GL_CONTEXT* CurrentGLContext()
{
    return reinterpret_cast<NATIVE_GL_CONTEXT*>(SDL_GL_GetCurrentContext());
}

void SwapWindowBuffers(NATIVE_WINDOW* window)
{
    if (!window)
        return;
    SDL_GL_SwapWindow(window->sdl);
    // The swap may have read display events off the connection into the
    // display library's queue, where the sleeping service would not see them.
    WakeService();
}

void* GetProcAddress(const char* name)
{
    if (!name || !InitVideo())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

bool SetSwapInterval(int32_t interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int32_t GetSwapInterval()
{
    return SDL_GL_GetSwapInterval();
}

void QuerySwapControl(bool* available, bool* adaptive)
{
    const int32_t current = SDL_GL_GetSwapInterval();
    *available = SDL_GL_SetSwapInterval(current) == 0;
    *adaptive = *available && SDL_GL_SetSwapInterval(-1) == 0;
    if (*adaptive)
        SDL_GL_SetSwapInterval(current);
}

} // namespace platform
