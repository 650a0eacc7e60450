// Reply reader under libFuzzer: any bytes a peer sends, cut into any pieces,
// end in a status or a failure code, with the body (plain, gzip, chunked,
// known or close-delimited length) within the request's bound and no read
// or write outside a buffer.
//
// Input: byte 0 the size of each read (1-64, or 0 for whole pieces of 64 kB),
// byte 1 bit 0 whether the peer fails (-1) instead of closing after its
// last byte; the rest is what the peer sends.
#include "../fuzz_support.h"
#include "core/http/http_request.h"
#include "sliced_stream.h"

#include <cstdint>
#include <cstring>

using fuzz_support::Check;

namespace {

// The body bound of every request: small, so that a body that would pass it
// is met often.
constexpr int64_t kBound = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20))
        return 0;
    SLICED_STREAM stream;
    stream.step = data[0] % 65 == 0 ? 65536 : data[0] % 65;
    stream.end = (data[1] & 1) ? -1 : 0;
    stream.data = data + 2;
    stream.size = size - 2;
    static HTTP_REQUEST request;
    request.maxReplyBytes = kBound;
    request.timeoutMs = 1000;
    bool mustClose = false;
    const int32_t outcome = ReadHttpReply(&request, &stream, &mustClose);
    // A status, or one of the engine's codes.
    Check(outcome >= HTTP_REPLY_TOO_LARGE);
    Check(outcome != -2 && outcome != -5 && outcome != -6 && outcome != -7 && outcome != -8 && outcome != -12);
    Check(request.result->count >= 0 && request.result->count <= kBound);
    Check(request.result->count <= request.result->capacity);
    // Nothing past what the peer sent was asked for twice, and a body never
    // holds more than the peer sent unless it was inflated.
    Check(stream.at <= stream.size);
    if (request.response.gzipEncoded != 0)
        Check(static_cast<size_t>(request.result->count) <= stream.size);
    return 0;
}
