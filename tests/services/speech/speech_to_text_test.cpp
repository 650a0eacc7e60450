// The speech-to-text exchange against the loopback HTTPS server: the exact
// request, the transcript's conversion and cut, the answers that give none,
// the retry of a lost connection, and the settings and certificate that keep
// a recording at home.
#include "../../core/log_capture.h"
#include "../service_test_server.h"

#include "core/http/http_auth.h"
#include "core/log.h"
#include "services/audio/wav_image.h"
#include "services/speech/speech_to_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using service_test::Answer;
using service_test::SEEN_REQUEST;
using service_test::SERVICE_SERVER;
using service_test::SERVICE_SETTINGS_SCOPE;

namespace {

constexpr const char* kTestKey = "test-speech-key"; // the fixture's settings give it

// The fields around the transcript are there to be skipped by the reader. The text is not escaped,
// so it must hold no quote or backslash.
std::string TranscriptBody(const std::string& transcript)
{
    return "{\"result_index\":0,\"results\":[{\"final\":true,\"alternatives\":[{\"confidence\":0.9,"
           "\"transcript\":\"" +
           transcript + "\"}]}]}";
}

// Lines of a head that start with name (case as sent).
int32_t CountLines(const std::string& head, const std::string& name)
{
    int32_t n = 0;
    // Looks behind each line break, so the request line itself is never counted. At the final
    // break at + 2 equals the head's length, which compare accepts as an empty rest. For "POST /
    // HTTP/1.1", "Content-Type: a" and an empty line, the name "Content-Type:" gives 1.
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2))
        if (head.compare(at + 2, name.size(), name) == 0)
            ++n;
    return n;
}

struct SpeechToText : ::testing::Test {
    SERVICE_SERVER peer;
    std::mutex answerLock;
    // The answers in turn; the last one repeats. "" ends the connection
    // after a part of a reply, with a reset.
    std::vector<std::string> answers{Answer("HTTP/1.1 200 OK", TranscriptBody("l'\xC3\xA9t\xC3\xA9 est l\xC3\xA0"))};
    // 4410 samples, 8820 bytes: a tenth of a second at the 44100 rate used for the expected WAV
    // below.
    std::vector<int16_t> samples = std::vector<int16_t>(4410, 1200);

    void SetUp() override
    {
        // index numbers the requests from 0 over the whole life of the server, not from the last
        // call of Answers(). With two answers, requests 0, 1 and 2 get answers 0, 1 and 1. The
        // list must hold at least one answer, or size() - 1 wraps around.
        ASSERT_TRUE(peer.Start([this](const SEEN_REQUEST&, int32_t index) {
            std::lock_guard<std::mutex> guard(answerLock);
            const std::string& answer = answers[std::min<size_t>(static_cast<size_t>(index), answers.size() - 1)];
            // The head promises 500 bytes and five follow, so the client has a valid status but a
            // body that ends too early.
            return answer.empty() ? std::string("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"res") : answer;
        }));
    }
    // A list of one works at any moment. A longer list plays from its start only if no request
    // came before, because the server's index is not reset.
    void Answers(std::vector<std::string> list)
    {
        std::lock_guard<std::mutex> guard(answerLock);
        answers = std::move(list);
    }
    std::string Settings() const { return "{SttUrl: \"" + peer.Url() + "\", SttKey: \"test-speech-key\"}"; }
    // The size is given in bytes, two per sample. Null stands for no transcript, and the tests
    // never free the text they get.
    const char* Transcribe()
    {
        return TranscribeSamples(reinterpret_cast<const uint8_t*>(samples.data()),
                                 static_cast<uint32_t>(samples.size() * 2));
    }
};

} // namespace

TEST_F(SpeechToText, SendsTheWavWithItsKeyAndOneContentTypeAndGivesTheTranscriptInWindows1252)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    const char* text = Transcribe();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "l'\xE9t\xE9 est l\xE0");
    ASSERT_EQ(peer.RequestCount(), 1u);
    const SEEN_REQUEST request = peer.Requests()[0];
    // The first line is compared whole, so a change of method, path or model shows at once.
    EXPECT_EQ(request.head.substr(0, request.head.find("\r\n")),
              "POST /speech-to-text/api/v1/recognize?model=fr-FR_BroadbandModel HTTP/1.1");
    char credentials[128];
    // Basic authentication carries the Base64 form of name:password; here the name is the fixed
    // word "apikey" and the password is the key from the settings.
    Base64Encode((std::string("apikey:") + kTestKey).c_str(), credentials, -1);
    // The line breaks on both sides make this match a complete header line and not the start of a
    // longer value.
    EXPECT_NE(request.head.find(std::string("\r\nAuthorization: Basic ") + credentials + "\r\n"), std::string::npos)
        << request.head;
    // Counted, because the search below would be content with one right line even if a second,
    // different content type were sent along.
    EXPECT_EQ(CountLines(request.head, "Content-Type:"), 1) << request.head;
    EXPECT_NE(request.head.find("\r\nContent-Type: audio/wav\r\n"), std::string::npos);

    // The expected body is built from the same samples with the same WAV builder, so every byte is
    // compared, header included.
    AUDIO::WAV_IMAGE image = AUDIO::BuildWav(samples.data(), static_cast<uint32_t>(samples.size()), 1, 44100);
    EXPECT_EQ(request.body, std::string(reinterpret_cast<const char*>(image.data), image.size)) << "the WAV image";
    // The image belongs to the caller, and the comparison above was its last use.
    AUDIO::FreeWav(&image);
}

