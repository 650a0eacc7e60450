// The recorder fed through an injected capture backend, frame by frame: noise
// floor training and decay, recordings started by level or by the
// push-to-talk key with their pre-roll, their end and hand-over in order,
// the recording switch, files that cannot be made, and the shut-down.
#include "fake_capture_backend.h"

#include "../../core/file_test_folder.h"

#include "services/audio/audio_in.h"
#include "services/audio/recorder.h"
#include "platform/key_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using AUDIO::RECORDER;

// A recorder runs on the fake backend: Create waits until its device is capturing, and each Push
// delivers one frame and returns once it has been dealt with, so a test can check the state
// between any two frames. Frames carry an id in their first sample, which lets a finished file be
// compared with the exact sequence expected. An ended recording is queued, and the test takes its
// path, reads the samples and removes the file. The key state and the log pass through plain
// functions and globals, which SetUp clears for each test.
constexpr uint32_t kFrame = AUDIO::kRecorderFrameSamples;
// Whole frames of the 0.4 s pre-roll at 44100 Hz.
constexpr int kPreRollFrames = 17;

// A quiet frame that can be told apart: its first sample is id. The frame
// transform never moves the first sample, so the band level stays 0.
std::vector<int16_t> QuietFrame(int16_t id)
{
    std::vector<int16_t> frame(kFrame, 0);
    frame[0] = id;
    return frame;
}

// A 2 kHz tone at 12000: band level about 3163, well above the start
// threshold of 2000 after training in silence.
std::vector<int16_t> LoudFrame(int16_t id)
{
    std::vector<int16_t> frame(kFrame);
    for (uint32_t i = 0; i < kFrame; ++i)
        frame[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 2000.0 * i / 44100.0));
    // The tone's own first value is sin 0 = 0 and the transform leaves that sample in place, so
    // writing the id there hardly changes the level.
    frame[0] = id;
    return frame;
}

std::vector<int16_t> Join(const std::vector<std::vector<int16_t>>& frames)
{
    std::vector<int16_t> all;
    for (const auto& f : frames)
        all.insert(all.end(), f.begin(), f.end());
    return all;
}

