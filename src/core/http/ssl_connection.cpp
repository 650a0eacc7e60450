// HTTP(S) transport: POSIX sockets with poll-bounded waits, OpenSSL 3 TLS
// with peer verification, URL splitting.
//
// Index of this file:
// [SECTION] Settings
// [SECTION] Library set-up
// [SECTION] URLs
// [SECTION] Socket helpers
// [SECTION] Connections
#include "core/http/ssl_connection.h"

#include "core/clock.h"
#include "core/http/http_request.h"
#include "core/ascii_case.h"
#include "core/log.h"
#include "platform/tcp_socket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

//-------------------------------------------------------------------------
// [SECTION] Settings
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kDefaultConnectTimeoutMs = 10000;
constexpr int32_t kDefaultIoTimeoutMs = 60000;

// Guards the path and both time-outs below. Holders only copy values in or out, so the lock is
// never held across a wait or an OpenSSL call.
std::mutex g_settingsLock;
char g_trustedCertificateFile[4096];
int32_t g_connectTimeoutMs = kDefaultConnectTimeoutMs;
int32_t g_ioTimeoutMs = kDefaultIoTimeoutMs;

// Steady rather than wall-clock time, so a change of the system's date neither shortens nor
// stretches a deadline.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SetHttpTrustedCertificateFile(const char* path)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    // A path of more than 4095 characters is cut to fit, and null is stored as "", which
    // ClientContext takes as no extra file.
    std::snprintf(g_trustedCertificateFile, sizeof(g_trustedCertificateFile), "%s", path ? path : "");
}

void SetHttpConnectTimeoutMs(int32_t milliseconds)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_connectTimeoutMs = milliseconds > 0 ? milliseconds : kDefaultConnectTimeoutMs;
}

void SetHttpDefaultIoTimeoutMs(int32_t milliseconds)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_ioTimeoutMs = milliseconds > 0 ? milliseconds : kDefaultIoTimeoutMs;
}

int32_t GetHttpConnectTimeoutMs()
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_connectTimeoutMs;
}

int32_t GetHttpDefaultIoTimeoutMs()
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_ioTimeoutMs;
}

//-------------------------------------------------------------------------
// [SECTION] Library set-up
//-------------------------------------------------------------------------

SSL_LIBRARY::SSL_LIBRARY()
{
    // OpenSSL 3 is thread-safe by itself: the lock array and the id and
    // locking callbacks of older versions have no counterpart.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    // TLS writes go through the system's plain write: a peer that has gone
    // must give an error, not end the process.
    platform::IgnoreBrokenPipes();
    initialised = 1;
}

SSL_LIBRARY::~SSL_LIBRARY()
{
    // OpenSSL 3 releases its state at exit by itself.
    initialised = 0;
}

// Built during static initialisation, so broken pipes are already ignored when main starts.
static SSL_LIBRARY g_sslLibrary;

//-------------------------------------------------------------------------
// [SECTION] URLs
//-------------------------------------------------------------------------

