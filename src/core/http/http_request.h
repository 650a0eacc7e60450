// HTTP(S) requests: the request record HTTP_REQUEST and its engines.
//
// How to use it (every call is synchronous; the calling thread waits until
// the reply is read, the request fails, is cancelled or a bounded wait ends):
//
//     SSL_CONNECTION connection;              // the caller's; reused between calls
//     HTTP_REQUEST request;                   // or HTTP_REQUEST request(&myBuffer)
//     request.method = HTTP_POST;             // HTTP_GET, HTTP_POST, HTTP_PUT, HTTP_PATCH
//     request.url = "https://host/script.php?x=1";
//     request.body = bytes;                   // null: no body
//     request.bodyLength = length;
//     request.contentType = "application/json";   // null: multipart with `boundary`
//     request.timeoutMs = 20000;              // per read; 0: the default I/O time-out
//     int32_t result = request.Perform(&connection);
//     if (result == 200)
//         use(request.result->data, request.result->count);   // not NUL-terminated
//
// Results of Perform: the reply's status (100-599; the body is read whatever
// the status), 0 cancelled or nothing could be sent, -1 the head could not be
// built or the reply had no valid head, -3/-4 a gzip body could not be
// inflated, -9 the peer failed or closed before the reply was complete
// (Perform closes the connection and runs the request once more), -10 a bad
// chunked body, -11 time-out (a read, or the whole request's deadline), -12
// the proxy did not answer CONNECT, -13 a reply body larger than its bound
// (HTTP_REPLY_TOO_LARGE), 522 no connection, or a proxy's refusal status (407).
//
// Every reply is bounded: its body may not pass maxReplyBytes (counted after
// inflating), a request may not last past deadlineMs from its start however
// slowly its peer keeps sending, and the result buffer grows only as the
// body's bytes arrive, whatever length the reply announces.
//
// The reply's head stays in `response` (status, headers by name through
// response.Find) until the next call. Another thread may call Cancel(): the
// running request returns 0 at its next poll (after connecting, after each
// body piece sent and after each read of the reply's body); the flag is
// consumed by the poll that sees it, and a Cancel() before Perform makes it
// return 0 before anything is sent.
//
// A record and its connection serve one thread at a time; every buffer the
// reply is read into belongs to the record, so threads that each use their
// own record never share a reply.
//
// Index of this file:
// [SECTION] Constants
// [SECTION] Reply bounds
// [SECTION] Request record
// [SECTION] Keep-alive GET
#pragma once

#include "core/dyn_array.h"
#include "core/http/http_response.h"
#include "core/http/ssl_connection.h"

#include <atomic>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Constants
//-------------------------------------------------------------------------

constexpr int32_t HTTP_GET = 0;
constexpr int32_t HTTP_POST = 1;
constexpr int32_t HTTP_PUT = 2;
constexpr int32_t HTTP_PATCH = 3;

// "GET", "POST", "PUT", "PATCH"; "" for another value.
const char* HttpMethodName(int32_t method);

// Authorization kinds (authType).
constexpr int32_t NO_AUTH = 0;
constexpr int32_t BASIC_AUTH = 1;
constexpr int32_t NTML_AUTH = 2;
constexpr int32_t BASIC_PROXY_AUTH = 3;
constexpr int32_t TOKEN_AUTH = 4;   // Bearer, or authScheme
constexpr int32_t OAUTH_AUTH = 5;

// Proxy kinds (proxyType).
constexpr int32_t NO_PROXY = 0;
constexpr int32_t AUTO_PROXY = 1;
constexpr int32_t CONNECT_PROXY = 2;

constexpr int32_t HTTP_HEAD_SIZE = 4096;
constexpr int32_t HTTP_AUTH_SIZE = 1024;
constexpr int32_t HTTP_RECEIVE_SIZE = 51200;
constexpr int32_t HTTP_SEND_PIECE = 8192;

//-------------------------------------------------------------------------
// [SECTION] Reply bounds
//-------------------------------------------------------------------------

// Process-wide settings, any thread; a request's own field, when set, takes
// their place. The largest reply body (after inflating; default 256 MB, at
// most INT32_MAX - 1) and the longest a request may take from its start to
// the end of its reply, retry included (default 120,000 ms). Values below 1
// restore the defaults.
void SetHttpMaxReplyBytes(int64_t bytes);
int64_t GetHttpMaxReplyBytes();
void SetHttpRequestDeadlineMs(int32_t milliseconds);
int32_t GetHttpRequestDeadlineMs();

//-------------------------------------------------------------------------
// [SECTION] Request record
//-------------------------------------------------------------------------

struct HTTP_PARAM {
    const char* name;
    const char* value;
};

struct HTTP_REQUEST;
// bytes: of this piece; expected: body bytes still expected (negative when unknown).
using HTTP_DOWNLOAD_CALLBACK = void (*)(HTTP_REQUEST* request, int32_t bytes, int64_t expected);
using HTTP_UPLOAD_CALLBACK = void (*)(HTTP_REQUEST* request, int32_t bytes);

