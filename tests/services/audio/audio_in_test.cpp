// The capture layer over an injected backend: each opening check's code and
// diagnostic, device texts, versions and rates, the buffer ring and its wait,
// channel splitting, start, stop and close by state, the thread records and
// the error texts.
#include "fake_capture_backend.h"

#include "../../memory/model/text_capture.h"

#include "services/audio/audio_in_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames handed to the callback, in order.
struct CAPTURED {
    // Guards frames and zeroWords between the callback and the test. The cases index frames
    // directly only after AudioIn_WaitForDelivery has returned true.
    std::mutex lock;
    // One entry for each callback call, holding the values of that call.
    std::vector<std::vector<int16_t>> frames;
    std::vector<uint32_t> zeroWords;
    int32_t delayMs = 0; // a slow consumer

    // Static, so that it fits the plain function pointer in AudioInParams. The record it writes to
    // comes back through user, which is the pUserData given at opening.
    static void Callback(void* user, const int16_t* samples, uint32_t count, uint32_t zero)
    {
        CAPTURED* c = static_cast<CAPTURED*>(user);
        // Sleeps before taking the lock, so that a slow consumer does not block Count for the
        // length of the delay.
        if (c->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(c->delayMs));
        std::lock_guard<std::mutex> guard(c->lock);
        // Copies the samples, so the record does not depend on the caller's buffer after the
        // callback returns.
        c->frames.emplace_back(samples, samples + count);
        c->zeroWords.push_back(zero);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return frames.size();
    }
};

// Parameters that open successfully on the fake backend; each case changes just the fields it is
// about. Fields not set here are zero, among them bSplitChannels. The parameters carry the address
// of captured, which therefore has to outlive the opened device.
AudioInParams RecorderParams(CAPTURED* captured)
{
    AudioInParams p = {};
    p.pDescription = "";
    p.uNumChannels = 1;
    p.uSampleRate = 44100;
    p.uSizeOfFrameBuffer = 1024;
    p.uSizeOfFrame = 1024;
    p.uVersionNum = 0x00030000;
    p.pDevIdentifier = "default";
    p.fpPackageCaptured = CAPTURED::Callback;
    p.pUserData = captured;
    return p;
}

// Returns n consecutive values: Ramp(3, -1000) is -1000, -999, -998. Neighbouring samples differ,
// so a frame cut at the wrong place or delivered out of order does not compare equal.
std::vector<int16_t> Ramp(uint32_t n, int16_t from)
{
    std::vector<int16_t> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = static_cast<int16_t>(from + static_cast<int16_t>(i));
    return v;
}

// Fixture over the fake backend. A case that opens into the member device may leave it open, even
// capturing, and TearDown closes it. Cases that open into a local handle close it themselves.
class AudioInTest : public FAKE_CAPTURE_TEST {
protected:
    void TearDown() override
    {
        if (device) {
            // AudioIn_Close refuses a capturing device, so it has to be stopped first. This
            // matters most when a failed ASSERT leaves a case halfway through.
            if (AudioIn_GetState(device) == E_WAVE_STATE_CAPTURING)
                AudioIn_Stop(device);
            EXPECT_EQ(AudioIn_Close(&device), AUDIOIN_OK);
        }
        // The base class comes last, because closing the device still goes through the backend.
        FAKE_CAPTURE_TEST::TearDown();
    }

    // Null means there is nothing to close. A successful AudioIn_Close sets the handle back to
    // null, so TearDown does not close it twice.
    AudioIn* device = nullptr;
    CAPTURED captured;
};

