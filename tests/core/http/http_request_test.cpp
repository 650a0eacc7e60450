// The request engine against the loopback server: exact request heads,
// bodies (plain, gzip, chunked, close-delimited), failures, retry, cancel,
// time-outs, TLS verification and connection reuse.
#include "core/http/http_auth.h"
#include "core/http/http_request.h"
#include "http_test_server.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <thread>

using http_test::Chunked;
using http_test::Gzip;
using http_test::Reply;
using http_test::TEST_CERTIFICATE;
using http_test::TEST_HTTP_SERVER;
using http_test::TEST_PEER;

namespace {

constexpr const char* kHeadTail = "User-Agent: Simple HTTP Agent\r\n";

// Waits of the cases that are not about time-outs, long enough for a loopback
// handshake under a sanitizer on a loaded machine (seconds): they end on the
// event they wait for, so only a failing case ever waits this long.
constexpr int32_t kReplyWaitMs = 60000;

// bytes of text that does not repeat in short periods.
std::string BigBody(size_t bytes = 200000)
{
    std::string body;
    uint32_t x = 12345;
    while (body.size() < bytes) {
        x = x * 1103515245u + 12345u;
        body += std::to_string(x >> 8) + (x & 1 ? " " : "\n");
    }
    body.resize(bytes);
    return body;
}

std::string Text(const DYN_ARRAY<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->data), static_cast<size_t>(bytes->count));
}

// Serves one request: reads its head (and body by Content-Length), then
// writes reply as it is.
TEST_HTTP_SERVER::HANDLER Answer(std::string reply, std::string* head = nullptr, std::string* body = nullptr)
{
    return [reply, head, body](TEST_PEER& peer) {
        std::string h = peer.ReadHead();
        size_t at = h.find("Content-Length: ");
        std::string b = at == std::string::npos ? std::string() : peer.ReadBytes(std::stoul(h.substr(at + 16)));
        if (head)
            *head = h;
        if (body)
            *body = b;
        if (!h.empty())
            peer.Write(reply);
    };
}

struct HttpRequestTest : ::testing::Test {
    void SetUp() override
    {
        SetHttpTrustedCertificateFile(nullptr);
        SetHttpConnectTimeoutMs(kReplyWaitMs);
        SetHttpDefaultIoTimeoutMs(kReplyWaitMs);
    }
    void TearDown() override
    {
        SetHttpTrustedCertificateFile(nullptr);
        SetHttpConnectTimeoutMs(0);
        SetHttpDefaultIoTimeoutMs(0);
    }
};

} // namespace

