// The capture layer: opening checks, the device buffer ring over the
// platform's capture backend, the capture thread "AudioIn_Thread", start,
// stop and close, and the thread records.
//
// The device side stands in for the system's wave-in queue: the backend's
// thread copies samples into the queued buffers in ring order, marks each
// full one done and wakes the capture thread. When the capture thread is
// behind and no buffer is queued, the backend's thread waits for one (at most
// the wait time-out, then the samples are dropped and counted): a device
// that delivers faster than real time, such as SDL's file driver, is slowed
// to the pace of the callback instead of losing frames.
//
// Lock order: "_AudioIn Cs" (the instance) before queueLock (the ring); the
// backend's thread takes queueLock only, so stopping the device while holding
// the instance lock cannot wait on the callback.
//
// Index of this file:
// [SECTION] Texts and diagnostics
// [SECTION] Checks
// [SECTION] Device side of the buffer ring
// [SECTION] Capture thread
// [SECTION] Open, start, stop, close
// [SECTION] Thread records
#include "services/audio/audio_in_record.h"

#include "platform/debug_output.h"

#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Texts and diagnostics
//-------------------------------------------------------------------------

const char* AudioIn_GetErrorText(int32_t code)
{
    // The position in the table is the AUDIOIN_RESULT value, so both must keep the same order:
    // code 12, AUDIOIN_CLOSE_FAILED, picks the thirteenth text. A new code needs its text at the
    // matching place.
    static const char* const kTexts[] = {
        "No Error.",
        "One or more parameter to the function are invalid.",
        "An internal error occurred.",
        "The device identifier of the audio device is invalid.",
        "The sample rate is not supported from audio device.",
        "The audio device buffer size is not supported.",
        "The audio package size is not valid.",
        "An error occurred while opening the audio device.",
        "An error occurred while clearing the audio device buffer.",
        "An error occurred while starting the audio device.",
        "An error occurred while reading from the audio device.",
        "An error occurred while stopping the audio device.",
        "An error occurred while closing the audio device.",
        "An error occurred because of incompatible  versions.",
        "An error occurred because of invalid channel count.",
        "An error occurred because of invalid state.",
    };
    // The upper bound comes from the table itself, so it follows when a text is added. With 16
    // texts, 15 is the last valid code, and 16 or -1 gives the fallback text.
    if (code < 0 || code >= static_cast<int32_t>(sizeof(kTexts) / sizeof(kTexts[0])))
        return "Invalid error code.";
    return kTexts[code];
}

void AudioIn_Report(void*, int32_t, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf ends the text with a zero even when it cuts it, so the output call gets a complete
    // string.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::DebugOutput(text);
}

//-------------------------------------------------------------------------
// [SECTION] Checks
//-------------------------------------------------------------------------

int32_t AudioIn_CheckAudioVersion(uint32_t uUserVersion, void* pReportContext)
{
    if (uUserVersion == 0) {
        AudioIn_Report(pReportContext, 0,
                       "ERROR:- audioin::AudioIn_CheckAudioVersion(): invalid parameter 'uUserVersion = 0'.");
        return 0;
    }
    // Only the main and sub bytes take part; the lowest and highest bytes are ignored. 0x00030005
    // is accepted, while 0x00030100 is refused because its sub version 1 differs from 0.
    const uint32_t main = (uUserVersion >> 16) & 0xFF;
    const uint32_t sub = (uUserVersion >> 8) & 0xFF;
    if (main != ((kAudioInVersion >> 16) & 0xFF) || sub != ((kAudioInVersion >> 8) & 0xFF)) {
        AudioIn_Report(pReportContext, 0,
                       "ERROR:- audioin::AudioIn_CheckAudioVersion(): user main != main version or user sub != sub "
                       "version.");
        return 0;
    }
    return 1;
}

int32_t AudioIn_CheckSampleRate(uint32_t uSampleRate, void* pReportContext)
{
    if (uSampleRate == 0) {
        AudioIn_Report(pReportContext, 0, "AudioIn_CheckSampleRate(): parameter 'uSampleRate = %u'.", uSampleRate);
        return 0;
    }
    // The rate must match an entry exactly; there is no rounding to a neighbour.
    // AudioIn_Open_Device also relies on this check for a nonzero divisor when it computes the
    // wait time-out.
    static const uint32_t kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    for (uint32_t rate : kRates)
        if (rate == uSampleRate)
            return 1;
    AudioIn_Report(pReportContext, 0, "AudioIn_CheckSampleRate(): the handed sample rate = %u hz is not supported.",
                   uSampleRate);
    return 0;
}

