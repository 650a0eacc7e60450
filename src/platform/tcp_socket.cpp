// Platform stream sockets (see tcp_socket.h).
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cstdio>

namespace platform {

namespace {

// Milliseconds on the steady clock, which setting the system time does not move, so a deadline
// made from it stays true.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits on fd until deadline (steady milliseconds).
int32_t WaitUntil(int fd, short events, int64_t deadline)
{
    // The time left is worked out afresh on each pass, so interruptions cannot stretch the wait:
    // with 500 ms asked and a signal after 200, the next poll gets 300.
    for (;;) {
        int64_t left = deadline - SteadyMs();
        // A negative time-out would make poll wait without end; 0 makes a passed deadline a single
        // look.
        if (left < 0)
            left = 0;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
        if (ready < 0 && errno == EINTR)
            continue;
        // An error counts as a failure only when no requested event came with it. If one did, the
        // caller goes on and learns the error from its next socket call.
        if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL)) && !(entry.revents & events))
            return -1;
        return ready;
    }
}

short PollEvents(int32_t events)
{
    return static_cast<short>(((events & kTcpReadable) ? POLLIN : 0) | ((events & kTcpWritable) ? POLLOUT : 0));
}

} // namespace

int32_t ConnectTcp(const char* host, uint16_t port, int32_t timeoutMs)
{
    if (!host || !*host)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Room for the longest port, 65535, and its NUL.
    char service[8];
    std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, service, &hints, &list) != 0 || !list)
        return -1;
    // One deadline serves the whole list: if the first address uses 3000 of 5000 ms, the next has
    // 2000 left.
    const int64_t deadline = SteadyMs() + (timeoutMs > 0 ? timeoutMs : 0);
    int connected = -1;
    for (addrinfo* a = list; a && connected < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally answers EINPROGRESS, and the socket turns writable when
        // the attempt ends, well or badly. SO_ERROR then tells which, so writable alone does not
        // count as connected.
        if (result != 0 && errno == EINPROGRESS && WaitUntil(fd, POLLOUT, deadline) > 0) {
            int error = 0;
            socklen_t size = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                result = 0;
        }
        if (result == 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            connected = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(list);
    return connected;
}

int32_t WaitTcp(int32_t socket, int32_t events, int32_t timeoutMs)
{
    if (socket < 0)
        return -1;
    return WaitUntil(socket, PollEvents(events), SteadyMs() + (timeoutMs > 0 ? timeoutMs : 0));
}

int64_t SendTcp(int32_t socket, const void* bytes, size_t length)
{
    for (;;) {
        // MSG_NOSIGNAL turns the SIGPIPE of a lost peer into an EPIPE error, which ends as -1
        // below.
        const ssize_t result = ::send(socket, bytes, length, MSG_NOSIGNAL);
        if (result > 0)
            return result;
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return kTcpWouldBlock;
        return -1;
    }
}

int64_t ReceiveTcp(int32_t socket, void* buffer, size_t length)
{
    for (;;) {
        const ssize_t result = ::recv(socket, buffer, length, 0);
        // Zero is passed on here, unlike in SendTcp, because it marks the peer's orderly close.
        if (result >= 0)
            return result;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kTcpWouldBlock;
        return -1;
    }
}

void CloseTcp(int32_t socket)
{
    if (socket >= 0)
        ::close(socket);
}

void IgnoreBrokenPipes()
{
    // A null new action only queries the current one. SIGPIPE is ignored for the whole process,
    // and only if it still has its default action.
    struct sigaction current;
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

bool IsAddressLiteral(const char* host)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; the parsed result is
    // dropped.
    unsigned char address[16];
    return host && (::inet_pton(AF_INET, host, address) == 1 || ::inet_pton(AF_INET6, host, address) == 1);
}

} // namespace platform