TEST(HttpSplitUrl, Cases)
{
    struct {
        const char* url;
        int16_t portIn;
        int code;
        const char* host;
        int16_t port;
        int32_t tls;
        const char* path;   // what the cursor points at
    } cases[] = {
        {"HTTPS://Example.com/a", -1, 0, "Example.com", 443, 1, "/a"},
        {"https://example.com", -1, 0, "example.com", 443, 1, ""},
        {"http://example.com", -1, 0, "example.com", 80, 0, ""},
        {"wss://example.com/s", -1, 0, "example.com", 443, 1, "/s"},
        {"https://example.com:8443/x?y=1", -1, 0, "example.com", 8443, 1, "/x?y=1"},
        {"http://example.com/p", 8080, 0, "example.com", 8080, 0, "/p"},
        {"http://example.com:99999/", -1, 2, "", 0, 0, ""},
        {"http://example.com:80a/", -1, 3, "", 0, 0, ""},
        {"http://example.com:/p", -1, 0, "example.com", 0, 0, "/p"},
        {"proxy.local:3128", -1, 0, "proxy.local", 3128, 0, "proxy.local:3128"},
        {"proxy.local", -1, 1, "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        const char* cursor = c.url;
        char host[256] = "";
        int16_t port = c.portIn;
        int32_t tls = -1;
        int code = SplitUrl(&cursor, host, sizeof(host), &port, &tls);
        EXPECT_EQ(code, c.code) << c.url;
        if (code == 0) {
            EXPECT_STREQ(host, c.host) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
            EXPECT_EQ(tls, c.tls) << c.url;
            EXPECT_STREQ(cursor, c.path) << c.url;
        }
    }
    std::string longHost = "http://" + std::string(300, 'h') + "/";
    const char* cursor = longHost.c_str();
    char host[256];
    int16_t port = -1;
    int32_t tls = 0;
    EXPECT_NE(SplitUrl(&cursor, host, sizeof(host), &port, &tls), 0);
}

TEST(HttpBuildHead, Lines)
{
    struct {
        const char* name;
        int32_t method;
        const char* url;
        const char* contentType;
        bool formBoundary;   // boundary null
        int32_t askGzip;
        int64_t rangeStart, rangeEnd;
        const char* expected;
    } cases[] = {
        {"GET on a port of its own", HTTP_GET, "https://example.com:8443/a/b?c=d", nullptr, false, 1, 0, 0,
         "GET /a/b?c=d HTTP/1.1\r\nHost: example.com:8443\r\nUser-Agent: Simple HTTP Agent\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: gzip\r\n"
         "Accept-Language: en-US,en;q=0.9\r\n\r\n"},
        {"the scheme's own port is not repeated", HTTP_GET, "https://example.com:443/a", nullptr, false, 1, 0, 0,
         "GET /a HTTP/1.1\r\nHost: example.com\r\nUser-Agent: Simple HTTP Agent\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: gzip\r\n"
         "Accept-Language: en-US,en;q=0.9\r\n\r\n"},
        {"plain HTTP on port 8080", HTTP_GET, "http://example.com:8080/a", nullptr, false, 1, 0, 0,
         "GET /a HTTP/1.1\r\nHost: example.com:8080\r\nUser-Agent: Simple HTTP Agent\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: gzip\r\n"
         "Accept-Language: en-US,en;q=0.9\r\n\r\n"},
        {"GET without path, any encoding, range", HTTP_GET, "http://example.com", nullptr, false, 0, 100, 199,
         "GET / HTTP/1.1\r\nHost: example.com\r\nUser-Agent: Simple HTTP Agent\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: *\r\n"
         "Accept-Language: en-US,en;q=0.9\r\nRange: bytes=100-199\r\n\r\n"},
        {"POST multipart", HTTP_POST, "http://example.com/up", nullptr, false, 1, 0, 0,
         "POST /up HTTP/1.1\r\nHost: example.com\r\nContent-Length: 3\r\nUser-Agent: Simple HTTP Agent\r\n"
         "Content-Type: multipart/form-data; boundary=----XXPIOPLLLKKMKM----\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: gzip\r\n"
         "Accept-Language: en-US,en;q=0.9\r\n\r\n"},
        {"PUT form", HTTP_PUT, "http://example.com/up", nullptr, true, 1, 0, 0,
         "PUT /up HTTP/1.1\r\nHost: example.com\r\nContent-Length: 3\r\nUser-Agent: Simple HTTP Agent\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: gzip\r\n"
         "Accept-Language: en-US,en;q=0.9\r\n\r\n"},
        {"PATCH typed", HTTP_PATCH, "http://example.com/up", "audio/wav", true, 1, 0, 0,
         "PATCH /up HTTP/1.1\r\nHost: example.com\r\nContent-Length: 3\r\nUser-Agent: Simple HTTP Agent\r\n"
         "Content-Type: audio/wav\r\nAccept: */*\r\n"
         "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: gzip\r\n"
         "Accept-Language: en-US,en;q=0.9\r\n\r\n"},
    };
    for (const auto& c : cases) {
        HTTP_REQUEST request;
        request.method = c.method;
        request.url = c.url;
        request.contentType = c.contentType;
        if (c.formBoundary)
            request.boundary = nullptr;
        if (!c.askGzip)
            request.acceptEncoding[0] = 0;
        request.rangeStart = c.rangeStart;
        request.rangeEnd = c.rangeEnd;
        request.bodyLength = 3;
        char host[256];
        char head[HTTP_HEAD_SIZE];
        int32_t length = 0;
        ASSERT_EQ(request.BuildHead(host, head, &length), 1) << c.name;
        EXPECT_EQ(std::string(head, static_cast<size_t>(length)), c.expected) << c.name;
    }
    // A head that does not fit is refused, not cut.
    HTTP_REQUEST request;
    std::string url = "http://example.com/" + std::string(5000, 'p');
    request.url = url.c_str();
    char host[256];
    char head[HTTP_HEAD_SIZE];
    int32_t length = 0;
    EXPECT_EQ(request.BuildHead(host, head, &length), 0);
    request.url = "no-colon-host";
    EXPECT_EQ(request.BuildHead(host, head, &length), 0);
}

TEST_F(HttpRequestTest, GetAndMultipartPostHeadsAsReceived)
{
    std::string head;
    std::string body;
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start(Answer(Reply("HTTP/1.1 200 OK", "Content-Length: 2\r\n", "ok"), &head, &body)));
    std::string url = server.Url("http", "/script.php?uid=1&pid=2");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.timeoutMs = kReplyWaitMs;
    ASSERT_EQ(request.Perform(&connection), 200);
    EXPECT_EQ(Text(request.result), "ok");
    const std::string hostLine = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
    EXPECT_EQ(head, "GET /script.php?uid=1&pid=2 HTTP/1.1\r\n" + hostLine + "User-Agent: Simple HTTP Agent\r\n"
                    "Accept: */*\r\nCache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\n"
                    "Accept-Encoding: gzip\r\nAccept-Language: en-US,en;q=0.9\r\n\r\n");

    std::string payload = "------XXPIOPLLLKKMKM----\r\nContent-Disposition: form-data; name=\"MemDump\"\r\n\r\n";
    payload += std::string(20000, 'd') + "\r\n------XXPIOPLLLKKMKM------\r\n";
    request.method = HTTP_POST;
    request.body = reinterpret_cast<const uint8_t*>(payload.data());
    request.bodyLength = static_cast<int32_t>(payload.size());
    int32_t uploaded = 0;
    static int32_t* uploadedCount;
    uploadedCount = &uploaded;
    request.onUpload = [](HTTP_REQUEST*, int32_t bytes) { *uploadedCount += bytes; };
    ASSERT_EQ(request.Perform(&connection), 200);
    EXPECT_EQ(head, "POST /script.php?uid=1&pid=2 HTTP/1.1\r\n" + hostLine + "Content-Length: " +
                        std::to_string(payload.size()) +
                        "\r\nUser-Agent: Simple HTTP Agent\r\n"
                        "Content-Type: multipart/form-data; boundary=----XXPIOPLLLKKMKM----\r\n"
                        "Accept: */*\r\nCache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\n"
                        "Accept-Encoding: gzip\r\nAccept-Language: en-US,en;q=0.9\r\n\r\n");
    EXPECT_EQ(body, payload);
    EXPECT_EQ(uploaded, static_cast<int32_t>(payload.size()));
    EXPECT_EQ(server.connections.load(), 2);
}

