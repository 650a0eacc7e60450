// The listening loop: set-up, the thread, and its stop.
//
// Index of this file:
// [SECTION] Loop record
// [SECTION] Set-up
// [SECTION] Thread
// [SECTION] Stop
#include "services/speech/listening_loop.h"

#include "core/exe_path.h"
#include "core/log.h"
#include "core/thread_record.h"
#include "language/understanding/sentence_models.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_speech.h"
#include "platform/audio_capture.h"
#include "platform/file_system.h"
#include "platform/thread.h"
#include "services/audio/audio_in.h"
#include "services/audio/recorder.h"
#include "shell/ui/toasts.h"
#include "services/speech/cue_model.h"
#include "services/speech/speech_to_text.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Loop record
//-------------------------------------------------------------------------

// The memory tool switches the recorder through the memory's speech record.
static_assert(kSpeechRecording == AUDIO::RECORDER_RECORDING && kSpeechRecordingAllowed == AUDIO::RECORDER_ALLOWED);
static_assert(kSpeechPushToTalkKey == AUDIO::kPushToTalkKey);

namespace {

// How long the stop waits for the thread: a running exchange is cancelled,
// so only the client's own poll step and a file's removal remain.
constexpr uint32_t kLoopStopWaitMs = 10000;
constexpr uint32_t kRecordingPollMs = 100;
// How long the set-up waits for the capture device's answer: opening the
// sound system the first time may take a while on a busy machine.
constexpr uint32_t kDeviceOpenWaitMs = 20000;

struct LISTENING_LOOP {
    MEMORY* memory = nullptr;
    MEMORY_SPEECH_t* speech = nullptr;
    AUDIO::RECORDER* recorder = nullptr;
    platform::THREAD* thread = nullptr;
    std::atomic<int32_t> stop{0};
    SPEECH_CANCEL cancel;
};

bool Running(const LISTENING_LOOP* loop)
{
    return ProcessRunFlag() && !loop->stop.load();
}

// Sleeps ms in short steps, ending early on a stop.
void Pause(const LISTENING_LOOP* loop, uint32_t ms)
{
    for (uint32_t slept = 0; slept < ms && Running(loop); slept += 10)
        platform::SleepMs(10);
}

void IgnoreRecorderText(const char*) {}

// A memory that asked for audio and records nothing says so: a log line and
// a toast naming the device and the reason, and the memory tool's switch
// shows it in place of the recording switches.
void TellCaptureFailure(MEMORY_SPEECH_t* speech, const char* reason)
{
    char text[kSpeechFailureTextSize];
    std::snprintf(text, sizeof text, "Audio: the capture device \"%s\" cannot be used: %s", AUDIO::kRecorderDevice,
                  reason);
    LogPrintf("%s\n", text);
    PushToast(text, nullptr);
    if (speech && !speech->captureFailed.load(std::memory_order_acquire)) {
        std::snprintf(speech->captureFailure, sizeof speech->captureFailure, "%s", text);
        speech->captureFailed.store(1, std::memory_order_release);
    }
}

// Why the device did not open: the capture layer's text of its result code,
// and the sound system's own words when it gave some.
std::string DeviceFailureReason(int32_t result)
{
    if (result < 0)
        return "no answer within " + std::to_string(kDeviceOpenWaitMs / 1000) + " s";
    std::string reason = AudioIn_GetErrorText(result);
    const char* detail = platform::LastAudioCaptureError();
    if (detail && *detail)
        reason += std::string(" (") + detail + ")";
    return reason;
}

} // namespace