int32_t sAudioIn_CheckConvertDeviceID(const char* pDevIdentifier, uint32_t* pDeviceID, void* pReportContext)
{
    if (!pDevIdentifier) {
        AudioIn_Report(pReportContext, 0,
                       "sAudioIn_CheckConvertDeviceID(): invalid parameter 'pDevIdentifier = NULL'.");
        return 0;
    }
    // The output is written only when the conversion succeeds, so a refused text leaves the
    // caller's value as it was.
    if (!pDeviceID) {
        AudioIn_Report(pReportContext, 0, "sAudioIn_CheckConvertDeviceID(): invalid parameter 'pDeviceID = NULL'.");
        return 0;
    }
    const char* text = pDevIdentifier;
    if (std::strncmp(text, "ADN_", 4) == 0)
        text += 4;
    // Digits only: no sign, no blanks, and a number that does not fit 32 bits
    // is refused rather than taken as the largest one (the default device).
    uint64_t number = 0;
    // Once the number passes 32 bits, adding digits stops, so the 64-bit sum cannot overflow
    // however long the text is. The scan itself goes on to find the end of the digits.
    // "4294967296" is refused this way; "4294967295" still fits and equals kAudioInWaveMapper.
    bool fits = true;
    const char* end = text;
    for (; *end >= '0' && *end <= '9'; ++end) {
        if (fits)
            number = number * 10 + static_cast<uint64_t>(*end - '0');
        if (number > 0xFFFFFFFFull)
            fits = false;
    }
    // A zero at the stop position means that the whole text was digits. "3a" stops at the "a" and
    // goes on to the name test below, which refuses it.
    if (*end == 0 && fits) {
        *pDeviceID = static_cast<uint32_t>(number); // the empty text is device 0
        return 1;
    }
    // Only the beginning is compared, and case counts: "default input" is accepted, "Default" is
    // not. The "ADN_" prefix has been skipped by now, so "ADN_default" works too.
    if (std::strncmp(text, "WAVE_MAPPER", 11) == 0 || std::strncmp(text, "default", 7) == 0) {
        *pDeviceID = kAudioInWaveMapper;
        return 1;
    }
    AudioIn_Report(pReportContext, 0, "sAudioIn_CheckConvertDeviceID(): the handed device identifier is not supported.");
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Device side of the buffer ring
//-------------------------------------------------------------------------

namespace {

// The backend's callback: fills the queued buffers in ring order.
void OnDeviceSamples(void* user, const int16_t* samples, uint32_t count)
{
    AudioIn* a = static_cast<AudioIn*>(user);
    std::unique_lock<std::mutex> guard(a->queueLock);
    // The size of a delivery need not match the buffer size. With buffers of 480 values, a
    // delivery of 1000 fills two of them and leaves 40 values in the third, which stays queued
    // until later samples complete it.
    while (count > 0 && a->accepting) {
        AUDIOIN_HEADER& header = a->headers[a->fillIndex];
        if (!(header.flags & AUDIOIN_HEADER_INQUEUE)) {
            // Every buffer waits for the capture thread: wait for one, bounded.
            const bool freed = a->queueChanged.wait_for(guard, std::chrono::milliseconds(a->waitTimeoutMs), [&] {
                return !a->accepting || (a->headers[a->fillIndex].flags & AUDIOIN_HEADER_INQUEUE);
            });
            // Only the values not yet copied are counted as dropped; what this call already put
            // into buffers is kept and will be delivered.
            if (!freed) {
                a->droppedValues += count;
                return;
            }
            // Go round again instead of carrying on: the wake-up may mean that the device was
            // stopped, which the loop condition has to see before a buffer is touched.
            continue;
        }
        // The header counts bytes while the samples are 16-bit values, hence the halving here and
        // the doubling when bytesRecorded is advanced.
        const uint32_t filled = header.bytesRecorded / 2;
        const uint32_t room = header.bufferLength / 2 - filled;
        const uint32_t n = count < room ? count : room;
        std::memcpy(header.data + filled, samples, n * sizeof(int16_t));
        header.bytesRecorded += n * 2;
        samples += n;
        count -= n;
        if (header.bytesRecorded == header.bufferLength) {
            // Both flags change in one step under queueLock, so no reader sees the buffer owned by
            // both sides or by neither. The prepared flag is kept.
            header.flags = (header.flags & ~AUDIOIN_HEADER_INQUEUE) | AUDIOIN_HEADER_DONE;
            a->fillIndex = (a->fillIndex + 1) % a->bufferCount;
            // Several buffers may become done before the capture thread wakes, and the auto-reset
            // event then gives a single wake-up. DeliverDoneBuffers therefore looks for more than
            // one done buffer each time.
            a->deviceEvent->Set();
        }
    }
}

// Gives a buffer back to the device side. The fill count is cleared under the same lock as the
// flag change, so the backend's thread starts again at the buffer's beginning. All waiters are
// notified because both OnDeviceSamples and AudioIn_WaitForDelivery sleep on queueChanged, each
// for its own condition.
void DeviceAddBuffer(AudioIn* a, AUDIOIN_HEADER& header)
{
    {
        std::lock_guard<std::mutex> guard(a->queueLock);
        header.bytesRecorded = 0;
        header.flags = (header.flags & ~AUDIOIN_HEADER_DONE) | AUDIOIN_HEADER_INQUEUE;
    }
    a->queueChanged.notify_all();
}

// The lock does more than protect the flag: seeing it set under queueLock also makes the samples
// and bytesRecorded, written earlier under that lock, visible to the capture thread, which then
// reads them without it.
bool DeviceIsDone(AudioIn* a, const AUDIOIN_HEADER& header)
{
    std::lock_guard<std::mutex> guard(a->queueLock);
    return (header.flags & AUDIOIN_HEADER_DONE) != 0;
}

void SetAccepting(AudioIn* a, bool accepting)
{
    {
        std::lock_guard<std::mutex> guard(a->queueLock);
        a->accepting = accepting;
    }
    a->queueChanged.notify_all();
}

bool DeviceStart(AudioIn* a)
{
    // Samples must be accepted before the backend starts, since it may call back at once, and
    // OnDeviceSamples discards without counting whatever arrives while accepting is false. A
    // failed start takes this back.
    SetAccepting(a, true);
    if (a->backend->Start(a->hWaveIn))
        return true;
    SetAccepting(a, false);
    return false;
}

bool DeviceStop(AudioIn* a)
{
    // First refuse samples, so that a callback waiting for a buffer returns
    // and the backend's stop does not wait for it.
    SetAccepting(a, false);
    return a->backend->Stop(a->hWaveIn);
}

// Stops the device and hands every queued buffer back, marked done.
void DeviceReset(AudioIn* a)
{
    DeviceStop(a);
    // Taken only after DeviceStop, which locks queueLock itself through SetAccepting; a std::mutex
    // must not be locked twice by the same thread.
    std::lock_guard<std::mutex> guard(a->queueLock);
    // The headers are still null when opening failed after the device was opened but before they
    // were allocated.
    for (uint32_t i = 0; a->headers && i < a->bufferCount; ++i)
        if (a->headers[i].flags & AUDIOIN_HEADER_INQUEUE)
            a->headers[i].flags = (a->headers[i].flags & ~AUDIOIN_HEADER_INQUEUE) | AUDIOIN_HEADER_DONE;
}

} // namespace

bool AudioIn_WaitForDelivery(AudioIn* pAudioIn, uint32_t timeoutMs)
{
    if (!pAudioIn || !pAudioIn->headers)
        return false;
    std::unique_lock<std::mutex> guard(pAudioIn->queueLock);
    // DeviceAddBuffer clears the done flag only after the callback has returned, so no done flag
    // left means that every full buffer has been handed over. A partly filled buffer does not
    // count. The caller must not hold the instance lock here, or the capture thread could not
    // deliver and the wait would run out.
    return pAudioIn->queueChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (uint32_t i = 0; i < pAudioIn->bufferCount; ++i)
            if (pAudioIn->headers[i].flags & AUDIOIN_HEADER_DONE)
                return false;
        return true;
    });
}

