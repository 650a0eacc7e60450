// The translation client against the loopback HTTPS server: the exact
// request, the cache (in memory and in its file, escapes included), the
// kept-alive connection, failures and the pause after them, and the settings
// that keep it silent.
#include "../../core/log_capture.h"
#include "../service_test_server.h"

#include "core/crc32.h"
#include "core/file_trouble.h"
#include "core/http/http_response.h"
#include "core/log.h"
#include "services/service_endpoints.h"
#include "services/translation/translator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>

using service_test::Answer;
using service_test::SEEN_REQUEST;
using service_test::SERVICE_SERVER;
using service_test::SERVICE_SETTINGS_SCOPE;

namespace {

// Settings() spells the same key out as a literal, so the two have to change together. The request
// test compares the sent line with this one.
constexpr const char* kTestKey = "test-translation-key"; // the fixture's settings give it

// Reads in binary, so the "\r\n" line ends of a cache file reach the comparisons unchanged. A file
// that can't be opened gives an empty string, because an iterator on a failed stream already
// equals the end iterator.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text goes into the JSON as it is, with no escaping. A caller whose text holds a quote, a
// backslash or a line break has to pass it already escaped for JSON, as the round trip test does.
std::string TranslationBody(const std::string& text)
{
    return "{\"translations\":[{\"detected_source_language\":\"FR\",\"text\":\"" + text + "\"}]}";
}

// The request line of a head.
std::string RequestLine(const SEEN_REQUEST& request)
{
    return request.head.substr(0, request.head.find("\r\n"));
}

// Each test gets its own running server and its own cache path. The server gives every request the
// current status and body, whatever was asked, so tests tell a sent request from a cached answer
// by the request count, not by the answer.
struct Translator : ::testing::Test {
    SERVICE_SERVER peer;
    std::string cachePath;
    // Guards status and body: the server's handler reads them while answering, and a test may
    // change them between requests.
    std::mutex answerLock;
    std::string status = "HTTP/1.1 200 OK"; // of every answer
    std::string body = TranslationBody("summer");

    void SetUp() override
    {
        ASSERT_TRUE(peer.Start([this](const SEEN_REQUEST&, int32_t) {
            std::lock_guard<std::mutex> guard(answerLock);
            return Answer(status.c_str(), body);
        }));
        // mkstemp writes the chosen name into this array, so it can't be a string literal. The
        // file it creates is removed again at once: only the unique name is wanted, and a test
        // starts with no cache file at all.
        char name[] = "/tmp/brevanta_translator_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        std::remove(name);
        cachePath = std::string(name) + ".json";
    }
    void TearDown() override
    {
        // The result is ignored because a test that gave its translator no path leaves no such
        // file behind.
        std::remove(cachePath.c_str());
        // Tests that feed unreadable cache text leave renamed copies behind. Their names extend
        // the cache's own name, so removing cachePath alone would miss them.
        for (const std::string& aside : SetAside())
            std::remove(aside.c_str());
    }
    // The damaged cache files set aside beside the cache.
    std::vector<std::string> SetAside() const
    {
        std::vector<std::string> found;
        const std::filesystem::path cache(cachePath);
        // For a cache "x.json" this matches the names that start with "x.json.damaged-", so copies
        // that belong to another test's cache are not picked up.
        const std::string prefix = cache.filename().string() + ".damaged-";
        // With an error code the iterator doesn't throw. A directory that can't be opened yields
        // no entries, and the list stays empty.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(cache.parent_path(), ignored))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    // Counts from the next answer on and stays until changed again. The text is sent as the raw
    // body, so a test can also serve malformed JSON through it.
    void Answers(const char* statusLine, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(answerLock);
        status = statusLine;
        body = text;
    }
    void Translates(const std::string& text) { Answers("HTTP/1.1 200 OK", TranslationBody(text)); }
    std::string Settings() const
    {
        // The address ends in a slash here, while other tests give it without one. Both forms have
        // to lead to the same "/v2/translate" path, with no doubled slash.
        return "{TranslateUrl: \"" + peer.Url() + "/\", TranslateKey: \"test-translation-key\"}";
    }
};

} // namespace

TEST_F(Translator, SendsTheEscapedTextTargetFirstAndAsksOncePerKey)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    TRANSLATOR translator(cachePath.c_str());
    // The source text has one byte per letter: \xE9 is e acute. The request has to carry it as
    // UTF-8, so that byte becomes %C3%A9, and the apostrophe becomes %27.
    const char* first = translator.Translate("l'\xE9t\xE9", "FR", "EN");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "summer");
    ASSERT_EQ(peer.RequestCount(), 1u);
    const SEEN_REQUEST request = peer.Requests()[0];
    // "%3Afx" is ":fx" percent-encoded: the suffix is added to the key before the key is encoded.
    // The comparison covers the whole line, so the order of the fields and the HTTP version are
    // fixed too.
    EXPECT_EQ(RequestLine(request), std::string("GET /v2/translate?auth_key=") + kTestKey +
                                        "%3Afx&text=l%27%C3%A9t%C3%A9&target_lang=EN&source_lang=FR HTTP/1.0");
    EXPECT_NE(request.head.find("Connection: keep-alive\r\n"), std::string::npos);

    // Compares the pointers, not the characters: the repeated call has to hand out the very text
    // stored by the first one.
    EXPECT_EQ(translator.Translate("l'\xE9t\xE9", "FR", "EN"), first) << "the second call is answered by the cache";
    EXPECT_EQ(peer.RequestCount(), 1u);

    // The conversion goes one way only. The source is sent from its one-byte form, but the answer
    // comes back in the UTF-8 bytes the server gave, \xC3\xA9 for each e acute.
    Translates("l'\xC3\xA9t\xC3\xA9");
    EXPECT_STREQ(translator.Translate("l'\xE9t\xE9", "EN", "FR"), "l'\xC3\xA9t\xC3\xA9")
        << "swapped languages are another key";
    ASSERT_EQ(peer.RequestCount(), 2u);
    // The blank at the end of the pattern is the one before the HTTP version, so this also shows
    // that the source language is the last field.
    EXPECT_NE(RequestLine(peer.Requests()[1]).find("&target_lang=FR&source_lang=EN "), std::string::npos);
    EXPECT_EQ(peer.server.connections.load(), 1) << "one kept-alive connection for both texts";
}

