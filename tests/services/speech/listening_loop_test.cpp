// The listening loop on a memory with the audio option: its recorder opens
// through a capture backend without sound card, and the test queues finished
// recordings as the recorder does. Each recording is consumed once and its
// file deleted; only with "bSTT" on, recording allowed and the memory running
// does it reach the speech server, and its transcript the memory's
// input-text callback, under the memory lock. The memory's shut-down stops
// the loop.
#include "../../core/log_capture.h"
#include "../audio/fake_capture_backend.h"
#include "../heard_input.h"
#include "../service_test_server.h"
#include "speech_memory.h"

#include "core/log.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_speech.h"
#include "memory_ui/main_tool_window.h"
#include "platform/file_system.h"
#include "services/audio/audio_in.h"
#include "services/audio/recorder.h"
#include "services/speech/listening_loop.h"
#include "shell/ui/toasts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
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

// Polls rather than waits on a signal, because the listening loop works on its own thread and the
// test sees just its effects. The condition is tested before the clock, so even ms = 0 gives it
// one look. The condition runs on the test's thread.
template <typename F>
bool WaitFor(F condition, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        // A timeout gives false instead of failing the test here, so the caller chooses between
        // EXPECT and ASSERT and adds its own message.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct ListeningLoop : ::testing::Test {
    // Declared before the memory so that it is destroyed after it: the recorder held by the
    // memory's speech record goes through this backend until the memory ends.
    FAKE_CAPTURE_BACKEND backend;
    SERVICE_SERVER peer;
    // Guards transcript, which the server's answer callback reads while a test may be replacing it
    // through Transcribes().
    std::mutex answerLock;
    // UTF-8, as it goes into the JSON body: the accented letters take two bytes each, C3 A9 and C3
    // A0.
    std::string transcript = "l'\xC3\xA9t\xC3\xA9 est l\xC3\xA0";
    std::unique_ptr<MEMORY> memory;
    // Borrowed from the memory, as is recorder below. The fixture frees neither, and a test that
    // resets the memory must not use them afterwards.
    MEMORY_SPEECH_t* speech = nullptr;
    AUDIO::RECORDER* recorder = nullptr;
    std::string folder;
    // Gives each recording of a test its own name, rec0, rec1 and so on, so that Consumed() on one
    // path cannot be answered by the deletion of another.
    int32_t fileNumber = 0;

    void SetUp() override
    {
        // Must come before StartListeningLoop, which opens the capture device; set later, the open
        // would go to whatever backend was in place.
        platform::SetAudioCaptureBackend(&backend);
        // The request is ignored and each one gets the current transcript. The text is pasted into
        // the JSON without escaping, so a transcript with a quote or a backslash would make the
        // body malformed.
        ASSERT_TRUE(peer.Start([this](const SEEN_REQUEST&, int32_t) {
            std::lock_guard<std::mutex> guard(answerLock);
            return Answer("HTTP/1.1 200 OK",
                          "{\"results\":[{\"alternatives\":[{\"transcript\":\"" + transcript + "\"}]}]}");
        }));
        // What the callback heard is kept outside the fixture, so the texts of an earlier test
        // would otherwise count in this one.
        heard_input::Clear();
        memory = MakeSpeechMemory("Listening");
        // The option has to be on before the start: without it StartListeningLoop gives 0 and
        // makes no recorder, as a test below checks.
        memory->options |= kMemoryOptionAudio;
        memory->ExchangeInputCallback(OnInput);
        ASSERT_EQ(StartListeningLoop(memory.get()), 1);
        speech = GetMemorySpeech(memory.get(), false);
        ASSERT_NE(speech, nullptr);
        recorder = speech->recorder;
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->pushToTalkKey.load(), 145u) << "Scroll Lock";
        EXPECT_EQ(recorder->WaitForDevice(5000), 0);
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/brevanta_loop_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // The memory goes first because its end stops the loop and closes the device through the
        // backend, which must still be set at that point. After a test that has already reset the
        // memory this does nothing.
        memory.reset();
        platform::SetAudioCaptureBackend(nullptr);
        // On POSIX a directory is removed this way only when it is empty, so a recording that was
        // not consumed leaves its folder behind. The result is ignored.
        std::remove(folder.c_str());
    }

    // Applies to the answers given from now on, so call it before Queue(); otherwise the loop may
    // already have fetched the old text.
    void Transcribes(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(answerLock);
        transcript = text;
    }
    // A finished recording of a short tone, queued as the recorder queues one.
    std::string Queue()
    {
        const std::string path = folder + "/rec" + std::to_string(fileNumber++);
        // 2048 samples of 16 bits, thus 4096 bytes, written raw with no header.
        std::vector<int16_t> tone(2048, 900);
        // The stream is a temporary, closed at the end of this statement. The file is therefore
        // complete on disk before its path enters the queue.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 2));
        {
            // The loop takes entries from this queue on its own thread, hence the lock. The inner
            // block releases it before the event is set, so the woken loop does not run straight
            // into a held lock.
            CS_GUARD guard(recorder->outFileCs);
            // The queue holds bare pointers, so the entry needs a copy that outlives path. It
            // passes to whoever takes it from the queue; the test does not free it. The extra byte
            // is the terminator.
            char* owned = new char[path.size() + 1];
            std::memcpy(owned, path.c_str(), path.size() + 1);
            *recorder->finishedQueue.Push() = owned;
        }
        // Set after the push, so that a loop woken by the event finds the entry.
        recorder->recordingQueued.Set();
        return path;
    }
    // Looks at the file alone. It says nothing of whether the recording was sent or heard, which
    // the tests check separately.
    bool Consumed(const std::string& path)
    {
        return WaitFor([&] { return platform::GetPathKind(path.c_str(), false) == platform::PATH_KIND::kMissing; });
    }
    size_t Heard() { return heard_input::Count(); }
};

} // namespace

