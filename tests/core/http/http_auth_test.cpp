// Authorization lines, encoders, the CONNECT tunnel with its Basic challenge
// and credential prompt, and the proxy configuration file.
#include "core/http/http_auth.h"
#include "core/http/http_request.h"
#include "http_test_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using http_test::Reply;
using http_test::TEST_HTTP_SERVER;
using http_test::TEST_PEER;

namespace {

std::string Decode64(const std::string& text)
{
    uint8_t out[1024];
    int32_t n = Base64Decode(text.c_str(), out, 1, 0);
    return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

std::string Lines(HTTP_REQUEST& request, int* result = nullptr)
{
    char output[HTTP_AUTH_SIZE];
    int r = request.AuthHeaders(output, sizeof(output));
    if (result)
        *result = r;
    return output;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(HttpEncoders, PercentEncode)
{
    struct {
        const char* text;
        int spaceAsPercent;
        const char* expected;
    } cases[] = {
        {"a b", 0, "a+b"}, {"a b", 1, "a%20b"}, {"\xE9", 0, "%E9"}, {"Az09-_.~", 0, "Az09-_.~"},
        {"a&b=c/d", 1, "a%26b%3Dc%2Fd"}, {"", 0, ""},
    };
    for (const auto& c : cases) {
        char output[64];
        int32_t n = PercentEncode(output, c.text, c.spaceAsPercent);
        EXPECT_STREQ(output, c.expected) << c.text;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expected))) << c.text;
    }
}

TEST(HttpEncoders, Base64RoundTrips)
{
    struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"apikey:secret", "YXBpa2V5OnNlY3JldA=="},
    };
    for (const auto& c : cases) {
        char encoded[64];
        EXPECT_EQ(Base64Encode(c.text, encoded, -1), static_cast<int32_t>(std::strlen(c.encoded))) << c.text;
        EXPECT_STREQ(encoded, c.encoded) << c.text;
        EXPECT_EQ(Decode64(encoded), c.text) << c.text;
    }
    // The URL-safe alphabet, and a bounded output.
    const uint8_t bytes[] = {0xFB, 0xFF, 0xBF};
    char standard[8];
    Base64Encode(bytes, standard, 3);
    EXPECT_STREQ(standard, "+/+/");
    uint8_t out[8] = {};
    EXPECT_EQ(Base64Decode("-_-_", out, 0, sizeof(out)), 3);
    EXPECT_EQ(std::memcmp(out, bytes, 3), 0);
    uint8_t two[2] = {};
    EXPECT_EQ(Base64Decode("Zm9vYmFy", two, 1, 2), 2);
}

TEST(HttpAuthLines, Kinds)
{
    struct {
        const char* name;
        int32_t authType;
        int32_t proxyType;
        const char* scheme;
        const char* expected;
    } cases[] = {
        {"none", NO_AUTH, NO_PROXY, nullptr, ""},
        {"basic", BASIC_AUTH, NO_PROXY, nullptr, "Authorization: Basic YXBpa2V5OnMzY3JldA==\r\n"},
        {"ntlm", NTML_AUTH, NO_PROXY, nullptr, "Proxy-Authorization: NTLM apikey\r\n"},
        {"proxy basic", BASIC_PROXY_AUTH, NO_PROXY, nullptr, "Proxy-Authorization: Basic YXBpa2V5OnMzY3JldA==\r\n"},
        {"proxy basic through a tunnel", BASIC_PROXY_AUTH, CONNECT_PROXY, nullptr, ""},
        {"bearer", TOKEN_AUTH, NO_PROXY, nullptr, "Authorization: Bearer tok\r\n"},
        {"custom scheme", TOKEN_AUTH, NO_PROXY, "Token", "Authorization: Token tok\r\n"},
        {"unknown kind", 9, NO_PROXY, nullptr, ""},
    };
    for (const auto& c : cases) {
        HTTP_REQUEST request;
        std::snprintf(request.login, sizeof(request.login), "apikey");
        std::snprintf(request.password, sizeof(request.password), "s3cret");
        request.authType = c.authType;
        request.proxyType = c.proxyType;
        request.authToken = "tok";
        request.authScheme = c.scheme;
        int result = 0;
        EXPECT_EQ(Lines(request, &result), c.expected) << c.name;
        EXPECT_EQ(result, 1) << c.name;
    }
}

