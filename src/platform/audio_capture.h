// Platform sound capture: 16-bit PCM from a capture device, delivered in
// blocks to a callback on the device's own thread.
//
// Everything goes through one small backend interface. The default backend is
// SDL2's audio (its capture devices, numbered as SDL lists them, and the
// system's default device); a test puts its own backend in its place to
// inject frames without a sound card. The capture layer above
// (services/audio) keeps its buffer ring, its states and its thread itself:
// a backend only opens, starts, stops and closes a device.
//
// Index of this file:
// [SECTION] Formats and results
// [SECTION] Backend interface
// [SECTION] Backend in use
#pragma once

#include <cstdint>

namespace platform {

//-------------------------------------------------------------------------
// [SECTION] Formats and results
//-------------------------------------------------------------------------

// The device number that selects the system's default capture device.
constexpr int32_t kDefaultCaptureDevice = -1;

struct AUDIO_CAPTURE_FORMAT {
    uint32_t sampleRate = 44100;
    uint32_t channels = 1;       // interleaved in each delivery
    uint32_t frameSamples = 1024; // samples per channel that the device hands over at a time
};

enum AUDIO_OPEN_RESULT : int32_t {
    AUDIO_OPEN_OK = 0,
    AUDIO_OPEN_BAD_DEVICE = 1, // no capture device with that number
    AUDIO_OPEN_NO_MEMORY = 2,
    AUDIO_OPEN_FAILED = 3,     // the system refused (no sound card, device busy, format refused)
};

// Receives count interleaved 16-bit values (all channels) on the device's
// thread. It may block for a short, bounded time: the device then waits.
using AUDIO_CAPTURE_CALLBACK = void (*)(void* user, const int16_t* samples, uint32_t count);

// An open device of some backend (opaque).
struct AUDIO_CAPTURE_DEVICE;

//-------------------------------------------------------------------------
// [SECTION] Backend interface
//-------------------------------------------------------------------------

class AUDIO_CAPTURE_BACKEND {
public:
    virtual ~AUDIO_CAPTURE_BACKEND() = default;

    // Number of capture devices the system lists (0 without a sound card).
    virtual int32_t CaptureDeviceCount() = 0;

    // Opens device number device (or kDefaultCaptureDevice) in the format,
    // stopped: nothing is delivered before Start. *out receives the device on
    // AUDIO_OPEN_OK, null otherwise.
    virtual AUDIO_OPEN_RESULT Open(int32_t device, const AUDIO_CAPTURE_FORMAT& format, AUDIO_CAPTURE_CALLBACK callback,
                                   void* user, AUDIO_CAPTURE_DEVICE** out) = 0;

    // Deliveries begin / end. Once Stop returns, no call of the callback is
    // running and none starts until the next Start.
    virtual bool Start(AUDIO_CAPTURE_DEVICE* device) = 0;
    virtual bool Stop(AUDIO_CAPTURE_DEVICE* device) = 0;

    // Stops and frees the device; no callback runs once it returns.
    virtual void Close(AUDIO_CAPTURE_DEVICE* device) = 0;
};

//-------------------------------------------------------------------------
// [SECTION] Backend in use
//-------------------------------------------------------------------------

// The backend that new devices are opened with: SDL's unless a test set
// another one. A device stays with the backend that opened it.
AUDIO_CAPTURE_BACKEND* GetAudioCaptureBackend();

// Test hook: opens later devices with backend (not owned; it must outlive
// them); null puts SDL's back.
void SetAudioCaptureBackend(AUDIO_CAPTURE_BACKEND* backend);

// SDL's backend itself. Its audio subsystem starts on first use (with the
// driver that SDL_AUDIODRIVER names, if any) and stays up for the process.
AUDIO_CAPTURE_BACKEND* SdlAudioCaptureBackend();

// SDL's text for the last failure of its backend (never null).
const char* LastAudioCaptureError();

} // namespace platform