TEST_F(ListeningLoop, ATranscriptReachesTheCallbackInWindows1252UnderTheLock)
{
    SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"test-speech-key\"}", &peer.certificate);
    // Speech-to-text starts switched off, so a test that expects a transcript has to turn it on
    // before it queues.
    speech->stt.store(1);
    const std::string path = Queue();
    // An ASSERT, because the code below reads element 0 of what was heard, which does not exist if
    // the callback never ran.
    ASSERT_TRUE(WaitFor([&] { return Heard() == 1; }));
    EXPECT_TRUE(Consumed(path)) << "the raw file is deleted";
    heard_input::HEARD& heard = heard_input::Heard();
    std::lock_guard<std::mutex> guard(heard.lock);
    // The conversion turns two UTF-8 bytes into one: C3 A9 becomes E9 and C3 A0 becomes E0.
    EXPECT_EQ(heard.texts[0], "l'\xE9t\xE9 est l\xE0");
    EXPECT_TRUE(heard.locked[0]) << "the callback runs under the memory lock";
    EXPECT_EQ(peer.RequestCount(), 1u);
}

TEST_F(ListeningLoop, TheMemoryToolSwitchesTheRecorderThroughTheSpeechRecord)
{
    ASSERT_NE(speech->recorderFlags, nullptr);
    ASSERT_NE(speech->pushToTalkKey, nullptr);
    EXPECT_TRUE(speech->recorderFlags->load() & kSpeechRecordingAllowed) << "recording allowed from the start";
    // Clears the one bit and leaves the other flags as they are. The change must show through
    // recorder->IsAllowed(), which proves that the speech record points at the recorder's own
    // flags and not at a copy.
    speech->recorderFlags->fetch_and(~kSpeechRecordingAllowed);
    EXPECT_FALSE(recorder->IsAllowed());
    // The same check for the key: SetUp read 145 from the recorder, and the 0 stored through the
    // speech record must now be read there.
    speech->pushToTalkKey->store(0);
    EXPECT_EQ(recorder->pushToTalkKey.load(), 0u);
    EXPECT_EQ(speech->stt.load(), 0) << "bSTT is off until the user turns it on";
}

