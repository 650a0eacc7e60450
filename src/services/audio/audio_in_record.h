// The capture instance's record, for the capture layer itself and its tests
// (everyone else holds an opaque AudioIn pointer).
//
// The device buffers: the layer's capture block cut into buffer-count
// buffers, each described by a header. A queued header (AUDIOIN_HEADER_INQUEUE)
// belongs to the device side, which fills the buffers in ring order from the
// backend's thread and marks each full one done (AUDIOIN_HEADER_DONE); a done
// header belongs to the capture thread until it queues it again. The header
// flags and the fill position are guarded by queueLock, the rest of the
// record by the lock "_AudioIn Cs".
#pragma once

#include "services/audio/audio_in.h"

#include "core/named_cs.h"
#include "platform/audio_capture.h"
#include "platform/event.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

enum AUDIOIN_HEADER_FLAGS : uint32_t {
    AUDIOIN_HEADER_DONE = 0x01,
    AUDIOIN_HEADER_PREPARED = 0x02,
    AUDIOIN_HEADER_INQUEUE = 0x10,
};

struct AUDIOIN_HEADER {
    int16_t* data;
    uint32_t bufferLength;  // bytes
    uint32_t bytesRecorded;
    AudioIn* user;
    uint32_t flags;         // AUDIOIN_HEADER_FLAGS
};

struct AudioIn {
    platform::AUDIO_CAPTURE_DEVICE* hWaveIn = nullptr;
    platform::AUDIO_CAPTURE_BACKEND* backend = nullptr; // the one that opened hWaveIn
    uint32_t bufferCount = 0;
    uint32_t frameSize = 0;
    uint32_t channelCount = 0;
    uint32_t waitTimeoutMs = 0;
    int16_t* splitBuffer = nullptr;
    int32_t splitFlag = 0;
    AUDIOIN_THREAD* thread = nullptr;
    std::atomic<int32_t> AudioState{E_WAVE_STATE_IDLE};
    platform::EVENT* deviceEvent = nullptr; // auto-reset: a buffer is done, or the layer wakes the thread
    platform::EVENT* startEvent = nullptr;  // auto-reset: the thread saw the opening state
    int16_t* captureBlock = nullptr;
    AUDIOIN_HEADER* headers = nullptr;
    uint32_t nextBuffer = 0;
    uint32_t valuesPerBuffer = 0;
    AUDIOIN_PACKAGE_CAPTURED fpPackageCaptured = nullptr;
    void* pUserData = nullptr;
    void* pReportContext = nullptr;
    NAMED_CS lock{"_AudioIn Cs"};

    // Device side of the buffer ring.
    std::mutex queueLock;
    std::condition_variable queueChanged; // a header was queued again, or the device stopped taking samples
    uint32_t fillIndex = 0;               // the header the device fills next
    bool accepting = false;               // between start and stop of the device
    uint64_t droppedValues = 0;           // samples the device had no free buffer for
};
