// Datagram socket tests: a round trip on loopback, the bounded receive told
// apart from a failure, the in-use error of a held port, and the calls on a
// socket that is not open.
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

// Sends datagrams between sockets of this process over loopback and checks sizes, senders and
// error codes. Each fixture owns one descriptor and closes it in its destructor, so a failed
// ASSERT that leaves the test early still frees the port. Sockets bind to port 0 and the port the
// system picked is read back, so tests do not depend on a fixed port being free. A receive returns
// -1 both for a time-out and for a failure; only the error value, 0 or not, tells them apart.
struct SOCKET_FIXTURE {
    int32_t fd;
    SOCKET_FIXTURE() : fd(platform::OpenUdpSocket(nullptr)) {}
    ~SOCKET_FIXTURE() { platform::CloseUdpSocket(fd); }
};

} // namespace

TEST(UdpSocket, ADatagramMakesTheRoundTripOnLoopbackWithItsSender)
{
    SOCKET_FIXTURE server;
    SOCKET_FIXTURE client;
    ASSERT_GE(server.fd, 0);
    ASSERT_GE(client.fd, 0);
    ASSERT_EQ(platform::BindUdpSocket(server.fd, platform::kLoopbackAddress, 0), 0);
    ASSERT_EQ(platform::BindUdpSocket(client.fd, platform::kLoopbackAddress, 0), 0);
    // Set before the first receive, so a lost datagram fails the test after two seconds instead of
    // blocking it.
    ASSERT_EQ(platform::SetUdpReceiveTimeout(server.fd, 2000), 0);
    const uint16_t serverPort = platform::UdpSocketPort(server.fd);
    ASSERT_NE(serverPort, 0);

    // Starts at a value that is not success, so the 0 expected after the send must have been
    // written by the call.
    int32_t error = -1;
    const char message[] = "hello";

    struct {
        int32_t size;
        int32_t expected;
    } cases[] = {
        {64, 5},
        {3, 3}, // a longer datagram is cut to the room given
    };
    // With room for 3, "hello" gives "hel" and a return of 3; the remaining "lo" is dropped with
    // its datagram. Only the expected number of bytes is compared.
    for (const auto& c : cases) {
        ASSERT_EQ(platform::SendUdp(client.fd, message, 5, {platform::kLoopbackAddress, serverPort}, &error), 5);
        EXPECT_EQ(error, 0);
        char buffer[64] = {0};
        platform::UDP_ENDPOINT from;
        EXPECT_EQ(platform::ReceiveUdp(server.fd, buffer, c.size, &from, &error), c.expected) << "room " << c.size;
        EXPECT_EQ(std::memcmp(buffer, "hello", static_cast<size_t>(c.expected)), 0) << "room " << c.size;
        EXPECT_EQ(from.address, platform::kLoopbackAddress) << "room " << c.size;
        // The client was bound to a port of its own, so the sender reported with the datagram can
        // be matched against it.
        EXPECT_EQ(from.port, platform::UdpSocketPort(client.fd)) << "room " << c.size;
    }
}

TEST(UdpSocket, AReceiveWithNothingToReadEndsAtItsTimeOutWithoutError)
{
    SOCKET_FIXTURE server;
    ASSERT_EQ(platform::BindUdpSocket(server.fd, platform::kLoopbackAddress, 0), 0);
    ASSERT_EQ(platform::SetUdpReceiveTimeout(server.fd, 50), 0);
    char buffer[16];
    int32_t error = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::ReceiveUdp(server.fd, buffer, sizeof buffer, nullptr, &error), -1);
    EXPECT_EQ(error, 0) << "a time-out is no failure";
    // The floor sits a little under the 50 ms asked for, to allow for timer rounding. There is no
    // upper limit, since a busy machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

TEST(UdpSocket, AHeldPortAnswersInUse)
{
    SOCKET_FIXTURE first;
    SOCKET_FIXTURE second;
    ASSERT_EQ(platform::BindUdpSocket(first.fd, platform::kLoopbackAddress, 0), 0);
    // The first socket stays open until the test ends, so the port is still held when the second
    // one asks for it.
    const uint16_t port = platform::UdpSocketPort(first.fd);
    const int32_t error = platform::BindUdpSocket(second.fd, platform::kLoopbackAddress, port);
    EXPECT_NE(error, 0);
    EXPECT_TRUE(platform::IsAddressInUseError(error));
    EXPECT_FALSE(platform::IsAddressInUseError(0));
}

TEST(UdpSocket, CallsOnASocketThatIsNotOpenFail)
{
    char buffer[4];
    int32_t error = 0;
    EXPECT_NE(platform::BindUdpSocket(-1, platform::kLoopbackAddress, 0), 0);
    EXPECT_EQ(platform::ReceiveUdp(-1, buffer, sizeof buffer, nullptr, &error), -1);
    EXPECT_NE(error, 0);
    // The descriptor is refused before any address matters, so nothing reaches the port named
    // here.
    EXPECT_EQ(platform::SendUdp(-1, buffer, 1, {platform::kLoopbackAddress, 9}, &error), -1);
    EXPECT_NE(error, 0);
    EXPECT_EQ(platform::UdpSocketPort(-1), 0);
    platform::CloseUdpSocket(-1); // nothing to close
}
