// The recorder on SDL's real audio, its file driver standing in for the
// microphone: "Pierre mange une pomme." spoken by espeak-ng (22050 Hz,
// doubled to 44100 Hz) between two seconds of silence, one before and one
// after. The detector trains on the leading silence and cuts exactly one
// recording: a stretch of the stream, pre-roll included, that holds the whole
// sentence.
//
// The environment (set by the test's registration): SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILEIN=<the raw stream this test writes>, SDL_DISKAUDIODELAY=0,
// BREVANTA_SPEECH_WAV=<espeak-ng's file>.
#include "services/audio/audio_in.h"
#include "services/audio/recorder.h"
#include "platform/audio_capture.h"
#include "spoken_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using spoken_stream::ReadBytes;

TEST(AudioDiskCapture, OneRecordingIsCutFromASpokenSentence)
{
    const char* rawPath = std::getenv("SDL_DISKAUDIOFILEIN");
    const char* wavPath = std::getenv("BREVANTA_SPEECH_WAV");
    ASSERT_NE(rawPath, nullptr) << "run through CTest, which sets the file driver's environment";
    ASSERT_NE(wavPath, nullptr);
    const std::vector<int16_t> speech = spoken_stream::ReadMonoWav(wavPath, 22050);
    ASSERT_GT(speech.size(), 22050u / 2) << "espeak-ng's sentence at 22050 Hz in " << wavPath;
    const std::vector<int16_t> stream = spoken_stream::MakeStream(speech);
    ASSERT_TRUE(spoken_stream::WriteRaw(rawPath, stream)) << rawPath;
    size_t firstSound = 0, lastSound = 0;
    for (size_t i = 0; i < stream.size(); ++i)
        if (stream[i] != 0) {
            if (!firstSound)
                firstSound = i;
            lastSound = i;
        }
    ASSERT_GT(lastSound, firstSound);

    AUDIO::RECORDER* recorder = AUDIO::CreateRecorder(0);
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->WaitForDevice(10000), AUDIOIN_OK) << platform::LastAudioCaptureError();
    std::string path;
    ASSERT_TRUE(recorder->WaitForRecording(&path, 60000)) << "no recording within a minute";
    EXPECT_EQ(recorder->QueuedRecordingCount(), 0);
    // The recording is ours now: read, then deleted.
    const std::string bytes = ReadBytes(path);
    std::remove(path.c_str());
    const std::string folder = recorder->folder;
    ASSERT_TRUE(AUDIO::DestroyRecorder(recorder));
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the recordings' folder goes with the recorder";

    std::vector<int16_t> recording(bytes.size() / 2);
    std::memcpy(recording.data(), bytes.data(), recording.size() * 2);
    ASSERT_EQ(recording.size() % AUDIO::kRecorderFrameSamples, 0u) << "whole frames";

    // Where the recording lies in the stream: its first sound is the
    // sentence's first sound.
    size_t lead = 0;
    while (lead < recording.size() && recording[lead] == 0)
        ++lead;
    ASSERT_LT(lead, recording.size()) << "the recording holds sound";
    ASSERT_LE(lead, firstSound);
    const size_t offset = firstSound - lead;
    EXPECT_GE(lead, AUDIO::kRecorderFrameSamples) << "the pre-roll: silence before the sentence is in the file";
    ASSERT_GT(offset + recording.size(), lastSound) << "the whole sentence is in this one recording";
    for (size_t i = 0; i < recording.size(); ++i) {
        const int16_t heard = offset + i < stream.size() ? stream[offset + i] : 0; // silence after the file
        ASSERT_EQ(recording[i], heard) << "sample " << i << ": the recording is the stream as heard, no frame lost";
    }
}

} // namespace