// A recording holds bare 16-bit samples without a header, so the file's bytes can be compared
// directly with joined frames.
std::vector<int16_t> ReadSamples(const std::string& path)
{
    const std::string bytes = ReadTestFile(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The push-to-talk key as the test holds it, and the keys asked for.
std::atomic<bool> g_keyHeld{false};
// Atomic because the recorder may call the key hook from a thread other than the test's.
std::atomic<uint32_t> g_keyAsked{0};
bool TestKeyState(uint32_t virtualKey)
{
    g_keyAsked = virtualKey;
    return g_keyHeld.load();
}

// Log messages of the recorder.
std::mutex g_logLock;
std::string g_log;
void CollectLog(const char* text)
{
    // Messages are appended as they come, without separators, so the expected texts contain the
    // recorder's own newlines. The lock is the one Log() takes to copy the text.
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log += text;
}

class RecorderTest : public FAKE_CAPTURE_TEST {
protected:
    void SetUp() override
    {
        FAKE_CAPTURE_TEST::SetUp();
        ASSERT_TRUE(folder.Made());
        // The recordings' private folder is made under this test's folder.
        const char* previous = std::getenv("TMPDIR");
        // The value is copied because the setenv below may invalidate the pointer from getenv.
        // hadTmpDir is kept as well, since an empty string alone cannot tell an unset variable
        // from an empty one.
        savedTmpDir = previous ? previous : "";
        hadTmpDir = previous != nullptr;
        setenv("TMPDIR", folder.Path().c_str(), 1);
        g_keyHeld = false;
        g_keyAsked = 0;
        platform::SetKeyStateHook(TestKeyState);
        {
            std::lock_guard<std::mutex> guard(g_logLock);
            g_log.clear();
        }
        AUDIO::SetLogCallback(CollectLog);
    }

    void TearDown() override
    {
        // The recorder goes first, while the backend, the key hook, the log callback and TMPDIR it
        // works with are still in place. A failed destroy is reported with EXPECT, so the rest is
        // restored all the same.
        if (recorder) {
            EXPECT_TRUE(AUDIO::DestroyRecorder(recorder));
        }
        AUDIO::SetLogCallback(nullptr);
        platform::SetKeyStateHook(nullptr);
        if (hadTmpDir)
            setenv("TMPDIR", savedTmpDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        FAKE_CAPTURE_TEST::TearDown();
    }

    // A recorder whose device is open and capturing.
    void Create(uint32_t key)
    {
        recorder = AUDIO::CreateRecorder(key);
        ASSERT_NE(recorder, nullptr);
        // CreateRecorder can return before the device is open, and the backend delivers nothing
        // until it is started. Without this wait the first Push could fail.
        ASSERT_EQ(recorder->WaitForDevice(5000), AUDIOIN_OK);
        ASSERT_TRUE(backend.IsStarted());
    }

    // One frame through the device, analysed and handed over before it returns.
    void Push(const std::vector<int16_t>& frame)
    {
        ASSERT_TRUE(backend.Deliver(frame));
        // Fields such as vad.noiseFloor are read by the tests without a lock. Waiting for the
        // delivery to finish is what keeps those reads from racing with the analysis.
        ASSERT_TRUE(AudioIn_WaitForDelivery(recorder->device.load(), 5000));
    }

    void PushQuiet(int count, int16_t firstId = 1)
    {
        for (int i = 0; i < count; ++i)
            Push(QuietFrame(static_cast<int16_t>(firstId + i)));
    }

    // A loud frame, then the 31 quiet frames that end its recording.
    void Utterance(int16_t id)
    {
        Push(LoudFrame(id));
        // The 31st quiet frame ends the recording but is not written to it. It becomes the first
        // frame of the next recording's pre-roll.
        PushQuiet(31);
    }

    std::string Log()
    {
        std::lock_guard<std::mutex> guard(g_logLock);
        return g_log;
    }

    SCOPED_TEST_FOLDER folder;
    std::string savedTmpDir;
    bool hadTmpDir = false;
    // Owned by the fixture and destroyed in TearDown. A test that destroys it itself must set it
    // back to null.
    RECORDER* recorder = nullptr;
};

TEST_F(RecorderTest, OpensTheDefaultDeviceInTheRecorderFormat)
{
    Create(0);
    EXPECT_EQ(backend.openedDevice, platform::kDefaultCaptureDevice);
    EXPECT_EQ(backend.format.sampleRate, 44100u);
    EXPECT_EQ(backend.format.channels, 1u);
    EXPECT_EQ(backend.format.frameSamples, 1024u);
    EXPECT_EQ(recorder->analysisWindow, 4096u);
    EXPECT_FLOAT_EQ(recorder->preRollTime, 0.4f);
    EXPECT_EQ(recorder->flags.load(), uint32_t(AUDIO::RECORDER_ALLOWED));
}

TEST_F(RecorderTest, SilenceTrainsTheFloorThenMovesItTowardForty)
{
    Create(0);
    PushQuiet(19);
    EXPECT_EQ(recorder->vad.trainingFrames, 19);
    // While training, noiseFloor is a running sum: each silent frame adds its level of 0 plus 40.
    EXPECT_EQ(recorder->vad.noiseFloor, 19 * 40);
    // Floor after each further silent frame: the 20th ends the training with
    // the sum of 20 x (0 + 40), then (floor x 19 + 40) / 20.
    const int32_t floors[] = {800, 762, 725, 690, 657};
    // The division truncates: (800 x 19 + 40) / 20 = 762, then (762 x 19 + 40) / 20 = 725.9, kept
    // as 725.
    for (int32_t expected : floors) {
        Push(QuietFrame(0));
        EXPECT_EQ(recorder->bandLevel.load(), 0);
        EXPECT_EQ(recorder->vad.noiseFloor, expected);
    }
    EXPECT_EQ(recorder->vad.trainingFrames, 20);
    EXPECT_EQ(recorder->QueuedRecordingCount(), 0);
    EXPECT_FALSE(recorder->IsRecording());
}

TEST_F(RecorderTest, ALoudFrameStartsAFileWithThePreRollAndTheThirtyFirstQuietFrameEndsIt)
{
    Create(0);
    std::vector<std::vector<int16_t>> heard;
    for (int16_t id = 1; id <= 25; ++id)
        heard.push_back(QuietFrame(id));
    for (const auto& f : heard)
        Push(f);
    // The five frames after training take the floor from 800 through 762, 725, 690 and 657 to 626.
    ASSERT_EQ(recorder->vad.noiseFloor, 626) << "20 training frames and 5 quiet ones";

    const std::vector<int16_t> loud = LoudFrame(100);
    Push(loud);
    ASSERT_GT(recorder->bandLevel.load(), 2000);
    EXPECT_TRUE(recorder->IsRecording()) << "the loud frame itself starts the recording";
    EXPECT_EQ(Log(), "Start recording...\n");

    // Of the 25 frames heard, the last 17 have the ids 9 to 25. The pre-roll holds whole frames
    // only: 0.4 s is 17640 samples, or 17.2 frames of 1024.
    std::vector<std::vector<int16_t>> expected(heard.end() - kPreRollFrames, heard.end());
    expected.push_back(loud);
    for (int16_t i = 1; i <= 30; ++i) {
        expected.push_back(QuietFrame(static_cast<int16_t>(200 + i)));
        Push(expected.back());
        ASSERT_TRUE(recorder->IsRecording()) << "quiet frame " << i;
    }
    // This frame is left out of the expected samples, because the frame that ends a recording is
    // not written to it.
    Push(QuietFrame(231));
    EXPECT_FALSE(recorder->IsRecording()) << "the 31st quiet frame ends it";
    EXPECT_EQ(Log(), "Start recording...\nRecording auto-Stoped\nStop Recording!\n");

    std::string path;
    // No waiting time is needed: the Push that ended the recording returned only after it was
    // queued.
    ASSERT_TRUE(recorder->WaitForRecording(&path, 0));
    EXPECT_EQ(ReadSamples(path), Join(expected))
        << "17 quiet frames of pre-roll, oldest first, the loud frame, then 30 quiet frames";
    // rfind with position 0 can match only at the start, so this checks that the path begins with
    // the test's folder.
    EXPECT_EQ(path.rfind(folder.Path() + "/brevanta-recordings-", 0), 0u) << path;
    EXPECT_FALSE(recorder->WaitForRecording(&path, 0)) << "one recording";
    // Once taken, a recording's file is the taker's to delete.
    std::remove(path.c_str());
}

TEST_F(RecorderTest, TwoRecordingsAreHandedOverInTheOrderTheyEnded)
{
    Create(0);
    // Twenty quiet frames complete the noise floor training, so the loud frames that follow can
    // start recordings.
    PushQuiet(20);
    std::vector<std::vector<int16_t>> first, second;
    for (int r = 0; r < 2; ++r) {
        auto& files = r == 0 ? first : second;
        // Three quiet frames of pre-roll heard since the previous recording.
        for (int16_t i = 0; i < 3; ++i) {
            files.push_back(QuietFrame(static_cast<int16_t>(300 + 10 * r + i)));
            Push(files.back());
        }
        files.push_back(LoudFrame(static_cast<int16_t>(50 + r)));
        Push(files.back());
        ASSERT_TRUE(recorder->IsRecording()) << "recording " << r;
        for (int16_t i = 0; i < 30; ++i) {
            files.push_back(QuietFrame(static_cast<int16_t>(400 + 40 * r + i)));
            Push(files.back());
        }
        Push(QuietFrame(static_cast<int16_t>(390 + r))); // ends it, into the next pre-roll
        ASSERT_FALSE(recorder->IsRecording()) << "recording " << r;
        // Frame 390 ended the first recording, so it comes before frames 310 to 312 in the second
        // one's pre-roll.
        if (r == 0)
            second.push_back(QuietFrame(390));
    }
    // The first recording's pre-roll reaches back into the training frames;
    // its file starts with the 17 frames before the loud one.
    std::string path;
    ASSERT_EQ(recorder->QueuedRecordingCount(), 2);
    ASSERT_TRUE(recorder->WaitForRecording(&path, 0));
    const std::vector<int16_t> one = ReadSamples(path);
    std::remove(path.c_str());
    const std::vector<int16_t> firstTail = Join(first);
    // The file has 48 frames: 14 from the training, then the 3 quiet ones, the loud one and 30
    // quiet ones. Only the last 34 are compared by content.
    ASSERT_EQ(one.size(), (kPreRollFrames - 3) * kFrame + firstTail.size());
    EXPECT_TRUE(std::equal(firstTail.begin(), firstTail.end(), one.end() - firstTail.size()));
    ASSERT_TRUE(recorder->WaitForRecording(&path, 0));
    EXPECT_EQ(ReadSamples(path), Join(second))
        << "the second starts with what was heard after the first, nothing older";
    std::remove(path.c_str());
}

TEST_F(RecorderTest, ARecordingStartingRightAfterAnotherCountsItsOwnQuietFrames)
{
    Create(0);
    PushQuiet(20);
    Utterance(1);
    ASSERT_FALSE(recorder->IsRecording());
    Push(LoudFrame(2)); // the very next frame starts the second
    ASSERT_TRUE(recorder->IsRecording());
    // Had the count been carried over from the first recording, one of these frames would already
    // end the second.
    PushQuiet(30);
    EXPECT_TRUE(recorder->IsRecording()) << "30 quiet frames of its own do not end it";
    Push(QuietFrame(99));
    EXPECT_FALSE(recorder->IsRecording());
    std::string first, second;
    ASSERT_TRUE(recorder->PopRecording(&first));
    ASSERT_TRUE(recorder->PopRecording(&second));
    EXPECT_EQ(ReadSamples(second).size(), (1 + 1 + 30) * kFrame)
        << "the frame that ended the first, the loud frame, 30 quiet frames";
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST_F(RecorderTest, PushToTalkFollowsTheKeyFrameForFrame)
{
    // A key code other than 0 makes the key decide when to record. The other tests pass 0 and so
    // rely on the level.
    Create(AUDIO::kPushToTalkKey);
    // Loud frames with the key up: nothing starts.
    Push(QuietFrame(1));
    Push(LoudFrame(2));
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(g_keyAsked.load(), 145u) << "Scroll Lock, through the key state";

    g_keyHeld = true;
    std::vector<std::vector<int16_t>> held = {QuietFrame(3), QuietFrame(4), QuietFrame(5)};
    for (const auto& f : held) {
        Push(f);
        EXPECT_TRUE(recorder->IsRecording());
    }
    g_keyHeld = false;
    // The frame is loud on purpose: with the key up its level neither keeps the recording going
    // nor gets it into the file.
    Push(LoudFrame(6));
    EXPECT_FALSE(recorder->IsRecording()) << "the first frame with the key up ends it";
    EXPECT_EQ(recorder->vad.noiseFloor, 0) << "the detector is left alone";
    EXPECT_EQ(recorder->vad.trainingFrames, 0);
    EXPECT_EQ(recorder->vad.quietFrames, 0);

    std::string path;
    ASSERT_TRUE(recorder->WaitForRecording(&path, 0));
    // Only two frames were heard before the key went down, so the pre-roll is these two and is not
    // padded to 17.
    std::vector<std::vector<int16_t>> expected = {QuietFrame(1), LoudFrame(2)};
    expected.insert(expected.end(), held.begin(), held.end());
    EXPECT_EQ(ReadSamples(path), Join(expected)) << "pre-roll, then exactly the frames the key was held";
    std::remove(path.c_str());
}

TEST_F(RecorderTest, WithRecordingNotAllowedNothingIsAnalysedOrWritten)
{
    Create(0);
    PushQuiet(20);
    Push(QuietFrame(7));
    // These values are the baseline. The loud frames pushed while recording is not allowed would
    // change them if they were analysed.
    const int16_t band = recorder->bandLevel.load();
    const int16_t mean = recorder->meanLevel.load();
    const int32_t floor = recorder->vad.noiseFloor;

    recorder->SetAllowed(false);
    for (int i = 0; i < 5; ++i)
        Push(LoudFrame(9));
    EXPECT_EQ(recorder->bandLevel.load(), band) << "the levels keep their last values";
    EXPECT_EQ(recorder->meanLevel.load(), mean);
    EXPECT_EQ(recorder->vad.noiseFloor, floor);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(recorder->QueuedRecordingCount(), 0);

    // A recording in progress stays open while recording is not allowed and
    // ends on a later frame once it is allowed again.
    recorder->SetAllowed(true);
    Push(LoudFrame(10));
    ASSERT_TRUE(recorder->IsRecording());
    recorder->SetAllowed(false);
    // Forty quiet frames would end the recording if they were counted, since 31 are enough.
    PushQuiet(40);
    EXPECT_TRUE(recorder->IsRecording());
    recorder->SetAllowed(true);
    // A full 31 quiet frames are needed again: 30 are written and the last one ends it. This gives
    // the 17 + 1 + 30 frames checked below.
    PushQuiet(31);
    EXPECT_FALSE(recorder->IsRecording());
    std::string path;
    ASSERT_TRUE(recorder->WaitForRecording(&path, 0));
    EXPECT_EQ(ReadSamples(path).size(), (kPreRollFrames + 1 + 30) * kFrame)
        << "the frames heard while not allowed are not in it";
    std::remove(path.c_str());
}

TEST_F(RecorderTest, ARecordingWhoseFileCannotBeMadeIsSkippedWithALogLine)
{
    Create(0);
    // The change still takes effect after Create because the private folder is made when a
    // recording needs it. Its parent does not exist here, so making it fails.
    setenv("TMPDIR", (folder.Path() + "/missing").c_str(), 1);
    ::testing::internal::CaptureStdout();
    PushQuiet(20);
    Utterance(1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // This message is looked for on standard output, not in the text gathered by CollectLog.
    EXPECT_NE(out.find("Audio recorder: no private folder for the recordings: this recording is skipped\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(recorder->QueuedRecordingCount(), 0);

    setenv("TMPDIR", folder.Path().c_str(), 1);
    // The failure is not remembered: the folder is tried again for this recording. The skipped one
    // still ran its full length and used up its frames, which is why just one frame of pre-roll is
    // left.
    Utterance(2);
    std::string path;
    ASSERT_TRUE(recorder->WaitForRecording(&path, 0)) << "the next one is recorded";
    EXPECT_EQ(ReadSamples(path).size(), (1 + 1 + 30) * kFrame)
        << "its pre-roll is the frame that ended the skipped one";
    std::remove(path.c_str());
}

TEST_F(RecorderTest, ShutDownClosesTheDeviceAndDeletesWhatNobodyTook)
{
    Create(0);
    PushQuiet(20);
    Utterance(1);
    // Together with the queued recording this covers both kinds of leftover: a finished file
    // nobody took and one still being written.
    Push(LoudFrame(2)); // a second recording still in progress
    ASSERT_TRUE(recorder->IsRecording());
    ASSERT_EQ(recorder->QueuedRecordingCount(), 1);
    // The path is copied because the recorder, and its folder member with it, is gone after
    // DestroyRecorder.
    const std::string recordings = recorder->folder;
    ASSERT_TRUE(TestPathExists(recordings));

    ASSERT_TRUE(AUDIO::DestroyRecorder(recorder));
    // Keeps TearDown from destroying the same recorder a second time.
    recorder = nullptr;
    EXPECT_EQ(backend.closes, 1);
    EXPECT_FALSE(TestPathExists(recordings)) << "its files and its folder are gone";
}

TEST_F(RecorderTest, ADeviceThatDoesNotOpenGivesNoFrames)
{
    backend.openResult = platform::AUDIO_OPEN_FAILED;
    recorder = AUDIO::CreateRecorder(0);
    ASSERT_NE(recorder, nullptr);
    // CreateRecorder succeeds even though the device cannot be opened. The failure is seen through
    // WaitForDevice and the null device, and the recorder must still be destroyed, which TearDown
    // does.
    EXPECT_EQ(recorder->WaitForDevice(5000), AUDIOIN_OPEN_FAILED);
    EXPECT_EQ(recorder->device.load(), nullptr);
    std::string path;
    EXPECT_FALSE(recorder->WaitForRecording(&path, 20));
}

TEST_F(RecorderTest, WaitingForARecordingIsBounded)
{
    Create(0);
    std::string path = "unchanged";
    EXPECT_FALSE(recorder->WaitForRecording(&path, 30));
    // On a timeout the caller's string is left as it was, so the result has to be checked before
    // the path is used.
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(recorder->PopRecording(&path));
}

} // namespace