TEST_F(ListeningLoop, RecordingsAreDroppedUnsentWhenSwitchedOffNotAllowedOrPaused)
{
    SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"test-speech-key\"}", &peer.certificate);
    // Each row breaks one of the three conditions and keeps the other two, so a drop can be put
    // down to that condition alone.
    const struct {
        const char* what;
        int32_t stt;
        bool allowed;
        bool paused;
    } cases[] = {
        {"bSTT off", 0, true, false},
        {"recording not allowed", 1, false, false},
        {"memory paused", 1, true, true},
    };
    for (const auto& c : cases) {
        speech->stt.store(c.stt);
        recorder->SetAllowed(c.allowed);
        // The state is set before the recording is queued; the other way round, the loop could
        // take it while the memory still ran and send it.
        memory->SetPaused(c.paused ? 1 : 0);
        const std::string path = Queue();
        // Waited for before the memory resumes, for the same reason: a recording still in the
        // queue at that moment would meet a running memory.
        EXPECT_TRUE(Consumed(path)) << c.what << ": the recording is dropped";
        memory->SetPaused(0);
    }
    // From here all three conditions hold, so a recording that had been held back instead of
    // dropped would now go out.
    speech->stt.store(1);
    recorder->SetAllowed(true);
    // Something that must not happen cannot be waited for, so the loop gets a fixed time in which
    // a late request would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(peer.RequestCount(), 0u) << "a dropped recording is never sent, even once the memory resumes";
    EXPECT_EQ(Heard(), 0u);
}

TEST_F(ListeningLoop, ATranscriptNeverReadsAsRelationNotation)
{
    SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"test-speech-key\"}", &peer.certificate);
    speech->stt.store(1);
    // The leading blank matters: the mark has to be found behind it, not just at the very first
    // character.
    Transcribes(" <moi, aimer, toi>");
    Queue();
    ASSERT_TRUE(WaitFor([&] { return Heard() == 1; }));
    heard_input::HEARD& heard = heard_input::Heard();
    std::lock_guard<std::mutex> guard(heard.lock);
    // One character is gone, the opening mark. The blank before it, the commas and the closing
    // mark stay as spoken.
    EXPECT_EQ(heard.texts[0], " moi, aimer, toi>");
    EXPECT_FALSE(IsRelationNotation(heard.texts[0].c_str()));
}

TEST_F(ListeningLoop, WithoutACallbackOrAnAddressTheRecordingStillGoes)
{
    speech->stt.store(1);
    {
        // No address: nothing sent.
        const std::string path = Queue();
        EXPECT_TRUE(Consumed(path));
    }
    // Opened after the first recording is gone, so that one cannot have seen this address.
    SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"test-speech-key\"}", &peer.certificate);
    EXPECT_EQ(peer.RequestCount(), 0u);
    // Without a callback the recording is still sent, as the request count below shows; its
    // transcript just has nowhere to go, and the file is deleted all the same.
    memory->ExchangeInputCallback(nullptr);
    const std::string path = Queue();
    EXPECT_TRUE(Consumed(path));
    EXPECT_TRUE(WaitFor([&] { return peer.RequestCount() == 1; }));
    EXPECT_EQ(Heard(), 0u);
}

TEST_F(ListeningLoop, TheMemorysShutDownStopsTheLoopAndTheRecorder)
{
    // Taken beforehand, so that the comparison below counts just the closes made by the shut-down.
    const int32_t closesBefore = backend.closes;
    const auto start = std::chrono::steady_clock::now();
    memory.reset();
    // Bounds the time as well as the result: a loop that slept on instead of being woken by the
    // shut-down would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_GT(backend.closes, closesBefore) << "the device is closed";
}

TEST(ListeningLoopSetUp, WithoutTheAudioOptionOnlyTheModelsAreMade)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("NoAudio");
    EXPECT_EQ(StartListeningLoop(memory.get()), 0);
    // The memory's start made the built-in models; the loop asks for them
    // and makes no second set.
    EXPECT_GE(memory->GetTableFor(g_TalModelType)->elements.count, 1) << "the default model";
    // An exact count, because a second set would show here as 6. The default model above is
    // checked with a lower bound, which would not reveal a duplicate.
    EXPECT_EQ(memory->GetTableFor(g_TalModelStructureType)->elements.count, 3) << "the built-in structures, once";
    EXPECT_EQ(GetMemorySpeech(memory.get(), false), nullptr) << "no recorder, no thread";
}