//-------------------------------------------------------------------------
// [SECTION] Capture thread
//-------------------------------------------------------------------------

namespace {

// Null for an unknown value is what sends ThAudioIn into its default branch, where the bare number
// is reported.
const char* StateName(int32_t state)
{
    switch (state) {
    case E_WAVE_STATE_IDLE: return "E_WAVE_STATE_IDLE";
    case E_WAVE_STATE_CAPTURING: return "E_WAVE_STATE_CAPTURING";
    case E_WAVE_STATE_CLOSING: return "E_WAVE_STATE_CLOSING";
    case E_WAVE_STATE_OPENING: return "E_WAVE_STATE_OPENING";
    case E_WAVE_STATE_STOPPED: return "E_WAVE_STATE_STOPPED";
    default: return nullptr;
    }
}

// Hands the done buffers to the callback in ring order, at most one round.
void DeliverDoneBuffers(AudioIn* a)
{
    // One round is the limit because the caller holds the instance lock: with a fast device the
    // loop could otherwise go on refilling and delivering, and stop or close would not get the
    // lock.
    for (uint32_t round = 0; round < a->bufferCount; ++round) {
        AUDIOIN_HEADER& header = a->headers[a->nextBuffer];
        // The first buffer that is not done ends the round. Skipping it would hand frames over out
        // of order, as the device fills the ring in this same order.
        if (!DeviceIsDone(a, header))
            break;
        const uint32_t count = header.bytesRecorded / 2;
        const int16_t* data = header.data;
        if (a->splitFlag) {
            const uint32_t channels = a->channelCount;
            // Turns interleaved values into one block per channel. With two channels and a frame
            // size of 480, value 5 belongs to channel 1, sample 2, and goes to 1 * 480 + 2 = 482.
            for (uint32_t v = 0; v < count; ++v)
                a->splitBuffer[(v % channels) * a->frameSize + v / channels] = header.data[v];
            data = a->splitBuffer;
        }
        // The callback runs under the instance lock, and its samples are valid only during the
        // call: the device buffer is queued again right after it, and the split buffer is
        // overwritten by the next one. A callback that needs them longer must copy them.
        a->fpPackageCaptured(a->pUserData, data, count, 0);
        DeviceAddBuffer(a, header);
        a->nextBuffer = (a->nextBuffer + 1) % a->bufferCount;
    }
}

uint32_t ThAudioIn(void* argument)
{
    AudioIn* a = static_cast<AudioIn*>(argument);
    if (!a)
        return 0;
    platform::SetCurrentThreadName("AudioIn_Thread");
    // No state has the value -1, so the first pass always counts as a change.
    int32_t previous = -1;
    bool leave = false;
    while (!leave) {
        // A time-out is a normal wake-up: the state is looked at either way.
        a->deviceEvent->Wait(a->waitTimeoutMs);
        // Held for the whole pass, callback included, so start, stop and close change the state
        // only between passes.
        CS_GUARD guard(a->lock);
        const int32_t state = a->AudioState.load();
        const char* name = StateName(state);
        if (state == E_WAVE_STATE_CAPTURING) {
            // Reported only on entering the state; otherwise every delivered buffer would write a
            // line. Done buffers are handed over in this state only, so those left at a stop wait
            // for the next start.
            if (previous != state)
                AudioIn_Report(a->pReportContext, 0, "AIT INFO: current AudioState: %s\n", name);
            DeliverDoneBuffers(a);
        } else if (name) {
            AudioIn_Report(a->pReportContext, 0, "AIT INFO: current AudioState: %s\n", name);
            // Answers AudioIn_Open_Device, which waits on startEvent to know that this loop is
            // running.
            if (state == E_WAVE_STATE_OPENING)
                a->startEvent->Set();
            else if (state == E_WAVE_STATE_CLOSING)
                leave = true;
        } else {
            AudioIn_Report(a->pReportContext, 0, "AIT INFO: current AudioState: default (%d)\n", state);
        }
        previous = state;
    }
    // The instance still exists here, because AudioIn_Close frees it only after waiting for this
    // thread to end.
    AudioIn_Report(a->pReportContext, 0, "AIT INFO: leaving thread function\n");
    return 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Open, start, stop, close
//-------------------------------------------------------------------------

namespace {

// Limits how long opening waits for the new thread's first answer.
constexpr uint32_t kStartWaitMs = 5000;

// Lets AudioIn_Close take down a partly built instance; the members start as null, so it can tell
// which parts exist. Its own result is dropped, so that the caller gets the reason the open
// failed.
int32_t FailOpen(AudioIn** instance, int32_t code)
{
    AudioIn_Close(instance);
    return code;
}

} // namespace

int32_t AudioIn_Open_Device(AudioIn** ppAudioIn, const AudioInParams* pParams)
{
    // Tested first because the report context for the later messages is read from this record.
    if (!pParams) {
        AudioIn_Report(nullptr, 0, "AudioIn_Open_Device(): invalid parameter 'pAudioInParams = NULL'.");
        return AUDIOIN_INVALID_PARAMETER;
    }
    // A pointer that is already set is refused, so that an open instance is not overwritten and
    // lost.
    if (!ppAudioIn || *ppAudioIn) {
        AudioIn_Report(pParams->pReportContext, 0,
                       "AudioIn_Open_Device(): invalid parameter '*ppAudioIn = NULL' (has to be NULL).");
        return AUDIOIN_INVALID_PARAMETER;
    }
    const AudioInParams& p = *pParams;
    void* context = p.pReportContext;
    // The checks run in a fixed order and the first failure decides the code: a wrong version
    // together with a wrong rate gives AUDIOIN_VERSION. Nothing is allocated before they have all
    // passed.
    if (!AudioIn_CheckAudioVersion(p.uVersionNum, context)) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): invalid audio version 'AudioInParams.uVersionNum = %u'.",
                       p.uVersionNum);
        return AUDIOIN_VERSION;
    }
    if (p.uNumChannels < 1 || p.uNumChannels > 8) {
        AudioIn_Report(context, 0,
                       "AudioIn_Open_Device(): invalid number of channels 'AudioInParams.uNumChannels = %u'.",
                       p.uNumChannels);
        return AUDIOIN_CHANNEL_COUNT;
    }
    if (!AudioIn_CheckSampleRate(p.uSampleRate, context)) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): invalid sample rate 'AudioInParams.uSampleRate = %u'.",
                       p.uSampleRate);
        return AUDIOIN_SAMPLE_RATE;
    }
    if (p.uSizeOfFrameBuffer == 0) {
        AudioIn_Report(context, 0,
                       "AudioIn_Open_Device(): invalid size of frame buffer 'AudioInParams.uSizeOfFrameBuffer = 0'.");
        return AUDIOIN_BUFFER_SIZE;
    }
    // The frame size is also the divisor for the buffer count below.
    if (p.uSizeOfFrame == 0) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): invalid size of frame 'AudioInParams.uSizeOfFrame = 0'.");
        return AUDIOIN_PACKAGE_SIZE;
    }
    uint32_t deviceId = 0;
    if (!sAudioIn_CheckConvertDeviceID(p.pDevIdentifier, &deviceId, context)) {
        AudioIn_Report(context, 0,
                       "AudioIn_Open_Device(): invalid device identifier 'AudioInParams.pDevIdentifier = %s' (only "
                       "numerical device identifiers supported).",
                       p.pDevIdentifier ? p.pDevIdentifier : "(null)");
        return AUDIOIN_INVALID_DEVICE;
    }
    // Required here because DeliverDoneBuffers calls it without a test.
    if (!p.fpPackageCaptured) {
        AudioIn_Report(context, 0,
                       "AudioIn_Open_Device(): invalid package captured callback function "
                       "'AudioInParams.fpPackageCaptured = NULL'.");
        return AUDIOIN_INVALID_PARAMETER;
    }

    AudioIn* a = new (std::nothrow) AudioIn;
    if (!a) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): calloc() failed.");
        return AUDIOIN_INTERNAL_ERROR;
    }
    // The division rounds down: 2400 samples in frames of 480 give 5 buffers, 1000 give 2. At
    // least two are kept, so that the device can fill one while the callback reads the other.
    a->bufferCount = p.uSizeOfFrameBuffer / p.uSizeOfFrame;
    if (a->bufferCount < 2)
        a->bufferCount = 2;
    a->frameSize = p.uSizeOfFrame;
    a->channelCount = p.uNumChannels;
    // The playing time of the whole ring plus one more buffer, in milliseconds. Five buffers of
    // 480 samples at 48000 Hz give 6 * 480 * 1000 / 48000 = 60. Both the capture thread's wait and
    // the backend thread's wait for a free buffer use it.
    const uint64_t waitMs = (uint64_t(a->bufferCount) + 1) * a->frameSize * 1000 / p.uSampleRate;
    a->waitTimeoutMs = waitMs > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(waitMs);
    // A single channel is already one block, so the split request has no effect there.
    a->splitFlag = (a->channelCount > 1 && p.bSplitChannels) ? 1 : 0;
    a->fpPackageCaptured = p.fpPackageCaptured;
    a->pUserData = p.pUserData;
    a->pReportContext = context;
    a->backend = platform::GetAudioCaptureBackend();
    // Sizes in 64 bits: a frame of 2^32 samples is refused by the allocation,
    // not wrapped into a small buffer.
    const uint64_t values = uint64_t(a->frameSize) * a->channelCount;
    const uint64_t blockValues = values * a->bufferCount;
    // At this limit the block is 0x3FFFFFFF * 2 = 0x7FFFFFFE bytes long.
    const bool sizesFit = blockValues <= 0x3FFFFFFFull; // byte lengths fit the 32-bit header fields
    a->valuesPerBuffer = sizesFit ? static_cast<uint32_t>(values) : 0;
    // Allocated even when splitting is off. A null pointer stands for both a size over the limit
    // and a failed allocation, and the test below ends the open in either case, so the zero in
    // valuesPerBuffer never reaches a header.
    a->splitBuffer = sizesFit ? new (std::nothrow) int16_t[values]() : nullptr;
    a->startEvent = new (std::nothrow) platform::EVENT(false);
    if (!a->splitBuffer) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): allocating internal buffer failed.");
        return FailOpen(&a, AUDIOIN_INTERNAL_ERROR);
    }
    if (!a->startEvent) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): CreateEvent() failed.");
        return FailOpen(&a, AUDIOIN_INTERNAL_ERROR);
    }
    a->deviceEvent = new (std::nothrow) platform::EVENT(false);
    if (!a->deviceEvent) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): CreateEvent() failed.");
        return FailOpen(&a, AUDIOIN_INTERNAL_ERROR);
    }

    platform::AUDIO_CAPTURE_FORMAT format;
    format.sampleRate = p.uSampleRate;
    format.channels = p.uNumChannels;
    format.frameSamples = p.uSizeOfFrame;
    // This start value remains for numbers from 0x80000000 to 0xFFFFFFFE: they do not fit the
    // backend's signed device number, so no open is tried and the caller gets
    // AUDIOIN_INVALID_DEVICE.
    platform::AUDIO_OPEN_RESULT opened = platform::AUDIO_OPEN_BAD_DEVICE;
    if (deviceId == kAudioInWaveMapper)
        opened = a->backend->Open(platform::kDefaultCaptureDevice, format, OnDeviceSamples, a, &a->hWaveIn);
    else if (deviceId <= 0x7FFFFFFFu)
        opened = a->backend->Open(static_cast<int32_t>(deviceId), format, OnDeviceSamples, a, &a->hWaveIn);
    if (opened != platform::AUDIO_OPEN_OK) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): waveInOpen() failed");
        // Keeps AudioIn_Close from stopping and closing a device that was not opened.
        a->hWaveIn = nullptr;
        return FailOpen(&a, opened == platform::AUDIO_OPEN_BAD_DEVICE ? AUDIOIN_INVALID_DEVICE
                            : opened == platform::AUDIO_OPEN_NO_MEMORY ? AUDIOIN_BUFFER_SIZE
                                                                       : AUDIOIN_OPEN_FAILED);
    }

    // The device delivers nothing before it is started: its buffers come next.
    a->captureBlock = new (std::nothrow) int16_t[blockValues]();
    a->headers = new (std::nothrow) AUDIOIN_HEADER[a->bufferCount]();
    if (!a->captureBlock || !a->headers) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): allocating internal structures failed.");
        return FailOpen(&a, AUDIOIN_INTERNAL_ERROR);
    }
    for (uint32_t i = 0; i < a->bufferCount; ++i) {
        AUDIOIN_HEADER& header = a->headers[i];
        header.data = a->captureBlock + uint64_t(i) * a->valuesPerBuffer;
        header.bufferLength = a->valuesPerBuffer * 2;
        header.user = a;
        // The flags are set directly, without queueLock: the device has not been started,
        // accepting is still false, and the capture thread does not exist yet.
        header.flags = AUDIOIN_HEADER_PREPARED | AUDIOIN_HEADER_INQUEUE;
    }

    {
        // The state must be set before the thread runs, since the thread sets startEvent only when
        // it finds the opening state.
        CS_GUARD guard(a->lock);
        a->AudioState.store(E_WAVE_STATE_OPENING);
    }
    // Signalled in advance so that the thread's first wait returns at once instead of after the
    // time-out.
    a->deviceEvent->Set();
    const int32_t created = AudioIn_ThreadCreate(&a->thread, "AudioIn_Thread", ThAudioIn, a);
    // The wait is tried only if the thread was created.
    if (created != 0 || !a->startEvent->Wait(kStartWaitMs)) {
        AudioIn_Report(context, 0, "AudioIn_Open_Device(): WaitForSingleObject() failed with error = %d.",
                       created != 0 ? created : 258 /* the system's time-out code */);
        return FailOpen(&a, AUDIOIN_INTERNAL_ERROR);
    }
    {
        // Stopped is the only state AudioIn_Start accepts. The caller's pointer is written after
        // this, so a failed open leaves it null.
        CS_GUARD guard(a->lock);
        a->AudioState.store(E_WAVE_STATE_STOPPED);
    }
    *ppAudioIn = a;
    return AUDIOIN_OK;
}