TEST_F(HttpRequestTest, BodiesArriveIntact)
{
    const std::string big = BigBody();
    const std::string packed = Gzip(big);
    // 4 MB in each framing: the body grows by doubling, not by fixed steps
    // (bench/core/http_reply_bench.cpp measures the rate on 64 MB).
    const std::string large = BigBody(4 << 20);
    const std::string packedLarge = Gzip(large);
    struct {
        const char* name;
        std::string reply;
        std::string expected;
    } cases[] = {
        {"gzip with Content-Length", Reply("HTTP/1.1 200 OK",
                                           "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
                                               "\r\n",
                                           packed),
         big},
        {"chunked", Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", Chunked(big, 7000)), big},
        {"chunked gzip", Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n",
                               Chunked(packed, 4096)),
         big},
        {"plain with Content-Length", Reply("HTTP/1.1 200 OK", "Content-Length: 200000\r\n", big), big},
        {"close-delimited", Reply("HTTP/1.1 200 OK", "Connection: close\r\n", big), big},
        {"close-delimited gzip", Reply("HTTP/1.1 200 OK", "Content-Encoding: gzip\r\n", packed), big},
        {"Content-Length 0", Reply("HTTP/1.1 200 OK", "Content-Length: 0\r\n", ""), ""},
        {"404 keeps its body", Reply("HTTP/1.1 404 Not Found", "Content-Length: 4\r\n", "gone"), "gone"},
        {"CR LF pairs before the status line", "\r\n\r\n" + Reply("HTTP/1.1 200 OK", "Content-Length: 1\r\n", "x"),
         "x"},
        {"204 without length ends at the head", Reply("HTTP/1.1 204 No Content", "", ""), ""},
        {"4 MB with Content-Length",
         Reply("HTTP/1.1 200 OK", "Content-Length: " + std::to_string(large.size()) + "\r\n", large), large},
        {"4 MB close-delimited", Reply("HTTP/1.1 200 OK", "Connection: close\r\n", large), large},
        {"4 MB chunked", Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", Chunked(large, 300000)), large},
        {"4 MB gzip",
         Reply("HTTP/1.1 200 OK",
               "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packedLarge.size()) + "\r\n",
               packedLarge),
         large},
    };
    for (const auto& c : cases) {
        TEST_HTTP_SERVER server;
        std::string reply = c.reply;
        ASSERT_TRUE(server.Start([reply](TEST_PEER& peer) {
            peer.ReadHead();
            peer.Write(reply);
            // A 204 is answered without closing: the client must not wait for the close.
            if (reply.find(" 204 ") != std::string::npos)
                peer.ReadHead();
        }));
        std::string url = server.Url("http", "/big");
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.timeoutMs = kReplyWaitMs;
        int32_t status = request.Perform(&connection);
        int32_t expectedStatus = c.reply.find(" 404 ") != std::string::npos ? 404
                                 : c.reply.find(" 204 ") != std::string::npos ? 204 : 200;
        EXPECT_EQ(status, expectedStatus) << c.name;
        EXPECT_TRUE(Text(request.result) == c.expected) << c.name << ": " << request.result->count << " bytes";
        // Nothing is asked twice: a close-delimited reply is complete at the close.
        EXPECT_EQ(server.connections.load(), 1) << c.name;
        connection.Close();
    }
}

TEST_F(HttpRequestTest, HeadArrivingByteByByte)
{
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start([](TEST_PEER& peer) {
        peer.ReadHead();
        std::string reply = Reply("HTTP/1.1 201 Created", "Content-Length: 3\r\n", "abc");
        for (char c : reply) {
            peer.Write(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }));
    std::string url = server.Url("http", "/");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.timeoutMs = kReplyWaitMs;
    EXPECT_EQ(request.Perform(&connection), 201);
    EXPECT_EQ(Text(request.result), "abc");
}

TEST_F(HttpRequestTest, FailuresAreNeverSuccesses)
{
    struct {
        const char* name;
        std::function<void(TEST_PEER&)> serve;
        int32_t expected;
        int32_t connections;   // 2 when the request was run again
    } cases[] = {
        {"short body",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: 100\r\n", std::string(50, 'x')));
         },
         -9, 2},
        {"bad chunk line",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\nzz\r\nabc\r\n0\r\n\r\n"));
         },
         -10, 1},
        {"chunked body cut by the close",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n"));
         },
         -10, 1},
        {"peer reset inside the body",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: 1000\r\n", std::string(10, 'x')));
             std::this_thread::sleep_for(std::chrono::milliseconds(30));
             peer.Reset();
         },
         -9, 2},
        {"peer reset inside a close-delimited body",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "", std::string(10, 'x')));
             std::this_thread::sleep_for(std::chrono::milliseconds(30));
             peer.Reset();
         },
         -9, 2},
        {"closed before any reply", [](TEST_PEER& peer) { peer.ReadHead(); }, -9, 2},
        {"bad gzip",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Content-Encoding: gzip\r\nContent-Length: 5\r\n", "hello"));
         },
         -3, 1},
        {"no status line",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write("garbage\r\n\r\n");
         },
         -1, 1},
        {"negative Content-Length",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: -5\r\n", "abc"));
         },
         -1, 1},
    };
    for (const auto& c : cases) {
        TEST_HTTP_SERVER server;
        ASSERT_TRUE(server.Start(c.serve));
        std::string url = server.Url("http", "/");
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.timeoutMs = kReplyWaitMs;
        EXPECT_EQ(request.Perform(&connection), c.expected) << c.name;
        EXPECT_EQ(server.connections.load(), c.connections) << c.name;
    }
}

