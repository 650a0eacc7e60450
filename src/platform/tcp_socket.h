// Platform stream sockets: the non-blocking TCP connections of the HTTPS
// client (core/http), with waits bounded by a time-out and sends that never
// raise a signal when the peer has gone.
//
// Errors are results: a call that would block says so apart from a failure,
// so that the caller can wait with its own deadline and retry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What a wait waits for (may be combined).
inline constexpr int32_t kTcpReadable = 0x1;
inline constexpr int32_t kTcpWritable = 0x2;
// A send or receive that would have blocked.
inline constexpr int64_t kTcpWouldBlock = -2;

// A non-blocking TCP connection to host:port (a name or an address literal,
// IPv4 or IPv6), each address of the name tried in turn within timeoutMs in
// all; its descriptor, or -1 when no address answered. Small writes are sent
// at once (no coalescing delay).
int32_t ConnectTcp(const char* host, uint16_t port, int32_t timeoutMs);

// Waits at most timeoutMs (0: only looks) for the socket to be ready for
// events; >0 ready, 0 timed out, -1 error (the socket failed or is no
// socket). An interrupted wait goes on for the time left.
int32_t WaitTcp(int32_t socket, int32_t events, int32_t timeoutMs);

// Sends up to length bytes: the count sent (>0), kTcpWouldBlock, or -1 on
// failure (the peer gone included, which raises no signal).
int64_t SendTcp(int32_t socket, const void* bytes, size_t length);
// Receives up to length bytes: the count (>0), 0 when the peer closed,
// kTcpWouldBlock, or -1 on failure.
int64_t ReceiveTcp(int32_t socket, void* buffer, size_t length);

// Closes the socket; nothing for -1.
void CloseTcp(int32_t socket);

// Writes to a connection whose peer has gone fail with an error instead of
// ending the process (a handler the program installed itself is kept).
void IgnoreBrokenPipes();

// True when host is an IPv4 or IPv6 address literal rather than a name.
bool IsAddressLiteral(const char* host);

} // namespace platform