TEST_F(Translator, TheCacheKeyIsTheCrcOfTheJoinedText)
{
    // The parts are joined with underscores as text, source, target. The order matters:
    // "chat_FR_EN" and "chat_EN_FR" are separate entries.
    EXPECT_EQ(TRANSLATOR::MakeCacheKey("chat", "FR", "EN"), Crc32("chat_FR_EN"));
    EXPECT_EQ(TRANSLATOR::MakeKeyText("chat", "FR", "EN"), "chat_FR_EN");
}

TEST_F(Translator, ANewTranslatorAnswersFromTheFile)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    {
        // The inner block ends the translator before the file is read, because it is its end that
        // writes the cache here, with no call to SaveCache.
        TRANSLATOR translator(cachePath.c_str());
        ASSERT_NE(translator.Translate("\xE9t\xE9", "FR", "EN"), nullptr);
    }
    // The key keeps its one-byte \xE9 in the file, unlike in the request, where it is UTF-8. A
    // file written in another encoding would no longer match the same text when loaded.
    EXPECT_EQ(ReadFile(cachePath), "{\r\n\t\"\xE9t\xE9_FR_EN\" : \"summer\"\r\n}") << "written when it ends";
    TRANSLATOR again(cachePath.c_str());
    EXPECT_STREQ(again.Translate("\xE9t\xE9", "FR", "EN"), "summer");
    // Still the one request of the first translator, so the second answer can only have come from
    // the file.
    EXPECT_EQ(peer.RequestCount(), 1u);
}

TEST_F(Translator, QuotesBackslashesAndLineBreaksRoundTripThroughTheFile)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    Translates("he said \\\"yes\\\" \\\\ then\\nno\\ttab");
    const char* text = "il a dit \"oui\" \\ puis\nnon";
    {
        TRANSLATOR translator(cachePath.c_str());
        ASSERT_STREQ(translator.Translate(text, "FR", "EN"), "he said \"yes\" \\ then\nno\ttab");
        EXPECT_EQ(translator.SaveCache(), 1);
    }
    const std::string file = ReadFile(cachePath);
    // The key needs escapes as much as the value does: a bare quote from the source text would end
    // the key early when the file is loaded.
    EXPECT_NE(file.find("\"il a dit \\\"oui\\\" \\\\ puis\\nnon_FR_EN\""), std::string::npos) << file;
    TRANSLATOR again(cachePath.c_str());
    EXPECT_STREQ(again.Translate(text, "FR", "EN"), "he said \"yes\" \\ then\nno\ttab");
    EXPECT_EQ(peer.RequestCount(), 1u);
}

