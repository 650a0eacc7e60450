// HTTP reply bodies over loopback: a 64 MB body with a Content-Length, sent
// chunked, or delimited by the close, and a gzip body that inflates to 64 MB,
// each read whole by the request engine (bytes per second of body). The body
// grows by doubling: a 64 MB body takes about a second or less, where growth
// by fixed steps took minutes.
#include "bench_sizes.h"
#include "core/http/http_request.h"
// The loopback server and the bodies of the client's tests.
#include "../../tests/core/http/http_test_server.h"

#include <benchmark/benchmark.h>

#include <string>

using http_test::Chunked;
using http_test::Gzip;
using http_test::TEST_HTTP_SERVER;
using http_test::TEST_PEER;

namespace {

// 64 MB; 1 MB in the short pass, which only shows that each framing still
// arrives whole.
size_t BodySize()
{
    return BenchSmokeRun() ? (1u << 20) : (64u << 20);
}

std::string Body()
{
    std::string body(BodySize(), '\0');
    uint32_t x = 7;
    for (char& c : body) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('a' + (x >> 24) % 26);
    }
    return body;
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
    const std::string reply = Reply(static_cast<int>(state.range(0)));
    TEST_HTTP_SERVER server;
    if (!server.Start([&reply](TEST_PEER& peer) {
            peer.ReadHead();
            peer.Write(reply);
        })) {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = server.Url("http", "/body");
    for (auto _ : state) {
        SSL_CONNECTION connection;
        HTTP_REQUEST request;
        request.url = url.c_str();
        request.timeoutMs = 20000;
        if (request.Perform(&connection) != 200 || static_cast<size_t>(request.result->count) != BodySize()) {
            state.SkipWithError("the body did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BodySize()));
}
BENCHMARK(BM_HttpReplyBody)->ArgName("framing")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