TEST_F(AudioInTest, EachOpeningCheckGivesItsCodeAndDiagnostic)
{
    // Any pointer that is not null will do. The opening has to refuse it without using what it
    // points to.
    AudioIn* notNull = reinterpret_cast<AudioIn*>(&captured);
    // One row makes one change to parameters that would otherwise open, or to the backend. The
    // lambdas capture nothing, so they convert to plain function pointers. The trace is the whole
    // expected text: where a helper check fails, its message comes first and that of
    // AudioIn_Open_Device follows directly. Versions are printed in decimal, so 0x00040000 appears
    // as 262144.
    struct CASE {
        const char* name;
        void (*change)(AudioInParams&, FAKE_CAPTURE_BACKEND&);
        int32_t code;
        const char* trace;
    } cases[] = {
        {"version 0", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uVersionNum = 0; }, 13,
         "ERROR:- audioin::AudioIn_CheckAudioVersion(): invalid parameter 'uUserVersion = 0'."
         "AudioIn_Open_Device(): invalid audio version 'AudioInParams.uVersionNum = 0'."},
        {"version 4.0", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uVersionNum = 0x00040000; }, 13,
         "ERROR:- audioin::AudioIn_CheckAudioVersion(): user main != main version or user sub != sub version."
         "AudioIn_Open_Device(): invalid audio version 'AudioInParams.uVersionNum = 262144'."},
        {"no channel", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uNumChannels = 0; }, 14,
         "AudioIn_Open_Device(): invalid number of channels 'AudioInParams.uNumChannels = 0'."},
        {"nine channels", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uNumChannels = 9; }, 14,
         "AudioIn_Open_Device(): invalid number of channels 'AudioInParams.uNumChannels = 9'."},
        {"rate 0", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uSampleRate = 0; }, 4,
         "AudioIn_CheckSampleRate(): parameter 'uSampleRate = 0'."
         "AudioIn_Open_Device(): invalid sample rate 'AudioInParams.uSampleRate = 0'."},
        {"rate 44000", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uSampleRate = 44000; }, 4,
         "AudioIn_CheckSampleRate(): the handed sample rate = 44000 hz is not supported."
         "AudioIn_Open_Device(): invalid sample rate 'AudioInParams.uSampleRate = 44000'."},
        {"frame buffer 0", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uSizeOfFrameBuffer = 0; }, 5,
         "AudioIn_Open_Device(): invalid size of frame buffer 'AudioInParams.uSizeOfFrameBuffer = 0'."},
        {"frame 0", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.uSizeOfFrame = 0; }, 6,
         "AudioIn_Open_Device(): invalid size of frame 'AudioInParams.uSizeOfFrame = 0'."},
        {"device text", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.pDevIdentifier = "3a"; }, 3,
         "sAudioIn_CheckConvertDeviceID(): the handed device identifier is not supported."
         "AudioIn_Open_Device(): invalid device identifier 'AudioInParams.pDevIdentifier = 3a' (only numerical "
         "device identifiers supported)."},
        {"no callback", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.fpPackageCaptured = nullptr; }, 1,
         "AudioIn_Open_Device(): invalid package captured callback function "
         "'AudioInParams.fpPackageCaptured = NULL'."},
        {"device past the count", [](AudioInParams& p, FAKE_CAPTURE_BACKEND&) { p.pDevIdentifier = "1"; }, 3,
         "AudioIn_Open_Device(): waveInOpen() failed"},
        {"device refuses", [](AudioInParams&, FAKE_CAPTURE_BACKEND& b) { b.openResult = platform::AUDIO_OPEN_FAILED; },
         7, "AudioIn_Open_Device(): waveInOpen() failed"},
        {"device out of memory",
         [](AudioInParams&, FAKE_CAPTURE_BACKEND& b) { b.openResult = platform::AUDIO_OPEN_NO_MEMORY; }, 5,
         "AudioIn_Open_Device(): waveInOpen() failed"},
    };
    for (const CASE& c : cases) {
        // The backend is shared by the rows, and the last two make it refuse. Resetting it here
        // keeps one row's refusal out of the next.
        backend.openResult = platform::AUDIO_OPEN_OK;
        AudioInParams p = RecorderParams(&captured);
        c.change(p, backend);
        TEXT_CAPTURE capture;
        AudioIn* opened = nullptr;
        // The same code can come from different stages. "3a" gives 3 from the text check, while
        // "1" is a valid number without a device behind it and gives 3 when the device is opened.
        // Likewise 5 stands for a zero frame buffer and for a device out of memory.
        EXPECT_EQ(AudioIn_Open_Device(&opened, &p), c.code) << c.name;
        // A failed opening must leave the caller's handle null.
        EXPECT_EQ(opened, nullptr) << c.name;
        EXPECT_EQ(TEXT_CAPTURE::Trace(), c.trace) << c.name;
    }
    EXPECT_EQ(backend.closes, 0) << "no refused opening leaves a device open";

    TEXT_CAPTURE capture;
    AudioInParams p = RecorderParams(&captured);
    // The handle must be null on entry, so that an opening cannot overwrite a device the caller
    // still holds. The parameters are valid here, which leaves the handle as the one reason for
    // code 1.
    EXPECT_EQ(AudioIn_Open_Device(&notNull, &p), 1);
    EXPECT_EQ(TEXT_CAPTURE::Trace(), "AudioIn_Open_Device(): invalid parameter '*ppAudioIn = NULL' (has to be NULL).");
}

