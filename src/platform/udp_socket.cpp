// Platform datagram sockets on BSD sockets.
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

// Both arguments are in host byte order and are swapped here, so callers never handle network
// order: port 8080 (0x1F90) is stored as the bytes 1F 90. The braces zero the structure's padding
// as well.
sockaddr_in ToSockaddr(uint32_t address, uint16_t port)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address);
    out.sin_port = htons(port);
    return out;
}

} // namespace

int32_t OpenUdpSocket(int32_t* error)
{
    // Close-on-exec: a child process must not inherit the listening port.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    // errno is read right after the call, before anything else can overwrite it.
    if (error)
        *error = fd < 0 ? errno : 0;
    return fd < 0 ? -1 : fd;
}

void CloseUdpSocket(int32_t socket)
{
    if (socket < 0)
        return;
    ::shutdown(socket, SHUT_RDWR); // an unconnected datagram socket answers ENOTCONN: nothing to undo
    ::close(socket);
}

int32_t BindUdpSocket(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in local = ToSockaddr(address, port);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
        return 0;
    return errno;
}

bool IsAddressInUseError(int32_t error)
{
    return error == EADDRINUSE;
}

int32_t SetUdpReceiveTimeout(int32_t socket, uint32_t ms)
{
    if (ms == 0)
        ms = 1;
    // The kernel wants microseconds below one million, so whole seconds are split off: 1500 ms
    // becomes 1 s and 500000 us.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0)
        return 0;
    return errno;
}

int32_t ReceiveUdp(int32_t socket, void* buffer, int32_t size, UDP_ENDPOINT* from, int32_t* error)
{
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    // A negative size counts as 0, since the cast to size_t would turn it into a huge length.
    ssize_t n = ::recvfrom(socket, buffer, size > 0 ? static_cast<size_t>(size) : 0, 0,
                           reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (n < 0) {
        // An expired time-out shows up as EAGAIN or EWOULDBLOCK. Together with EINTR it is
        // reported as code 0, so a listening loop can simply go round again.
        int code = errno;
        if (error)
            *error = (code == EAGAIN || code == EWOULDBLOCK || code == EINTR) ? 0 : code;
        return -1;
    }
    // The code is 0 here and after a time-out alike: only the return value, 0 or more against -1,
    // tells an empty datagram from none.
    if (error)
        *error = 0;
    if (from) {
        from->address = ntohl(sender.sin_addr.s_addr);
        from->port = ntohs(sender.sin_port);
    }
    return static_cast<int32_t>(n);
}

int32_t SendUdp(int32_t socket, const void* data, int32_t size, const UDP_ENDPOINT& to, int32_t* error)
{
    sockaddr_in target = ToSockaddr(to.address, to.port);
    ssize_t n = ::sendto(socket, data, size > 0 ? static_cast<size_t>(size) : 0, MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (error)
        *error = n < 0 ? errno : 0;
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

uint16_t UdpSocketPort(int32_t socket)
{
    sockaddr_in local{};
    socklen_t localSize = sizeof local;
    // After a bind to port 0 this yields the port the kernel chose.
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localSize) != 0)
        return 0;
    return ntohs(local.sin_port);
}

} // namespace platform