TEST_F(Translator, TheFileInItsPlainFormLoads)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the translator opens the file.
    std::ofstream(cachePath, std::ios::binary) << "{\r\n\t\"chat_FR_EN\" : \"cat\",\r\n\t\"chien_FR_EN\" : \"dog\"\r\n}";
    TRANSLATOR translator(cachePath.c_str()); // no settings: nothing could be asked
    EXPECT_STREQ(translator.Translate("chat", "FR", "EN"), "cat");
    EXPECT_STREQ(translator.Translate("chien", "FR", "EN"), "dog");
    EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST_F(Translator, AnEmptyCacheIsWrittenAsBracesAndLoadsEmpty)
{
    {
        TRANSLATOR translator(cachePath.c_str());
    }
    EXPECT_EQ(ReadFile(cachePath), "{\r\n}");
    TRANSLATOR again(cachePath.c_str());
    EXPECT_EQ(again.cache.valueTexts.count, 0);
    // An empty file, text that is no JSON, a list instead of an object, and an object whose value
    // is no text: each has to load as an empty cache rather than stop the translator from being
    // built.
    for (const char* bad : {"", "not json", "[\"a\"]", "{a: {b: 1}}"}) {
        std::ofstream(cachePath, std::ios::binary | std::ios::trunc) << bad;
        TRANSLATOR other(cachePath.c_str());
        EXPECT_EQ(other.cache.valueTexts.count, 0) << "\"" << bad << "\"";
    }
}

TEST_F(Translator, FailuresGiveNullStoreNothingAndPauseTheClient)
{
    SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
    // The first two are refusals by status. The others arrive with status 200 but hold no usable
    // text: an empty list, an object where the list belongs, a number as the text, and no JSON at
    // all. A good status alone must not count as success.
    const struct {
        const char* status;
        const char* body;
    } cases[] = {
        {"HTTP/1.1 403 Forbidden", "{\"message\": \"Wrong key\"}"},
        {"HTTP/1.1 456 Quota Exceeded", "{\"message\": \"Quota\"}"},
        {"HTTP/1.1 200 OK", "{\"translations\": []}"},
        {"HTTP/1.1 200 OK", "{\"translations\": {\"text\": \"x\"}}"},
        {"HTTP/1.1 200 OK", "{\"translations\": [{\"text\": 12}]}"},
        {"HTTP/1.1 200 OK", "not json at all"},
    };
    TRANSLATOR translator(cachePath.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.body);
        Answers(c.status, c.body);
        const size_t before = peer.RequestCount();
        // Ends the pause left by the case before. Without this the call below would be answered
        // with null unasked, and the request count would not rise.
        translator.quietUntilMs = 0;
        EXPECT_EQ(translator.Translate("chat", "FR", "EN"), nullptr);
        EXPECT_EQ(peer.RequestCount(), before + 1);
        EXPECT_EQ(translator.cache.valueTexts.count, 0) << "nothing stored";
        // The end of the pause is measured against the current time, which has moved on since the
        // failure. The 5000 ms allow for a slow run between the two.
        EXPECT_GT(translator.quietUntilMs, HttpNowMs() + TRANSLATOR::kFailurePauseMs - 5000);
        // A different word on purpose: the pause covers the whole client, not just the text that
        // failed.
        EXPECT_EQ(translator.Translate("chien", "FR", "EN"), nullptr) << "paused: nothing asked";
        EXPECT_EQ(peer.RequestCount(), before + 1);
    }
    Translates("cat");
    translator.quietUntilMs = 0; // as 30 s later
    EXPECT_STREQ(translator.Translate("chat", "FR", "EN"), "cat") << "asked again after the pause";
}