TEST_F(HttpRequestTest, RetryOnMinus9RunsTheRequestOnceMore)
{
    std::atomic<int32_t> served{0};
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start([&served](TEST_PEER& peer) {
        peer.ReadHead();
        if (served++ > 0)
            peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: 6\r\n", "second"));
    }));
    std::string url = server.Url("http", "/");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.timeoutMs = kReplyWaitMs;
    EXPECT_EQ(request.Perform(&connection), 200);
    EXPECT_EQ(Text(request.result), "second");
    EXPECT_EQ(served.load(), 2);
}

TEST_F(HttpRequestTest, TimeOutIsBounded)
{
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start([](TEST_PEER& peer) {
        peer.ReadHead();
        peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        peer.ReadHead();   // silent until the client gives up
    }));
    std::string url = server.Url("http", "/");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.timeoutMs = 200;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request.Perform(&connection), -11);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The server stays silent for a minute: ending well before shows the
    // client's own time-out ended the wait.
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    connection.Close();
}

TEST_F(HttpRequestTest, CancelBeforeSendSendsNothing)
{
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start([](TEST_PEER& peer) { peer.ReadHead(); }));
    std::string url = server.Url("http", "/");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.timeoutMs = kReplyWaitMs;
    request.Cancel();
    EXPECT_EQ(request.Perform(&connection), 0);
    EXPECT_EQ(request.cancelEvent.load(), 0);   // consumed by the poll that saw it
    connection.Close();
    server.Stop();
    EXPECT_EQ(server.bytesIn.load(), 0);
}