int SplitUrl(const char** cursor, char* host, int32_t hostSize, int16_t* port, int32_t* useTls)
{
    const char* p = *cursor;
    struct SCHEME {
        const char* prefix;
        int tls;
        int16_t defaultPort;
    };
    static const SCHEME schemes[] = {{"http://", 0, 80}, {"https://", 1, 443}, {"wss://", 1, 443}};
    const SCHEME* scheme = nullptr;
    for (const SCHEME& s : schemes) {
        if (AsciiCompareNoCase(p, s.prefix, std::strlen(s.prefix)) == 0) {
            scheme = &s;
            break;
        }
    }
    if (!scheme) {
        // A bare "host:port"; the cursor stays.
        *useTls = 0;
        // For "proxy:8080" the colon is at offset 5, so host becomes "proxy" and the port 8080.
        // The port passed in is overwritten, whatever it was.
        const char* colon = std::strchr(p, ':');
        if (!colon)
            return 1;
        int32_t length = static_cast<int32_t>(colon - p);
        // One byte is kept for the terminator: a hostSize of 256 admits 255 characters.
        if (length >= hostSize)
            return 4;
        std::memcpy(host, p, static_cast<size_t>(length));
        host[length] = 0;
        *port = static_cast<int16_t>(std::atoi(colon + 1));
        return 0;
    }
    p += std::strlen(scheme->prefix);
    *useTls = scheme->tls;
    // The scheme's default only replaces -1, so a port given by the caller survives it. A port
    // written in the URL is read further down and wins over both.
    if (*port == -1)
        *port = scheme->defaultPort;
    const char* hostEnd = p;
    while (*hostEnd && *hostEnd != ':' && *hostEnd != '/')
        ++hostEnd;
    int32_t length = static_cast<int32_t>(hostEnd - p);
    if (length >= hostSize)
        return 4;
    const char* q = hostEnd;
    if (*q == ':') {
        ++q;
        int32_t value = 0;
        while (*q >= '0' && *q <= '9') {
            value = value * 10 + (*q - '0');
            // Tested after every digit, which also keeps the sum from overflowing: the largest
            // value reached before returning is 65535 * 10 + 9 = 655359.
            if (value > 65535)
                return 2;
            ++q;
        }
        if (*q != '/' && *q != 0)
            return 3;
        // Ports above 32767 travel through the signed 16-bit field as their bit pattern.
        *port = static_cast<int16_t>(static_cast<uint16_t>(value));
    }
    // Reached only once the host and port have passed their checks: an error in a URL with a
    // scheme leaves host and *cursor as they were, though *useTls and a defaulted *port may
    // already be set.
    std::memcpy(host, p, static_cast<size_t>(length));
    host[length] = 0;
    *cursor = q;
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Socket helpers
//-------------------------------------------------------------------------

namespace {

// Waits for events (platform::kTcpReadable, kTcpWritable) on fd until
// deadline (steady ms). >0 ready, 0 timed out, -1 error.
int WaitSocket(int fd, int32_t events, int64_t deadline)
{
    // A deadline already past gives 0, not a negative number, which poll would take as a wait
    // without end.
    const int64_t left = deadline - NowMs();
    return platform::WaitTcp(fd, events, static_cast<int32_t>(left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : left));
}

void LogTlsError(const char* what, const char* host)
{
    char text[256];
    // Takes the oldest error of this thread's queue, usually the root cause. Zero means the queue
    // was empty, as after a plain time-out. The rest is cleared afterwards so that a later call
    // does not read it as its own.
    unsigned long code = ERR_get_error();
    ERR_error_string_n(code, text, sizeof(text));
    LogPrintf("HTTPS: %s with %s failed: %s\n", what, host, code ? text : "no detail");
    ERR_clear_error();
}

// The client context, shared by every connection while the trusted file
// stays the same: loading the system's certificate store costs more than a
// handshake. Each connection holds its own reference.
std::mutex g_contextLock;
// Holds the cache's own reference. It and g_contextTrusted change together, under g_contextLock.
SSL_CTX* g_clientContext = nullptr;
char g_contextTrusted[sizeof(g_trustedCertificateFile)];

// Returns a reference that the caller must release with SSL_CTX_free, or null when no context
// could be made; an older cached context then stays in place.
SSL_CTX* ClientContext(const char* trusted)
{
    std::lock_guard<std::mutex> guard(g_contextLock);
    if (!g_clientContext || std::strcmp(g_contextTrusted, trusted) != 0) {
        SSL_CTX* fresh = SSL_CTX_new(TLS_client_method());
        if (!fresh)
            return nullptr;
        SSL_CTX_set_min_proto_version(fresh, TLS1_2_VERSION);
        SSL_CTX_set_verify(fresh, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(fresh);
        // A file that cannot be loaded is not fatal: the context goes on with the default verify
        // paths alone, and peers are still verified.
        if (trusted[0] && SSL_CTX_load_verify_locations(fresh, trusted, nullptr) != 1) {
            LogPrintf("HTTPS: the trusted certificate file %s could not be read\n", trusted);
            ERR_clear_error();
        }
        // Drops only the cache's reference. Connections made with the old context hold their own,
        // so it lives until the last of them closes.
        if (g_clientContext)
            SSL_CTX_free(g_clientContext);
        g_clientContext = fresh;
        std::snprintf(g_contextTrusted, sizeof(g_contextTrusted), "%s", trusted);
    }
    // Taken while the lock is held: otherwise another thread could replace the context and free it
    // before this caller owns a reference.
    SSL_CTX_up_ref(g_clientContext);
    return g_clientContext;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Connections
//-------------------------------------------------------------------------

int SSL_CONNECTION::StartTls(const char* host)
{
    if (socket < 0)
        return SSL_SETUP_FAILED;
    char trusted[sizeof(g_trustedCertificateFile)];
    int32_t timeoutMs;
    {
        // The settings are copied so that the lock is released before the context is built and the
        // handshake waits on the network.
        std::lock_guard<std::mutex> guard(g_settingsLock);
        std::memcpy(trusted, g_trustedCertificateFile, sizeof(trusted));
        timeoutMs = g_connectTimeoutMs;
    }
    ERR_clear_error();
    context = ClientContext(trusted);
    if (!context) {
        LogTlsError("TLS set-up", host);
        Close();
        return SSL_SETUP_FAILED;
    }
    ssl = SSL_new(context);
    if (!ssl || SSL_set_fd(ssl, socket) != 1) {
        LogTlsError("TLS set-up", host);
        Close();
        return SSL_SETUP_FAILED;
    }
    // Partial writes let SSL_write report progress record by record, which Send adds up. The
    // moving-buffer mode lets a retry pass another address for the same data. Auto-retry makes a
    // read go on past records that carry no application data.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_AUTO_RETRY);
    // The peer must prove the name that was asked for: a host name through
    // its DNS names, an address literal through its IP addresses.
    if (platform::IsAddressLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host);
    } else {
        // This name goes to the server, which may choose its certificate by it; SSL_set1_host is
        // what has the certificate compared with the name. Address literals skip the first call
        // because the TLS server name extension does not allow them.
        SSL_set_tlsext_host_name(ssl, host);
        SSL_set1_host(ssl, host);
    }
    // One deadline covers all round trips of the handshake. It starts afresh here, in addition to
    // the time-out Connect gave to ConnectTcp.
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        // On a non-blocking socket this returns whenever it needs the peer; calling it again
        // resumes the handshake where it stopped.
        int result = SSL_connect(ssl);
        if (result == 1)
            break;
        int error = SSL_get_error(ssl, result);
        const int32_t events = error == SSL_ERROR_WANT_READ    ? platform::kTcpReadable
                               : error == SSL_ERROR_WANT_WRITE ? platform::kTcpWritable
                                                               : 0;
        // Events of 0 mean an error that waiting cannot cure. A time-out and a failed wait end the
        // same way.
        if (events == 0 || WaitSocket(socket, events, deadline) <= 0) {
            // Must be read before Close frees ssl. A refused certificate is logged with its own
            // reason, since the error queue would only show a general handshake failure.
            long verify = SSL_get_verify_result(ssl);
            if (verify != X509_V_OK)
                LogPrintf("HTTPS: the certificate of %s is refused: %s\n", host,
                          X509_verify_cert_error_string(verify));
            else
                LogTlsError("TLS handshake", host);
            Close();
            return SSL_SETUP_FAILED;
        }
    }
    useTls = 1;
    return SSL_CONNECTED;
}

int SSL_CONNECTION::Connect(const char* url, int16_t port, int32_t mode)
{
    const char* cursor = url ? url : "";
    char host[256];
    int16_t splitPort = port;
    int32_t tls = 0;
    if (SplitUrl(&cursor, host, sizeof(host), &splitPort, &tls) != 0)
        return SSL_SETUP_FAILED;
    // Kept because peer is overwritten just below, before the comparison with the open connection.
    char previous[sizeof(peer)];
    std::memcpy(previous, peer, sizeof(peer));
    // The cast undoes the signed storage: port 40000 arrives as -25536 and is printed as 40000
    // again.
    std::snprintf(peer, sizeof(peer), "%s:%d", host, static_cast<int>(static_cast<uint16_t>(splitPort)));
    // Only TLS connections can pass: a plain one has no context, so it is closed and opened anew.
    // Nothing is sent to test the peer, so a connection it has dropped shows up at the next Send
    // or Receive.
    if (socket >= 0 && context && tls && nonBlocking == mode && AsciiCompareNoCase(previous, peer) == 0)
        return SSL_CONNECTED;
    Close();
    std::snprintf(peer, sizeof(peer), "%s:%d", host, static_cast<int>(static_cast<uint16_t>(splitPort)));
    // The mode is only stored here and compared on a later Connect; Send and Receive do not look
    // at it.
    nonBlocking = mode;
    useTls = 0;
    socket = platform::ConnectTcp(host, static_cast<uint16_t>(splitPort), GetHttpConnectTimeoutMs());
    if (socket < 0)
        return SSL_UNREACHABLE;
    if (tls)
        return StartTls(host);
    return SSL_CONNECTED;
}

int SSL_CONNECTION::ConnectWithTries(const char* url, const HTTP_REQUEST* request, int16_t port)
{
    // With tries at 0 or below nothing is attempted and the result is 0.
    for (int32_t attempt = 0; attempt < request->tries; ++attempt) {
        int result = Connect(url, port, request->nonBlocking);
        if (result == SSL_CONNECTED)
            return 1;
        if (result == SSL_SETUP_FAILED)
            return 0;
        // The last failed attempt is followed by the pause too: 3 tries with a delay of 100 ms
        // wait three times, 300 ms in all.
        if (request->retryDelayMs > 0)
            PreciseWait(request->retryDelayMs);
    }
    return 0;
}

int32_t SSL_CONNECTION::Send(const void* bytes, int32_t length, int /*flush*/)
{
    if (socket < 0 || length < 0)
        return -1;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    int32_t sent = 0;
    // The deadline covers the whole buffer and is not renewed by progress, so a large body on a
    // slow link must fit into the default I/O time-out.
    int64_t deadline = NowMs() + GetHttpDefaultIoTimeoutMs();
    while (sent < length) {
        int32_t events = platform::kTcpWritable;
        if (ssl) {
            int result = SSL_write(ssl, p + sent, length - sent);
            if (result > 0) {
                sent += result;
                continue;
            }
            int error = SSL_get_error(ssl, result);
            // TLS may have to read a protocol message before it can write. The loop then repeats
            // SSL_write with the same bytes and length, as OpenSSL requires of a retry.
            if (error == SSL_ERROR_WANT_READ)
                events = platform::kTcpReadable;
            else if (error != SSL_ERROR_WANT_WRITE)
                return -1;
        } else {
            const int64_t result = platform::SendTcp(socket, p + sent, static_cast<size_t>(length - sent));
            if (result > 0) {
                sent += static_cast<int32_t>(result);
                continue;
            }
            if (result != platform::kTcpWouldBlock)
                return -1;
        }
        // After -1 part of the data may already have gone out, and the count is lost, so the
        // caller cannot resume the message.
        if (WaitSocket(socket, events, deadline) <= 0)
            return -1;
    }
    return sent;
}

// Returns as soon as some bytes are there, so a result may be shorter than length. No outcome
// closes the connection here; that is left to the caller.
int32_t SSL_CONNECTION::Receive(void* buffer, int32_t length, int32_t timeoutMs)
{
    if (length <= 0)
        return 0;
    if (socket < 0)
        return -1;
    // Every wait is bounded: a caller without a time-out gets the default one.
    int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : GetHttpDefaultIoTimeoutMs());
    for (;;) {
        int32_t events = platform::kTcpReadable;
        if (ssl) {
            // SSL_get_error also looks at this thread's error queue, so a leftover entry could
            // turn a simple "try again" into a failure.
            ERR_clear_error();
            // Reading comes before waiting because OpenSSL may already hold decrypted bytes from
            // an earlier record; poll cannot see those and could wait for data that has already
            // arrived.
            int result = SSL_read(ssl, buffer, length);
            if (result > 0)
                return result;
            int error = SSL_get_error(ssl, result);
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;   // the peer's close_notify
            if (error == SSL_ERROR_WANT_WRITE)
                events = platform::kTcpWritable;
            else if (error != SSL_ERROR_WANT_READ)
                return -1;  // a reset, or a close without close_notify (the data may be cut)
        } else {
            const int64_t result = platform::ReceiveTcp(socket, buffer, static_cast<size_t>(length));
            if (result >= 0)
                return static_cast<int32_t>(result);
            if (result != platform::kTcpWouldBlock)
                return -1;
        }
        int ready = WaitSocket(socket, events, deadline);
        if (ready == 0)
            return HTTP_RECEIVE_TIMEOUT;
        if (ready < 0)
            return -1;
    }
}

// Works from the TLS layer down: the shutdown message needs the socket, so that is closed
// afterwards. SSL_free leaves the descriptor open, because SSL_set_fd does not hand over its
// ownership. The text in peer stays, but Connect tests socket before relying on it.
void SSL_CONNECTION::Close()
{
    if (ssl) {
        // One try at a polite close; the socket is non-blocking, so it never waits.
        if (socket >= 0)
            SSL_shutdown(ssl);
        SSL_free(ssl);
        ssl = nullptr;
    }
    if (socket >= 0) {
        platform::CloseTcp(socket);
        socket = -1;
    }
    if (context) {
        // Gives back the reference taken in ClientContext; the shared context itself stays while
        // the cache holds it.
        SSL_CTX_free(context);
        context = nullptr;
    }
    useTls = 0;
    // Removes what the shutdown may have queued, so that the next TLS call on this thread starts
    // with an empty queue.
    ERR_clear_error();
}
