// A loopback HTTP(S) server for the client's tests and benchmarks: one thread
// accepts on 127.0.0.1 (an ephemeral port) and hands each connection to the
// test's handler, in plain TCP or TLS with a certificate made in the test;
// and the bodies a server sends (chunked, gzip).
//
// Every wait is bounded, and generously: a loopback handshake under a
// sanitizer on a loaded machine takes seconds. Accepts poll every 20 ms for
// the stop flag; a read or write of a peer gives up after 60 s, or at once
// when the server stops (Stop shuts the peer's socket down).
//
// Index of this file:
// [SECTION] Certificates
// [SECTION] Peer
// [SECTION] Server
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <zlib.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace http_test {

//-------------------------------------------------------------------------
// [SECTION] Certificates
//-------------------------------------------------------------------------

// A self-signed certificate for "localhost" and 127.0.0.1 with its key, in
// memory and as a PEM file that a client can be told to trust.
struct TEST_CERTIFICATE {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    std::string pemPath;

    TEST_CERTIFICATE() = default;
    TEST_CERTIFICATE(const TEST_CERTIFICATE&) = delete;
    TEST_CERTIFICATE& operator=(const TEST_CERTIFICATE&) = delete;
    ~TEST_CERTIFICATE()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
        if (!pemPath.empty())
            std::remove(pemPath.c_str());
    }

    bool Make(const char* commonName = "localhost", const char* altNames = "DNS:localhost,IP:127.0.0.1")
    {
        key = EVP_EC_gen("prime256v1");
        certificate = X509_new();
        if (!key || !certificate)
            return false;
        X509_set_version(certificate, 2);
        static std::atomic<long> serial{1};
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                   0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        const char* extensions[][2] = {{"subjectAltName", altNames},
                                       {"basicConstraints", "critical,CA:TRUE"},
                                       {"keyUsage", "critical,digitalSignature,keyCertSign"}};
        for (auto& e : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf(nullptr, &context, e[0], e[1]);
            if (!extension)
                return false;
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
        if (!X509_sign(certificate, key, EVP_sha256()))
            return false;
        char path[] = "/tmp/brevanta_http_cert_XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return false;
        FILE* file = fdopen(fd, "w");
        bool ok = file && PEM_write_X509(file, certificate) == 1;
        if (file)
            fclose(file);
        pemPath = path;
        return ok;
    }
};

//-------------------------------------------------------------------------
// [SECTION] Peer
//-------------------------------------------------------------------------

// One accepted connection as the handler sees it.
struct TEST_PEER {
    int fd = -1;
    SSL* ssl = nullptr;
    std::atomic<int64_t>* bytesIn = nullptr;
    std::mutex* serverLock = nullptr;   // guards *serverFd, the server's copy of fd
    int* serverFd = nullptr;
    std::string pending;   // bytes read past the last head or body asked for

    // Raw read of up to n bytes; 0 closed, -1 failed or timed out.
    int Read(char* buffer, int n)
    {
        int got = ssl ? SSL_read(ssl, buffer, n) : static_cast<int>(::recv(fd, buffer, static_cast<size_t>(n), 0));
        if (got > 0 && bytesIn)
            *bytesIn += got;
        return got > 0 ? got : (got == 0 ? 0 : -1);
    }

    // The request head, up to and including its blank line ("" when the
    // client closed or went silent first).
    std::string ReadHead()
    {
        for (;;) {
            size_t end = pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string head = pending.substr(0, end + 4);
                pending.erase(0, end + 4);
                return head;
            }
            char buffer[4096];
            int got = Read(buffer, sizeof(buffer));
            if (got <= 0)
                return std::string();
            pending.append(buffer, static_cast<size_t>(got));
        }
    }

    // Exactly n bytes (fewer when the client stops).
    std::string ReadBytes(size_t n)
    {
        while (pending.size() < n) {
            char buffer[16384];
            int got = Read(buffer, sizeof(buffer));
            if (got <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(got));
        }
        std::string out = pending.substr(0, n);
        pending.erase(0, out.size());
        return out;
    }

    bool Write(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            int n = ssl ? SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                        : static_cast<int>(::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Ends the connection with a TCP reset instead of a close.
    void Reset()
    {
        linger option{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof(option));
        if (serverLock) {
            std::lock_guard<std::mutex> guard(*serverLock);
            *serverFd = -1;
        }
        if (ssl) {
            SSL_free(ssl);
            ssl = nullptr;
        }
        ::close(fd);
        fd = -1;
    }
};

//-------------------------------------------------------------------------
// [SECTION] Server
//-------------------------------------------------------------------------

class TEST_HTTP_SERVER {
public:
    using HANDLER = std::function<void(TEST_PEER& peer)>;

    std::atomic<int32_t> connections{0};        // accepted (TLS: handshake done)
    std::atomic<int32_t> failedHandshakes{0};
    std::atomic<int64_t> bytesIn{0};            // application bytes read from clients

    TEST_HTTP_SERVER() = default;
    TEST_HTTP_SERVER(const TEST_HTTP_SERVER&) = delete;
    TEST_HTTP_SERVER& operator=(const TEST_HTTP_SERVER&) = delete;
    ~TEST_HTTP_SERVER() { Stop(); }

    // Listens and starts the accept thread; certificate non-null for TLS.
    bool Start(HANDLER handler, const TEST_CERTIFICATE* certificate = nullptr)
    {
        handler_ = std::move(handler);
        if (certificate) {
            context_ = SSL_CTX_new(TLS_server_method());
            if (!context_ || SSL_CTX_use_certificate(context_, certificate->certificate) != 1 ||
                SSL_CTX_use_PrivateKey(context_, certificate->key) != 1)
                return false;
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener_, 16) != 0)
            return false;
        socklen_t size = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop()
    {
        stop_ = true;
        {
            // A handler waiting on a client that keeps its connection ends now.
            std::lock_guard<std::mutex> guard(peerLock_);
            if (peerFd_ >= 0)
                ::shutdown(peerFd_, SHUT_RDWR);
        }
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
        if (context_)
            SSL_CTX_free(context_);
        context_ = nullptr;
    }

    uint16_t Port() const { return port_; }
    // "scheme://host:port" + path.
    std::string Url(const char* scheme, const char* path, const char* host = "127.0.0.1") const
    {
        return std::string(scheme) + "://" + host + ":" + std::to_string(port_) + path;
    }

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
            timeval wait{kPeerWaitSeconds, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
            {
                std::lock_guard<std::mutex> guard(peerLock_);
                peerFd_ = fd;
                if (stop_)
                    ::shutdown(fd, SHUT_RDWR);
            }
            TEST_PEER peer;
            peer.fd = fd;
            peer.bytesIn = &bytesIn;
            peer.serverLock = &peerLock_;
            peer.serverFd = &peerFd_;
            if (context_) {
                peer.ssl = SSL_new(context_);
                SSL_set_fd(peer.ssl, fd);
                if (SSL_accept(peer.ssl) != 1) {
                    ++failedHandshakes;
                    ERR_clear_error();
                    SSL_free(peer.ssl);
                    ForgetPeer();
                    ::close(fd);
                    continue;
                }
            }
            ++connections;
            handler_(peer);
            ForgetPeer();
            if (peer.fd >= 0) {
                if (peer.ssl) {
                    SSL_shutdown(peer.ssl);
                    SSL_free(peer.ssl);
                }
                ::close(peer.fd);
            }
            ERR_clear_error();
        }
    }

    void ForgetPeer()
    {
        std::lock_guard<std::mutex> guard(peerLock_);
        peerFd_ = -1;
    }

    static constexpr long kPeerWaitSeconds = 60;

    HANDLER handler_;
    std::mutex peerLock_;
    int peerFd_ = -1;   // the connection being served, -1 between connections
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A reply: status line, the given header lines (each ending in CR LF) and body.
inline std::string Reply(const char* statusLine, const std::string& headers, const std::string& body)
{
    return std::string(statusLine) + "\r\n" + headers + "\r\n" + body;
}

// text compressed as a gzip stream.
inline std::string Gzip(const std::string& text)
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

// body in chunks of chunkSize bytes, then the last chunk and the blank line.
inline std::string Chunked(const std::string& body, size_t chunkSize)
{
    std::string out;
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        size_t n = body.size() - at < chunkSize ? body.size() - at : chunkSize;
        char line[32];
        std::snprintf(line, sizeof(line), "%zx\r\n", n);
        out += line;
        out.append(body, at, n);
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

} // namespace http_test
