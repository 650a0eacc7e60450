// The services' tests' remote peer: the loopback HTTPS server of the HTTP
// client's tests on 127.0.0.1, serving every request of a kept-alive
// connection with an answer the test chooses, and the service settings
// that point the clients at it.
#pragma once

#include "../core/http/http_test_server.h"

#include "core/http/ssl_connection.h"
#include "core/service_settings.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace service_test {

// One request as the server read it.
struct SEEN_REQUEST {
    std::string head;
    std::string body;
};

// An answer with a body and its length, kept alive.
inline std::string Answer(const char* status, const std::string& body, const char* type = "application/json")
{
    return http_test::Reply(status,
                            "Content-Type: " + std::string(type) + "\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: keep-alive\r\n",
                            body);
}

class SERVICE_SERVER {
public:
    // The reply to one request; "" closes the connection without a reply.
    using REPLY = std::function<std::string(const SEEN_REQUEST& request, int32_t index)>;

    http_test::TEST_CERTIFICATE certificate;
    http_test::TEST_HTTP_SERVER server;

    bool Start(REPLY reply)
    {
        reply_ = std::move(reply);
        return certificate.Make() && server.Start([this](http_test::TEST_PEER& peer) { Serve(peer); }, &certificate);
    }
    // "https://127.0.0.1:<port>".
    std::string Url() const { return server.Url("https", ""); }
    std::vector<SEEN_REQUEST> Requests()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }
    // Whether a client refused the server's certificate (told by the
    // server's thread once its handshake ends: waited for up to 60 s).
    bool HandshakeFailed()
    {
        for (int i = 0; i < 6000 && server.failedHandshakes.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server.failedHandshakes.load() > 0;
    }
    size_t RequestCount()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_.size();
    }

private:
    void Serve(http_test::TEST_PEER& peer)
    {
        for (;;) {
            SEEN_REQUEST request;
            request.head = peer.ReadHead();
            if (request.head.empty())
                return;
            const size_t at = request.head.find("Content-Length: ");
            if (at != std::string::npos)
                request.body = peer.ReadBytes(std::stoul(request.head.substr(at + 16)));
            int32_t index;
            {
                std::lock_guard<std::mutex> guard(lock_);
                index = static_cast<int32_t>(seen_.size());
                seen_.push_back(request);
            }
            const std::string reply = reply_(request, index);
            if (reply.empty() || !peer.Write(reply) || request.head.find("HTTP/1.0") == std::string::npos)
                return; // HTTP/1.1 requests of the speech client: one per connection
        }
    }

    REPLY reply_;
    std::mutex lock_;
    std::vector<SEEN_REQUEST> seen_;
};

// Every wait of a request in these tests: long enough for a loopback
// handshake under a sanitizer on a loaded machine (seconds). A request ends
// on its reply, so only a failing case waits this long.
constexpr int32_t kServiceWaitMs = 60000;

// Writes the settings to a temporary file and loads them; trusts the test
// certificate (or nothing, when it is null). Settings that name no "Timeout"
// get one of kServiceWaitMs. Undone by the destructor.
class SERVICE_SETTINGS_SCOPE {
public:
    SERVICE_SETTINGS_SCOPE(std::string text, const http_test::TEST_CERTIFICATE* trusted)
    {
        if (!text.empty() && text[0] == '{' && text.find("Timeout") == std::string::npos)
            text.insert(1, "Timeout: \"" + std::to_string(kServiceWaitMs / 1000) + "\", ");
        char name[] = "/tmp/brevanta_services_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path_ = name;
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
        LoadServiceSettings(path_.c_str());
        SetHttpTrustedCertificateFile(trusted ? trusted->pemPath.c_str() : nullptr);
        SetHttpConnectTimeoutMs(kServiceWaitMs);
    }
    ~SERVICE_SETTINGS_SCOPE()
    {
        ClearServiceSettings();
        SetHttpTrustedCertificateFile(nullptr);
        SetHttpConnectTimeoutMs(0);
        std::remove(path_.c_str());
    }
    SERVICE_SETTINGS_SCOPE(const SERVICE_SETTINGS_SCOPE&) = delete;
    SERVICE_SETTINGS_SCOPE& operator=(const SERVICE_SETTINGS_SCOPE&) = delete;

private:
    std::string path_;
};

} // namespace service_test
