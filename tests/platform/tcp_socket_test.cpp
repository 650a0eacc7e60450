// Platform stream sockets: a connection to a loopback listener, data both
// ways, a receive that would block, the peer's close, an address nobody
// listens on, and address literals.
#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// A listening socket on 127.0.0.1 at a port the system chose.
struct LISTENER {
    int fd = -1;
    uint16_t port = 0;
    LISTENER()
    {
        // The port in the address stays 0, which makes bind choose a free one; getsockname then
        // reads it back, and ntohs turns it from network to host byte order.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        socklen_t size = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
        port = ntohs(local.sin_port);
    }
    ~LISTENER() { ::close(fd); }
};

TEST(PlatformTcp, DataBothWaysAndThePeersClose)
{
    LISTENER listener;
    // One thread is enough for both ends: the kernel completes the connection for a listening
    // socket before accept is called.
    const int32_t client = platform::ConnectTcp("127.0.0.1", listener.port, 2000);
    ASSERT_GE(client, 0);
    const int server = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(server, 0);

    char buffer[16];
    EXPECT_EQ(platform::ReceiveTcp(client, buffer, sizeof buffer), platform::kTcpWouldBlock) << "nothing sent yet";
    EXPECT_EQ(platform::WaitTcp(client, platform::kTcpReadable, 20), 0) << "a bounded wait that times out";
    EXPECT_GT(platform::WaitTcp(client, platform::kTcpWritable, 1000), 0);

    EXPECT_EQ(platform::SendTcp(client, "ping", 4), 4);
    // Eight zeroed bytes for four received, so the text is terminated for the comparison below.
    char got[8] = {};
    ASSERT_EQ(::recv(server, got, sizeof got, 0), 4);
    EXPECT_STREQ(got, "ping");

    ASSERT_EQ(::send(server, "pong", 4, 0), 4);
    // The client's receive does not wait, so the test first waits for the data to arrive.
    ASSERT_GT(platform::WaitTcp(client, platform::kTcpReadable, 2000), 0);
    ASSERT_EQ(platform::ReceiveTcp(client, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");

    ::close(server);
    // A close by the peer also makes the socket readable; the receive then gives 0, distinct from
    // kTcpWouldBlock for an open connection with no data.
    ASSERT_GT(platform::WaitTcp(client, platform::kTcpReadable, 2000), 0);
    EXPECT_EQ(platform::ReceiveTcp(client, buffer, sizeof buffer), 0) << "the peer closed";
    // Writing to a peer that has gone is an error, never the end of the process.
    platform::IgnoreBrokenPipes();
    int64_t last = 0;
    // The first send after the close can still succeed, because the kernel just takes the bytes.
    // The error shows once the peer's reset has come back, hence up to 50 tries, stopping at the
    // first failure.
    for (int i = 0; i < 50 && last >= 0; ++i)
        last = platform::SendTcp(client, "late", 4);
    EXPECT_EQ(last, -1);
    platform::CloseTcp(client);
    platform::CloseTcp(-1); // nothing
}

TEST(PlatformTcp, NobodyListeningOrNoHost)
{
    uint16_t freePort = 0;
    {
        // Borrows a port from the system and gives it back at the end of the block, so that nobody
        // listens there when the connection is tried.
        LISTENER gone;
        freePort = gone.port;
    }
    struct {
        const char* host;
        uint16_t port;
    } cases[] = {{"127.0.0.1", freePort}, {"", 80}, {nullptr, 80}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::ConnectTcp(c.host, c.port, 500), -1) << (c.host ? c.host : "(null)");
    // An invalid socket gives -1, not the 0 of a wait that timed out.
    EXPECT_EQ(platform::WaitTcp(-1, platform::kTcpReadable, 0), -1);
}

TEST(PlatformTcp, AddressLiterals)
{
    // "127.0.0" has only three parts and must not pass, though some older address parsers accept
    // such short forms.
    struct {
        const char* host;
        bool literal;
    } cases[] = {{"127.0.0.1", true}, {"::1", true}, {"2001:db8::7", true}, {"memory.example", false},
                 {"127.0.0", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsAddressLiteral(c.host), c.literal) << (c.host ? c.host : "(null)");
}

} // namespace