namespace {

// Start and stop take the same steps with their own states, texts and codes.
struct STATE_CHANGE {
    const char* function; // for the diagnostics
    // The only state from which the change is allowed.
    int32_t required;
    int32_t next;
    bool (*deviceCall)(AudioIn*);
    const char* deviceCallName;
    // Returned for a wrong state as well as for a failed device call, so starting an instance that
    // is already capturing gives AUDIOIN_START_FAILED, not AUDIOIN_INVALID_STATE.
    int32_t failure;
};

int32_t ChangeCaptureState(AudioIn* a, const STATE_CHANGE& change)
{
    if (!a)
        return AUDIOIN_INVALID_PARAMETER;
    CS_GUARD guard(a->lock);
    const int32_t state = a->AudioState.load();
    if (state != change.required) {
        AudioIn_Report(a->pReportContext, 0, "%s(): invalid state = %d.", change.function, state);
        return change.failure;
    }
    if (!a->hWaveIn) {
        AudioIn_Report(a->pReportContext, 0, "%s(): invalid handle 'AudioIn.hWaveIn = NULL'.", change.function);
        return AUDIOIN_INTERNAL_ERROR;
    }
    // The lock is held until the device call has returned, so the capture thread never acts on a
    // state that is taken back below. AudioIn_GetState reads without the lock and may see it
    // briefly.
    a->AudioState.store(change.next);
    if (!change.deviceCall(a)) {
        AudioIn_Report(a->pReportContext, 0, "%s(): %s() failed", change.function, change.deviceCallName);
        a->AudioState.store(state);
        return change.failure;
    }
    return AUDIOIN_OK;
}

} // namespace

