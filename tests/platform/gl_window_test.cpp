// Platform windows: creation on the video service thread, per-window event
// queues, contexts made current on the viewer's own thread, and several viewer
// threads each with its own window and context.
#include "platform/gl_window.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using platform::NATIVE_WINDOW;

// The platform library does not link OpenGL: the few calls the tests make
// come through GetProcAddress, as the device's do.
struct GL_CALLS {
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
    void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*Clear)(GLbitfield);
    void (*Finish)();
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void (*GetIntegerv)(GLenum, GLint*);
    bool Load()
    {
        Viewport = reinterpret_cast<decltype(Viewport)>(platform::GetProcAddress("glViewport"));
        ClearColor = reinterpret_cast<decltype(ClearColor)>(platform::GetProcAddress("glClearColor"));
        Clear = reinterpret_cast<decltype(Clear)>(platform::GetProcAddress("glClear"));
        Finish = reinterpret_cast<decltype(Finish)>(platform::GetProcAddress("glFinish"));
        ReadPixels = reinterpret_cast<decltype(ReadPixels)>(platform::GetProcAddress("glReadPixels"));
        GetIntegerv = reinterpret_cast<decltype(GetIntegerv)>(platform::GetProcAddress("glGetIntegerv"));
        return Viewport && ClearColor && Clear && Finish && ReadPixels && GetIntegerv;
    }
};

// The test command always runs under Xvfb: no display is a failure, not a skip.
#define REQUIRE_VIDEO() \
    ASSERT_TRUE(platform::InitVideo()) << "no display for the GL tests (run under xvfb-run): " << platform::LastVideoError()

NATIVE_WINDOW* MakeHiddenWindow(int w, int h, platform::GL_PIXEL_FORMAT format = {})
{
    platform::WINDOW_DESC desc;
    desc.title = "gl_window_test";
    desc.width = w;
    desc.height = h;
    desc.pixelFormat = format;
    return platform::CreateNativeWindow(desc);
}

TEST(GlWindow, CreatesWindowsOfTheAskedSize)
{
    REQUIRE_VIDEO();
    struct { int w, h; } cases[] = {{320, 200}, {64, 48}, {1280, 720}};
    for (const auto& c : cases) {
        NATIVE_WINDOW* window = MakeHiddenWindow(c.w, c.h);
        ASSERT_NE(window, nullptr) << c.w << "x" << c.h << ": " << platform::LastVideoError();
        int32_t w = 0, h = 0;
        platform::NativeWindowSize(window, &w, &h);
        EXPECT_EQ(w, c.w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.h) << c.w << "x" << c.h;
        EXPECT_EQ(platform::NativeWindowState(window) & platform::WINDOW_VISIBLE, 0u) << "created hidden";
        platform::DestroyNativeWindow(window);
    }
}

TEST(GlWindow, DepthStencilRequestsFallBackToWhatTheDriverOffers)
{
    REQUIRE_VIDEO();
    struct { int depth, stencil; } cases[] = {{32, 1}, {24, 8}, {32, 0}, {0, 0}};
    for (const auto& c : cases) {
        platform::GL_PIXEL_FORMAT f;
        f.depthBits = c.depth;
        f.stencilBits = c.stencil;
        NATIVE_WINDOW* window = MakeHiddenWindow(32, 32, f);
        ASSERT_NE(window, nullptr) << "depth " << c.depth << " stencil " << c.stencil << ": " << platform::LastVideoError();
        const platform::GL_PIXEL_FORMAT got = platform::WindowPixelFormat(window);
        EXPECT_EQ(got.depthBits > 0, c.depth > 0) << "depth " << c.depth << " stencil " << c.stencil;
        EXPECT_EQ(got.stencilBits > 0, c.stencil > 0) << "depth " << c.depth << " stencil " << c.stencil;
        platform::DestroyNativeWindow(window);
    }
}

