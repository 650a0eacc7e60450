// A fake memory service for the exchange and lock-client tests: the loopback
// TLS server of the HTTP client's tests with a certificate made and trusted
// for the test, set as the memory service's address. Each request is parsed
// (script path, method, content type, multipart parts and whether the body
// ends with its closing boundary line) and recorded; the test's responder
// gives the raw HTTP reply.
#pragma once

#include "../../core/http/http_test_server.h"

#include "core/http/ssl_connection.h"
#include "memory/engine/service_exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace service_fake {

struct FORM_REQUEST {
    std::string method;
    std::string path;        // "/batch_Update.php?"
    std::string contentType; // "" when the head has none
    std::string body;
    std::vector<std::pair<std::string, std::string>> parts;
    bool wellFormed = false; // every part parsed and the closing line present
    std::chrono::steady_clock::time_point at;

    // The data of the first part of that name ("<none>" when absent).
    std::string Part(const char* name) const
    {
        for (const auto& part : parts)
            if (part.first == name)
                return part.second;
        return "<none>";
    }
};

inline std::string HeaderValue(const std::string& head, const char* name)
{
    const std::string key = std::string("\r\n") + name + ": ";
    size_t at = head.find(key);
    if (at == std::string::npos)
        return "";
    at += key.size();
    return head.substr(at, head.find("\r\n", at) - at);
}

// Splits a multipart body by the boundary of its content type.
inline void ParseForm(FORM_REQUEST* request)
{
    const std::string& type = request->contentType;
    const size_t marker = type.find("boundary=\"");
    if (marker == std::string::npos)
        return;
    const size_t begin = marker + 10;
    const std::string delimiter = "--" + type.substr(begin, type.find('"', begin) - begin);
    const std::string& body = request->body;
    size_t at = 0;
    for (;;) {
        if (body.compare(at, delimiter.size(), delimiter) != 0)
            return;
        at += delimiter.size();
        if (body.compare(at, 4, "--\r\n") == 0) {
            request->wellFormed = at + 4 == body.size();
            return;
        }
        if (body.compare(at, 2, "\r\n") != 0)
            return;
        const size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string::npos)
            return;
        const std::string head = body.substr(at, headEnd - at);
        const size_t name = head.find("name=\"");
        if (name == std::string::npos)
            return;
        const std::string partName = head.substr(name + 6, head.find('"', name + 6) - name - 6);
        const size_t dataAt = headEnd + 4;
        const size_t next = body.find("\r\n" + delimiter, dataAt);
        if (next == std::string::npos)
            return;
        request->parts.emplace_back(partName, body.substr(dataAt, next - dataAt));
        at = next + 2;
    }
}

// A reply with its Content-Length.
inline std::string Http(const std::string& body, const char* status = "HTTP/1.1 200 OK")
{
    return http_test::Reply(status, "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n",
                            body);
}

// A reply cut short: its head announces more bytes than are sent.
inline std::string CutHttp(const std::string& body, size_t sent)
{
    return http_test::Reply("HTTP/1.1 200 OK",
                            "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n",
                            body.substr(0, sent));
}

// The bound of the waits for the service: a loopback handshake under a
// sanitizer on a loaded machine takes seconds, and a wait ends on its event,
// so only a failing case waits this long.
constexpr int32_t kPatientWaitMs = 60000;

class FAKE_SERVICE {
public:
    using RESPONDER = std::function<std::string(const FORM_REQUEST& request)>;

    // Starts the server and makes it the memory service. false on failure.
    bool Start(RESPONDER responder)
    {
        responder_ = std::move(responder);
        if (!certificate_.Make())
            return false;
        SetHttpTrustedCertificateFile(certificate_.pemPath.c_str());
        SetHttpConnectTimeoutMs(kPatientWaitMs);
        if (!server_.Start([this](http_test::TEST_PEER& peer) { Serve(peer); }, &certificate_))
            return false;
        const std::string address = "https://127.0.0.1:" + std::to_string(server_.Port());
        return SetMemoryServiceAddress(address.c_str()) == 1;
    }

    void Stop()
    {
        SetMemoryServiceAddress("");
        server_.Stop();
        SetHttpTrustedCertificateFile(nullptr);
        SetHttpConnectTimeoutMs(0);
    }

    ~FAKE_SERVICE() { Stop(); }

    void SetResponder(RESPONDER responder)
    {
        std::lock_guard<std::mutex> guard(lock_);
        responder_ = std::move(responder);
    }

    std::vector<FORM_REQUEST> Requests()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }

    // The requests whose "reason" part is reason.
    std::vector<FORM_REQUEST> WithReason(const char* reason)
    {
        std::vector<FORM_REQUEST> out;
        for (const FORM_REQUEST& request : Requests())
            if (request.Part("reason") == reason)
                out.push_back(request);
        return out;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.clear();
    }

    // Waits (at most timeoutMs) until test() holds.
    bool WaitFor(const std::function<bool()>& test, int timeoutMs = kPatientWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (test())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return test();
    }

    int32_t Connections() const { return server_.connections.load(); }

private:
    void Serve(http_test::TEST_PEER& peer)
    {
        const std::string head = peer.ReadHead();
        if (head.empty())
            return;
        FORM_REQUEST request;
        request.at = std::chrono::steady_clock::now();
        request.method = head.substr(0, head.find(' '));
        const size_t pathAt = head.find(' ') + 1;
        request.path = head.substr(pathAt, head.find(' ', pathAt) - pathAt);
        request.contentType = HeaderValue(head, "Content-Type");
        const std::string length = HeaderValue(head, "Content-Length");
        if (!length.empty())
            request.body = peer.ReadBytes(static_cast<size_t>(std::stoul(length)));
        ParseForm(&request);
        RESPONDER responder;
        {
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back(request);
            responder = responder_;
        }
        peer.Write(responder ? responder(request) : Http("", "HTTP/1.1 500 Internal Server Error"));
    }

    http_test::TEST_CERTIFICATE certificate_;
    http_test::TEST_HTTP_SERVER server_;
    std::mutex lock_;
    RESPONDER responder_;
    std::vector<FORM_REQUEST> requests_;
};

// A fixture with a fake service started; the responder is set per test.
class FakeServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Start(nullptr)); }
    void TearDown() override { service.Stop(); }

    FAKE_SERVICE service;
};

} // namespace service_fake

// The user keys of the service tests: ours (351,929,479,875) and another user's.
inline constexpr int64_t kOwnKey = 0x51F0A1B2C3LL;
inline constexpr int64_t kOtherKey = 0x7700112233LL;