TEST_F(AudioInTest, DeviceTextsSelectADeviceOrAreRefused)
{
    // The device column counts only in accepted rows. A number may stand alone or after the ADN_
    // prefix, the two mapper names select kAudioInWaveMapper, and trailing characters as in "3a"
    // make a number invalid. 4294967296 is 2^32, one more than a uint32_t can hold.
    struct { const char* text; int32_t accepted; uint32_t device; } cases[] = {
        {"3", 1, 3},
        {"ADN_3", 1, 3},
        {"", 1, 0},
        {"default", 1, kAudioInWaveMapper},
        {"WAVE_MAPPERx", 1, kAudioInWaveMapper},
        {"3a", 0, 0},
        {"abc", 0, 0},
        // Not numbers in this layer: no sign, no blank, nothing past 32 bits.
        {"-1", 0, 0},
        {" 3", 0, 0},
        {"4294967296", 0, 0},
    };
    for (const auto& c : cases) {
        TEXT_CAPTURE capture;
        // 12345 is none of the expected devices, so an accepted text that failed to write its
        // result would be noticed.
        uint32_t device = 12345;
        EXPECT_EQ(sAudioIn_CheckConvertDeviceID(c.text, &device, nullptr), c.accepted) << c.text;
        if (c.accepted)
            EXPECT_EQ(device, c.device) << c.text;
        else
            EXPECT_EQ(TEXT_CAPTURE::Trace(), "sAudioIn_CheckConvertDeviceID(): the handed device identifier is not "
                                             "supported.") << c.text;
    }
    TEXT_CAPTURE capture;
    uint32_t device = 0;
    // Either null pointer is refused with a message of its own. Both calls share one capture, so
    // the expected text joins the two messages in call order.
    EXPECT_EQ(sAudioIn_CheckConvertDeviceID(nullptr, &device, nullptr), 0);
    EXPECT_EQ(sAudioIn_CheckConvertDeviceID("3", nullptr, nullptr), 0);
    EXPECT_EQ(TEXT_CAPTURE::Trace(), "sAudioIn_CheckConvertDeviceID(): invalid parameter 'pDevIdentifier = NULL'."
                                     "sAudioIn_CheckConvertDeviceID(): invalid parameter 'pDeviceID = NULL'.");
}

TEST_F(AudioInTest, DeviceTextReachesTheBackend)
{
    // With four devices the index 3 exists; otherwise the opening would fail as it does for a
    // device past the count.
    backend.deviceCount = 4;
    // The named forms must reach the backend as its own default device constant, and the numbers
    // as plain indexes.
    struct { const char* text; int32_t device; } cases[] = {
        {"3", 3}, {"ADN_3", 3}, {"default", platform::kDefaultCaptureDevice}, {"WAVE_MAPPERx", platform::kDefaultCaptureDevice},
    };
    for (const auto& c : cases) {
        AudioInParams p = RecorderParams(&captured);
        p.pDevIdentifier = c.text;
        AudioIn* opened = nullptr;
        ASSERT_EQ(AudioIn_Open_Device(&opened, &p), AUDIOIN_OK) << c.text;
        EXPECT_EQ(backend.openedDevice, c.device) << c.text;
        EXPECT_EQ(backend.format.sampleRate, 44100u) << c.text;
        EXPECT_EQ(backend.format.channels, 1u) << c.text;
        EXPECT_EQ(backend.format.frameSamples, 1024u) << c.text;
        // Opening does not start the capture: a new device is stopped until AudioIn_Start.
        EXPECT_EQ(AudioIn_GetState(opened), E_WAVE_STATE_STOPPED) << c.text;
        EXPECT_EQ(AudioIn_Close(&opened), AUDIOIN_OK) << c.text;
        EXPECT_EQ(opened, nullptr) << c.text;
    }
    // Four rows, each opened and closed once.
    EXPECT_EQ(backend.closes, 4);
}