TEST_F(HttpRequestTest, CancelDuringTheBody)
{
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start([](TEST_PEER& peer) {
        peer.ReadHead();
        peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: 100000\r\n", ""));
        for (int i = 0; i < 100 && peer.Write(std::string(1000, 'x')); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }));
    std::string url = server.Url("http", "/");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.timeoutMs = kReplyWaitMs;
    static HTTP_REQUEST* running;
    running = &request;
    request.onDownload = [](HTTP_REQUEST*, int32_t, int64_t) { running->Cancel(); };
    EXPECT_EQ(request.Perform(&connection), 0);
    connection.Close();
}

TEST_F(HttpRequestTest, UnreachablePeerAfterEveryTry)
{
    // A port that was just free: nothing listens on it.
    TEST_HTTP_SERVER probe;
    ASSERT_TRUE(probe.Start([](TEST_PEER&) {}));
    std::string url = probe.Url("http", "/");
    probe.Stop();
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    request.tries = 3;
    request.retryDelayMs = 100;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request.Perform(&connection), 522);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    // A set-up failure is not tried again and does not wait: one wait of the
    // retry delay would take longer than the bound.
    request.retryDelayMs = 40000;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.ConnectWithTries("http://example.com:99999/", &request, -1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30000));
    request.url = "http://example.com:99999/";
    EXPECT_EQ(request.Perform(&connection), -1);   // the head cannot be built
    HTTP_REQUEST zeroTries;
    zeroTries.url = url.c_str();
    zeroTries.tries = 0;
    EXPECT_EQ(zeroTries.Perform(&connection), 522);
}

TEST_F(HttpRequestTest, TlsPeerIsVerified)
{
    TEST_CERTIFICATE trusted;
    ASSERT_TRUE(trusted.Make());
    TEST_CERTIFICATE stranger;
    ASSERT_TRUE(stranger.Make());
    TEST_CERTIFICATE otherName;
    ASSERT_TRUE(otherName.Make("other.example", "DNS:other.example"));
    struct {
        const char* name;
        const TEST_CERTIFICATE* served;
        const TEST_CERTIFICATE* trustedFile;
        const char* host;
        int32_t expected;
    } cases[] = {
        {"trusted, by name", &trusted, &trusted, "localhost", 200},
        {"trusted, by address", &trusted, &trusted, "127.0.0.1", 200},
        {"not trusted", &stranger, &trusted, "localhost", 522},
        {"nothing trusted", &trusted, nullptr, "localhost", 522},
        {"trusted, for another name", &otherName, &otherName, "localhost", 522},
    };
    for (const auto& c : cases) {
        SetHttpTrustedCertificateFile(c.trustedFile ? c.trustedFile->pemPath.c_str() : nullptr);
        TEST_HTTP_SERVER server;
        ASSERT_TRUE(server.Start(Answer(Reply("HTTP/1.1 200 OK", "Content-Length: 6\r\n", "secret")), c.served));
        std::string url = server.Url("https", "/", c.host);
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.authType = BASIC_AUTH;
        std::snprintf(request.login, sizeof(request.login), "apikey");
        std::snprintf(request.password, sizeof(request.password), "service-key");
        request.timeoutMs = kReplyWaitMs;
        EXPECT_EQ(request.Perform(&connection), c.expected) << c.name;
        connection.Close();
        server.Stop();
        if (c.expected != 200) {
            // The refused peer never got a byte of the request.
            EXPECT_EQ(server.bytesIn.load(), 0) << c.name;
            EXPECT_EQ(server.connections.load(), 0) << c.name;
        } else {
            EXPECT_EQ(Text(request.result), "secret") << c.name;
        }
    }
}

