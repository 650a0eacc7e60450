// Key state by virtual-key code from SDL's keyboard state array, which the
// video service thread keeps up to date as it pumps the windows' events.
#include "platform/key_state.h"

#include "platform/key_map.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<KEY_STATE_HOOK> g_hook{nullptr};

} // namespace

bool IsVirtualKeyDown(uint32_t virtualKey)
{
    if (KEY_STATE_HOOK hook = g_hook.load(std::memory_order_acquire))
        return hook(virtualKey);
    int32_t scancodes[4];
    const int32_t n = SdlScancodesOfVirtualKey(virtualKey, scancodes, 4);
    int count = 0;
    // The array exists before SDL starts (all keys up) and lives for the process.
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int32_t i = 0; i < n; ++i)
        if (state && scancodes[i] < count && state[scancodes[i]])
            return true;
    return false;
}

void SetKeyStateHook(KEY_STATE_HOOK hook)
{
    g_hook.store(hook, std::memory_order_release);
}

} // namespace platform
