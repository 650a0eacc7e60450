// The recorder's life: construction and set-up, the recording thread that
// opens the capture device and holds it, the log receiver, and the shut-down
// that closes the device before the recorder is freed.
//
// Index of this file:
// [SECTION] Log
// [SECTION] Construction and set-up
// [SECTION] Recording thread
// [SECTION] Creation and shut-down
#include "services/audio/recorder.h"

#include "core/bit_helpers.h"
#include "core/thread_record.h"
#include "services/audio/audio_in.h"

#include <new>

namespace AUDIO {

//-------------------------------------------------------------------------
// [SECTION] Log
//-------------------------------------------------------------------------

namespace {

void IgnoreText(const char*) {}

std::atomic<LOG_CALLBACK> g_logCallback{IgnoreText};

} // namespace

void SetLogCallback(LOG_CALLBACK callback)
{
    g_logCallback.store(callback ? callback : IgnoreText);
}

void RecorderLog(const char* text)
{
    g_logCallback.load()(text);
}

//-------------------------------------------------------------------------
// [SECTION] Construction and set-up
//-------------------------------------------------------------------------

RECORDER::RECORDER()
{
    Clear();
}

void RECORDER::Clear()
{
    currentFile = nullptr;
    pushToTalkKey.store(0);
    preRollTime = 0.0f;
    analysisWindow = 0;
    meanLevel.store(0);
    bandLevel.store(0);
    frameSampleCount.store(0);
    flags.store(RECORDER_ALLOWED);
    currentPath = nullptr;
    history.Clear();
    vad = VAD_STATE();
    vad.recorder = this;
}

int RECORDER::Init(uint32_t key)
{
    pushToTalkKey.store(key);
    // The analysis window: 0.05 s of sound, rounded up to a power of two.
    analysisWindow = NextPowerOfTwo(static_cast<uint32_t>(kRecorderSampleRate * 0.05 * 1.0));
    // The pre-roll: as many 0.05 s steps as analysis windows fit the history
    // ring (32768 / 4096 x 0.05 = 0.4 s).
    preRollTime = static_cast<float>(kHistorySamples / analysisWindow) * 0.05f;
    history.limit = static_cast<int32_t>(preRollTime * kRecorderSampleRate);
    if (history.limit > kHistorySamples)
        history.limit = kHistorySamples;
    history.Clear();
    signalCopy = new (std::nothrow) int16_t[kAnalysisBufferSamples]();
    transformedCopy = new (std::nothrow) int16_t[kAnalysisBufferSamples]();
    return signalCopy && transformedCopy ? 1 : 0;
}

void RECORDER::SetAllowed(bool allowed)
{
    if (allowed)
        flags.fetch_or(RECORDER_ALLOWED);
    else
        flags.fetch_and(~uint32_t(RECORDER_ALLOWED));
}

int32_t RECORDER::WaitForDevice(uint32_t timeoutMs)
{
    deviceSettled.Wait(timeoutMs);
    return deviceResult.load();
}

//-------------------------------------------------------------------------
// [SECTION] Recording thread
//-------------------------------------------------------------------------

namespace {

// The thread idles in bounded waits on the stop request.
constexpr uint32_t kIdleRoundMs = 10;
// How long the shut-down waits for the thread (which closes the device).
constexpr uint32_t kRecorderStopWaitMs = 15000;

// Opens the default device, starts it and holds it until the recorder is
// stopped; then stops and closes it. Returns 0, or 1 when the device could not
// be closed (its thread may still call into the recorder).
uint32_t RecordingThread(uintptr_t argument)
{
    RECORDER* recorder = reinterpret_cast<RECORDER*>(argument);
    AudioInParams params = {};
    params.pDescription = "";
    params.uNumChannels = 1;
    params.uSampleRate = kRecorderSampleRate;
    params.uSizeOfFrameBuffer = kRecorderFrameSamples;
    params.uSizeOfFrame = kRecorderFrameSamples;
    params.uVersionNum = kAudioInVersion;
    params.pDevIdentifier = kRecorderDevice;
    params.bSplitChannels = 0;
    params.fpPackageCaptured = RECORDER::OnFrameCaptured;
    params.pUserData = &recorder->vad;
    AudioIn* device = nullptr;
    const int32_t opened = AudioIn_Open_Device(&device, &params);
    if (opened != AUDIOIN_OK) {
        // No device, no frames: the capture layer has said why.
        recorder->deviceResult.store(opened);
        recorder->deviceSettled.Set();
        return 0;
    }
    AudioIn_Start(device);
    recorder->device.store(device);
    recorder->deviceResult.store(opened);
    recorder->deviceSettled.Set();

    while (!recorder->stopRequest.Wait(kIdleRoundMs)) {
    }

    recorder->device.store(nullptr);
    if (AudioIn_GetState(device) == E_WAVE_STATE_CAPTURING)
        AudioIn_Stop(device);
    return AudioIn_Close(&device) == AUDIOIN_OK ? 0 : 1;
}

} // namespace

int RECORDER::StartThread()
{
    platform::EVENT started(true);
    THREAD_RECORD_t record = {};
    record.threadId = kThreadIdNotFilled;
    record.name = "AUDIO:: Recording Thread";
    record.argument = reinterpret_cast<uintptr_t>(this);
    record.startEvent = &started;
    record.function = RecordingThread;
    if (!StartNamedThread(&record))
        return 0;
    recordingThread = record.handle;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Creation and shut-down
//-------------------------------------------------------------------------

RECORDER* CreateRecorder(uint32_t key)
{
    RECORDER* recorder = new (std::nothrow) RECORDER;
    if (!recorder)
        return nullptr;
    if (!recorder->Init(key) || !recorder->StartThread()) {
        delete recorder;
        return nullptr;
    }
    return recorder;
}

bool DestroyRecorder(RECORDER* recorder)
{
    if (!recorder)
        return true;
    recorder->stopRequest.Set();
    if (platform::THREAD* thread = recorder->recordingThread) {
        if (!platform::WaitThread(thread, kRecorderStopWaitMs) || platform::ThreadExitCode(thread) != 0)
            return false;
        platform::Release(thread);
        recorder->recordingThread = nullptr;
    }
    delete recorder;
    return true;
}

} // namespace AUDIO