TEST_F(HttpRequestTest, TlsConnectionIsReusedForTheSamePeerAndMode)
{
    TEST_CERTIFICATE certificate;
    ASSERT_TRUE(certificate.Make());
    SetHttpTrustedCertificateFile(certificate.pemPath.c_str());
    auto keepAlive = [](TEST_PEER& peer) {
        while (!peer.ReadHead().empty())
            peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: 2\r\nConnection: keep-alive\r\n", "ok"));
    };
    TEST_HTTP_SERVER first;
    ASSERT_TRUE(first.Start(keepAlive, &certificate));
    TEST_HTTP_SERVER second;
    ASSERT_TRUE(second.Start(keepAlive, &certificate));
    std::string a = first.Url("https", "/a", "localhost");
    std::string b = first.Url("https", "/b", "LOCALHOST");
    std::string other = second.Url("https", "/c", "localhost");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.timeoutMs = kReplyWaitMs;
    const char* urls[] = {a.c_str(), b.c_str(), a.c_str()};
    for (const char* url : urls) {
        request.url = url;
        EXPECT_EQ(request.Perform(&connection), 200) << url;
    }
    EXPECT_EQ(first.connections.load(), 1);
    // Another port, then another mode, each make a new connection.
    request.url = other.c_str();
    EXPECT_EQ(request.Perform(&connection), 200);
    request.nonBlocking = 1;
    EXPECT_EQ(request.Perform(&connection), 200);
    EXPECT_EQ(second.connections.load(), 2);
    connection.Close();
}

