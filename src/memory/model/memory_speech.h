// A memory's speech record: what its spoken input needs beside the memory
// object (the recorder, the listening loop, the speech-to-text switch
// "bSTT"), kept per memory in a process-wide table so that the memory tool
// (which shows the switches) and the speech services (which own the
// recorder and the loop) meet without knowing each other.
//
// The speech services fill the record when they start a memory's listening
// loop and install its stop routine; the memory's shut-down runs that
// routine before it joins the threads that took its lock (the loop is one),
// then forgets the record.
#pragma once

#include <atomic>
#include <cstdint>

namespace AUDIO {
struct RECORDER;
}
struct MEMORY;

// The recorder's flag bits the memory tool shows and switches.
constexpr uint32_t kSpeechRecording = 0x1;        // a recording is in progress
constexpr uint32_t kSpeechRecordingAllowed = 0x2; // "bAllowRecording": frames are analysed and recorded
constexpr uint32_t kSpeechPushToTalkKey = 145;    // Scroll Lock

constexpr int kSpeechFailureTextSize = 256;

struct MEMORY_SPEECH_t {
    AUDIO::RECORDER* recorder = nullptr;   // null: no audio recording
    // The recorder's flags and push-to-talk key (0: voice detection), for the
    // memory tool, which does not know the recorder's type; null without one.
    std::atomic<uint32_t>* recorderFlags = nullptr;
    std::atomic<uint32_t>* pushToTalkKey = nullptr;
    void* listeningLoop = nullptr;         // the speech services' loop record
    std::atomic<int32_t> stt{0};           // "bSTT": recordings go to speech-to-text
    // Why the memory records nothing though its options ask for audio (the
    // capture device that would not open, and the reason). The listening
    // set-up writes the text once, then sets the flag; readers read the text
    // only once they saw the flag.
    char captureFailure[kSpeechFailureTextSize] = {};
    std::atomic<int32_t> captureFailed{0};
    // Stops the loop and the recorder; null until a loop runs.
    void (*stop)(MEMORY* memory) = nullptr;
};

// The memory's record; made on first use when create is set, else null
// when the memory has none. The record lives until StopMemorySpeech.
MEMORY_SPEECH_t* GetMemorySpeech(MEMORY* memory, bool create);

// Runs the record's stop routine (outside the table's lock) and forgets the
// record. Nothing for a memory without one.
void StopMemorySpeech(MEMORY* memory);
