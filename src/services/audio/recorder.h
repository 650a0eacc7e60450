// The audio recorder (`AUDIO::RECORDER`): turns the default capture device's
// stream (44100 Hz, mono, 16-bit, frames of 1024 samples) into finished
// recordings.
//
// Every frame is analysed (a signal copy, a transformed copy, a band level
// and a mean level); a voice-activity detector with an adaptive noise floor,
// or a held push-to-talk key, decides whether the user speaks; the frames of
// an utterance, preceded by the last 0.4 s heard before it (the pre-roll),
// go to a raw file (headerless 16-bit mono PCM) in the recorder's private
// folder; at the utterance's end the file is closed and its path queued.
//
// Where things live:
//   - the capture thread "AudioIn_Thread" runs OnFrameCaptured under the
//     capture lock "_AudioIn Cs" and alone writes the levels, the two frame
//     buffers, the voice-activity state, the history ring and the current
//     file; a reader of the buffers copies them under that lock (CopyFrame);
//   - the flags, the key and the levels are atomics: the memory tool and the
//     diagnosis window read and toggle them from the UI thread;
//   - the queue of finished paths is guarded by "AudioDriver OutFileCS",
//     taken by StopRecording (capture thread) and by whoever consumes the
//     recordings (WaitForRecording, PopRecording). A consumer owns each path
//     it receives and deletes the file once it is done with it.
//
// Index of this file:
// [SECTION] Constants and log
// [SECTION] Voice-activity state and history ring
// [SECTION] Recorder
// [SECTION] Creation and shut-down
#pragma once

#include "core/dyn_array.h"
#include "core/named_cs.h"
#include "platform/event.h"
#include "platform/file_system.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

struct AudioIn;

namespace AUDIO {

//-------------------------------------------------------------------------
// [SECTION] Constants and log
//-------------------------------------------------------------------------

enum RECORDER_FLAGS : uint32_t {
    RECORDER_RECORDING = 0x1, // a recording is in progress
    RECORDER_ALLOWED = 0x2,   // frames are analysed and recorded ("bAllowRecording")
};

// The capture device the recorder opens: the system's default one.
constexpr const char* kRecorderDevice = "default";
constexpr uint32_t kRecorderSampleRate = 44100;
constexpr uint32_t kRecorderFrameSamples = 1024;
// Each frame buffer holds 8192 bytes: the analysis window of 0.05 s rounded
// up to a power of two. Longer frames are analysed on their first 4096
// samples (and still recorded whole).
constexpr int32_t kAnalysisBufferSamples = 4096;
constexpr int32_t kHistorySamples = 32768;
// The push-to-talk key of the listening set-up: Scroll Lock.
constexpr uint32_t kPushToTalkKey = 145;

constexpr int32_t kTrainingFrames = 20;  // frames that train the noise floor
constexpr int32_t kQuietFrameLimit = 30; // the 31st quiet frame in a row ends a recording
constexpr int32_t kBandThreshold = 100;  // transformed values under it count as silence

// Receiver of the recorder's messages ("Start recording...\n", "Stop
// Recording!\n", "Recording auto-Stoped\n"); the default prints nothing.
using LOG_CALLBACK = void (*)(const char* text);
void SetLogCallback(LOG_CALLBACK callback);
// Hands text to the installed receiver.
void RecorderLog(const char* text);

//-------------------------------------------------------------------------
// [SECTION] Voice-activity state and history ring
//-------------------------------------------------------------------------

struct RECORDER;

// The capture callback's user pointer.
struct VAD_STATE {
    int32_t quietFrames = 0;
    int32_t active = 0;
    int32_t noiseFloor = 0;
    int32_t trainingFrames = 0;
    RECORDER* recorder = nullptr;
};

// The frames heard while no recording is open, written at the head of the
// next recording. Indices count samples since the start; sample i lives in
// slot i mod kHistorySamples. The ring keeps only whole frames that together
// last at most the pre-roll time.
struct HISTORY_RING {
    static constexpr int32_t kMaxFrames = 64;
    int64_t first = 0;
    int64_t end = 0;
    int16_t samples[kHistorySamples] = {};
    int64_t frameStarts[kMaxFrames] = {}; // start index of each frame held, oldest at frameHead
    int32_t frameHead = 0;
    int32_t frameCount = 0;
    int32_t limit = 0; // samples of the pre-roll time