TEST(HttpAuthLines, OAuth)
{
    HTTP_PARAM params[] = {{"status", "hello world"}, {"a", "1"}};
    HTTP_REQUEST request;
    request.method = HTTP_POST;
    request.url = "https://api.example/1/update?x=1";
    request.authType = OAUTH_AUTH;
    request.oauthConsumerKey = "key";
    request.oauthConsumerSecret = "secret";
    for (const HTTP_PARAM& p : params)
        *request.oauthParams.Push() = p;
    std::string first = Lines(request);
    ASSERT_EQ(first.rfind("Authorization: OAuth oauth_consumer_key=\"key\",oauth_signature_method=\"HMAC-SHA256\","
                          "oauth_timestamp=\"",
                          0),
              0u)
        << first;
    EXPECT_NE(first.find("oauth_version=\"1.0\",oauth_signature=\""), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 3), "\"\r\n");
    // The body holds the extra parameters in their own order.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.body), static_cast<size_t>(request.bodyLength)),
              "status=hello world\r\na=1");
    // Two requests within one second still carry nonces of their own.
    std::string second = Lines(request);
    auto nonce = [](const std::string& line) {
        size_t at = line.find("oauth_nonce=\"") + 13;
        return line.substr(at, line.find('"', at) - at);
    };
    EXPECT_NE(nonce(first), nonce(second));
    EXPECT_EQ(nonce(first).size(), 32u);
    // Another signature method is refused and the head is not built.
    request.oauthSignatureMethod = 1;
    int result = 1;
    Lines(request, &result);
    EXPECT_EQ(result, 0);
    char host[256];
    char head[HTTP_HEAD_SIZE];
    int32_t length;
    EXPECT_EQ(request.BuildHead(host, head, &length), 0);
}

namespace {

int g_prompts = 0;
int PromptGood(HTTP_REQUEST* request)
{
    ++g_prompts;
    std::snprintf(request->login, sizeof(request->login), "user");
    std::snprintf(request->password, sizeof(request->password), "pass");
    return 1;
}
int PromptNothing(HTTP_REQUEST*)
{
    ++g_prompts;
    return 0;
}

// A proxy that answers CONNECT with the given statuses in turn (the last one
// repeats); after a 200 it serves the tunnelled request itself.
struct FAKE_PROXY {
    std::vector<int> statuses;
    std::vector<std::string> connects;
    std::string tunnelled;
    std::atomic<int> served{0};
    TEST_HTTP_SERVER server;

    bool Start()
    {
        return server.Start([this](TEST_PEER& peer) {
            std::string head = peer.ReadHead();
            if (head.empty())
                return;
            connects.push_back(head);
            int index = served++;
            int status = statuses[std::min<size_t>(static_cast<size_t>(index), statuses.size() - 1)];
            if (status == 407) {
                peer.Write("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n");
                return;
            }
            if (status != 200) {
                peer.Write("HTTP/1.0 " + std::to_string(status) + " No\r\n\r\n");
                return;
            }
            peer.Write("HTTP/1.0 200 Connection established\r\n\r\n");
            tunnelled = peer.ReadHead();
            peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: 7\r\n", "through"));
        });
    }
};

} // namespace

TEST(HttpProxyTunnel, ChallengesAndPrompts)
{
    SetHttpConnectTimeoutMs(10000);
    struct {
        const char* name;
        std::vector<int> statuses;
        int32_t mayPrompt;
        HTTP_CREDENTIAL_PROMPT prompt;
        int32_t expected;
        int prompts;
        size_t connects;
    } cases[] = {
        {"open at once", {200}, 1, PromptGood, 200, 0, 1},
        {"407 then 200 with one prompt", {407, 200}, 1, PromptGood, 200, 1, 2},
        {"refused every time", {407}, 1, PromptGood, 407, 2, 2},
        {"no prompt allowed", {407}, 0, PromptGood, 407, 0, 1},
        {"the user gives nothing", {407}, 1, PromptNothing, 407, 1, 1},
        {"another refusal", {403}, 1, PromptGood, 403, 0, 1},
    };
    for (const auto& c : cases) {
        FAKE_PROXY proxy;
        proxy.statuses = c.statuses;
        ASSERT_TRUE(proxy.Start());
        SetHttpCredentialPrompt(c.prompt);
        g_prompts = 0;
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = "http://target.example:8080/path";
        request.proxyType = CONNECT_PROXY;
        request.proxyAddress = "http://127.0.0.1";
        request.proxyPort = static_cast<int16_t>(proxy.server.Port());
        request.mayPrompt = c.mayPrompt;
        request.timeoutMs = 3000;
        EXPECT_EQ(request.Perform(&connection), c.expected) << c.name;
        EXPECT_EQ(g_prompts, c.prompts) << c.name;
        connection.Close();
        proxy.server.Stop();
        ASSERT_EQ(proxy.connects.size(), c.connects) << c.name;
        EXPECT_EQ(proxy.connects[0], "CONNECT target.example:8080 HTTP/1.0\r\n\r\n") << c.name;
        if (c.connects > 1) {
            EXPECT_EQ(proxy.connects[1], "CONNECT target.example:8080 HTTP/1.0\r\nProxy-Authorization: Basic "
                                         "dXNlcjpwYXNz\r\n\r\n")
                << c.name;
        }
        if (c.expected == 200) {
            EXPECT_EQ(proxy.tunnelled.rfind("GET /path HTTP/1.1\r\nHost: target.example:8080\r\n", 0), 0u) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(request.result->data), 7), "through") << c.name;
        }
        if (c.prompts == 2) {
            // The credentials entered after the second refusal stay for the next use.
            EXPECT_EQ(request.haveCredentials, 1) << c.name;
            EXPECT_STREQ(request.credentials, "user:pass") << c.name;
        }
    }
    SetHttpCredentialPrompt(nullptr);
    SetHttpConnectTimeoutMs(0);
}

