// The capture layer (`AudioIn`): opens a 16-bit PCM capture device at one of
// the supported sample rates with one to eight channels, keeps a ring of
// device buffers queued, and runs its own thread "AudioIn_Thread", which
// hands every filled buffer to the caller's callback (optionally split into
// one block per channel) under the instance's lock "_AudioIn Cs".
//
// A plain C-style module: a parameter record, an opaque instance, numeric
// result codes (texts by AudioIn_GetErrorText) and diagnostics written to the
// debugger output. The device itself is the platform's capture backend
// (platform/audio_capture.h): SDL's, or a test's that injects frames.
//
// Index of this file:
// [SECTION] Parameters, states and codes
// [SECTION] Device
// [SECTION] Checks
// [SECTION] Threads
#pragma once

#include "platform/thread.h"

#include <cstdint>

struct AudioIn;
struct NAMED_CS;

//-------------------------------------------------------------------------
// [SECTION] Parameters, states and codes
//-------------------------------------------------------------------------

// Receives (user pointer, 16-bit samples, count of 16-bit values, a zero word).
typedef void (*AUDIOIN_PACKAGE_CAPTURED)(void* pUserData, const int16_t* pSamples, uint32_t uCount, uint32_t uZero);

// Filled by the caller, read by AudioIn_Open_Device.
struct AudioInParams {
    const char* pDescription;     // not read by the layer
    uint32_t uNumChannels;        // 1 to 8
    uint32_t uSampleRate;         // see AudioIn_CheckSampleRate
    uint32_t uSizeOfFrameBuffer;  // samples per channel of all device buffers together; not 0
    uint32_t uSizeOfFrame;        // samples per channel of one device buffer (one callback); not 0
    uint32_t uVersionNum;         // caller's interface version: main in bits 16-23, sub in bits 8-15
    const char* pDevIdentifier;   // "3", "ADN_3", "default...", "WAVE_MAPPER..."
    uint32_t bSplitChannels;      // nonzero: with several channels, one block per channel
    AUDIOIN_PACKAGE_CAPTURED fpPackageCaptured;
    void* pUserData;              // handed to the callback
    void* pReportContext;         // handed to every diagnostic of the instance
};

enum E_WAVE_STATE : int32_t {
    E_WAVE_STATE_IDLE = 0,
    E_WAVE_STATE_CAPTURING = 1,
    E_WAVE_STATE_CLOSING = 4,
    E_WAVE_STATE_OPENING = 6,
    E_WAVE_STATE_STOPPED = 7,
};

enum AUDIOIN_RESULT : int32_t {
    AUDIOIN_OK = 0,
    AUDIOIN_INVALID_PARAMETER = 1,
    AUDIOIN_INTERNAL_ERROR = 2,
    AUDIOIN_INVALID_DEVICE = 3,
    AUDIOIN_SAMPLE_RATE = 4,
    AUDIOIN_BUFFER_SIZE = 5,
    AUDIOIN_PACKAGE_SIZE = 6,
    AUDIOIN_OPEN_FAILED = 7,
    AUDIOIN_CLEAR_FAILED = 8,
    AUDIOIN_START_FAILED = 9,
    AUDIOIN_READ_FAILED = 10,
    AUDIOIN_STOP_FAILED = 11,
    AUDIOIN_CLOSE_FAILED = 12,
    AUDIOIN_VERSION = 13,
    AUDIOIN_CHANNEL_COUNT = 14,
    AUDIOIN_INVALID_STATE = 15,
};

// The interface version this layer implements (3.0).
constexpr uint32_t kAudioInVersion = 0x00030000;
// The device number of the system's default device.
constexpr uint32_t kAudioInWaveMapper = 0xFFFFFFFFu;

// Text of a result code; "Invalid error code." for any other value.
const char* AudioIn_GetErrorText(int32_t code);

//-------------------------------------------------------------------------
// [SECTION] Device
//-------------------------------------------------------------------------

// *ppAudioIn must be null. On 0 it holds the opened instance, stopped, with
// every buffer queued and its thread running.
int32_t AudioIn_Open_Device(AudioIn** ppAudioIn, const AudioInParams* pParams);
int32_t AudioIn_Start(AudioIn* pAudioIn);
int32_t AudioIn_Stop(AudioIn* pAudioIn);
// Clears the caller's pointer and frees the instance; a capturing instance
// must be stopped first (12).
int32_t AudioIn_Close(AudioIn** ppAudioIn);

// The instance's state (E_WAVE_STATE), read without the lock.
int32_t AudioIn_GetState(const AudioIn* pAudioIn);
// The instance's lock "_AudioIn Cs", under which the callback runs: a reader
// of what the callback writes takes it to see whole frames.
NAMED_CS* AudioIn_GetLock(AudioIn* pAudioIn);
// Waits until every buffer the device has filled so far has been handed to
// the callback (and queued again); false when that did not happen within
// timeoutMs.
bool AudioIn_WaitForDelivery(AudioIn* pAudioIn, uint32_t timeoutMs);

//-------------------------------------------------------------------------
// [SECTION] Checks
//-------------------------------------------------------------------------

// 1 when accepted, 0 otherwise (with a diagnostic).
int32_t AudioIn_CheckAudioVersion(uint32_t uUserVersion, void* pReportContext);
int32_t AudioIn_CheckSampleRate(uint32_t uSampleRate, void* pReportContext);
// 1 with the device number (kAudioInWaveMapper for the default device), or 0.
int32_t sAudioIn_CheckConvertDeviceID(const char* pDevIdentifier, uint32_t* pDeviceID, void* pReportContext);

// Formats into 1024 bytes (longer texts are cut) and writes the text to the
// debugger output. The context and the level are not used.
void AudioIn_Report(void* pReportContext, int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

//-------------------------------------------------------------------------
// [SECTION] Threads
//-------------------------------------------------------------------------

constexpr int32_t kAudioInThreadNameMax = 128;
// How long closing waits for the capture thread to end.
constexpr uint32_t kAudioInThreadWaitMs = 10000;

struct AUDIOIN_THREAD {
    platform::THREAD* handle;
    char name[kAudioInThreadNameMax + 1];
};

// 0, or 2 for a name over 128 characters, a null function or a thread the
// system refused; the record is stored in *ppThread even when the start fails.
int32_t AudioIn_ThreadCreate(AUDIOIN_THREAD** ppThread, const char* name, platform::THREAD_FUNCTION function,
                             void* argument);
// Waits (at most kAudioInThreadWaitMs) for the thread's end and drops the
// handle: 0, or 2 when there is no handle or the thread did not end in time.
int32_t AudioIn_ThreadWait(AUDIOIN_THREAD* pThread, void* pReportContext);
// Frees a record whose thread has been waited for: 0, or 2 (null record, or
// one that still holds a handle).
int32_t AudioIn_ThreadFree(AUDIOIN_THREAD** ppThread);