TEST_F(AudioInTest, VersionsAndSampleRates)
{
    // Of the four bytes, the second highest must be 3 and the third must be 0. The highest and the
    // lowest are ignored, so 0x01030000 and 0x000300FF are accepted while 0x00030100 and
    // 0x00040000 are refused.
    struct { uint32_t version; int32_t accepted; } versions[] = {
        {0x00030000, 1}, {0x000300FF, 1}, {0x00030100, 0}, {0x00040000, 0}, {0x01030000, 1}, {0, 0},
    };
    for (const auto& c : versions) {
        TEXT_CAPTURE capture;
        EXPECT_EQ(AudioIn_CheckAudioVersion(c.version, nullptr), c.accepted) << std::hex << c.version;
    }
    const uint32_t accepted[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    for (uint32_t rate : accepted)
        EXPECT_EQ(AudioIn_CheckSampleRate(rate, nullptr), 1) << rate;
    // The rate must match a supported one exactly, with no rounding to a neighbour: 7999 and 44000
    // fail although 8000 and 44100 are accepted.
    const uint32_t refused[] = {0, 7999, 44000, 96000};
    for (uint32_t rate : refused) {
        TEXT_CAPTURE capture;
        EXPECT_EQ(AudioIn_CheckSampleRate(rate, nullptr), 0) << rate;
    }
}

TEST_F(AudioInTest, BufferRingAndWaitFollowTheSizes)
{
    // The buffer count is frameBuffer / frame but at least 2: 512 / 1024 gives 0 and becomes 2,
    // 4096 / 1024 gives 4. The wait matches the playing time of one buffer more than the ring
    // holds, rounded down at the end: 3 * 1024 * 1000 / 44100 is 69 ms and 5 * 1024 * 1000 / 44100
    // is 116 ms. Rounding each frame to 23 ms first would give 115 for the latter.
    struct { uint32_t frameBuffer; uint32_t frame; uint32_t rate; uint32_t buffers; uint32_t waitMs; } cases[] = {
        {1024, 1024, 44100, 2, 69},  // equal sizes still give two buffers
        {512, 1024, 44100, 2, 69},
        {4096, 1024, 44100, 4, 116},
        {4096, 1024, 8000, 4, 640},
    };
    for (const auto& c : cases) {
        AudioInParams p = RecorderParams(&captured);
        p.uSizeOfFrameBuffer = c.frameBuffer;
        p.uSizeOfFrame = c.frame;
        p.uSampleRate = c.rate;
        AudioIn* opened = nullptr;
        ASSERT_EQ(AudioIn_Open_Device(&opened, &p), AUDIOIN_OK) << c.frameBuffer;
        EXPECT_EQ(opened->bufferCount, c.buffers) << c.frameBuffer;
        EXPECT_EQ(opened->waitTimeoutMs, c.waitMs) << c.frameBuffer;
        EXPECT_EQ(opened->valuesPerBuffer, c.frame) << c.frameBuffer;
        // The whole ring is prepared and queued by the opening itself, before any start.
        for (uint32_t i = 0; i < opened->bufferCount; ++i)
            EXPECT_EQ(opened->headers[i].flags, AUDIOIN_HEADER_PREPARED | AUDIOIN_HEADER_INQUEUE) << i;
        EXPECT_EQ(AudioIn_Close(&opened), AUDIOIN_OK);
    }
}

TEST_F(AudioInTest, FramesReachTheCallbackInOrderOnlyWhileCapturing)
{
    AudioInParams p = RecorderParams(&captured);
    ASSERT_EQ(AudioIn_Open_Device(&device, &p), AUDIOIN_OK);
    EXPECT_FALSE(backend.Deliver(Ramp(1024, 0))) << "a stopped device delivers nothing";
    ASSERT_EQ(AudioIn_Start(device), AUDIOIN_OK);
    // Delivered in pieces that do not match the buffers: the ring cuts frames.
    const std::vector<int16_t> stream = Ramp(3 * 1024, -1000);
    // 1000 and 2072 values make the 3072 of three frames. The first piece ends 24 values short of
    // a frame, so the second has to complete it before filling two more.
    ASSERT_TRUE(backend.Deliver(stream.data(), 1000));
    ASSERT_TRUE(backend.Deliver(stream.data() + 1000, 2072));
    // Wait before counting: the callback need not have run for the last frame when Deliver
    // returns.
    ASSERT_TRUE(AudioIn_WaitForDelivery(device, 5000));
    ASSERT_EQ(captured.Count(), 3u);
    // Frame f must hold the stream's values from f * 1024 up to, but not including, (f + 1) *
    // 1024.
    for (size_t f = 0; f < 3; ++f)
        EXPECT_EQ(captured.frames[f], std::vector<int16_t>(stream.begin() + f * 1024, stream.begin() + (f + 1) * 1024))
            << "frame " << f;
    // The callback's last argument is expected to be 0 for each of the three frames.
    EXPECT_EQ(captured.zeroWords, std::vector<uint32_t>(3, 0u));

    ASSERT_EQ(AudioIn_Stop(device), AUDIOIN_OK);
    // After the stop the backend refuses data again, and the number of frames stays at three.
    EXPECT_FALSE(backend.Deliver(Ramp(1024, 0)));
    EXPECT_EQ(captured.Count(), 3u);
}

TEST_F(AudioInTest, ADeviceFasterThanTheCallbackLosesNoFrame)
{
    // Each callback takes at least 5 ms while the eight frames are delivered without a pause.
    // Equal frame and buffer sizes give a ring of two buffers, so the device gets ahead of the
    // consumer.
    captured.delayMs = 5;
    AudioInParams p = RecorderParams(&captured);
    ASSERT_EQ(AudioIn_Open_Device(&device, &p), AUDIOIN_OK);
    ASSERT_EQ(AudioIn_Start(device), AUDIOIN_OK);
    // Each frame is filled with its own number, so a lost, repeated or swapped frame shows in its
    // first sample.
    for (int16_t f = 0; f < 8; ++f)
        ASSERT_TRUE(backend.Deliver(std::vector<int16_t>(1024, f)));
    ASSERT_TRUE(AudioIn_WaitForDelivery(device, 5000));
    ASSERT_EQ(captured.Count(), 8u);
    for (int16_t f = 0; f < 8; ++f)
        EXPECT_EQ(captured.frames[f][0], f) << "frame " << f;
    // The layer's own count of dropped values must agree with what the callback received.
    EXPECT_EQ(device->droppedValues, 0u);
}

TEST_F(AudioInTest, TwoChannelsAreSplitLeftThenRight)
{
    // The delivered stream alternates left and right: 10, 20, 11, 21 and so on. With the split
    // flag the callback gets the left values and then the right ones; without it the order stays
    // as delivered.
    struct { uint32_t split; std::vector<int16_t> expected; } cases[] = {
        {1, {10, 11, 12, 13, 20, 21, 22, 23}},
        {0, {10, 20, 11, 21, 12, 22, 13, 23}},
    };
    for (const auto& c : cases) {
        // A new record for each row, so that the count of one frame holds for both. It must
        // outlive the device that has its address, which is why the row closes the device before
        // it ends.
        CAPTURED got;
        AudioInParams p = RecorderParams(&got);
        p.uNumChannels = 2;
        // The frame size is per channel: 4 samples in 2 channels make the 8 values that one
        // callback receives.
        p.uSizeOfFrame = 4;
        p.uSizeOfFrameBuffer = 8;
        p.bSplitChannels = c.split;
        AudioIn* opened = nullptr;
        ASSERT_EQ(AudioIn_Open_Device(&opened, &p), AUDIOIN_OK);
        EXPECT_EQ(opened->splitFlag, static_cast<int32_t>(c.split));
        ASSERT_EQ(AudioIn_Start(opened), AUDIOIN_OK);
        // Exactly one frame of 2 * 4 values, so one callback is expected.
        ASSERT_TRUE(backend.Deliver(std::vector<int16_t>{10, 20, 11, 21, 12, 22, 13, 23}));
        ASSERT_TRUE(AudioIn_WaitForDelivery(opened, 5000));
        ASSERT_EQ(got.Count(), 1u) << "split " << c.split;
        EXPECT_EQ(got.frames[0], c.expected) << "split " << c.split << ": the count is that of all values";
        ASSERT_EQ(AudioIn_Stop(opened), AUDIOIN_OK);
        ASSERT_EQ(AudioIn_Close(&opened), AUDIOIN_OK);
    }
}

TEST_F(AudioInTest, StartStopAndCloseByState)
{
    TEXT_CAPTURE capture;
    // A null address and the address of a null handle are both answered with code 1.
    EXPECT_EQ(AudioIn_Close(nullptr), 1);
    AudioIn* none = nullptr;
    EXPECT_EQ(AudioIn_Close(&none), 1);

    AudioInParams p = RecorderParams(&captured);
    ASSERT_EQ(AudioIn_Open_Device(&device, &p), AUDIOIN_OK);
    TEXT_CAPTURE::ClearTrace();
    // A device that was never started cannot be stopped, and below a second start of a capturing
    // device fails too. Neither failure changes the state, as the steps that follow show.
    EXPECT_EQ(AudioIn_Stop(device), AUDIOIN_STOP_FAILED);
    ASSERT_EQ(AudioIn_Start(device), AUDIOIN_OK);
    EXPECT_EQ(AudioIn_Start(device), AUDIOIN_START_FAILED);
    // A capturing device must be stopped first: closing leaves it running.
    AudioIn* kept = device;
    // The refused closing must leave the handle as it was, or the caller could no longer stop the
    // device. The delivery below shows that the capture really goes on.
    EXPECT_EQ(AudioIn_Close(&device), AUDIOIN_CLOSE_FAILED);
    EXPECT_EQ(device, kept);
    EXPECT_EQ(AudioIn_GetState(device), E_WAVE_STATE_CAPTURING);
    ASSERT_TRUE(backend.Deliver(Ramp(1024, 5)));
    ASSERT_TRUE(AudioIn_WaitForDelivery(device, 5000));
    EXPECT_EQ(captured.Count(), 1u) << "still capturing";
    // The messages carry the state as a number: 7 for the stopped device that refused the stop, 1
    // for the capturing device that refused the second start and the closing.
    const std::string trace = TEXT_CAPTURE::Trace();
    EXPECT_NE(trace.find("AudioIn_Stop(): invalid state = 7."), std::string::npos) << trace;
    EXPECT_NE(trace.find("AudioIn_Start(): invalid state = 1."), std::string::npos) << trace;
    EXPECT_NE(trace.find("AudioIn_Close(): invalid state = 1."), std::string::npos) << trace;

    ASSERT_EQ(AudioIn_Stop(device), AUDIOIN_OK);
    // Empties the trace, so that the checks below see only what the successful closing writes.
    TEXT_CAPTURE::ClearTrace();
    EXPECT_EQ(AudioIn_Close(&device), AUDIOIN_OK);
    EXPECT_EQ(device, nullptr);
    // The count is one, so the refused closing did not close the backend's device.
    EXPECT_EQ(backend.closes, 1);
    const std::string closing = TEXT_CAPTURE::Trace();
    // The two lines are searched for as one text: the thread must leave directly after it has seen
    // the closing state.
    EXPECT_NE(closing.find("AIT INFO: current AudioState: E_WAVE_STATE_CLOSING\nAIT INFO: leaving thread function\n"),
              std::string::npos)
        << closing;
    // Shows that the closing waited for the thread. The handle differs from run to run, so the
    // search ends at its 0x prefix.
    EXPECT_NE(closing.find("AudioIn_ThreadWait(): AudioIn_Thread thread with thread handle 0x"), std::string::npos)
        << closing;
}

TEST_F(AudioInTest, AStartTheDeviceRefusesRestoresTheState)
{
    // Affects the start alone, so the opening below still succeeds.
    backend.startResult = false;
    AudioInParams p = RecorderParams(&captured);
    ASSERT_EQ(AudioIn_Open_Device(&device, &p), AUDIOIN_OK);
    TEXT_CAPTURE capture;
    EXPECT_EQ(AudioIn_Start(device), AUDIOIN_START_FAILED);
    // The failed start must put the state back to stopped. If it stayed at capturing,
    // AudioIn_Close would refuse the device.
    EXPECT_EQ(AudioIn_GetState(device), E_WAVE_STATE_STOPPED);
    EXPECT_NE(TEXT_CAPTURE::Trace().find("AudioIn_Start(): waveInStart() failed"), std::string::npos);
}

TEST_F(AudioInTest, TheThreadReportsItsStates)
{
    // The capture has to exist before the opening, because the thread writes its first line during
    // it.
    TEXT_CAPTURE capture;
    AudioInParams p = RecorderParams(&captured);
    ASSERT_EQ(AudioIn_Open_Device(&device, &p), AUDIOIN_OK);
    // rfind with position 0 finds the text only at the very beginning, so this tests for a prefix.
    // The check follows the opening directly, which requires the line to be written by the time
    // AudioIn_Open_Device returns.
    EXPECT_EQ(TEXT_CAPTURE::Trace().rfind("AIT INFO: current AudioState: E_WAVE_STATE_OPENING\n", 0), 0u)
        << "the thread saw the opening state first";
    ASSERT_EQ(AudioIn_Start(device), AUDIOIN_OK);
    // Three frames give the thread repeated work in the same state, so a line written per frame
    // instead of per change of state would appear more than once.
    for (int f = 0; f < 3; ++f)
        ASSERT_TRUE(backend.Deliver(Ramp(1024, 0)));
    ASSERT_TRUE(AudioIn_WaitForDelivery(device, 5000));
    const std::string trace = TEXT_CAPTURE::Trace();
    const std::string line = "AIT INFO: current AudioState: E_WAVE_STATE_CAPTURING\n";
    // The second search starts one character after the first match, so it finds nothing unless the
    // line was written again.
    const size_t at = trace.find(line);
    ASSERT_NE(at, std::string::npos) << trace;
    EXPECT_EQ(trace.find(line, at + 1), std::string::npos) << "written once, when the state changed";
}

TEST(AudioInThreads, RecordsRefuseLongNamesAndMissingFunctions)
{
    AUDIOIN_THREAD* record = nullptr;
    // One character over the limit; the case below passes a name of 128, which is accepted.
    const std::string longName(129, 'n');
    EXPECT_EQ(AudioIn_ThreadCreate(&record, longName.c_str(), [](void*) -> uint32_t { return 0; }, nullptr), 2);
    EXPECT_EQ(record, nullptr) << "nothing made for a refused name";

    // Here the name is valid and the function is missing. The code is 2 as before, but a record
    // now exists without a handle, and the caller has to free it.
    EXPECT_EQ(AudioIn_ThreadCreate(&record, std::string(128, 'n').c_str(), nullptr, nullptr), 2);
    ASSERT_NE(record, nullptr) << "the record is kept even when the start fails";
    EXPECT_EQ(record->handle, nullptr);
    EXPECT_EQ(AudioIn_ThreadWait(record, nullptr), 2) << "no handle to wait for";
    // Without a handle the record can be freed at once, and freeing sets the caller's pointer to
    // null, ready for the next creation.
    EXPECT_EQ(AudioIn_ThreadFree(&record), 0);
    EXPECT_EQ(record, nullptr);

    // Static, because a lambda that is passed as a plain function pointer cannot capture a local.
    // It is atomic since the worker writes it and the test thread reads it.
    static std::atomic<int> ran{0};
    ASSERT_EQ(AudioIn_ThreadCreate(&record, "worker", [](void*) -> uint32_t { ran = 1; return 0; }, nullptr), 0);
    // The order is create, wait, free. Freeing is refused while the record holds its handle, and
    // it succeeds below once AudioIn_ThreadWait has returned.
    EXPECT_EQ(AudioIn_ThreadFree(&record), 2) << "a record holding a handle is not freed";
    TEXT_CAPTURE capture;
    // The wait returns after the worker has finished, so ran can be checked right away without a
    // delay.
    EXPECT_EQ(AudioIn_ThreadWait(record, nullptr), 0);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(TEXT_CAPTURE::Trace().rfind("AudioIn_ThreadWait(): worker thread with thread handle 0x", 0), 0u);
    EXPECT_EQ(AudioIn_ThreadFree(&record), 0);
    EXPECT_EQ(AudioIn_ThreadFree(nullptr), 2);
}

TEST(AudioInTexts, EveryCodeHasItsText)
{
    // Codes 0 to 15 have texts of their own. 16 and -1 lie just outside on either side and share
    // the fallback text, so an unknown code still gives a readable string. The texts are compared
    // exactly, including the double space in that of code 13.
    struct { int32_t code; const char* text; } cases[] = {
        {0, "No Error."},
        {1, "One or more parameter to the function are invalid."},
        {2, "An internal error occurred."},
        {3, "The device identifier of the audio device is invalid."},
        {4, "The sample rate is not supported from audio device."},
        {5, "The audio device buffer size is not supported."},
        {6, "The audio package size is not valid."},
        {7, "An error occurred while opening the audio device."},
        {8, "An error occurred while clearing the audio device buffer."},
        {9, "An error occurred while starting the audio device."},
        {10, "An error occurred while reading from the audio device."},
        {11, "An error occurred while stopping the audio device."},
        {12, "An error occurred while closing the audio device."},
        {13, "An error occurred because of incompatible  versions."},
        {14, "An error occurred because of invalid channel count."},
        {15, "An error occurred because of invalid state."},
        {16, "Invalid error code."},
        {-1, "Invalid error code."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(AudioIn_GetErrorText(c.code), c.text) << c.code;
}

} // namespace
