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

// Wakes the service thread to pump SDL's events now: an event pushed into
// SDL's queue from outside the display connection would otherwise wait for
// the thread's idle bound.
void WakeVideoService();

// The descriptor of the display connection that window's events arrive on;
// -1 when the driver has none that can be waited on.
int DisplayConnectionFd(SDL_Window* window);

} // namespace platform