TEST_F(SpeechToText, AnswersWithoutATranscriptGiveNothingAfterOneRequest)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    // The rows fail one step deeper each time along results, alternatives and transcript, then on
    // the type, the syntax and the status. The last row carries a perfectly readable transcript,
    // so it passes only if the status is checked too.
    const struct {
        const char* what;
        std::string answer;
    } cases[] = {
        {"empty results", Answer("HTTP/1.1 200 OK", "{\"result_index\":0,\"results\":[]}")},
        {"no alternatives", Answer("HTTP/1.1 200 OK", "{\"results\":[{\"final\":true}]}")},
        {"empty alternatives", Answer("HTTP/1.1 200 OK", "{\"results\":[{\"alternatives\":[]}]}")},
        {"no transcript", Answer("HTTP/1.1 200 OK", "{\"results\":[{\"alternatives\":[{\"confidence\":1}]}]}")},
        {"transcript not a text", Answer("HTTP/1.1 200 OK", "{\"results\":[{\"alternatives\":[{\"transcript\":[]}]}]}")},
        {"malformed JSON", Answer("HTTP/1.1 200 OK", "{\"results\":[{\"alternatives\":[{\"transcript\":\"x\"")},
        {"401", Answer("HTTP/1.1 401 Unauthorized", "{\"code\":401,\"error\":\"Unauthorized\"}")},
        {"500 with a transcript", Answer("HTTP/1.1 500 Internal Server Error", TranscriptBody("faux"))},
    };
    for (const auto& c : cases) {
        Answers({c.answer});
        // The server keeps counting over the rows, so each row compares with its own starting
        // point.
        const size_t before = peer.RequestCount();
        EXPECT_EQ(Transcribe(), nullptr) << c.what;
        EXPECT_EQ(peer.RequestCount(), before + 1) << c.what << ": one request, no retry";
    }
}

TEST_F(SpeechToText, AConnectionLostMidReplyIsRetriedOnce)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    // The first request meets the reply that breaks off, the second a whole one; the caller sees
    // just the good transcript.
    Answers({"", Answer("HTTP/1.1 200 OK", TranscriptBody("bonjour"))});
    EXPECT_STREQ(Transcribe(), "bonjour");
    EXPECT_EQ(peer.RequestCount(), 2u);
    // Now each request breaks off. The call must give up after its second attempt, so the count
    // rises by exactly 2.
    Answers({""});
    const size_t before = peer.RequestCount();
    EXPECT_EQ(Transcribe(), nullptr);
    EXPECT_EQ(peer.RequestCount(), before + 2) << "retried once, no more";
}

TEST_F(SpeechToText, ALongTranscriptIsCutToTheBuffer)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    // The cut is measured in converted characters, not in UTF-8 bytes. The second text is 30000
    // bytes long but 15000 characters, and must still fill the buffer; a cut made before the
    // conversion would leave about half. One byte is kept for the terminator, and the third text
    // fits exactly and loses nothing.
    const struct {
        std::string utf8;
        std::string expected;
    } cases[] = {
        {std::string(20000, 'a'), std::string(kTranscriptBytes - 1, 'a')},
        {[] {
             std::string s;
             for (int i = 0; i < 15000; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         std::string(kTranscriptBytes - 1, '\xE9')},
        {std::string(kTranscriptBytes - 1, 'b'), std::string(kTranscriptBytes - 1, 'b')},
    };
    for (const auto& c : cases) {
        Answers({Answer("HTTP/1.1 200 OK", TranscriptBody(c.utf8))});
        const char* text = Transcribe();
        ASSERT_NE(text, nullptr) << c.utf8.size();
        // Compared whole, reported by length only: the texts are long.
        EXPECT_EQ(std::strlen(text), c.expected.size()) << c.utf8.size() << " bytes";
        EXPECT_TRUE(std::string(text) == c.expected) << c.utf8.size() << " bytes";
    }
}

TEST_F(SpeechToText, NothingIsSentWithoutAddressOrToAnUntrustedPeer)
{
    {
        // A key without an address: there is nowhere to send to, so no connection is expected.
        SERVICE_SETTINGS_SCOPE settings("{SttKey: \"abc\"}", &peer.certificate);
        EXPECT_EQ(Transcribe(), nullptr);
    }
    {
        // Address and key are right, but without the server's certificate in the settings the
        // client has no reason to accept the peer, and the TLS handshake has to fail.
        SERVICE_SETTINGS_SCOPE settings(Settings(), nullptr);
        EXPECT_EQ(Transcribe(), nullptr);
        EXPECT_TRUE(peer.HandshakeFailed()) << "the peer was met, and refused";
    }
    EXPECT_EQ(peer.RequestCount(), 0u);
    // Stronger than the request count, which would miss a request that arrived in part.
    EXPECT_EQ(peer.server.bytesIn.load(), 0) << "not a byte of a recording left";
}

TEST_F(SpeechToText, AFileIsReadWholeAndAMissingOneGivesNothing)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    char name[] = "/tmp/brevanta_recording_XXXXXX";
    // mkstemp creates and opens the file. The descriptor is closed at once because the stream
    // below opens the file again by name.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(samples.data()),
                                                static_cast<std::streamsize>(samples.size() * 2));
    EXPECT_STREQ(TranscribeRecordingFile(name), "l'\xE9t\xE9 est l\xE0");
    // The file holds bare samples; the 44 bytes added in front are the WAV header, so 44 + 8820 =
    // 8864.
    EXPECT_EQ(peer.Requests()[0].body.size(), 44 + samples.size() * 2);
    std::remove(name);
    // The file is gone now: the call gives null, and the unchanged count below shows that not even
    // an empty recording was sent.
    EXPECT_EQ(TranscribeRecordingFile(name), nullptr);
    EXPECT_EQ(peer.RequestCount(), 1u);
}