// The rows fix the rule: blanks at the start are passed over and kept, the opening marks that
// follow are removed, and the first other character ends the work. So "  <<x" becomes "  x", while
// "a <b>" starts with a letter and stays whole.
TEST(ListeningLoopSetUp, KeepAsSpokenTextTakesOutLeadingMarks)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"bonjour", "bonjour"}, {"<a,b,c>", "a,b,c>"}, {"  <<x", "  x"}, {"<", ""}, {"", ""}, {"a <b>", "a <b>"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        KeepAsSpokenText(text.data());
        // The text is shortened in place inside the string's buffer, and the string's own size
        // does not follow. Comparing up to the terminator is therefore required; == on the
        // std::string would also see the old tail.
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
}

TEST(ListeningLoopWithoutDevice, TheFailureIsToldAndNeitherRecorderNorLoopStarts)
{
    struct {
        const char* name;
        platform::AUDIO_OPEN_RESULT refusal;
        int32_t code; // the capture layer's code of the refusal, whose text is the reason
    } cases[] = {
        {"the system refuses the device", platform::AUDIO_OPEN_FAILED, AUDIOIN_OPEN_FAILED},
        {"no such device", platform::AUDIO_OPEN_BAD_DEVICE, AUDIOIN_INVALID_DEVICE},
    };
    for (const auto& c : cases) {
        FAKE_CAPTURE_BACKEND backend;
        backend.openResult = c.refusal;
        backend.deviceCount = 0;
        platform::SetAudioCaptureBackend(&backend);
        ClearToasts();
        {
            // The captured log is shared by the test program and written by the sink, so it is
            // emptied under its lock; lines of the previous case would otherwise satisfy the
            // search below.
            std::lock_guard<std::mutex> guard(g_loggedLock);
            g_logged.clear();
        }
        SetLogSink(CaptureLog);
        std::unique_ptr<MEMORY> memory = MakeSpeechMemory("NoDevice");
        memory->options |= kMemoryOptionAudio;

        EXPECT_EQ(StartListeningLoop(memory.get()), 0) << c.name << ": no listening thread";
        // Capture ends here, so the log examined below holds what the start wrote and nothing from
        // the checks.
        SetLogSink(nullptr);

        MEMORY_SPEECH_t* speech = GetMemorySpeech(memory.get(), false);
        ASSERT_NE(speech, nullptr) << c.name;
        EXPECT_EQ(speech->recorder, nullptr) << c.name << ": no recorder kept";
        EXPECT_EQ(speech->recorderFlags, nullptr) << c.name;
        EXPECT_EQ(speech->listeningLoop, nullptr) << c.name << ": no loop";
        // One attempt: a refused device is not tried again.
        EXPECT_EQ(backend.opens, 1) << c.name;
        // The flag is checked before the text is read, since captureFailure has a meaning only
        // once the flag is 1.
        ASSERT_EQ(speech->captureFailed.load(), 1) << c.name;
        const std::string told = speech->captureFailure;
        EXPECT_NE(told.find("\"default\""), std::string::npos) << c.name << ": names the device: " << told;
        EXPECT_NE(told.find(AudioIn_GetErrorText(c.code)), std::string::npos) << c.name << ": says why: " << told;
        // Told in the log and in a toast.
        EXPECT_NE(g_logged.find(told + "\n"), std::string::npos) << c.name << ": " << g_logged;
        // Exactly one, which needs the ClearToasts() above: toasts outlive the memory and would
        // add up over the cases.
        ASSERT_EQ(ToastCount(), 1) << c.name;
        TOAST_t toast;
        ASSERT_TRUE(GetToast(0, &toast));
        EXPECT_EQ(told, toast.text) << c.name;
        // The memory tool shows the state instead of the switches.
        MEMORY_AUDIO_SWITCHES switches;
        ASSERT_NE(MainToolHooks().audioSwitches, nullptr);
        ASSERT_TRUE(MainToolHooks().audioSwitches(memory.get(), &switches)) << c.name;
        EXPECT_EQ(switches.recorderFlags, nullptr) << c.name;
        ASSERT_NE(switches.unavailable, nullptr) << c.name;
        EXPECT_EQ(told, switches.unavailable) << c.name;

        // Same order as in TearDown. The backend is a local of this pass, so the memory must be
        // gone and the pointer withdrawn before it dies.
        memory.reset();
        platform::SetAudioCaptureBackend(nullptr);
        ClearToasts();
    }
}