int32_t AudioIn_Start(AudioIn* pAudioIn)
{
    // The thread notices the new state at its next wake-up.
    return ChangeCaptureState(pAudioIn, {"AudioIn_Start", E_WAVE_STATE_STOPPED, E_WAVE_STATE_CAPTURING, DeviceStart,
                                         "waveInStart", AUDIOIN_START_FAILED});
}

int32_t AudioIn_Stop(AudioIn* pAudioIn)
{
    // Taking the instance lock waits for a running callback. After a successful stop no callback
    // follows until the next start, because the thread delivers only while capturing.
    return ChangeCaptureState(pAudioIn, {"AudioIn_Stop", E_WAVE_STATE_CAPTURING, E_WAVE_STATE_STOPPED, DeviceStop,
                                         "waveInStop", AUDIOIN_STOP_FAILED});
}

int32_t AudioIn_Close(AudioIn** ppAudioIn)
{
    if (!ppAudioIn || !*ppAudioIn)
        return AUDIOIN_INVALID_PARAMETER;
    AudioIn* a = *ppAudioIn;
    const int32_t state = a->AudioState.load();
    // Refused before anything is changed: the caller keeps its pointer and can stop the instance
    // and close it again.
    if (state != E_WAVE_STATE_IDLE && state != E_WAVE_STATE_OPENING && state != E_WAVE_STATE_STOPPED) {
        AudioIn_Report(a->pReportContext, 0, "AudioIn_Close(): invalid state = %d.", state);
        return AUDIOIN_CLOSE_FAILED;
    }
    *ppAudioIn = nullptr;
    int32_t code = AUDIOIN_OK;
    // Entered and left by hand, since the lock has to be released while waiting for the thread and
    // again before the instance that contains it is deleted.
    a->lock.Enter();
    a->AudioState.store(E_WAVE_STATE_CLOSING);
    if (a->hWaveIn)
        DeviceReset(a);
    if (a->thread) {
        // Wakes the thread so that it sees the closing state now rather than at its next time-out.
        a->deviceEvent->Set();
        // The thread needs this lock to read the state; keeping it here would make the wait below
        // run into its time-out.
        a->lock.Leave();
        if (AudioIn_ThreadWait(a->thread, a->pReportContext) != 0) {
            // The thread still runs on this instance (its callback has not
            // returned): freeing it would pull the record from under it, so
            // the instance is left as it is.
            AudioIn_Report(a->pReportContext, 0, "AudioIn_Close(): AudioIn_ThreadWait() failed.");
            return AUDIOIN_INTERNAL_ERROR;
        }
        a->lock.Enter();
        // Works only because the successful wait has cleared the handle; AudioIn_ThreadFree
        // refuses a record that still has one.
        AudioIn_ThreadFree(&a->thread);
    }
    if (a->captureBlock) {
        if (a->hWaveIn && a->headers) {
            DeviceReset(a);
            for (uint32_t i = 0; i < a->bufferCount; ++i)
                a->headers[i].flags = 0; // unprepared
        }
        delete[] a->captureBlock;
        a->captureBlock = nullptr;
    }
    delete[] a->headers;
    a->headers = nullptr;
    if (a->hWaveIn) {
        // The sample buffers are already freed at this point. A late callback finds accepting
        // false and returns without touching them.
        a->backend->Close(a->hWaveIn);
        a->hWaveIn = nullptr;
    }
    // Deleted only now because both the capture thread and the device callback signal or wait on
    // it; by this point the thread has ended and the device is closed. In a partly built instance
    // these pointers may be null, which delete ignores.
    delete a->deviceEvent;
    delete a->startEvent;
    delete[] a->splitBuffer;
    a->lock.Leave();
    delete a;
    return code;
}

