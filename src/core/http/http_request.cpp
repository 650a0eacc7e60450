// HTTP(S) requests: the request head, the request engine that sends a
// request and reads its reply (plain, gzip, chunked, known or close-delimited
// length), the retry of Perform, and the keep-alive GET engine.
//
// Index of this file:
// [SECTION] Record
// [SECTION] Head
// [SECTION] Reply reader
// [SECTION] Engine
// [SECTION] Keep-alive GET
#include "core/ascii_case.h"
#include "core/http/http_request.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

const char* const kMethodNames[] = {"GET", "POST", "PUT", "PATCH"};

constexpr int64_t kDefaultMaxReplyBytes = 256ll << 20;
constexpr int32_t kDefaultRequestDeadlineMs = 120000;
std::atomic<int64_t> g_maxReplyBytes{kDefaultMaxReplyBytes};
std::atomic<int32_t> g_requestDeadlineMs{kDefaultRequestDeadlineMs};

// Appends length bytes; false (nothing appended) when the result would pass
// maxBytes.
bool Append(DYN_ARRAY<uint8_t>* array, const void* bytes, int32_t length, int64_t maxBytes)
{
    if (length <= 0)
        return true;
    if (array->count + static_cast<int64_t>(length) > maxBytes ||
        !HttpMakeRoom(array, static_cast<int64_t>(array->count) + length + 1))
        return false;
    std::memcpy(array->data + array->count, bytes, static_cast<size_t>(length));
    array->count += length;
    return true;
}

int64_t MaxReplyBytes(const HTTP_REQUEST* request)
{
    int64_t bound = request->maxReplyBytes > 0 ? request->maxReplyBytes : GetHttpMaxReplyBytes();
    return bound > INT32_MAX - 1 ? INT32_MAX - 1 : bound;
}

// The request's deadline: its own when one is running, else one from now.
int64_t DeadlineFromNow(const HTTP_REQUEST* request)
{
    const int32_t span = request->deadlineMs > 0 ? request->deadlineMs : GetHttpRequestDeadlineMs();
    return HttpNowMs() + span;
}

// "\r\n\r\n" in data[from, count); the index of its first byte, or -1.
int32_t FindHeadEnd(const uint8_t* data, int32_t from, int32_t count)
{
    for (int32_t i = from < 0 ? 0 : from; i + 3 < count; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n')
            return i;
    return -1;
}

} // namespace

const char* HttpMethodName(int32_t method)
{
    return method >= HTTP_GET && method <= HTTP_PATCH ? kMethodNames[method] : "";
}

void SetHttpMaxReplyBytes(int64_t bytes)
{
    if (bytes < 1)
        bytes = kDefaultMaxReplyBytes;
    g_maxReplyBytes.store(bytes > INT32_MAX - 1 ? INT32_MAX - 1 : bytes);
}

int64_t GetHttpMaxReplyBytes()
{
    return g_maxReplyBytes.load();
}

void SetHttpRequestDeadlineMs(int32_t milliseconds)
{
    g_requestDeadlineMs.store(milliseconds < 1 ? kDefaultRequestDeadlineMs : milliseconds);
}

int32_t GetHttpRequestDeadlineMs()
{
    return g_requestDeadlineMs.load();
}

//-------------------------------------------------------------------------
// [SECTION] Record
//-------------------------------------------------------------------------

HTTP_REQUEST::HTTP_REQUEST(DYN_ARRAY<uint8_t>* resultBuffer)
{
    if (resultBuffer)
        result = resultBuffer;
}

//-------------------------------------------------------------------------
// [SECTION] Head
//-------------------------------------------------------------------------

