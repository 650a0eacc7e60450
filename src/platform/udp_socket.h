// Platform datagram sockets: IPv4 UDP sockets bound to a local address, with
// a bounded receive and the system's error codes, for the memory viewer link.
//
// Errors are results: every call answers the system's error code (errno) or
// -1, and a receive that timed out is told apart from a failure, so that a
// listening loop can check its stop flag between datagrams.
#pragma once

#include <cstdint>

namespace platform {

// 127.0.0.1 in host byte order.
inline constexpr uint32_t kLoopbackAddress = 0x7F000001u;

// An IPv4 address and port, both in host byte order.
struct UDP_ENDPOINT {
    uint32_t address = 0;
    uint16_t port = 0;
};

// Opens an IPv4 datagram socket; its descriptor, or -1 with *error set to the
// system's code.
int32_t OpenUdpSocket(int32_t* error);

// Shuts the socket down in both directions and closes it; nothing for -1.
void CloseUdpSocket(int32_t socket);

// Binds the socket to address:port; 0, or the system's error code.
int32_t BindUdpSocket(int32_t socket, uint32_t address, uint16_t port);

// True for the error code of an address (port) that another socket holds.
bool IsAddressInUseError(int32_t error);

// Every later receive on the socket waits at most ms milliseconds (0 is
// raised to 1: the system reads 0 as "no time-out"). 0, or the error code.
int32_t SetUdpReceiveTimeout(int32_t socket, uint32_t ms);

// Receives one datagram of at most size bytes (a longer one is cut) with its
// sender. The number of bytes received (0 for an empty datagram); -1 when
// nothing came: *error is then 0 for a time-out or an interrupted wait, else
// the system's code.
int32_t ReceiveUdp(int32_t socket, void* buffer, int32_t size, UDP_ENDPOINT* from, int32_t* error);

// Sends one datagram; the number of bytes sent, or -1 with *error set.
int32_t SendUdp(int32_t socket, const void* data, int32_t size, const UDP_ENDPOINT& to, int32_t* error);

// The local port the socket is bound to; 0 when unbound or unknown.
uint16_t UdpSocketPort(int32_t socket);

} // namespace platform