int32_t AudioIn_GetState(const AudioIn* pAudioIn)
{
    // Without an instance the answer is idle, the same state a new record starts in.
    return pAudioIn ? pAudioIn->AudioState.load() : E_WAVE_STATE_IDLE;
}

NAMED_CS* AudioIn_GetLock(AudioIn* pAudioIn)
{
    // The lock is part of the instance, so the pointer must not be used after AudioIn_Close has
    // freed it.
    return pAudioIn ? &pAudioIn->lock : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Thread records
//-------------------------------------------------------------------------

int32_t AudioIn_ThreadCreate(AUDIOIN_THREAD** ppThread, const char* name, platform::THREAD_FUNCTION function,
                             void* argument)
{
    // This limit is what makes the plain strcpy below fit: 128 characters and the final zero fill
    // the 129 bytes of the name exactly.
    if (!ppThread || !name || std::strlen(name) > static_cast<size_t>(kAudioInThreadNameMax))
        return AUDIOIN_INTERNAL_ERROR;
    // The empty parentheses zero the record, so its handle is null until a thread has really been
    // created.
    AUDIOIN_THREAD* record = new (std::nothrow) AUDIOIN_THREAD();
    if (!record)
        return AUDIOIN_INTERNAL_ERROR;
    std::strcpy(record->name, name);
    *ppThread = record;
    if (!function)
        return AUDIOIN_INTERNAL_ERROR;
    record->handle = platform::CreateThread(function, argument);
    return record->handle ? AUDIOIN_OK : AUDIOIN_INTERNAL_ERROR;
}

int32_t AudioIn_ThreadWait(AUDIOIN_THREAD* pThread, void* pReportContext)
{
    if (!pThread || !pThread->handle)
        return AUDIOIN_INTERNAL_ERROR;
    // On a time-out the handle is kept, so the same record can be waited for again.
    if (!platform::WaitThread(pThread->handle, kAudioInThreadWaitMs))
        return AUDIOIN_INTERNAL_ERROR;
    platform::Release(pThread->handle);
    // A null handle marks the thread as waited for: a second wait is refused and
    // AudioIn_ThreadFree accepts the record.
    pThread->handle = nullptr;
    // The system's "%p" has no "0x" of its own: the address alone follows the prefix.
    AudioIn_Report(pReportContext, 0, "AudioIn_ThreadWait(): %s thread with thread handle 0x%" PRIXPTR " is closed.\n",
                   pThread->name, reinterpret_cast<uintptr_t>(pThread));
    return AUDIOIN_OK;
}

int32_t AudioIn_ThreadFree(AUDIOIN_THREAD** ppThread)
{
    // Freeing a record with a handle would lose the only means of waiting for its thread, so it is
    // refused and the record stays.
    if (!ppThread || !*ppThread || (*ppThread)->handle)
        return AUDIOIN_INTERNAL_ERROR;
    delete *ppThread;
    *ppThread = nullptr;
    return AUDIOIN_OK;
}
