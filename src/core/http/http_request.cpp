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

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

const char* const kMethodNames[] = {"GET", "POST", "PUT", "PATCH"};

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Append(DYN_ARRAY<uint8_t>* array, const void* bytes, int32_t length)
{
    if (length <= 0)
        return;
    array->EnsureCapacity(array->count + length + 1);
    std::memcpy(array->data + array->count, bytes, static_cast<size_t>(length));
    array->count += length;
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
    int written = std::snprintf(
        head, HTTP_HEAD_SIZE,
        "%s %s%s%s%s HTTP/1.1\r\nHost: %s%s\r\n%sUser-Agent: Simple HTTP Agent\r\n%s%sAccept: */*\r\n"
        "Cache-Control: no-cache\r\nConnection: keep-alive\r\nPragma: no-cache\r\nAccept-Encoding: %s\r\n"
        "Accept-Language: en-US,en;q=0.9\r\n%s\r\n",
        kMethodNames[method], "", "", "", *path ? path : "/", host, "", lengthLine, contentTypeLine, authLines, encoding,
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
    SSL_CONNECTION* connection;
    z_stream inflater{};
    bool inflaterReady = false;
    int64_t deadlineBase = 0;   // the time the time-out counts from

    // The wait of the next read: from the last data, or from the start of
    // the reply with totalTimeout. 0 when the time is used up.
    int32_t NextWait() const
    {
        int32_t timeout = request->timeoutMs > 0 ? request->timeoutMs : GetHttpDefaultIoTimeoutMs();
        int64_t left = deadlineBase + timeout - NowMs();
        return left <= 0 ? 0 : static_cast<int32_t>(left);
    }
    void GotData()
    {
        if (!request->totalTimeout)
            deadlineBase = NowMs();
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

// A reply to which no body belongs, whatever its head says.
bool HasNoBody(int32_t status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

int32_t ReadReply(HTTP_REQUEST* request, SSL_CONNECTION* connection)
{
    REPLY_READER reader{request, connection};
    reader.deadlineBase = NowMs();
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
        if (!ReadChunkedBody(connection, gzip, &reader.inflater, &received, result, reader.NextWait()))
            return -10;
    } else {
        if (response.contentLengthText && contentLength < 0)
            return -1;   // a negative length is no length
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
            int32_t code = HttpInflate(&reader.inflater, received.data, already, result, InflateProgress, &progress);
            if (code != 0) {
                reader.inflaterReady = false;
                return code;
            }
        } else if (already > 0) {
            Append(result, received.data, already);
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
                result->EnsureCapacity(result->count + ask + 1);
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
                int32_t code = HttpInflate(&reader.inflater, received.data, got, result, InflateProgress, &progress);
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
    if (closeDelimited || response.connectionMode == 0)
        connection->Close();
    return status;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Engine
//-------------------------------------------------------------------------

int32_t HTTP_REQUEST::Execute(SSL_CONNECTION* connection)
{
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
    return ReadReply(this, connection);
}

int32_t HTTP_REQUEST::Perform(SSL_CONNECTION* connection)
{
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
    if (outcome == -9) {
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
    HTTP_RESPONSE& response = request->response;
    DYN_ARRAY<uint8_t>* result = request->result;
    result->count = 0;
    result->EnsureCapacity(65536);
    result->data[0] = 0;
    char authLines[HTTP_AUTH_SIZE] = "";
    if (!request->AuthHeaders(authLines, sizeof(authLines)))
        return 0;
    const char* url = request->url ? request->url : "";
    const char* hostStart = AsciiCompareNoCase(url, "https://", 8) == 0 ? url + 8 : url;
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
        int32_t got = connection->Receive(headBytes + count, kHeadRoom - count, request->timeoutMs);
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
        if (length > INT32_MAX - 1)
            return -9;
        int32_t total = static_cast<int32_t>(length);
        result->EnsureCapacity(total + 1);
        if (alreadyCount > total)
            alreadyCount = total;
        Append(result, already, alreadyCount);
        while (result->count < total) {
            int32_t got = connection->Receive(result->data + result->count, total - result->count, request->timeoutMs);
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
        Append(result, already, alreadyCount);
        for (;;) {
            if (result->capacity - result->count < 4096)
                result->Reserve(result->capacity * 2);
            int32_t got = connection->Receive(result->data + result->count, result->capacity - result->count - 1,
                                              request->timeoutMs);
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
    result->EnsureCapacity(result->count + 1);
    result->data[result->count] = 0;
    return result->count;
}