struct HTTP_REQUEST {
    int32_t method = HTTP_GET;
    const char* url = "";
    const char* boundary = "----XXPIOPLLLKKMKM----";   // null: form encoding
    char login[200] = {};
    char password[200] = {};
    char credentials[400] = {};        // "login:password" for the proxy
    uint8_t storedCredentials[400] = {};
    int32_t haveCredentials = 0;
    int32_t mayPrompt = 0;             // the credential prompt may be asked
    const char* proxyAddress = "";
    const uint8_t* body = nullptr;
    const char* contentType = nullptr;
    const char* authToken = nullptr;
    const char* authScheme = nullptr;
    const char* oauthConsumerKey = nullptr;
    const char* oauthConsumerSecret = nullptr;
    const char* oauthTokenSecret = nullptr;
    int32_t oauthSignatureMethod = 0;  // 0: "HMAC-SHA256", the only one
    DYN_ARRAY<HTTP_PARAM> oauthParams;
    char acceptEncoding[80] = "gzip";
    HTTP_DOWNLOAD_CALLBACK onDownload = nullptr;
    HTTP_UPLOAD_CALLBACK onUpload = nullptr;
    std::atomic<int32_t> cancelEvent{0};   // set by Cancel, consumed by the poll that sees it
    int32_t useTls = 0;
    int32_t askGzip = 1;
    int32_t nonBlocking = 0;
    int32_t totalTimeout = 0;          // the time-out counts from the start of the reply
    int16_t port = 80;
    int32_t bodyLength = 0;
    DYN_ARRAY<uint8_t> oauthBody;
    DYN_ARRAY<uint8_t> ownResult;
    DYN_ARRAY<uint8_t>* result = &ownResult;
    int32_t proxyType = NO_PROXY;
    int16_t proxyPort = 0;
    int32_t authType = NO_AUTH;
    int32_t timeoutMs = 0;             // 0: the default I/O time-out (SetHttpDefaultIoTimeoutMs)
    int32_t tries = 1;
    float retryDelayMs = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;              // 0: no Range line
    int64_t maxReplyBytes = 0;         // 0: GetHttpMaxReplyBytes()
    int32_t deadlineMs = 0;            // 0: GetHttpRequestDeadlineMs()
    int64_t deadlineAt = 0;            // set while a request runs: HttpNowMs() time it must end by
    HTTP_RESPONSE response;

    explicit HTTP_REQUEST(DYN_ARRAY<uint8_t>* resultBuffer = nullptr);
    HTTP_REQUEST(const HTTP_REQUEST&) = delete;
    HTTP_REQUEST& operator=(const HTTP_REQUEST&) = delete;

    // From any thread: the running (or next) request returns 0 at its next poll.
    void Cancel() { cancelEvent.store(1); }
    // True (and the flag cleared) when a cancel is pending.
    bool PollCancel() { return cancelEvent.exchange(0) != 0; }

    int32_t Perform(SSL_CONNECTION* connection);
    int32_t Execute(SSL_CONNECTION* connection);

    // The head into head (HTTP_HEAD_SIZE bytes) and the URL's host into host
    // (256 bytes); 1 when built, 0 for a bad URL, refused signing or a head
    // that does not fit.
    int BuildHead(char* host, char* head, int32_t* headLength);

    // Authorization lines (see core/http/http_auth.h).
    int AuthHeaders(char* output, int32_t size);
    int OAuthHeader(char* output, int32_t size);
    // The CONNECT tunnel through the proxy, on the open connection to it:
    // 1 when the request may go on, else *outcome holds the request's result.
    int OpenTunnel(SSL_CONNECTION* connection, int32_t* outcome);

    // "./ProxyConfig.hjson" (or path): the proxy settings; the password is
    // never written in clear (see http_auth.h).
    int SaveProxyConfig(const char* path = nullptr);
    int LoadProxyConfig(const char* path = nullptr);
};

// The reply reader behind Execute: reads the reply to request from
// connection (the head, then the body as the head says) within the request's
// bounds, into request->response and *request->result. Results as Execute's.
// *mustClose (optional) is set when the connection cannot serve another
// request (a close-delimited reply, or "Connection: close").
int32_t ReadHttpReply(HTTP_REQUEST* request, HTTP_STREAM* connection, bool* mustClose = nullptr);

//-------------------------------------------------------------------------
// [SECTION] Keep-alive GET
//-------------------------------------------------------------------------

// HTTP/1.0 GET of an "https://" URL that keeps the connection for the next
// one. Returns the body length (NUL-terminated in *request->result) on status
// 200; 0 when the authorization lines or the connection failed, -1 for a URL
// that is not "https://" or has no path, or a reply without a complete head, -2 for another status
// (empty body), -9 for a receive error or a body shorter than its
// Content-Length, -11 for a time-out (a read, or the request's deadline),
// -13 for a body larger than the request's bound.
int32_t HttpsGetKeepAlive(HTTP_REQUEST* request, SSL_CONNECTION* connection);