    void Clear();
    void Push(const int16_t* frame, int32_t n);
};

//-------------------------------------------------------------------------
// [SECTION] Recorder
//-------------------------------------------------------------------------

struct RECORDER {
    FILE* currentFile = nullptr;
    std::atomic<uint32_t> pushToTalkKey{0}; // 0: voice-activity detection
    float preRollTime = 0.0f;               // seconds
    uint32_t analysisWindow = 0;            // samples
    std::atomic<int16_t> meanLevel{0};
    std::atomic<int16_t> bandLevel{0};
    int16_t* signalCopy = nullptr;      // kAnalysisBufferSamples
    int16_t* transformedCopy = nullptr; // kAnalysisBufferSamples
    std::atomic<int32_t> frameSampleCount{0};
    std::atomic<uint32_t> flags{0};     // RECORDER_FLAGS
    platform::THREAD* recordingThread = nullptr;
    char* currentPath = nullptr;
    HISTORY_RING history;
    DYN_ARRAY<char*> finishedQueue;
    NAMED_CS outFileCs{"AudioDriver OutFileCS"};

    // Beside the record's own fields on this platform.
    VAD_STATE vad;                         // lives as long as the recorder
    std::atomic<AudioIn*> device{nullptr}; // the open capture device
    std::atomic<int32_t> deviceResult{-1}; // -1 while opening, then the open's result code
    platform::EVENT deviceSettled{true};   // the open has given its result
    platform::EVENT stopRequest{true};
    platform::EVENT recordingQueued{false};
    int32_t writeFailed = 0;               // the current recording lost samples: dropped at its end
    char folder[platform::kMaxPathBytes] = {};
    uint32_t nextFileNumber = 0;

    RECORDER();
    ~RECORDER();
    RECORDER(const RECORDER&) = delete;
    RECORDER& operator=(const RECORDER&) = delete;

    // Zeroes the state and allows recording (bit 1).
    void Clear();
    // Stores the key, computes the analysis window and the pre-roll time and
    // makes the two frame buffers; 0 when they cannot be had.
    int Init(uint32_t key);
    // Starts "AUDIO:: Recording Thread", which opens the default device and
    // holds it until the recorder is destroyed; 0 when no thread started.
    int StartThread();

    // The capture callback (AudioInParams::fpPackageCaptured); state is the
    // recorder's VAD_STATE.
    static void OnFrameCaptured(void* state, const int16_t* samples, uint32_t count, uint32_t unused);
    void AnalyseFrame(const int16_t* samples, int32_t n);
    int UpdateVoiceActivity(VAD_STATE& state);
    int UpdateNoiseFloor(VAD_STATE& state, int32_t level);
    void WriteSamples(const int16_t* samples, int32_t n);
    void StopRecording();

    // Finished recordings, oldest first: the path of the next one (the
    // caller owns the file from then on), waiting at most timeoutMs for one.
    bool WaitForRecording(std::string* path, uint32_t timeoutMs);
    bool PopRecording(std::string* path);
    int32_t QueuedRecordingCount();

    // The capture device's open result (AUDIOIN_RESULT), waiting at most
    // timeoutMs for it; -1 while it is still opening.
    int32_t WaitForDevice(uint32_t timeoutMs);

    // The last frame's signal and transformed copies (count values each, at
    // most kAnalysisBufferSamples), copied under the capture lock so that no
    // half-replaced frame is seen.
    int32_t CopyFrame(int16_t* signal, int16_t* transformed);

    bool IsRecording() const { return (flags.load() & RECORDER_RECORDING) != 0; }
    bool IsAllowed() const { return (flags.load() & RECORDER_ALLOWED) != 0; }
    void SetAllowed(bool allowed);
};

//-------------------------------------------------------------------------
// [SECTION] Creation and shut-down
//-------------------------------------------------------------------------

// A recorder with push-to-talk key key (0: voice detection) whose thread is
// opening the default capture device; null when it cannot be made.
RECORDER* CreateRecorder(uint32_t key);

// Stops the recording thread, which stops and closes the device, then frees
// the recorder: a recording in progress and the queued ones are deleted.
// False (and the recorder left as it is) when the thread did not end within
// the bound, so that nothing it still uses is freed.
bool DestroyRecorder(RECORDER* recorder);

} // namespace AUDIO
