// Platform sound capture on SDL2's audio: capture devices opened in the
// caller's format (SDL converts from the device's own), delivered from SDL's
// audio thread, and the test hook that replaces the backend.
//
// SDL runs a device's callback under the device's own lock, and
// SDL_PauseAudioDevice and SDL_CloseAudioDevice take that lock, so a stopped
// or closed device has no callback running: the contract of the interface.
//
// Index of this file:
// [SECTION] SDL audio subsystem
// [SECTION] SDL backend
// [SECTION] Backend in use
#include "platform/audio_capture.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>

namespace platform {

//-------------------------------------------------------------------------
// [SECTION] SDL audio subsystem
//-------------------------------------------------------------------------

namespace {

std::mutex g_sdlAudioLock; // guards the subsystem's start and the error text
std::string g_lastError = "";

void RememberError(const char* what)
{
    std::lock_guard<std::mutex> guard(g_sdlAudioLock);
    g_lastError = std::string(what) + ": " + SDL_GetError();
}

// Starts SDL's audio on first use; false when SDL has no audio driver here.
bool EnsureSdlAudio()
{
    std::lock_guard<std::mutex> guard(g_sdlAudioLock);
    static bool started = false;
    if (started)
        return true;
    // The process keeps its own signal handling (audio brings SDL's events up).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_lastError = std::string("SDL audio unavailable: ") + SDL_GetError();
        return false;
    }
    started = true;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] SDL backend
//-------------------------------------------------------------------------

struct SDL_CAPTURE {
    SDL_AudioDeviceID id = 0;
    AUDIO_CAPTURE_CALLBACK callback = nullptr;
    void* user = nullptr;
};

void SDLCALL SdlCaptureCallback(void* userdata, Uint8* stream, int len)
{
    const SDL_CAPTURE* capture = static_cast<const SDL_CAPTURE*>(userdata);
    if (len > 0)
        capture->callback(capture->user, reinterpret_cast<const int16_t*>(stream), static_cast<uint32_t>(len) / 2);
}

class SDL_CAPTURE_BACKEND final : public AUDIO_CAPTURE_BACKEND {
public:
    int32_t CaptureDeviceCount() override
    {
        if (!EnsureSdlAudio())
            return 0;
        const int count = SDL_GetNumAudioDevices(1);
        return count > 0 ? count : 0;
    }

    AUDIO_OPEN_RESULT Open(int32_t device, const AUDIO_CAPTURE_FORMAT& format, AUDIO_CAPTURE_CALLBACK callback,
                           void* user, AUDIO_CAPTURE_DEVICE** out) override
    {
        *out = nullptr;
        if (!callback || format.channels == 0 || format.channels > 255 || format.frameSamples == 0 ||
            format.frameSamples > 0xFFFF || format.sampleRate == 0 || format.sampleRate > 0x7FFFFFFF)
            return AUDIO_OPEN_FAILED;
        if (!EnsureSdlAudio())
            return AUDIO_OPEN_FAILED;
        const char* name = nullptr; // the default device
        if (device != kDefaultCaptureDevice) {
            if (device < 0 || device >= SDL_GetNumAudioDevices(1))
                return AUDIO_OPEN_BAD_DEVICE;
            name = SDL_GetAudioDeviceName(device, 1);
            if (!name)
                return AUDIO_OPEN_BAD_DEVICE;
        }
        SDL_CAPTURE* capture = new (std::nothrow) SDL_CAPTURE;
        if (!capture)
            return AUDIO_OPEN_NO_MEMORY;
        capture->callback = callback;
        capture->user = user;
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = static_cast<int>(format.sampleRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = static_cast<Uint16>(format.frameSamples);
        want.callback = SdlCaptureCallback;
        want.userdata = capture;
        SDL_AudioSpec have;
        // No change allowed: SDL converts the device's format to this one.
        capture->id = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
        if (capture->id == 0) {
            RememberError("SDL_OpenAudioDevice");
            delete capture;
            return AUDIO_OPEN_FAILED;
        }
        *out = reinterpret_cast<AUDIO_CAPTURE_DEVICE*>(capture);
        return AUDIO_OPEN_OK;
    }

    bool Start(AUDIO_CAPTURE_DEVICE* device) override
    {
        if (!device)
            return false;
        SDL_PauseAudioDevice(reinterpret_cast<SDL_CAPTURE*>(device)->id, 0);
        return true;
    }

    bool Stop(AUDIO_CAPTURE_DEVICE* device) override
    {
        if (!device)
            return false;
        SDL_PauseAudioDevice(reinterpret_cast<SDL_CAPTURE*>(device)->id, 1);
        return true;
    }

    void Close(AUDIO_CAPTURE_DEVICE* device) override
    {
        if (!device)
            return;
        SDL_CAPTURE* capture = reinterpret_cast<SDL_CAPTURE*>(device);
        SDL_CloseAudioDevice(capture->id); // joins SDL's thread of the device
        delete capture;
    }
};

//-------------------------------------------------------------------------
// [SECTION] Backend in use
//-------------------------------------------------------------------------

std::atomic<AUDIO_CAPTURE_BACKEND*> g_backend{nullptr};

} // namespace

AUDIO_CAPTURE_BACKEND* SdlAudioCaptureBackend()
{
    static SDL_CAPTURE_BACKEND backend;
    return &backend;
}

AUDIO_CAPTURE_BACKEND* GetAudioCaptureBackend()
{
    AUDIO_CAPTURE_BACKEND* backend = g_backend.load(std::memory_order_acquire);
    return backend ? backend : SdlAudioCaptureBackend();
}

void SetAudioCaptureBackend(AUDIO_CAPTURE_BACKEND* backend)
{
    g_backend.store(backend, std::memory_order_release);
}

const char* LastAudioCaptureError()
{
    std::lock_guard<std::mutex> guard(g_sdlAudioLock);
    static thread_local std::string copy;
    copy = g_lastError;
    return copy.c_str();
}

} // namespace platform