TEST_F(SpeechToText, ACancelledExchangeSendsNothing)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    SPEECH_CANCEL cancel;
    // Cancelled before the exchange starts, so the flag must be looked at before the first send
    // and not just while waiting for the answer.
    cancel.Cancel();
    EXPECT_EQ(TranscribeSamples(reinterpret_cast<const uint8_t*>(samples.data()),
                                static_cast<uint32_t>(samples.size() * 2), &cancel),
              nullptr);
    EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST_F(SpeechToText, NoLogLineHoldsTheKey)
{
    SetLogSink(CaptureLog);
    Transcribe(); // no address
    {
        // Without the certificate the peer is refused. The calls in this test walk through
        // different failures, since those are the moments when something is logged.
        SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"secret-key-42\"}", nullptr);
        EXPECT_EQ(Transcribe(), nullptr);
    }
    {
        SERVICE_SETTINGS_SCOPE settings("{SttUrl: \"" + peer.Url() + "\", SttKey: \"secret-key-42\"}",
                                        &peer.certificate);
        // The server is accepted this time and the key really goes out, then is answered with a
        // 401.
        Answers({Answer("HTTP/1.1 401 Unauthorized", "{\"error\":\"Unauthorized\"}")});
        EXPECT_EQ(Transcribe(), nullptr);
        EXPECT_EQ(TranscribeRecordingFile("/nonexistent/brevanta/recording"), nullptr);
    }
    SetLogSink(nullptr);
    std::lock_guard<std::mutex> guard(g_loggedLock);
    EXPECT_EQ(g_logged.find("secret-key-42"), std::string::npos) << g_logged;
    char encoded[64];
    // The key also travels in its Base64 form, which anybody can turn back, so that form must be
    // absent from the log as well. 20 characters give 28, which fits the 64 bytes.
    Base64Encode("apikey:secret-key-42", encoded, -1);
    EXPECT_EQ(g_logged.find(encoded), std::string::npos) << g_logged;
}

// A recording and its key travel only over TLS, to the address given with
// the key: a plain or bare address, or an address without a key, sends
// nothing anywhere.
TEST_F(SpeechToText, OnlyAnHttpsAddressWithItsKeyIsUsed)
{
    http_test::TEST_HTTP_SERVER plain;
    // Answers properly, so a request sent here by mistake would complete and be counted instead of
    // stalling the test.
    ASSERT_TRUE(plain.Start([](http_test::TEST_PEER& peer) {
        peer.ReadHead();
        peer.Write(Answer("HTTP/1.1 200 OK", "{}"));
    }));
    const std::string port = std::to_string(plain.Port());
    // One thing is wrong in each row: the plain scheme, no scheme at all, and a good HTTPS address
    // without a key.
    const std::string cases[] = {
        "{SttUrl: \"http://127.0.0.1:" + port + "\", SttKey: \"k-1\"}",
        "{SttUrl: \"127.0.0.1:" + port + "\", SttKey: \"k-1\"}",
        "{SttUrl: \"" + peer.Url() + "\"}",
    };
    for (const std::string& settingsText : cases) {
        SERVICE_SETTINGS_SCOPE settings(settingsText, &peer.certificate);
        EXPECT_EQ(Transcribe(), nullptr) << settingsText;
    }
    // Stopped before the counters are read, so they can no longer change.
    plain.Stop();
    EXPECT_EQ(plain.connections.load(), 0) << "nothing reached the plain server";
    EXPECT_EQ(plain.bytesIn.load(), 0);
    EXPECT_EQ(peer.RequestCount(), 0u) << "nothing was sent without a key";
}
