// Chunked-body decoder under libFuzzer: any byte stream, delivered in any
// pieces, decodes or fails without a read or write outside its buffers, and
// a plain body that decodes matches a reference decoder of the same bytes.
//
// Input: byte 0 chooses gzip (bit 0), byte 1 how many bytes came with the
// head, byte 2 the size of each read; the rest is the body stream.
#include "core/http/http_response.h"
#include "sliced_stream.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The same grammar written plainly: size lines (extensions cut), chunk
// data with its CR LF, the last chunk and the trailer lines.
bool Reference(const uint8_t* data, size_t size, std::string* out)
{
    size_t at = 0;
    auto line = [&](std::string* text) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        if (end >= size)
            return false;
        size_t stop = end;
        if (stop > at && data[stop - 1] == '\r')
            --stop;
        text->assign(reinterpret_cast<const char*>(data + at), stop - at);
        at = end + 1;
        // No CR or NUL inside a line, and no longer than the decoder's buffer.
        return text->find_first_of(std::string("\r\0", 2)) == std::string::npos &&
               text->size() <= static_cast<size_t>(HTTP_MAX_CHUNK_LINE - 1);
    };
    std::string text;
    for (;;) {
        if (!line(&text))
            return false;
        size_t cut = text.find(';');
        if (cut != std::string::npos)
            text.resize(cut);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        int32_t n = ParseHexSize(text.c_str());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (size - at < static_cast<size_t>(n) + 2)
            return false;
        if (data[at + n] != '\r' || data[at + n + 1] != '\n')
            return false;
        out->append(reinterpret_cast<const char*>(data + at), static_cast<size_t>(n));
        at += static_cast<size_t>(n) + 2;
    }
    size_t trailer = 0;
    for (;;) {
        if (!line(&text))
            return false;
        if (text.empty())
            return true;
        trailer += text.size();
        if (trailer > HTTP_MAX_TRAILER)
            return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 1 << 20)
        return 0;
    bool gzip = data[0] & 1;
    size_t withHead = data[1];
    size_t step = data[2] % 64 + 1;
    data += 3;
    size -= 3;
    if (withHead > size)
        withHead = size;

    DYN_ARRAY<uint8_t> received;
    received.EnsureCapacity(static_cast<int32_t>(withHead) + 1);
    if (withHead)
        std::memcpy(received.data, data, withHead);
    received.count = static_cast<int32_t>(withHead);
    SLICED_STREAM stream;
    stream.data = data + withHead;
    stream.size = size - withHead;
    stream.step = step;

    z_stream inflater{};
    Check(inflateInit2(&inflater, 47) == Z_OK);
    DYN_ARRAY<uint8_t> result;
    int decoded = ReadChunkedBody(&stream, gzip ? 1 : 0, &inflater, &received, &result, 10);
    inflateEnd(&inflater);
    Check(decoded == 0 || decoded == 1);
    Check(received.count >= 0 && received.count <= received.capacity);
    if (!gzip) {
        std::string expected;
        bool ok = Reference(data, size, &expected);
        Check(ok == (decoded == 1));
        if (ok) {
            Check(result.count == static_cast<int32_t>(expected.size()));
            Check(expected.empty() || std::memcmp(result.data, expected.data(), expected.size()) == 0);
        }
    }
    return 0;
}