TEST_F(HttpRequestTest, ThreadsReadTheirOwnReplies)
{
    auto echo = [](const char* tag) {
        std::string t = tag;
        return [t](TEST_PEER& peer) {
            std::string head = peer.ReadHead();
            std::string path = head.substr(4, head.find(' ', 4) - 4);
            std::string body = t + path + std::string(5000, t[0]);
            peer.Write(Reply("HTTP/1.1 200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
        };
    };
    TEST_HTTP_SERVER left;
    TEST_HTTP_SERVER right;
    ASSERT_TRUE(left.Start(echo("L")));
    ASSERT_TRUE(right.Start(echo("R")));
    std::atomic<int32_t> mismatches{0};
    auto run = [&mismatches](const TEST_HTTP_SERVER* server, char tag) {
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.timeoutMs = kReplyWaitMs;
        for (int i = 0; i < 20; ++i) {
            std::string path = "/" + std::to_string(i);
            std::string url = server->Url("http", path.c_str());
            request.url = url.c_str();
            std::string expected = std::string(1, tag) + path + std::string(5000, tag);
            if (request.Perform(&connection) != 200 || Text(request.result) != expected)
                ++mismatches;
        }
    };
    std::thread a(run, &left, 'L');
    std::thread b(run, &right, 'R');
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(HttpRequestTest, KeepAliveGet)
{
    TEST_CERTIFICATE certificate;
    ASSERT_TRUE(certificate.Make());
    SetHttpTrustedCertificateFile(certificate.pemPath.c_str());
    struct {
        const char* name;
        std::string reply;
        int32_t expected;
        std::string body;
    } cases[] = {
        {"200", Reply("HTTP/1.1 200 OK", "Content-Length: 5\r\n", "hello"), 5, "hello"},
        {"200 without length", Reply("HTTP/1.1 200 OK", "", "until close"), 11, "until close"},
        {"404", Reply("HTTP/1.1 404 Not Found", "Content-Length: 4\r\n", "gone"), -2, ""},
        {"short body", Reply("HTTP/1.1 200 OK", "Content-Length: 50\r\n", "short"), -9, ""},
    };
    for (const auto& c : cases) {
        TEST_HTTP_SERVER server;
        std::string head;
        ASSERT_TRUE(server.Start(Answer(c.reply, &head), &certificate));
        std::string url = server.Url("https", "/translate?q=x", "localhost");
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.timeoutMs = kReplyWaitMs;
        EXPECT_EQ(HttpsGetKeepAlive(&request, &connection), c.expected) << c.name;
        if (c.expected >= 0 || c.expected == -2) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(request.result->data)), c.body) << c.name;
        }
        EXPECT_EQ(head, "GET /translate?q=x HTTP/1.0\r\nHost: localhost:" + std::to_string(server.Port()) +
                            "\r\nConnection: keep-alive\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n")
            << c.name;
        connection.Close();
    }
    HTTP_REQUEST request;
    SSL_CONNECTION connection;
    request.url = "https://example.com";
    EXPECT_EQ(HttpsGetKeepAlive(&request, &connection), -1);
    EXPECT_FALSE(connection.IsOpen());
    // Its address carries keys: a plain address or a bare host is refused
    // before any connection.
    TEST_HTTP_SERVER plain;
    ASSERT_TRUE(plain.Start(Answer(Reply("HTTP/1.1 200 OK", "Content-Length: 2\r\n", "ok"))));
    const std::string plainUrl = plain.Url("http", "/translate?auth_key=k");
    const std::string bareUrl = "127.0.0.1:" + std::to_string(plain.Port()) + "/translate?auth_key=k";
    for (const std::string& url : {plainUrl, bareUrl}) {
        request.url = url.c_str();
        EXPECT_EQ(HttpsGetKeepAlive(&request, &connection), -1) << url;
        EXPECT_FALSE(connection.IsOpen()) << url;
    }
    plain.Stop();
    EXPECT_EQ(plain.connections.load(), 0);
}

