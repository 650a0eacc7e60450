// The display connection behind an SDL window: the descriptor on which the
// display server's events arrive, so that the video service thread can sleep
// until there is input instead of polling for it.
#include "platform/sdl_video.h"

#include <SDL2/SDL_syswm.h>

namespace platform {

int DisplayConnectionFd(SDL_Window* window)
{
    if (!window)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#endif
    // Other drivers (Wayland) keep the short polling period.
    return -1;
}

} // namespace platform