TEST_F(Translator, NothingIsSentWithoutAddressToAnUntrustedPeerOrForAnOverlongText)
{
    {
        TRANSLATOR translator(nullptr); // no settings at all
        EXPECT_EQ(translator.Translate("chat", "FR", "EN"), nullptr);
        EXPECT_EQ(translator.Translate("chien", "FR", "EN"), nullptr);
        EXPECT_EQ(translator.missingUrlLogged, 1);
    }
    {
        // The certificate is trusted here, so a missing address is the only thing that can hold
        // the request back.
        SERVICE_SETTINGS_SCOPE settings("{TranslateKey: \"other-key\"}", &peer.certificate);
        TRANSLATOR translator(nullptr);
        EXPECT_EQ(translator.Translate("chat", "FR", "EN"), nullptr) << "a key alone sends nothing";
    }
    {
        // Passing no certificate leaves the server's own one untrusted. The connection is tried,
        // but it fails in the handshake, before a request with the key in it could be sent.
        SERVICE_SETTINGS_SCOPE settings(Settings(), nullptr);
        TRANSLATOR translator(nullptr);
        EXPECT_EQ(translator.Translate("chat", "FR", "EN"), nullptr) << "the certificate is not trusted";
        EXPECT_TRUE(peer.HandshakeFailed());
    }
    EXPECT_EQ(peer.RequestCount(), 0u);
    {
        SERVICE_SETTINGS_SCOPE settings(Settings(), &peer.certificate);
        TRANSLATOR translator(nullptr);
        // The limit counts bytes after the conversion to UTF-8, not letters. Each \xE9 grows to
        // two bytes, so 2049 letters make 4098 bytes and are refused, while the 2048 below make
        // 4096 and are sent.
        const std::string longText(2049, '\xE9'); // 4098 bytes in UTF-8
        EXPECT_EQ(translator.Translate(longText.c_str(), "FR", "EN"), nullptr);
        EXPECT_EQ(peer.RequestCount(), 0u);
        EXPECT_EQ(translator.quietUntilMs, 0) << "a refused text is no failure of the service";
        const std::string longest(2048, '\xE9');
        EXPECT_STREQ(translator.Translate(longest.c_str(), "FR", "EN"), "summer");
    }
}

TEST_F(Translator, TheSettingsKeyReplacesTheDefaultKey)
{
    SERVICE_SETTINGS_SCOPE settings("{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"abc\"}",
                                    &peer.certificate);
    TRANSLATOR translator(nullptr);
    ASSERT_NE(translator.Translate("chat", "FR", "EN"), nullptr);
    // rfind with position 0 can match only at the very start, so this checks a prefix. The pattern
    // goes on to "&text=" to show that nothing follows the suffix in the key's field.
    EXPECT_EQ(RequestLine(peer.Requests()[0]).rfind("GET /v2/translate?auth_key=abc%3Afx&text=chat&", 0), 0u);
}

TEST_F(Translator, ASaveThatCannotBeWrittenReturnsZero)
{
    // A regular file stands where the path needs a directory, so the save fails even for a user
    // whom file permissions would not stop.
    const std::string blocker = cachePath + ".file";
    std::ofstream(blocker) << "x";
    TRANSLATOR translator((blocker + "/TranslatorCache.json").c_str());
    EXPECT_EQ(translator.SaveCache(), 0);
    EXPECT_EQ(translator.saveFailureLogged, 1);
    EXPECT_EQ(translator.SaveCache(), 0);
    std::remove(blocker.c_str());
}