TEST_F(HttpRequestTest, RepliesAreBounded)
{
    constexpr int64_t kBound = 1 << 20;
    const std::string bomb = Gzip(std::string(64 << 20, '\0'));
    const std::string overBound(kBound + 1, 'o');
    const std::string atBound(kBound, 'a');
    // Head, then the body, then the peer waits for the client to go.
    auto send = [](std::string reply) {
        return [reply](TEST_PEER& peer) {
            peer.ReadHead();
            peer.Write(reply);
            peer.ReadHead();
        };
    };
    struct {
        const char* name;
        TEST_HTTP_SERVER::HANDLER serve;
        int32_t expected;
        size_t body;   // bytes of the result on success
    } cases[] = {
        {"Content-Length at the bound", send(Reply("HTTP/1.1 200 OK", "Content-Length: 1048576\r\n", atBound)), 200,
         atBound.size()},
        // Refused from the head alone: the client neither reads nor reserves
        // the announced ten gigabytes.
        {"Content-Length of 10 GB", send(Reply("HTTP/1.1 200 OK", "Content-Length: 10000000000\r\n", "")),
         HTTP_REPLY_TOO_LARGE, 0},
        {"close-delimited at the bound",
         [atBound](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Connection: close\r\n", atBound));
         },
         200, atBound.size()},
        {"close-delimited past the bound",
         [overBound](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Connection: close\r\n", overBound));
         },
         HTTP_REPLY_TOO_LARGE, 0},
        {"chunked past the bound", send(Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", Chunked(overBound, 60000))),
         HTTP_REPLY_TOO_LARGE, 0},
        {"gzip bomb with Content-Length",
         send(Reply("HTTP/1.1 200 OK",
                    "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n", bomb)),
         HTTP_REPLY_TOO_LARGE, 0},
        {"gzip bomb, chunked",
         send(Reply("HTTP/1.1 200 OK", "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
                    Chunked(bomb, 8192))),
         HTTP_REPLY_TOO_LARGE, 0},
        // A chunk of 0x66666666 bytes announced, three sent, then the close.
        {"huge chunk header",
         [](TEST_PEER& peer) {
             peer.ReadHead();
             peer.Write(Reply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", "66666666\r\nabc"));
         },
         -10, 0},
    };
    for (auto& c : cases) {
        TEST_HTTP_SERVER server;
        ASSERT_TRUE(server.Start(c.serve)) << c.name;
        std::string url = server.Url("http", "/");
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.timeoutMs = kReplyWaitMs;
        request.maxReplyBytes = kBound;
        EXPECT_EQ(request.Perform(&connection), c.expected) << c.name;
        if (c.expected == 200) {
            EXPECT_EQ(static_cast<size_t>(request.result->count), c.body) << c.name;
        } else {
            EXPECT_LE(request.result->count, kBound) << c.name;
        }
        // The result's room follows what arrived, never what was announced.
        EXPECT_LE(request.result->capacity, 4 * kBound) << c.name;
        connection.Close();
    }
}

TEST_F(HttpRequestTest, ProcessWideBoundsAndTheirDefaults)
{
    EXPECT_EQ(GetHttpMaxReplyBytes(), int64_t{256} << 20);
    EXPECT_EQ(GetHttpRequestDeadlineMs(), 120000);
    SetHttpMaxReplyBytes(10);
    SetHttpRequestDeadlineMs(500);
    EXPECT_EQ(GetHttpMaxReplyBytes(), 10);
    EXPECT_EQ(GetHttpRequestDeadlineMs(), 500);
    TEST_HTTP_SERVER server;
    ASSERT_TRUE(server.Start(Answer(Reply("HTTP/1.1 200 OK", "Content-Length: 11\r\n", "eleven byte"))));
    std::string url = server.Url("http", "/");
    SSL_CONNECTION connection;
    HTTP_REQUEST request;
    request.url = url.c_str();
    EXPECT_EQ(request.Perform(&connection), HTTP_REPLY_TOO_LARGE) << "the process-wide bound applies";
    SetHttpMaxReplyBytes(int64_t{1} << 40);
    EXPECT_EQ(GetHttpMaxReplyBytes(), INT32_MAX - 1) << "a bound a result buffer can hold";
    SetHttpMaxReplyBytes(0);
    SetHttpRequestDeadlineMs(0);
    EXPECT_EQ(GetHttpMaxReplyBytes(), int64_t{256} << 20);
    EXPECT_EQ(GetHttpRequestDeadlineMs(), 120000);
    connection.Close();
}

TEST_F(HttpRequestTest, DeadlineEndsAReplyThatTrickles)
{
    // One byte at a time, well within each read's time-out: only the whole
    // request's deadline can end it. The server stops at the first write
    // that fails (the client left) or after 1,000 bytes.
    std::atomic<int32_t> sent{0};
    auto trickle = [&sent](TEST_PEER& peer) {
        peer.ReadHead();
        if (!peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"))
            return;
        for (int32_t i = 0; i < 1000 && peer.Write("x"); ++i) {
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    TEST_CERTIFICATE certificate;
    ASSERT_TRUE(certificate.Make());
    SetHttpTrustedCertificateFile(certificate.pemPath.c_str());
    struct {
        const char* name;
        bool keepAliveGet;
    } cases[] = {
        {"Perform", false},
        {"keep-alive GET", true},
    };
    for (const auto& c : cases) {
        sent = 0;
        TEST_HTTP_SERVER server;
        ASSERT_TRUE(server.Start(trickle, &certificate)) << c.name;
        std::string url = server.Url("https", "/slow", "localhost");
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.timeoutMs = 5000;
        request.deadlineMs = 400;
        const int32_t outcome = c.keepAliveGet ? HttpsGetKeepAlive(&request, &connection) : request.Perform(&connection);
        EXPECT_EQ(outcome, -11) << c.name;
        EXPECT_LT(request.result->count, 1000) << c.name;
        EXPECT_EQ(request.deadlineAt, 0) << c.name << ": no deadline is left set after the request";
        connection.Close();
        server.Stop();
        EXPECT_LT(sent.load(), 1000) << c.name << ": the client left before the body was complete";
    }
}