void KeepAsSpokenText(char* text)
{
    while (IsRelationNotation(text)) {
        char* mark = std::strchr(text, '<');
        std::memmove(mark, mark + 1, std::strlen(mark + 1) + 1);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Set-up
//-------------------------------------------------------------------------

int32_t StartListeningLoop(MEMORY* memory)
{
    if (!memory)
        return 0;
    {
        MEMORY_LOCK lock(memory);
        TAL::EnsureDefaultModels(memory);
    }
    char path[kExeDirectoryCapacity + 64];
    MakeExePath(path, "%s", kCueModelFile);
    LoadCueModel(memory, path);
    if (!(memory->options & kMemoryOptionAudio))
        return 0;

    AUDIO::SetLogCallback(IgnoreRecorderText);
    MEMORY_SPEECH_t* speech = GetMemorySpeech(memory, true);
    AUDIO::RECORDER* recorder = AUDIO::CreateRecorder(AUDIO::kPushToTalkKey);
    if (!recorder) {
        TellCaptureFailure(speech, "the recorder could not be made");
        return 0;
    }
    // Without its device the recorder would hear nothing: neither it nor
    // the loop that waits for its recordings is kept.
    const int32_t opened = recorder->WaitForDevice(kDeviceOpenWaitMs);
    if (opened != AUDIOIN_OK) {
        TellCaptureFailure(speech, DeviceFailureReason(opened).c_str());
        if (!AUDIO::DestroyRecorder(recorder))
            LogPrintf("Listening loop: the recorder did not stop; left running\n");
        return 0;
    }
    auto* loop = new LISTENING_LOOP;
    loop->memory = memory;
    loop->speech = speech;
    loop->recorder = recorder;
    speech->recorder = recorder;
    speech->recorderFlags = &recorder->flags;
    speech->pushToTalkKey = &recorder->pushToTalkKey;

    platform::EVENT started(true);
    THREAD_RECORD_t record = {};
    record.threadId = kThreadIdNotFilled;
    record.name = "TaviMemory Listening Loop Thread";
    record.argument = reinterpret_cast<uintptr_t>(loop);
    record.startEvent = &started;
    record.function = ListeningLoopThread;
    if (!StartNamedThread(&record)) {
        // The recorder stays: the memory tool still shows its switches and levels.
        speech->stop = StopListeningLoop;
        speech->listeningLoop = loop;
        return 0;
    }
    loop->thread = record.handle;
    speech->listeningLoop = loop;
    speech->stop = StopListeningLoop;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Thread
//-------------------------------------------------------------------------

namespace {

// One finished recording: transcribed and handed over, or dropped.
void ConsumeRecording(LISTENING_LOOP* loop, const char* path)
{
    MEMORY* memory = loop->memory;
    if (!loop->speech->stt.load() || !loop->recorder->IsAllowed()) {
        Pause(loop, 100);
        return;
    }
    if (!(__atomic_load_n(&memory->internalFlags, __ATOMIC_ACQUIRE) & kMemoryRunning)) {
        Pause(loop, 10);
        return;
    }
    const char* transcript = TranscribeRecordingFile(path, &loop->cancel);
    if (!transcript || !Running(loop))
        return;
    std::string text = transcript;
    KeepAsSpokenText(text.data());
    text.resize(std::strlen(text.c_str()));
    if (text.empty())
        return;
    // The shut-down sets the stopping flag before it stops the loop: a loop
    // waiting for the lock then gives up instead of holding the shut-down.
    MEMORY_LOCK lock(memory, kMemoryStopping);
    if (!lock.Held() && (__atomic_load_n(&memory->internalFlags, __ATOMIC_ACQUIRE) & kMemoryStopping))
        return;
    if (MEMORY_INPUT_CALLBACK callback = memory->io.inputCallback)
        callback(memory, text.c_str());
}

} // namespace

uint32_t ListeningLoopThread(uintptr_t argument)
{
    auto* loop = reinterpret_cast<LISTENING_LOOP*>(argument);
    while (Running(loop)) {
        std::string path;
        if (!loop->recorder->WaitForRecording(&path, kRecordingPollMs))
            continue;
        ConsumeRecording(loop, path.c_str());
        platform::RemoveFile(path.c_str());
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Stop
//-------------------------------------------------------------------------

void StopListeningLoop(MEMORY* memory)
{
    MEMORY_SPEECH_t* speech = GetMemorySpeech(memory, false);
    auto* loop = speech ? static_cast<LISTENING_LOOP*>(speech->listeningLoop) : nullptr;
    if (!loop)
        return;
    loop->stop.store(1);
    loop->cancel.Cancel();
    if (loop->thread) {
        // A thread that does not end is left running with what it uses.
        if (!platform::WaitThread(loop->thread, kLoopStopWaitMs)) {
            LogPrintf("Listening loop: the thread did not end within %u ms; left running\n", kLoopStopWaitMs);
            return;
        }
        platform::Release(loop->thread);
        loop->thread = nullptr;
    }
    speech->listeningLoop = nullptr;
    if (AUDIO::DestroyRecorder(loop->recorder)) {
        speech->recorder = nullptr;
        speech->recorderFlags = nullptr;
        speech->pushToTalkKey = nullptr;
    } else
        LogPrintf("Listening loop: the recorder did not stop; left running\n");
    delete loop;
}
