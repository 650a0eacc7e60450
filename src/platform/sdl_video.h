// SDL side of the platform windows, for other files of src/platform/ only
// (input mapping, cursors, hit tests): the SDL window behind a NATIVE_WINDOW,
// the SDL event inside a WINDOW_EVENT, and a way to run SDL video calls on the
// service thread that owns SDL video (see platform/gl_window.h).
#pragma once

#include "platform/gl_window.h"

#include <SDL2/SDL.h>

namespace platform {

static_assert(sizeof(SDL_Event) <= sizeof(WINDOW_EVENT::bytes), "an SDL event must fit a queue record");

inline const SDL_Event& SdlEventOf(const WINDOW_EVENT& event)
{
    return *reinterpret_cast<const SDL_Event*>(event.bytes);
}

// The SDL window; null for a null window.
SDL_Window* SdlWindowOf(const NATIVE_WINDOW* window);

// Runs function(argument) on the service thread and waits for it at most
// timeoutMs; false when video is not available or the bound passed (the call
// then still runs later: argument must stay valid, so prefer long bounds).
bool RunOnVideoThread(void (*function)(void* argument), void* argument, uint32_t timeoutMs);

} // namespace platform