int HTTP_REQUEST::BuildHead(char* host, char* head, int32_t* headLength)
{
    *headLength = 0;
    const char* path = url ? url : "";
    int32_t tls = 0;
    if (SplitUrl(&path, host, 256, &port, &tls) != 0)
        return 0;
    if (method < HTTP_GET || method > HTTP_PATCH)
        return 0;
    char contentTypeLine[512] = "";
    if (method != HTTP_GET) {
        if (contentType)
            std::snprintf(contentTypeLine, sizeof(contentTypeLine), "Content-Type: %s\r\n", contentType);
        else if (boundary)
            std::snprintf(contentTypeLine, sizeof(contentTypeLine), "Content-Type: multipart/form-data; boundary=%s\r\n",
                          boundary);
        else
            std::snprintf(contentTypeLine, sizeof(contentTypeLine), "Content-Type: application/x-www-form-urlencoded\r\n");
    }
    char authLines[HTTP_AUTH_SIZE] = "";
    if (!AuthHeaders(authLines, sizeof(authLines)))
        return 0;
    char lengthLine[64] = "";
    if (method != HTTP_GET)
        std::snprintf(lengthLine, sizeof(lengthLine), "Content-Length: %d\r\n", bodyLength);
    char rangeLine[96] = "";
    if (rangeEnd != 0)
        std::snprintf(rangeLine, sizeof(rangeLine), "Range: bytes=%" PRId64 "-%" PRId64 "\r\n", rangeStart, rangeEnd);
    const char* encoding = acceptEncoding[0] ? acceptEncoding : "*";
    // The Host line carries the address's port when it is not the scheme's
    // own: a server on another port may serve several names by it.
    char hostPort[16] = "";
    {
        const char* again = url ? url : "";
        char sameHost[256];
        int16_t written = -1;
        int32_t secure = 0;
        if (SplitUrl(&again, sameHost, sizeof sameHost, &written, &secure) == 0) {
            const uint16_t given = static_cast<uint16_t>(written);
            if (given != 0 && given != (secure ? 443 : 80))
                std::snprintf(hostPort, sizeof hostPort, ":%u", static_cast<unsigned>(given));
        }
    }
    int written = std::snprintf(
        head, HTTP_HEAD_SIZE,
        "%s %s%s%s%s HTTP/1.1\r\nHost: %s%s\r\n%sUser-Agent: Simple HTTP Agent\r\n%s%sAccept: */*\r\n"
        "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: %s\r\n"
        "Accept-Language: en-US,en;q=0.9\r\n%s\r\n",
        kMethodNames[method], "", "", "", *path ? path : "/", host, hostPort, lengthLine, contentTypeLine, authLines,
        encoding,
        rangeLine);
    // A head cut at the buffer's end would be a different request: refused.
    if (written < 0 || written >= HTTP_HEAD_SIZE)
        return 0;
    *headLength = written;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Reply reader
//-------------------------------------------------------------------------

namespace {

struct REPLY_READER {
    HTTP_REQUEST* request;
    HTTP_STREAM* connection;
    z_stream inflater{};
    bool inflaterReady = false;
    int64_t deadlineBase = 0;   // the time the time-out counts from
    int64_t maxBytes = 0;       // the body's bound

    // The wait of the next read: from the last data, or from the start of
    // the reply with totalTimeout, and never past the request's deadline
    // (data that keeps trickling in cannot hold a request). 0 when the time
    // is used up.
    int32_t NextWait() const
    {
        int32_t timeout = request->timeoutMs > 0 ? request->timeoutMs : GetHttpDefaultIoTimeoutMs();
        int64_t left = deadlineBase + timeout - HttpNowMs();
        if (request->deadlineAt > 0 && request->deadlineAt - HttpNowMs() < left)
            left = request->deadlineAt - HttpNowMs();
        return left <= 0 ? 0 : static_cast<int32_t>(left);
    }
    void GotData()
    {
        if (!request->totalTimeout)
            deadlineBase = HttpNowMs();
    }
    ~REPLY_READER()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
    }
};

struct PROGRESS {
    HTTP_REQUEST* request;
    int64_t expected;
};

void InflateProgress(void* context, int32_t bytes)
{
    PROGRESS* progress = static_cast<PROGRESS*>(context);
    if (progress->request->onDownload)
        progress->request->onDownload(progress->request, bytes, progress->expected);
}

// Sets the request's deadline for the scope when none is running, so that a
// request run through Perform keeps one deadline over its retry.
struct DEADLINE_SCOPE {
    HTTP_REQUEST* request;
    bool own;
    explicit DEADLINE_SCOPE(HTTP_REQUEST* r) : request(r), own(r->deadlineAt == 0)
    {
        if (own)
            request->deadlineAt = DeadlineFromNow(request);
    }
    ~DEADLINE_SCOPE()
    {
        if (own)
            request->deadlineAt = 0;
    }
    DEADLINE_SCOPE(const DEADLINE_SCOPE&) = delete;
    DEADLINE_SCOPE& operator=(const DEADLINE_SCOPE&) = delete;
};

// A reply to which no body belongs, whatever its head says.
bool HasNoBody(int32_t status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

} // namespace

int32_t ReadHttpReply(HTTP_REQUEST* request, HTTP_STREAM* connection, bool* mustClose)
{
    if (mustClose)
        *mustClose = false;
    REPLY_READER reader{request, connection};
    reader.deadlineBase = HttpNowMs();
    reader.maxBytes = MaxReplyBytes(request);
    DYN_ARRAY<uint8_t>* result = request->result;
    result->count = 0;
    if (inflateInit2(&reader.inflater, 47) != Z_OK)
        return -4;
    reader.inflaterReady = true;

    DYN_ARRAY<uint8_t> received(HTTP_RECEIVE_SIZE);

    // Head phase.
    int32_t headEnd = -1;
    while (headEnd < 0) {
        if (received.count >= received.capacity)
            return -1;   // a head longer than the receive buffer cannot be parsed
        int32_t wait = reader.NextWait();
        if (wait == 0)
            return -11;
        int32_t got = connection->Receive(received.data + received.count, received.capacity - received.count, wait);
        if (got == HTTP_RECEIVE_TIMEOUT)
            return -11;
        if (got <= 0)
            return -9;   // closed or failed before a whole head: nothing was answered
        reader.GotData();
        int32_t from = received.count - 3;
        received.count += got;
        // CR LF pairs left in front of the status line by an earlier reply
        // are dropped before the blank line is looked for.
        int32_t skip = 0;
        while (skip + 1 < received.count && received.data[skip] == '\r' && received.data[skip + 1] == '\n')
            skip += 2;
        if (skip > 0) {
            std::memmove(received.data, received.data + skip, static_cast<size_t>(received.count - skip));
            received.count -= skip;
            from = 0;
        }
        headEnd = FindHeadEnd(received.data, from, received.count);
    }
    int32_t start = 0;
    HTTP_RESPONSE& response = request->response;
    response.SetText(reinterpret_cast<const char*>(received.data + start), headEnd - start);
    int32_t status = response.status;
    if (status < 0)
        return -1;
    int gzip = response.gzipEncoded == 0;
    int64_t contentLength = response.contentLength;
    bool closeDelimited = false;
    {
        int32_t bodyStart = headEnd + 4;
        int32_t rest = received.count - bodyStart;
        std::memmove(received.data, received.data + bodyStart, static_cast<size_t>(rest));
        received.count = rest;
    }

    if (HasNoBody(status)) {
        // Nothing follows the head.
    } else if (response.chunked == 0) {
        const int32_t wait = reader.NextWait();
        if (wait == 0)
            return -11;
        HTTP_BODY_LIMITS limits;
        limits.maxBytes = reader.maxBytes;
        limits.deadlineMs = request->deadlineAt;
        const int32_t code = ReadChunkedBodyWithin(connection, gzip, &reader.inflater, &received, result, wait, limits);
        if (code != 0) {
            if (gzip && (code == -3 || code == -4 || code == HTTP_REPLY_TOO_LARGE))
                reader.inflaterReady = false;   // ended by the inflater
            return code;
        }
    } else {
        if (response.contentLengthText && contentLength < 0)
            return -1;   // a negative length is no length
        // A length beyond the bound is refused before a byte of the body is
        // read; nothing is reserved for the length the peer announces.
        if (contentLength > reader.maxBytes && !gzip)
            return HTTP_REPLY_TOO_LARGE;
        closeDelimited = contentLength < 0;
        int64_t expected = closeDelimited ? -1 : contentLength;
        PROGRESS progress{request, expected};
        // The body bytes that came with the head.
        int32_t already = received.count;
        if (!closeDelimited && already > expected)
            already = static_cast<int32_t>(expected);
        if (!closeDelimited)
            expected -= already;
        progress.expected = expected;
        if (gzip) {
            int32_t code = HttpInflate(&reader.inflater, received.data, already, result, InflateProgress, &progress,
                                       reader.maxBytes);
            if (code != 0) {
                reader.inflaterReady = false;
                return code;
            }
        } else if (already > 0) {
            if (!Append(result, received.data, already, reader.maxBytes))
                return HTTP_REPLY_TOO_LARGE;
            if (request->onDownload)
                request->onDownload(request, already, expected);
        }
        // Body phase: until the length is reached, or the peer's clean close
        // for a reply without length.
        while (closeDelimited || expected > 0) {
            int32_t ask = gzip ? HTTP_RECEIVE_SIZE - 1 : 50000;
            if (!closeDelimited && expected < ask)
                ask = static_cast<int32_t>(expected);
            int32_t wait = reader.NextWait();
            if (wait == 0)
                return -11;
            uint8_t* into;
            if (gzip) {
                into = received.data;
            } else {
                // Room as the bytes come: a close-delimited body stops at
                // the bound, and the buffer grows by doubling.
                if (closeDelimited && result->count + static_cast<int64_t>(ask) > reader.maxBytes)
                    ask = static_cast<int32_t>(reader.maxBytes - result->count);
                if (ask <= 0) {
                    // At the bound: the body was exactly that long only if
                    // the peer closes now.
                    uint8_t probe;
                    const int32_t got = connection->Receive(&probe, 1, wait);
                    if (got == 0)
                        break;
                    return got > 0 ? HTTP_REPLY_TOO_LARGE : got == HTTP_RECEIVE_TIMEOUT ? -11 : -9;
                }
                if (!HttpMakeRoom(result, static_cast<int64_t>(result->count) + ask + 1))
                    return HTTP_REPLY_TOO_LARGE;
                into = result->data + result->count;
            }
            int32_t got = connection->Receive(into, ask, wait);
            if (request->PollCancel())
                return 0;
            if (got == HTTP_RECEIVE_TIMEOUT)
                return -11;
            if (got == 0 && closeDelimited)
                break;   // the peer's close ends a reply without length
            if (got <= 0)
                return -9;   // cut short (a body shorter than its Content-Length) or failed
            reader.GotData();
            if (!closeDelimited)
                expected -= got;
            progress.expected = expected;
            if (gzip) {
                int32_t code = HttpInflate(&reader.inflater, received.data, got, result, InflateProgress, &progress,
                                           reader.maxBytes);
                if (code != 0) {
                    reader.inflaterReady = false;
                    return code;
                }
            } else {
                result->count += got;
                if (request->onDownload)
                    request->onDownload(request, got, expected);
            }
        }
    }
    // A connection the peer closes (or will close) cannot serve the next request.
    if (mustClose && (closeDelimited || response.connectionMode == 0))
        *mustClose = true;
    return status;
}

//-------------------------------------------------------------------------
// [SECTION] Engine
//-------------------------------------------------------------------------

int32_t HTTP_REQUEST::Execute(SSL_CONNECTION* connection)
{
    DEADLINE_SCOPE deadline(this);
    char host[256];
    char head[HTTP_HEAD_SIZE];
    int32_t headLength = 0;
    if (!BuildHead(host, head, &headLength))
        return -1;
    int connected = proxyType != NO_PROXY ? connection->ConnectWithTries(proxyAddress, this, proxyPort)
                                          : connection->ConnectWithTries(url, this, -1);
    if (!connected)
        return 522;
    if (PollCancel())
        return 0;
    if (proxyType == CONNECT_PROXY) {
        int32_t outcome = 0;
        if (!OpenTunnel(connection, &outcome))
            return outcome;
    }
    if (connection->Send(head, headLength, 1) < 1) {
        connection->Close();
        return 0;
    }
    if (body) {
        for (int32_t sent = 0; sent < bodyLength;) {
            int32_t piece = bodyLength - sent < HTTP_SEND_PIECE ? bodyLength - sent : HTTP_SEND_PIECE;
            // A peer that takes the body slowly holds the request no longer
            // than one that sends its reply slowly.
            if (HttpNowMs() >= deadlineAt) {
                connection->Close();
                return -11;
            }
            if (connection->Send(body + sent, piece, 1) < 1)
                return 0;
            sent += piece;
            if (onUpload)
                onUpload(this, piece);
            if (PollCancel())
                return 0;
        }
        if (PollCancel())
            return 0;
    }
    bool mustClose = false;
    const int32_t outcome = ReadHttpReply(this, connection, &mustClose);
    if (mustClose)
        connection->Close();
    return outcome;
}

int32_t HTTP_REQUEST::Perform(SSL_CONNECTION* connection)
{
    // One deadline for the request and its retry.
    DEADLINE_SCOPE deadline(this);
    result->count = 0;
    result->EnsureCapacity(65536);
    result->data[0] = 0;
    std::snprintf(acceptEncoding, sizeof(acceptEncoding), "%s", askGzip ? "gzip" : "");
    const char* address = url ? url : "";
    if (AsciiCompareNoCase(address, "https://", 8) == 0 || AsciiCompareNoCase(address, "wss://", 6) == 0) {
        useTls = 1;
        port = 443;
    } else {
        useTls = 0;
    }
    int32_t outcome = Execute(connection);
    if (outcome == -9 && HttpNowMs() < deadlineAt) {
        connection->Close();
        outcome = Execute(connection);
    }
    return outcome;
}

//-------------------------------------------------------------------------
// [SECTION] Keep-alive GET
//-------------------------------------------------------------------------

int32_t HttpsGetKeepAlive(HTTP_REQUEST* request, SSL_CONNECTION* connection)
{
    DEADLINE_SCOPE deadline(request);
    const int64_t maxBytes = MaxReplyBytes(request);
    // Each read waits the request's time-out, within its deadline.
    auto receive = [&](void* into, int32_t length) {
        const int32_t wait = HttpWaitWithin(request->timeoutMs, request->deadlineAt);
        return wait < 0 ? HTTP_RECEIVE_TIMEOUT : connection->Receive(into, length, wait);
    };
    HTTP_RESPONSE& response = request->response;
    DYN_ARRAY<uint8_t>* result = request->result;
    result->count = 0;
    result->EnsureCapacity(65536);
    result->data[0] = 0;
    char authLines[HTTP_AUTH_SIZE] = "";
    if (!request->AuthHeaders(authLines, sizeof(authLines)))
        return 0;
    const char* url = request->url ? request->url : "";
    // TLS only: this request carries keys in its address.
    if (AsciiCompareNoCase(url, "https://", 8) != 0)
        return -1;
    const char* hostStart = url + 8;
    const char* slash = std::strchr(hostStart, '/');
    if (!slash)
        return -1;
    char host[256];
    int32_t hostLength = static_cast<int32_t>(slash - hostStart);
    if (hostLength >= static_cast<int32_t>(sizeof(host)))
        return -1;
    std::memcpy(host, hostStart, static_cast<size_t>(hostLength));
    host[hostLength] = 0;
    const char* format = "GET %s HTTP/1.0\r\nHost: %s\r\nConnection: keep-alive\r\n%s"
                         "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
    int needed = std::snprintf(nullptr, 0, format, slash, host, authLines);
    if (needed < 0)
        return -1;
    DYN_ARRAY<char> head(needed + 1);
    std::snprintf(head.data, static_cast<size_t>(needed) + 1, format, slash, host, authLines);
    if (!connection->ConnectWithTries(url, request, -1))
        return 0;
    if (connection->Send(head.data, needed, 1) < 1) {
        connection->Close();
        return -9;
    }

    // The head, into at most 4,096 bytes.
    constexpr int32_t kHeadRoom = 4096;
    uint8_t headBytes[kHeadRoom];
    int32_t count = 0;
    int32_t headEnd = -1;
    while (headEnd < 0) {
        if (count >= kHeadRoom)
            return -1;
        int32_t got = receive(headBytes + count, kHeadRoom - count);
        if (got == HTTP_RECEIVE_TIMEOUT)
            return -11;
        if (got < 0)
            return -9;
        if (got == 0)
            return -1;
        int32_t from = count - 3;
        count += got;
        headEnd = FindHeadEnd(headBytes, from, count);
    }
    response.SetText(reinterpret_cast<const char*>(headBytes), headEnd);
    if (response.status != 200) {
        connection->Close();
        return -2;
    }
    const uint8_t* already = headBytes + headEnd + 4;
    int32_t alreadyCount = count - headEnd - 4;
    int64_t length = response.contentLength;
    if (length >= 0) {
        // Nothing is reserved for the announced length: the body's room
        // grows as its bytes arrive.
        if (length > maxBytes) {
            connection->Close();
            return HTTP_REPLY_TOO_LARGE;
        }
        int32_t total = static_cast<int32_t>(length);
        if (alreadyCount > total)
            alreadyCount = total;
        Append(result, already, alreadyCount, maxBytes);
        while (result->count < total) {
            int32_t ask = total - result->count;
            if (ask > 65536)
                ask = 65536;
            if (!HttpMakeRoom(result, static_cast<int64_t>(result->count) + ask + 1)) {
                connection->Close();
                return HTTP_REPLY_TOO_LARGE;
            }
            int32_t got = receive(result->data + result->count, ask);
            if (got == HTTP_RECEIVE_TIMEOUT) {
                connection->Close();
                return -11;
            }
            // A body that stops before its Content-Length is a failure, not a shorter success.
            if (got <= 0) {
                connection->Close();
                return -9;
            }
            result->count += got;
            if (request->onDownload)
                request->onDownload(request, result->count, length);
        }
        if (response.connectionMode != 1)
            connection->Close();
    } else {
        if (!Append(result, already, alreadyCount, maxBytes)) {
            connection->Close();
            return HTTP_REPLY_TOO_LARGE;
        }
        for (;;) {
            if (result->count >= maxBytes) {
                connection->Close();
                return HTTP_REPLY_TOO_LARGE;
            }
            if (result->capacity - result->count < 4096 &&
                !HttpMakeRoom(result, static_cast<int64_t>(result->capacity) + 4096)) {
                connection->Close();
                return HTTP_REPLY_TOO_LARGE;
            }
            int64_t room = result->capacity - result->count - 1;
            if (room > maxBytes - result->count)
                room = maxBytes - result->count;
            int32_t got = receive(result->data + result->count, static_cast<int32_t>(room));
            if (got == 0)
                break;
            if (got < 0) {
                connection->Close();
                return got == HTTP_RECEIVE_TIMEOUT ? -11 : -9;
            }
            result->count += got;
            if (request->onDownload)
                request->onDownload(request, result->count, -1);
        }
        connection->Close();
    }
    HttpMakeRoom(result, static_cast<int64_t>(result->count) + 1);
    result->data[result->count] = 0;
    return result->count;
}
