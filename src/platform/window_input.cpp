// Pointer services on SDL: every call runs on the video service thread,
// which owns SDL video.
#include "platform/window_input.h"

#include "platform/sdl_video.h"

#include <atomic>

namespace platform {

namespace {

constexpr uint32_t kCallTimeoutMs = 2000;

SDL_Cursor* g_cursors[CURSOR_KIND_COUNT] = {};
std::atomic<int32_t> g_currentCursor{-1};
std::atomic<NATIVE_WINDOW*> g_captured{nullptr};

struct CURSOR_CALL {
    CURSOR_KIND kind;
};

void ApplyCursor(void* argument)
{
    static const SDL_SystemCursor kSystem[CURSOR_KIND_COUNT] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_CROSSHAIR};
    const CURSOR_KIND kind = static_cast<CURSOR_CALL*>(argument)->kind;
    if (!g_cursors[kind])
        g_cursors[kind] = SDL_CreateSystemCursor(kSystem[kind]);
    if (g_cursors[kind])
        SDL_SetCursor(g_cursors[kind]);
}

struct WARP_CALL {
    SDL_Window* window;
    int32_t x, y;
};

} // namespace

void SetSystemCursor(CURSOR_KIND kind)
{
    if (kind < 0 || kind >= CURSOR_KIND_COUNT)
        kind = CURSOR_ARROW;
    // Setting the shape it already has costs a round trip to the service
    // thread per mouse move: skip it.
    if (g_currentCursor.exchange(kind) == kind)
        return;
    CURSOR_CALL* call = new CURSOR_CALL{kind};
    if (RunOnVideoThread(ApplyCursor, call, kCallTimeoutMs))
        delete call; // else the late call still reads it: leaking is the safe choice
}

int32_t CurrentSystemCursor()
{
    return g_currentCursor.load();
}

void SetMouseCapture(NATIVE_WINDOW* window, bool capture)
{
    NATIVE_WINDOW* want = capture ? window : nullptr;
    if (g_captured.exchange(want) == want)
        return;
    bool* flag = new bool(capture);
    if (RunOnVideoThread([](void* a) { SDL_CaptureMouse(*static_cast<bool*>(a) ? SDL_TRUE : SDL_FALSE); }, flag,
                         kCallTimeoutMs))
        delete flag;
}

void WarpMouseInWindow(NATIVE_WINDOW* window, int32_t x, int32_t y)
{
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl)
        return;
    WARP_CALL* call = new WARP_CALL{sdl, x, y};
    if (RunOnVideoThread([](void* a) {
            auto* c = static_cast<WARP_CALL*>(a);
            SDL_WarpMouseInWindow(c->window, c->x, c->y);
        },
                         call, kCallTimeoutMs))
        delete call;
}

} // namespace platform
