// HTTP reply bodies over loopback: a 64 MB body with a Content-Length, sent
// chunked, or delimited by the close, and a gzip body that inflates to 64 MB,
// each read whole by the request engine (bytes per second of body). The body
// grows by doubling: a 64 MB body takes about a second or less, where growth
// by fixed steps took minutes.
#include "core/http/http_request.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kBody = 64u << 20;

// A loopback server that answers every connection with the same reply: it
// reads the request head, writes the reply, and closes.
class REPLY_SERVER {
public:
    explicit REPLY_SERVER(std::string reply) : reply_(std::move(reply))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0)
            return;
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/body";
        thread_ = std::thread([this] { Run(); });
    }
    ~REPLY_SERVER()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    const std::string& Url() const { return url_; }

private:
    void Run()
    {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            timeval wait{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(got));
            }
            for (size_t sent = 0; sent < reply_.size();) {
                ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(fd);
        }
    }

    std::string reply_;
    std::string url_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Body()
{
    std::string body(kBody, '\0');
    uint32_t x = 7;
    for (char& c : body) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('a' + (x >> 24) % 26);
    }
    return body;
}

std::string Gzip(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string Chunked(const std::string& body, size_t chunk)
{
    std::string out;
    for (size_t at = 0; at < body.size(); at += chunk) {
        const size_t n = std::min(chunk, body.size() - at);
        char line[32];
        std::snprintf(line, sizeof line, "%zx\r\n", n);
        out += line;
        out.append(body, at, n);
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

// The reply of each framing; 0 plain with length, 1 chunked, 2 close-delimited, 3 gzip.
std::string Reply(int framing)
{
    static const std::string body = Body();
    switch (framing) {
    case 0:
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    case 1:
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, 1 << 20);
    case 2:
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    default: {
        const std::string packed = Gzip(body);
        return "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
               "\r\n\r\n" + packed;
    }
    }
}

void BM_HttpReplyBody(benchmark::State& state)
{
    REPLY_SERVER server(Reply(static_cast<int>(state.range(0))));
    if (server.Url().empty()) {
        state.SkipWithError("no loopback server");
        return;
    }
    for (auto _ : state) {
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = server.Url().c_str();
        request.timeoutMs = 20000;
        if (request.Perform(&connection) != 200 || static_cast<size_t>(request.result->count) != kBody) {
            state.SkipWithError("the body did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBody));
}
BENCHMARK(BM_HttpReplyBody)->ArgName("framing")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