TEST_F(Translator, NoLogLineHoldsTheKeyOrTheAddressThatCarriesIt)
{
    // One sink gathers the lines of three failures: no settings, an untrusted certificate and a
    // refusal by the server. These are the paths on which a message might quote the address or the
    // key.
    SetLogSink(CaptureLog);
    {
        TRANSLATOR unset(nullptr);
        unset.Translate("chat", "FR", "EN");
    }
    {
        SERVICE_SETTINGS_SCOPE settings("{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"secret-key-42\"}",
                                        nullptr);
        TRANSLATOR untrusted(nullptr);
        untrusted.Translate("chat", "FR", "EN");
    }
    {
        SERVICE_SETTINGS_SCOPE settings("{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"secret-key-42\"}",
                                        &peer.certificate);
        Answers("HTTP/1.1 403 Forbidden", "{\"message\": \"Wrong key\"}");
        TRANSLATOR refused(nullptr);
        refused.Translate("chat", "FR", "EN");
    }
    SetLogSink(nullptr);
    std::lock_guard<std::mutex> guard(g_loggedLock);
    // Also shows that the capture works: on an empty log, the searches below for text that must be
    // absent would pass without proving anything.
    EXPECT_NE(g_logged.find("TranslateUrl"), std::string::npos) << "the missing address is told";
    EXPECT_EQ(g_logged.find("secret-key-42"), std::string::npos) << g_logged;
    EXPECT_EQ(g_logged.find("auth_key"), std::string::npos) << g_logged;
    EXPECT_EQ(g_logged.find("/v2/translate"), std::string::npos) << g_logged;
}

// A key travels only over TLS, to the address the user gave with it: an
// address that is not "https://" or that comes without its key leaves the
// service unused, with a line naming the setting at fault.
TEST_F(Translator, OnlyAnHttpsAddressWithItsKeyIsUsed)
{
    // A real listener that would answer with a valid translation. If the client did use a plain
    // address, the call would return text and the counters would rise, so the test can't pass
    // merely because nobody was listening.
    http_test::TEST_HTTP_SERVER plain;
    ASSERT_TRUE(plain.Start([](http_test::TEST_PEER& peer) {
        peer.ReadHead();
        peer.Write(Answer("HTTP/1.1 200 OK", TranslationBody("summer")));
    }));
    const std::string port = std::to_string(plain.Port());
    struct {
        const char* name;
        std::string settings;
        const char* setting; // named by the line
    } cases[] = {
        {"plain HTTP", "{TranslateUrl: \"http://127.0.0.1:" + port + "\", TranslateKey: \"k-1\"}", "TranslateUrl"},
        {"a bare host and port", "{TranslateUrl: \"127.0.0.1:" + port + "\", TranslateKey: \"k-1\"}", "TranslateUrl"},
        {"an upper-case scheme of plain HTTP",
         "{TranslateUrl: \"HTTP://127.0.0.1:" + port + "\", TranslateKey: \"k-1\"}", "TranslateUrl"},
        {"no key", "{TranslateUrl: \"" + peer.Url() + "\"}", "TranslateKey"},
    };
    for (const auto& c : cases) {
        SERVICE_SETTINGS_SCOPE settings(c.settings, &peer.certificate);
        {
            std::lock_guard<std::mutex> guard(g_loggedLock);
            // The captured text is global and outlives a test, so a setting named by an earlier
            // case would otherwise satisfy this one.
            g_logged.clear();
        }
        SetLogSink(CaptureLog);
        {
            TRANSLATOR translator(nullptr);
            EXPECT_EQ(translator.Translate("chat", "FR", "EN"), nullptr) << c.name;
        }
        SetLogSink(nullptr);
        std::lock_guard<std::mutex> guard(g_loggedLock);
        // Looks for the name with its quotes, as the message writes it.
        EXPECT_NE(g_logged.find(std::string("\"") + c.setting + "\""), std::string::npos) << c.name << ": " << g_logged;
        EXPECT_EQ(g_logged.find("k-1"), std::string::npos) << c.name << ": " << g_logged;
    }
    // Stopped before its counters are read, so that they no longer change.
    plain.Stop();
    EXPECT_EQ(plain.connections.load(), 0) << "nothing reached the plain server";
    EXPECT_EQ(plain.bytesIn.load(), 0);
    EXPECT_EQ(peer.RequestCount(), 0u) << "nothing was sent without a key";
}

