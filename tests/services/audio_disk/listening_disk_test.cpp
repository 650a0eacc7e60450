// A memory listens through SDL's real audio, its file driver standing in for
// the microphone with espeak-ng's "Pierre mange une pomme." between two
// seconds of silence: the recorder cuts one recording, the listening loop
// sends it as a WAV to the loopback speech server, and the server's
// transcript reaches the memory's input callback in Windows-1252, under the
// memory lock; the raw recording is deleted once used.
//
// The environment (set by the test's registration): SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILEIN=<the raw stream this test writes>, SDL_DISKAUDIODELAY=10,
// BREVANTA_SPEECH_WAV=<espeak-ng's file>.
#include "../../language/understanding/base_memory.h"
#include "../heard_input.h"
#include "../service_test_server.h"
#include "spoken_stream.h"

#include "memory/model/memory_interface.h"
#include "memory/model/memory_speech.h"
#include "platform/audio_capture.h"
#include "services/audio/audio_in.h"
#include "services/audio/recorder.h"
#include "services/speech/listening_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using service_test::Answer;
using service_test::SEEN_REQUEST;
using service_test::SERVICE_SERVER;
using service_test::SERVICE_SETTINGS_SCOPE;

namespace {

using heard_input::OnInput;

size_t Heard()
{
    return heard_input::Count();
}

// Regular files in folder.
size_t FileCount(const std::string& folder)
{
    std::error_code error;
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

TEST(ListeningDisk, ASpokenSentenceReachesTheInputCallbackAsTheServersTranscript)
{
    const char* rawPath = std::getenv("SDL_DISKAUDIOFILEIN");
    const char* wavPath = std::getenv("BREVANTA_SPEECH_WAV");
    ASSERT_NE(rawPath, nullptr) << "run through CTest, which sets the file driver's environment";
    ASSERT_NE(wavPath, nullptr);
    const std::vector<int16_t> stream = spoken_stream::MakeStream(spoken_stream::ReadMonoWav(wavPath, 22050));
    ASSERT_FALSE(stream.empty()) << "espeak-ng's sentence in " << wavPath;
    ASSERT_TRUE(spoken_stream::WriteRaw(rawPath, stream)) << rawPath;

    SERVICE_SERVER peer;
    ASSERT_TRUE(peer.Start([](const SEEN_REQUEST&, int32_t) {
        return Answer("HTTP/1.1 200 OK",
                      "{\"results\":[{\"alternatives\":[{\"transcript\":\"l'\xC3\xA9t\xC3\xA9 est l\xC3\xA0\"}]}]}");
    }));
    SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"test-speech-key\"}", &peer.certificate);

    std::unique_ptr<MEMORY> memory = MakeBaseMemory("ListeningDisk");
    memory->options |= kMemoryOptionAudio;
    memory->ExchangeInputCallback(OnInput);
    GetMemorySpeech(memory.get(), true)->stt.store(1); // the memory tool's "bSTT"
    ASSERT_EQ(StartListeningLoop(memory.get()), 1);
    MEMORY_SPEECH_t* speech = GetMemorySpeech(memory.get(), false);
    ASSERT_NE(speech, nullptr);
    AUDIO::RECORDER* recorder = speech->recorder;
    // The memory tool's "Push to talk" off: the voice detector cuts the
    // recording. The driver delivers a frame every 10 ms: the second of
    // silence before the sentence leaves time to switch before it ends.
    recorder->pushToTalkKey.store(0);
    ASSERT_EQ(recorder->WaitForDevice(10000), AUDIOIN_OK) << platform::LastAudioCaptureError();

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Heard() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Heard(), 1u) << "no transcript within a minute";
    // The rest of the stream is silence: nothing more is cut.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Heard(), 1u);
    ASSERT_EQ(peer.RequestCount(), 1u) << "one recording";
    {
        heard_input::HEARD& heard = heard_input::Heard();
        std::lock_guard<std::mutex> guard(heard.lock);
        EXPECT_EQ(heard.texts[0], "l'\xE9t\xE9 est l\xE0");
        EXPECT_TRUE(heard.locked[0]) << "under the memory lock";
    }
    const std::string body = peer.Requests()[0].body;
    ASSERT_GT(body.size(), 44u + 2 * 44100 / 2) << "at least the half second of the sentence";
    EXPECT_EQ(body.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(spoken_stream::Le32(body, 24), 44100u) << "sample rate";
    EXPECT_EQ(spoken_stream::Le32(body, 40), body.size() - 44) << "data size";

    const std::string folder = recorder->folder;
    ASSERT_FALSE(folder.empty()) << "the recording was made in the recorder's folder";
    EXPECT_EQ(FileCount(folder), 0u) << "the raw recording is deleted once used";
    memory.reset();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the shut-down stops the recorder, whose folder goes";
}

} // namespace
