// HTTP replies: head parsing in place, chunked decoding and gzip inflation.
//
// Index of this file:
// [SECTION] Known headers
// [SECTION] Head parser
// [SECTION] Number parsers
// [SECTION] Bounds and buffers
// [SECTION] Inflater
// [SECTION] Chunked bodies
#include "core/http/http_response.h"

#include "core/common_heap.h"
#include "core/crc32.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Known headers
//-------------------------------------------------------------------------

namespace {

struct KNOWN_HEADER {
    const char* name;
    const char* HTTP_RESPONSE::*field;
    uint32_t id;
};

// Identifiers computed once: Crc32NoCase is not a constant expression.
KNOWN_HEADER* KnownHeaders(int32_t* count)
{
    static KNOWN_HEADER headers[] = {
        {"Proxy-Authenticate", &HTTP_RESPONSE::proxyAuthenticate, 0},
        {"Content-Encoding", &HTTP_RESPONSE::contentEncoding, 0},
        {"Connection", &HTTP_RESPONSE::connection, 0},
        {"Content-Length", &HTTP_RESPONSE::contentLengthText, 0},
        {"Accept-Ranges", &HTTP_RESPONSE::acceptRanges, 0},
        {"Last-Modified", &HTTP_RESPONSE::lastModified, 0},
        {"Transfer-Encoding", &HTTP_RESPONSE::transferEncoding, 0},
        {"Content-Type", &HTTP_RESPONSE::contentType, 0},
        {"Date", &HTTP_RESPONSE::date, 0},
        {"Server", &HTTP_RESPONSE::server, 0},
        {"ETag", &HTTP_RESPONSE::etag, 0},
    };
    static const bool ready = [] {
        for (KNOWN_HEADER& header : headers)
            header.id = Crc32NoCase(header.name);
        return true;
    }();
    (void)ready;
    *count = static_cast<int32_t>(sizeof(headers) / sizeof(headers[0]));
    return headers;
}

uint32_t StatusLineId()
{
    static const uint32_t id = Crc32("HTTP:/1.1");
    return id;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Exact, case-sensitive comparison of a value by identifier, as the flags
// are defined ("GZIP" is not gzip).
int32_t FlagOf(const char* value, const char* expected)
{
    return value && Crc32(value) == Crc32(expected) && std::strcmp(value, expected) == 0 ? 0 : -1;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Head parser
//-------------------------------------------------------------------------

void HTTP_RESPONSE::SetText(const char* head, int32_t length)
{
    if (length < 0)
        length = 0;
    text.count = 0;
    text.EnsureCapacity(length + 1);
    if (length > 0)
        std::memcpy(text.data, head, static_cast<size_t>(length));
    text.data[length] = 0;
    text.count = length + 1;
    ParseHeaders();
}

void HTTP_RESPONSE::ParseHeaders()
{
    lineCount = 0;
    statusLine = date = lastModified = etag = contentEncoding = transferEncoding = nullptr;
    acceptRanges = contentType = contentLengthText = server = connection = proxyAuthenticate = nullptr;
    contentLength = -1;
    gzipEncoded = chunked = connectionMode = -1;
    status = -1;
    if (!text.data || text.count <= 0)
        return;
    // The text may come without its NUL (a caller that filled the array
    // itself): the last byte is made the end.
    char* end = static_cast<char*>(std::memchr(text.data, 0, static_cast<size_t>(text.count)));
    if (!end) {
        end = text.data + text.count - 1;
        *end = 0;
    }

    int32_t knownCount = 0;
    KNOWN_HEADER* known = KnownHeaders(&knownCount);

    char* line = text.data;
    while (line < end && lineCount < kMaxEntries) {
        // Cut the line: it ends at CR LF, a lone CR or a lone LF. A next line
        // that starts with a blank or a tab is a folded continuation: the
        // line break becomes blanks and the line goes on.
        char* cut = line;
        char* next = end;
        for (;;) {
            while (cut < end && *cut != '\r' && *cut != '\n')
                ++cut;
            if (cut >= end) {
                next = end;
                break;
            }
            char* after = cut + 1;
            if (*cut == '\r' && after < end && *after == '\n')
                ++after;
            if (cut > line && lineCount > 0 && after < end && IsBlank(*after)) {
                for (char* p = cut; p < after; ++p)
                    *p = ' ';
                cut = after;
                continue;
            }
            *cut = 0;
            next = after;
            break;
        }
        if (*line == 0)
            break;   // the blank line that ends the head

        HTTP_HEADER_ENTRY& entry = entries[lineCount];
        if (lineCount == 0) {
            entry.id = StatusLineId();
            entry.name = "HTTP:/1.1";
            entry.value = line;
            statusLine = line;
        } else {
            char* colon = std::strchr(line, ':');
            if (!colon) {
                entry.id = Crc32NoCase(line);
                entry.name = line;
                entry.value = nullptr;
            } else {
                *colon = 0;
                // The value starts after the colon and its optional blanks: a
                // value written right after the colon keeps its first character.
                char* value = colon + 1;
                while (IsBlank(*value))
                    ++value;
                // Blanks that end the value are not part of it.
                char* valueEnd = value + std::strlen(value);
                while (valueEnd > value && IsBlank(valueEnd[-1]))
                    *--valueEnd = 0;
                entry.id = Crc32NoCase(line);
                entry.name = line;
                entry.value = value;
                for (int32_t k = 0; k < knownCount; ++k) {
                    if (known[k].id == entry.id) {
                        this->*known[k].field = value;   // a repeated header keeps its last value
                        break;
                    }
                }
            }
        }
        ++lineCount;
        line = next;
    }

    if (statusLine) {
        int code = -1;
        if (std::sscanf(statusLine, "HTTP/%*[^ \r] %d", &code) == 1)
            status = code;
    }
    if (contentLengthText)
        contentLength = ParseInt64(contentLengthText);
    gzipEncoded = FlagOf(contentEncoding, "gzip");
    chunked = FlagOf(transferEncoding, "chunked");
    if (FlagOf(connection, "close") == 0)
        connectionMode = 0;
    else if (FlagOf(connection, "keep-alive") == 0)
        connectionMode = 1;
}

const char* HTTP_RESPONSE::Find(const char* name) const
{
    uint32_t id = Crc32NoCase(name);
    for (int32_t i = 1; i < lineCount; ++i)
        if (entries[i].id == id && entries[i].value)
            return entries[i].value;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Number parsers
//-------------------------------------------------------------------------

int32_t ParseHexSize(const char* text)
{
    if (!text || !*text)
        return -1;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return -1;
        value = value * 16 + digit;
        // A size that does not fit is refused rather than wrapped into a small one.
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(value);
}

int64_t ParseInt64(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t value = 0;
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > limit) {
            value = limit;
            while (p[1] >= '0' && p[1] <= '9')
                ++p;
        }
    }
    int64_t signedValue = static_cast<int64_t>(value);
    return negative ? -signedValue : signedValue;
}

//-------------------------------------------------------------------------
// [SECTION] Bounds and buffers
//-------------------------------------------------------------------------

int64_t HttpNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int32_t HttpWaitWithin(int32_t timeoutMs, int64_t deadlineMs)
{
    if (deadlineMs == 0)
        return timeoutMs;
    const int64_t left = deadlineMs - HttpNowMs();
    if (left <= 0)
        return -1;
    if (timeoutMs <= 0 || timeoutMs > left)
        return static_cast<int32_t>(left);
    return timeoutMs;
}

bool HttpMakeRoom(DYN_ARRAY<uint8_t>* buffer, int64_t needed)
{
    constexpr int64_t kLargest = INT32_MAX - 1;
    if (needed <= buffer->capacity)
        return true;
    if (needed > kLargest)
        return false;
    int64_t grown = buffer->capacity < 4096 ? 4096 : static_cast<int64_t>(buffer->capacity) * 2;
    if (grown < needed)
        grown = needed;
    if (grown > kLargest)
        grown = kLargest;
    // Bytes need no construction: the block is resized in place where the
    // heap can (a large block is remapped, not copied).
    void* block = CommonHeapRealloc(buffer->data, static_cast<size_t>(grown));
    if (!block)
        return false;
    buffer->data = static_cast<uint8_t*>(block);
    buffer->capacity = static_cast<int32_t>(grown);
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Inflater
//-------------------------------------------------------------------------

int32_t HttpInflate(z_stream* inflater, const uint8_t* input, int32_t length, DYN_ARRAY<uint8_t>* result,
                    HTTP_INFLATE_PROGRESS progress, void* context, int64_t maxBytes)
{
    if (length <= 0)
        return 0;
    inflater->next_in = const_cast<Bytef*>(input);
    inflater->avail_in = static_cast<uInt>(length);
    uint8_t window[1024];
    for (;;) {
        inflater->next_out = window;
        inflater->avail_out = sizeof(window);
        int code = inflate(inflater, Z_NO_FLUSH);
        if (code == Z_NEED_DICT || code == Z_DATA_ERROR) {
            inflateEnd(inflater);
            return -3;
        }
        if (code == Z_MEM_ERROR) {
            inflateEnd(inflater);
            return -4;
        }
        int32_t produced = static_cast<int32_t>(sizeof(window) - inflater->avail_out);
        if (produced > 0) {
            // The bound counts what the body becomes: a few kilobytes of
            // gzip may stand for gigabytes.
            if (result->count + static_cast<int64_t>(produced) > maxBytes ||
                !HttpMakeRoom(result, static_cast<int64_t>(result->count) + produced + 1)) {
                inflateEnd(inflater);
                return HTTP_REPLY_TOO_LARGE;
            }
            std::memcpy(result->data + result->count, window, static_cast<size_t>(produced));
            result->count += produced;
            if (progress)
                progress(context, produced);
        }
        // A window that is not filled means the input is used up (or the
        // stream ended, when whatever follows is ignored).
        if (inflater->avail_out != 0 || code == Z_STREAM_END)
            return 0;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Chunked bodies
//-------------------------------------------------------------------------

namespace {

// Bytes of chunk data read from the peer at once.
constexpr int32_t kChunkPiece = 16 * 1024;

struct CHUNK_READER {
    HTTP_STREAM* connection;
    DYN_ARRAY<uint8_t>* received;
    int32_t position;   // first byte of received not yet consumed
    int32_t timeoutMs;
    int64_t deadlineMs;
    int32_t failure;    // the result a failed read gives: -10, or -11 for a time-out
};

// One receive within the reader's time-out and deadline; what Receive gives,
// or HTTP_RECEIVE_TIMEOUT once the deadline has passed.
int32_t ReceiveWithin(CHUNK_READER& reader, void* buffer, int32_t length)
{
    const int32_t wait = HttpWaitWithin(reader.timeoutMs, reader.deadlineMs);
    const int32_t got = wait < 0 ? HTTP_RECEIVE_TIMEOUT : reader.connection->Receive(buffer, length, wait);
    if (got == HTTP_RECEIVE_TIMEOUT)
        reader.failure = -11;
    return got;
}

// The next byte of the body: buffered first, then from the connection.
bool ReadByte(CHUNK_READER& reader, uint8_t* c)
{
    if (reader.position < reader.received->count) {
        *c = reader.received->data[reader.position++];
        return true;
    }
    return ReceiveWithin(reader, c, 1) == 1;
}

// One line (without its CR LF) into line: from the buffered bytes first,
// then from the connection one byte at a time, so that nothing past the body
// is taken from the peer. Returns the line's length, -1 when the line is
// longer than room or the peer stopped before its end.
int32_t ReadLine(CHUNK_READER& reader, char* line, int32_t room)
{
    int32_t length = 0;
    bool sawCr = false;
    for (;;) {
        uint8_t c;
        if (!ReadByte(reader, &c))
            return -1;
        if (c == '\n') {
            line[length] = 0;
            return length;
        }
        if (sawCr || c == 0)
            return -1;   // a CR or a NUL inside a line
        if (c == '\r') {
            sawCr = true;
            continue;
        }
        if (length + 1 >= room)
            return -1;
        line[length++] = static_cast<char>(c);
    }
}

// Hands one piece of chunk data to the result: appended, or inflated. 0, or
// the failure's result.
int32_t TakeChunkData(const uint8_t* bytes, int32_t length, int gzip, z_stream* inflater, DYN_ARRAY<uint8_t>* result,
                      int64_t maxBytes)
{
    if (gzip)
        return HttpInflate(inflater, bytes, length, result, nullptr, nullptr, maxBytes);
    if (result->count + static_cast<int64_t>(length) > maxBytes ||
        !HttpMakeRoom(result, static_cast<int64_t>(result->count) + length + 1))
        return HTTP_REPLY_TOO_LARGE;
    std::memcpy(result->data + result->count, bytes, static_cast<size_t>(length));
    result->count += length;
    return 0;
}

// The data of one chunk of size bytes, as it arrives: the buffered bytes
// first, then pieces read from the peer, never past the chunk's end. 0, or
// the failure's result.
int32_t ReadChunkData(CHUNK_READER& reader, int32_t size, int gzip, z_stream* inflater, DYN_ARRAY<uint8_t>* result,
                      int64_t maxBytes)
{
    int32_t left = size;
    const int32_t buffered = reader.received->count - reader.position;
    if (buffered > 0) {
        const int32_t take = buffered < left ? buffered : left;
        const int32_t code =
            TakeChunkData(reader.received->data + reader.position, take, gzip, inflater, result, maxBytes);
        if (code != 0)
            return code;
        reader.position += take;
        left -= take;
    }
    uint8_t piece[kChunkPiece];
    while (left > 0) {
        const int32_t ask = left < kChunkPiece ? left : kChunkPiece;
        const int32_t got = ReceiveWithin(reader, piece, ask);
        if (got <= 0)
            return reader.failure;
        const int32_t code = TakeChunkData(piece, got, gzip, inflater, result, maxBytes);
        if (code != 0)
            return code;
        left -= got;
    }
    return 0;
}

} // namespace

int32_t ReadChunkedBodyWithin(HTTP_STREAM* connection, int gzip, z_stream* inflater, DYN_ARRAY<uint8_t>* received,
                              DYN_ARRAY<uint8_t>* result, int32_t timeoutMs, const HTTP_BODY_LIMITS& limits)
{
    CHUNK_READER reader{connection, received, 0, timeoutMs, limits.deadlineMs, -10};
    char line[HTTP_MAX_CHUNK_LINE];
    for (;;) {
        if (ReadLine(reader, line, sizeof(line)) < 0)
            return reader.failure;
        // A chunk extension (";name=value") and the blanks before it are not
        // part of the size.
        char* stop = std::strchr(line, ';');
        if (!stop)
            stop = line + std::strlen(line);
        while (stop > line && IsBlank(stop[-1]))
            --stop;
        *stop = 0;
        int32_t size = ParseHexSize(line);
        if (size < 0)
            return -10;
        if (size == 0)
            break;
        // The size line is the peer's word only: nothing is reserved for it,
        // the data is taken as it comes and bounded by the limits.
        if (const int32_t code = ReadChunkData(reader, size, gzip, inflater, result, limits.maxBytes); code != 0)
            return code;
        uint8_t cr = 0, lf = 0;
        if (!ReadByte(reader, &cr) || !ReadByte(reader, &lf))
            return reader.failure;
        if (cr != '\r' || lf != '\n')
            return -10;
        // Drop the consumed bytes.
        int32_t rest = received->count - reader.position;
        if (rest > 0)
            std::memmove(received->data, received->data + reader.position, static_cast<size_t>(rest));
        received->count = rest > 0 ? rest : 0;
        reader.position = 0;
    }
    // The trailer: header lines up to the blank line that ends the body.
    int32_t trailer = 0;
    for (;;) {
        int32_t length = ReadLine(reader, line, sizeof(line));
        if (length < 0)
            return reader.failure;
        if (length == 0)
            break;
        trailer += length;
        if (trailer > HTTP_MAX_TRAILER)
            return -10;
    }
    int32_t rest = received->count - reader.position;
    if (rest > 0)
        std::memmove(received->data, received->data + reader.position, static_cast<size_t>(rest));
    received->count = rest > 0 ? rest : 0;
    return 0;
}

int ReadChunkedBody(HTTP_STREAM* connection, int gzip, z_stream* inflater, DYN_ARRAY<uint8_t>* received,
                    DYN_ARRAY<uint8_t>* result, int32_t timeoutMs)
{
    return ReadChunkedBodyWithin(connection, gzip, inflater, received, result, timeoutMs, HTTP_BODY_LIMITS{}) == 0 ? 1
                                                                                                                  : 0;
}