// A refused address or key is told at start, naming the setting at fault,
// even when no request is ever made; settings left unset tell nothing.
TEST_F(Translator, RefusedServiceSettingsAreToldAtStart)
{
    struct {
        const char* name;
        std::string settings;
        const char* line; // the line that tells it, or null for none
    } cases[] = {
        {"plain HTTP speech", "{SttUrl: \"http://127.0.0.1:9\", SttKey: \"s-1\"}",
         "Speech to text: the address is not an \"https://\" address (\"SttUrl\")"},
        {"speech without its key", "{SttUrl: \"https://127.0.0.1:9\"}",
         "Speech to text: no key in the service settings (\"SttKey\")"},
        {"a speech key without address", "{SttKey: \"s-1\"}",
         "Speech to text: no address in the service settings (\"SttUrl\")"},
        {"plain HTTP translation", "{TranslateUrl: \"http://127.0.0.1:9\", TranslateKey: \"t-1\"}",
         "Translation: the address is not an \"https://\" address (\"TranslateUrl\")"},
        {"translation without its key", "{TranslateUrl: \"https://127.0.0.1:9\"}",
         "Translation: no key in the service settings (\"TranslateKey\")"},
        {"nothing set", "{}", nullptr},
        {"both services right",
         "{SttUrl: \"https://127.0.0.1:9\", SttKey: \"s-1\", TranslateUrl: \"https://127.0.0.1:9\", "
         "TranslateKey: \"t-1\"}",
         nullptr},
    };
    for (const auto& c : cases) {
        SERVICE_SETTINGS_SCOPE settings(c.settings, nullptr);
        {
            std::lock_guard<std::mutex> guard(g_loggedLock);
            g_logged.clear();
        }
        SetLogSink(CaptureLog);
        // The result counts the services refused. Each row has at most one at fault, hence 1 or 0
        // below, also where speech and translation are both set.
        const int32_t refused = LogRefusedServiceSettings();
        SetLogSink(nullptr);
        std::lock_guard<std::mutex> guard(g_loggedLock);
        EXPECT_EQ(refused, c.line ? 1 : 0) << c.name << ": " << g_logged;
        if (c.line) {
            EXPECT_NE(g_logged.find(c.line), std::string::npos) << c.name << ": " << g_logged;
        } else {
            // The whole captured text has to be empty: neither unset services nor well-formed ones
            // may add a line at start.
            EXPECT_EQ(g_logged, "") << c.name;
        }
        EXPECT_EQ(g_logged.find("s-1"), std::string::npos) << c.name << ": no key is logged";
        EXPECT_EQ(g_logged.find("t-1"), std::string::npos) << c.name << ": no key is logged";
    }
    EXPECT_EQ(peer.RequestCount(), 0u) << "telling sends nothing";
}

TEST_F(Translator, ASuffixOfTheKeyIsAddedOnlyWhenMissing)
{
    // Only a complete ":fx" at the end counts as the suffix. "abc:fx" is sent as it is, while
    // "abc:f" becomes "abc:f:fx", in the request "abc%3Af%3Afx".
    struct {
        const char* key;
        const char* sent;
    } cases[] = {
        {"abc", "auth_key=abc%3Afx&text="},
        {"abc:fx", "auth_key=abc%3Afx&text="},
        {"abc:f", "auth_key=abc%3Af%3Afx&text="},
        // Every value is percent-encoded: a '&', '=' or blank in the key
        // would otherwise end it and start other fields.
        {"a&b", "auth_key=a%26b%3Afx&text="},
        {"k=v", "auth_key=k%3Dv%3Afx&text="},
        {"two words", "auth_key=two%20words%3Afx&text="},
        {"x&text=evil", "auth_key=x%26text%3Devil%3Afx&text="},
    };
    for (const auto& c : cases) {
        SERVICE_SETTINGS_SCOPE settings("{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"" + c.key + "\"}",
                                        &peer.certificate);
        const size_t before = peer.RequestCount();
        TRANSLATOR translator(nullptr);
        ASSERT_NE(translator.Translate(c.key, "FR", "EN"), nullptr) << c.key;
        ASSERT_EQ(peer.RequestCount(), before + 1) << c.key;
        // The server keeps the requests of earlier cases, so the count taken before the call is
        // the index of this case's own request.
        const std::string line = RequestLine(peer.Requests()[before]);
        EXPECT_NE(line.find(c.sent), std::string::npos) << c.key << ": " << line;
    }
}