TEST(GlWindow, UserEventsReachOnlyTheirWindowInOrder)
{
    REQUIRE_VIDEO();
    NATIVE_WINDOW* a = MakeHiddenWindow(32, 32);
    NATIVE_WINDOW* b = MakeHiddenWindow(32, 32);
    ASSERT_TRUE(a && b) << platform::LastVideoError();
    while (platform::PollWindowEvent(a, &*std::make_unique<platform::WINDOW_EVENT>())) {}
    while (platform::PollWindowEvent(b, &*std::make_unique<platform::WINDOW_EVENT>())) {}
    EXPECT_TRUE(platform::PostWindowUserEvent(a, 16, 1, 2));
    EXPECT_TRUE(platform::PostWindowUserEvent(a, 17, 3, 4));
    platform::WINDOW_EVENT e;
    EXPECT_FALSE(platform::WaitWindowEvent(b, &e, 20)) << "b got a's event";
    ASSERT_TRUE(platform::PeekWindowEvent(a, &e));
    EXPECT_EQ(platform::WindowEventCount(a), 2) << "peek takes nothing";
    platform::WINDOW_USER_MESSAGE m;
    ASSERT_TRUE(platform::WaitWindowEvent(a, &e, 1000));
    ASSERT_TRUE(platform::ReadWindowUserEvent(e, &m));
    EXPECT_EQ(m.code, 16);
    EXPECT_EQ(m.a, 1u);
    EXPECT_EQ(m.b, 2u);
    ASSERT_TRUE(platform::PollWindowEvent(a, &e));
    ASSERT_TRUE(platform::ReadWindowUserEvent(e, &m));
    EXPECT_EQ(m.code, 17);
    EXPECT_FALSE(platform::PollWindowEvent(a, &e));
    EXPECT_FALSE(platform::PostWindowUserEvent(nullptr, 1, 0, 0));
    platform::DestroyNativeWindow(a);
    platform::DestroyNativeWindow(b);
}

struct VIEWER_RUN {
    std::atomic<int> ok{0};
    float red = 0;
    uint8_t pixel[4] = {};
};

// One viewer thread: its own window, context, clear and read-back.
uint32_t ViewerThread(void* argument)
{
    auto* run = static_cast<VIEWER_RUN*>(argument);
    NATIVE_WINDOW* window = MakeHiddenWindow(16, 16);
    if (!window)
        return 1;
    platform::NATIVE_GL_CONTEXT* context = platform::CreateGLContext(window, platform::GL_CONTEXT_REQUEST{});
    GL_CALLS gl;
    if (context && platform::CurrentGLContext() == context && gl.Load()) {
        gl.Viewport(0, 0, 16, 16);
        gl.ClearColor(run->red, 0.0f, 1.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Finish();
        gl.ReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, run->pixel);
        run->ok = 1;
    }
    platform::DeleteGLContext(context);
    platform::DestroyNativeWindow(window);
    return 0;
}