TEST(HttpProxyTunnel, ProxyThatDoesNotAnswer)
{
    TEST_HTTP_SERVER silent;
    ASSERT_TRUE(silent.Start([](TEST_PEER& peer) { peer.ReadHead(); }));
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = "http://target.example/";
    request.proxyType = CONNECT_PROXY;
    request.proxyAddress = "http://127.0.0.1";
    request.proxyPort = static_cast<int16_t>(silent.Port());
    request.timeoutMs = 300;
    EXPECT_EQ(request.Perform(&connection), -12);
}

TEST(HttpProxyConfig, PasswordIsSealedAndReadBack)
{
    char path[] = "/tmp/brevanta_proxy_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    HTTP_REQUEST request;
    request.proxyAddress = "proxy.example";
    request.proxyPort = 3128;
    request.proxyType = CONNECT_PROXY;
    request.authType = BASIC_PROXY_AUTH;
    std::snprintf(request.login, sizeof(request.login), "alice");
    std::snprintf(request.password, sizeof(request.password), "wonder land");
    ASSERT_EQ(request.SaveProxyConfig(path), 1);
    std::string text = ReadFile(path);
    EXPECT_EQ(text.find("wonder"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("{\r\n\tAddress:\"proxy.example\"\r\n\tPort:3128\r\n"
                         "\tType:2                  // Type : 0=NO_PROXY, 1=AUTO_PROXY, 2=CONNECT_PROXY\r\n"
                         "\tAuth:3                  // Auth : 0=NO_AUTH, 1=BASIC_AUTH, 2= NTML_AUTH, 3= BASIC_PROXY_AUTH\r\n"
                         "\tLogin:alice                  \r\n\tPassword:\"\"               \r\n\tCredentials:\"",
                         0),
              0u)
        << text;
    struct stat info;
    ASSERT_EQ(stat(path, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    HTTP_REQUEST loaded;
    ASSERT_EQ(loaded.LoadProxyConfig(path), 1);
    EXPECT_STREQ(loaded.proxyAddress, "proxy.example");
    EXPECT_EQ(loaded.proxyPort, 3128);
    EXPECT_EQ(loaded.proxyType, CONNECT_PROXY);
    EXPECT_EQ(loaded.authType, BASIC_PROXY_AUTH);
    EXPECT_STREQ(loaded.login, "alice");
    EXPECT_STREQ(loaded.credentials, "alice:wonder land");
    EXPECT_EQ(loaded.haveCredentials, 1);

    // Another key cannot open the seal.
    const uint8_t otherKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    SetProxyCredentialKey(otherKey);
    HTTP_REQUEST stranger;
    ASSERT_EQ(stranger.LoadProxyConfig(path), 1);
    EXPECT_EQ(stranger.haveCredentials, 0);
    SetProxyCredentialKey(nullptr);

    // Without a password nothing is sealed; a missing file changes nothing.
    request.password[0] = 0;
    ASSERT_EQ(request.SaveProxyConfig(path), 1);
    EXPECT_EQ(ReadFile(path).find("Credentials"), std::string::npos);
    std::remove(path);
    HTTP_REQUEST untouched;
    EXPECT_EQ(untouched.LoadProxyConfig(path), 0);
    EXPECT_EQ(untouched.proxyPort, 0);
}

TEST(HttpProxyConfig, NumbersOutOfTheirRangeReadZero)
{
    char path[] = "/tmp/brevanta_proxy_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    struct {
        const char* name;
        const char* text;
        int16_t port;
        int32_t type;
        int32_t auth;
    } cases[] = {
        {"plain values", "{Port:3128\nType:2\nAuth:1\n}", 3128, 2, 1},
        {"a port above 32767 keeps its 16 bits", "{Port:40000\nType:1\nAuth:0\n}",
         static_cast<int16_t>(static_cast<uint16_t>(40000)), 1, 0},
        {"numbers as texts", "{Port:\"8080\"\nType:\"2\"\nAuth:\"3\"\n}", 8080, 2, 3},
        {"a port beyond 16 bits", "{Port:5558080\nType:2\nAuth:1\n}", 0, 2, 1},
        {"values beyond 32 bits", "{Port:-1\nType:1e300\nAuth:-9e18\n}", 0, 0, 0},
        {"not numbers", "{Port:nan\nType:\"x\"\nAuth:inf\n}", 0, 0, 0},
    };
    for (const auto& c : cases) {
        {
            std::FILE* file = std::fopen(path, "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(c.text, file);
            std::fclose(file);
        }
        HTTP_REQUEST loaded;
        ASSERT_EQ(loaded.LoadProxyConfig(path), 1) << c.name;
        EXPECT_EQ(loaded.proxyPort, c.port) << c.name;
        EXPECT_EQ(loaded.proxyType, c.type) << c.name;
        EXPECT_EQ(loaded.authType, c.auth) << c.name;
    }
    std::remove(path);
}
