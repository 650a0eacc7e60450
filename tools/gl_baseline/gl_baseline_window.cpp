// The least a window of ours costs: opens a window with a 4.5 compatibility
// context through the platform layer, exactly as the viewer asks for it (same
// pixel format and request), clears and presents a frame every 20 ms, and
// prints "first frame shown" after the first one. No UI, no memory, no data.
// The memory benchmark of the workbench runs it to know the share of the
// window system, SDL and the OpenGL driver in a process of ours.
//   gl_baseline_window [width height [seconds]]   (default 1280 720, 30 s)
#include "platform/gl_window.h"
#include "platform/thread.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned kGlColorBufferBit = 0x4000; // GL_COLOR_BUFFER_BIT
constexpr uint32_t kFramePauseMs = 20;

using CLEAR_COLOR_FN = void (*)(float, float, float, float);
using CLEAR_FN = void (*)(unsigned);

} // namespace

int main(int argc, char** argv)
{
    platform::WINDOW_DESC desc;
    desc.title = "GL baseline";
    if (argc >= 3) {
        desc.width = std::atoi(argv[1]);
        desc.height = std::atoi(argv[2]);
    }
    const double seconds = argc >= 4 ? std::atof(argv[3]) : 30.0;
    if (desc.width <= 0 || desc.height <= 0 || seconds <= 0.0) {
        std::fprintf(stderr, "usage: gl_baseline_window [width height [seconds]]\n");
        return 2;
    }
    desc.flags = platform::WINDOW_VISIBLE | platform::WINDOW_RESIZABLE;
    // As a viewer's window: no depth or stencil, its frames are drawn
    // off-screen and only their colour is blitted into the window.
    desc.pixelFormat.depthBits = 0;
    desc.pixelFormat.stencilBits = 0;
    if (!platform::InitVideo()) {
        std::fprintf(stderr, "no video: %s\n", platform::LastVideoError());
        return 1;
    }
    platform::NATIVE_WINDOW* window = platform::CreateNativeWindow(desc);
    platform::NATIVE_GL_CONTEXT* context = window ? platform::CreateGLContext(window, {}) : nullptr;
    const auto clearColor = reinterpret_cast<CLEAR_COLOR_FN>(platform::GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<CLEAR_FN>(platform::GetProcAddress("glClear"));
    if (!context || !clearColor || !clear) {
        std::fprintf(stderr, "no window or context: %s\n", platform::LastVideoError());
        if (window)
            platform::DestroyNativeWindow(window);
        return 1;
    }
    const int frames = static_cast<int>(seconds * 1000.0 / kFramePauseMs);
    for (int frame = 0; frame < frames; ++frame) {
        // Events are taken so that the queue stays as short as the viewer's.
        platform::WINDOW_EVENT event;
        while (platform::PollWindowEvent(window, &event)) {
        }
        clearColor(0.2f, 0.3f, 0.4f, 1.0f);
        clear(kGlColorBufferBit);
        platform::SwapWindowBuffers(window);
        if (frame == 0) {
            std::printf("GL baseline: first frame shown\n");
            std::fflush(stdout);
        }
        platform::SleepMs(kFramePauseMs);
    }
    platform::DeleteGLContext(context);
    platform::DestroyNativeWindow(window);
    return 0;
}