TEST(GlWindow, EachViewerThreadHasItsOwnWindowAndContext)
{
    REQUIRE_VIDEO();
    VIEWER_RUN runs[3];
    platform::THREAD* threads[3];
    for (int i = 0; i < 3; ++i) {
        runs[i].red = i * 0.5f;
        threads[i] = platform::CreateThread(ViewerThread, &runs[i]);
        ASSERT_NE(threads[i], nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(platform::WaitThread(threads[i], 30000)) << "viewer " << i;
        platform::Release(threads[i]);
        EXPECT_EQ(runs[i].ok.load(), 1) << "viewer " << i << ": " << platform::LastVideoError();
        const int expectedRed[] = {0, 128, 255};
        EXPECT_NEAR(runs[i].pixel[0], expectedRed[i], 1) << "viewer " << i;
        EXPECT_EQ(runs[i].pixel[2], 255) << "viewer " << i;
    }
}

// The driver loading on the service thread while the caller goes on: a
// window asked for at once waits for it and draws, and so does one made after
// that window is gone (the driver stays loaded).
TEST(GlWindow, WindowsMadeWhileAndAfterTheDriverPreloadsDraw)
{
    REQUIRE_VIDEO();
    platform::PreloadOpenGl();
    for (const char* when : {"at once", "after the first window is gone"}) {
        VIEWER_RUN run;
        run.red = 1.0f;
        EXPECT_EQ(ViewerThread(&run), 0u) << when << ": " << platform::LastVideoError();
        EXPECT_EQ(run.ok.load(), 1) << when << ": " << platform::LastVideoError();
        EXPECT_EQ(run.pixel[0], 255) << when;
        EXPECT_EQ(run.pixel[2], 255) << when;
    }
}

TEST(GlWindow, ContextsOfTheAskedProfile)
{
    REQUIRE_VIDEO();
    struct { bool core; bool debug; const char* name; } cases[] = {
        {false, true, "4.5 compatibility with debug"},
        {true, false, "4.5 core"},
    };
    for (const auto& c : cases) {
        NATIVE_WINDOW* window = MakeHiddenWindow(16, 16);
        ASSERT_NE(window, nullptr) << c.name;
        platform::GL_CONTEXT_REQUEST request;
        request.core = c.core;
        request.debug = c.debug;
        platform::NATIVE_GL_CONTEXT* context = platform::CreateGLContext(window, request);
        ASSERT_NE(context, nullptr) << c.name << ": " << platform::LastVideoError();
        GL_CALLS gl;
        ASSERT_TRUE(gl.Load()) << c.name;
        GLint major = 0, mask = 0, flags = 0;
        gl.GetIntegerv(0x821B /* GL_MAJOR_VERSION */, &major);
        gl.GetIntegerv(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &mask);
        gl.GetIntegerv(0x821E /* GL_CONTEXT_FLAGS */, &flags);
        EXPECT_GE(major, 4) << c.name;
        EXPECT_EQ((mask & 1) != 0, c.core) << c.name << " profile mask " << mask;
        EXPECT_EQ((flags & 2) != 0, c.debug) << c.name << " flags " << flags;
        EXPECT_NE(platform::GetProcAddress("glCreateShader"), nullptr) << c.name;
        EXPECT_TRUE(platform::MakeGLContextCurrent(nullptr, nullptr));
        EXPECT_EQ(platform::CurrentGLContext(), nullptr);
        EXPECT_TRUE(platform::MakeGLContextCurrent(window, context));
        platform::SwapWindowBuffers(window);
        platform::DeleteGLContext(context);
        EXPECT_EQ(platform::CurrentGLContext(), nullptr) << c.name;
        platform::DestroyNativeWindow(window);
    }
}

// A caller that stops waiting before the service reaches its call drops the
// call: it never runs later on the caller's dead frame. A call the service has
// begun is waited for to its end; one finished in time answers true.
TEST(GlWindow, ACallTheServiceReachesTooLateNeverRuns)
{
    REQUIRE_VIDEO();
    std::atomic<bool> gateOpen{false}, busyRunning{false};
    std::atomic<bool> busyAnswer{false};
    // Holds the service thread until the gate opens (bounded).
    std::thread busy([&] {
        busyAnswer = platform::RunOnVideoService(
            [&] {
                busyRunning = true;
                for (int i = 0; i < 1000 && !gateOpen.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            },
            20000);
    });
    for (int i = 0; i < 1000 && !busyRunning.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(busyRunning.load()) << "the service never started the holding call";

    std::atomic<int> late{0};
    EXPECT_FALSE(platform::RunOnVideoService([&late] { late = 1; }, 50)) << "the service is held";
    gateOpen = true;
    busy.join();
    EXPECT_TRUE(busyAnswer.load());
    // One more round trip: the queue has been worked past the dropped call.
    EXPECT_TRUE(platform::RunOnVideoService([] {}, 10000));
    EXPECT_EQ(late.load(), 0) << "a dropped call ran after its caller gave up";

    // Begun before the bound passes and still running after it: waited for
    // to its end.
    std::atomic<int> slow{0};
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(platform::RunOnVideoService(
        [&slow, asked] {
            std::this_thread::sleep_until(asked + std::chrono::milliseconds(700));
            slow = 1;
        },
        500));
    EXPECT_EQ(slow.load(), 1);
}

} // namespace

// System libraries keep a few blocks for the life of the process (SDL's
// per-thread error buffers of threads it did not start, D-Bus and the Mesa
// driver's caches, the C library's record of the last dynamic-loading
// error); the leak checker is told to ignore them, and only them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\n"
           "leak:libX11.so\nleak:_dlerror_run\n";
}
