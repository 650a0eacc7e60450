// HTTP(S) transport: the process-wide TLS set-up, URL splitting and
// SSL_CONNECTION, one connection to one peer over plain TCP or TLS.
//
// Connections are POSIX sockets in non-blocking mode driven by poll, so every
// connect, handshake, send and receive is bounded in time. TLS peers are
// verified: the certificate must chain to the system's store (or to the extra
// certificate file set with SetHttpTrustedCertificateFile, for a private
// service) and name the host that was asked for. No byte of a request goes
// to a peer that failed this check.
//
// Index of this file:
// [SECTION] Settings
// [SECTION] Library set-up
// [SECTION] URLs
// [SECTION] Connections
#pragma once

#include "core/http/http_response.h"

#include <cstdint>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
struct HTTP_REQUEST;

//-------------------------------------------------------------------------
// [SECTION] Settings
//-------------------------------------------------------------------------

// A PEM file of certificates trusted besides the system's store (null or ""
// for none). Read at each TLS connect. Any thread.
void SetHttpTrustedCertificateFile(const char* path);

// Bounds of the waits that the caller does not bound itself: a connect and
// its TLS handshake (default 10,000 ms), and a receive or send asked with
// no time-out (default 60,000 ms). Values below 1 restore the defaults.
void SetHttpConnectTimeoutMs(int32_t milliseconds);
void SetHttpDefaultIoTimeoutMs(int32_t milliseconds);
int32_t GetHttpConnectTimeoutMs();
int32_t GetHttpDefaultIoTimeoutMs();

//-------------------------------------------------------------------------
// [SECTION] Library set-up
//-------------------------------------------------------------------------

// One instance for the process, built at start-up. OpenSSL 3 keeps its own
// locks and cleans up at exit; the set-up loads the error strings and makes
// a write to a closed socket an error instead of a SIGPIPE.
struct SSL_LIBRARY {
    int32_t initialised = 0;
    SSL_LIBRARY();
    ~SSL_LIBRARY();
};

//-------------------------------------------------------------------------
// [SECTION] URLs
//-------------------------------------------------------------------------

// Splits *cursor ("http://", "https://", "wss://" in any case, or a bare
// "host:port"). port: -1 on entry takes the scheme's default. On success
// (0) host holds the host (cut to hostSize-1) and *cursor points at the path
// ('/' or the end). Codes: 1 bare address without ':', 2 port above 65535,
// 3 anything but '/' or the end after the port's digits, 4 a host longer than
// hostSize-1.
int SplitUrl(const char** cursor, char* host, int32_t hostSize, int16_t* port, int32_t* useTls);

//-------------------------------------------------------------------------
// [SECTION] Connections
//-------------------------------------------------------------------------

// Connect results.
constexpr int SSL_CONNECTED = 0;
constexpr int SSL_UNREACHABLE = 1;
constexpr int SSL_SETUP_FAILED = 2;   // bad URL, TLS set-up, or a peer whose certificate is refused

struct SSL_CONNECTION : HTTP_STREAM {
    SSL_CTX* context = nullptr;   // TLS only
    SSL* ssl = nullptr;           // TLS only
    int socket = -1;              // open while >= 0
    int32_t useTls = 0;
    int32_t nonBlocking = 0;      // the mode asked at connect; an open TLS connection is reused only in it
    char peer[300] = {};          // "host:port" of the open connection

    SSL_CONNECTION() = default;
    SSL_CONNECTION(const SSL_CONNECTION&) = delete;
    SSL_CONNECTION& operator=(const SSL_CONNECTION&) = delete;
    ~SSL_CONNECTION() { Close(); }

    bool IsOpen() const { return socket >= 0; }

    // Connects to url (port -1: the URL's own or its scheme's). An open TLS
    // connection to the same peer (any case) in the same mode is kept.
    // Returns SSL_CONNECTED, SSL_UNREACHABLE or SSL_SETUP_FAILED.
    int Connect(const char* url, int16_t port, int32_t nonBlocking);

    // Up to request->tries attempts, pausing request->retryDelayMs after each
    // unreachable one; a set-up failure stops at once. 1 when connected.
    int ConnectWithTries(const char* url, const HTTP_REQUEST* request, int16_t port);

    // Runs a TLS handshake with host over the open plain connection (a
    // tunnel through a proxy). SSL_CONNECTED or SSL_SETUP_FAILED (closed).
    int StartTls(const char* host);

    // Sends length bytes whole; the bytes sent, or -1 (a failure or the
    // bounded wait ran out). flush is kept for the callers: sends are not buffered.
    int32_t Send(const void* bytes, int32_t length, int flush = 1);

    // See HTTP_STREAM. timeoutMs 0 waits the default I/O time-out.
    int32_t Receive(void* buffer, int32_t length, int32_t timeoutMs) override;

    // Closes an open connection; harmless on a closed one.
    void Close();
};