// A damaged cache is told (a line and a notice naming the file), what can be
// read of it is kept, and it is set aside before the save replaces it.
TEST_F(Translator, ADamagedCacheIsToldKeptAsideAndItsReadablePartKept)
{
    // Only entries read to their end survive. In "cut inside a value" the chat entry is complete
    // and kept, while the chien entry, broken off at "do", is dropped whole rather than kept as a
    // half translation.
    struct {
        const char* name;
        const char* text;
        const char* word; // a French word whose translation the file still gives, or null
        const char* kept; // its translation
        const char* saved; // the next save
    } cases[] = {
        {"cut inside a key", "{\"chien_FR_EN\":\"dog\",\"cha", "chien", "dog", "{\r\n\t\"chien_FR_EN\" : \"dog\"\r\n}"},
        {"cut after a complete entry", "{\"chat_FR_EN\" : \"cat\"", "chat", "cat", "{\r\n\t\"chat_FR_EN\" : \"cat\"\r\n}"},
        {"cut inside a value", "{\"chat_FR_EN\" : \"cat\",\r\n\t\"chien_FR_EN\" : \"do", "chat", "cat",
         "{\r\n\t\"chat_FR_EN\" : \"cat\"\r\n}"},
        {"an escaped quote in a kept entry", "{\"chat_FR_EN\" : \"c\\\"at\", \"x", "chat", "c\"at",
         "{\r\n\t\"chat_FR_EN\" : \"c\\\"at\"\r\n}"},
        {"a list, not an object", "[\"chat_FR_EN\", \"cat\"]", "chat", nullptr, "{\r\n}"},
        {"an entry that is no text", "{\"chat_FR_EN\" : \"cat\", \"chien_FR_EN\" : {\"x\" : 1}}", "chat", "cat",
         "{\r\n\t\"chat_FR_EN\" : \"cat\"\r\n}"},
    };
    // Static so that the sink below can reach it without a capture: a lambda that captures can't
    // be converted to a plain function pointer.
    static std::vector<std::string> notices;
    SetFileNoticeSink([](const char* text) { notices.emplace_back(text); });
    for (const auto& c : cases) {
        notices.clear();
        std::ofstream(cachePath, std::ios::binary | std::ios::trunc) << c.text;
        {
            // The block matters: loading tells of the damage, and the translator's end writes the
            // new file. The set-aside copy and the saved text are therefore checked after it.
            TRANSLATOR translator(cachePath.c_str()); // no settings: nothing is asked
            const char* known = translator.Translate(c.word, "FR", "EN");
            if (c.kept) {
                EXPECT_STREQ(known, c.kept) << c.name;
            } else {
                EXPECT_EQ(known, nullptr) << c.name;
            }
            ASSERT_EQ(notices.size(), 1u) << c.name;
            EXPECT_NE(notices[0].find(cachePath), std::string::npos) << c.name << ": " << notices[0];
        }
        const std::vector<std::string> aside = SetAside();
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(ReadFile(aside[0]), c.text) << c.name << ": the damaged file, as it was";
        EXPECT_EQ(ReadFile(cachePath), c.saved) << c.name;
        // Removed at once so that the next case again finds exactly one copy.
        std::remove(aside[0].c_str());
    }
    SetFileNoticeSink(nullptr);
    EXPECT_EQ(peer.RequestCount(), 0u);
}

// A Timeout that is no number of seconds is said once (by the setting's
// name), and the default is used.
TEST_F(Translator, ATimeoutThatIsNoNumberIsLogged)
{
    SERVICE_SETTINGS_SCOPE settings("{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"k\", Timeout: \"soon\"}",
                                    &peer.certificate);
    {
        std::lock_guard<std::mutex> guard(g_loggedLock);
        g_logged.clear();
    }
    SetLogSink(CaptureLog);
    // Asked twice on purpose: both calls have to fall back to the default, but the log may name
    // the setting only for one of them.
    EXPECT_EQ(ServiceTimeoutMs(), kDefaultServiceTimeoutMs);
    EXPECT_EQ(ServiceTimeoutMs(), kDefaultServiceTimeoutMs);
    SetLogSink(nullptr);
    std::lock_guard<std::mutex> guard(g_loggedLock);
    const size_t first = g_logged.find("\"Timeout\"");
    ASSERT_NE(first, std::string::npos) << g_logged;
    EXPECT_EQ(g_logged.find("\"Timeout\"", first + 1), std::string::npos) << "once: " << g_logged;
    // The message names the setting but must not repeat the value the user typed.
    EXPECT_EQ(g_logged.find("soon"), std::string::npos) << g_logged;
}
