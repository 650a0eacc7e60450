// Viewer link tests: the 320-byte records of request 1 as another process
// would read them off loopback, the port taken when the first one is held,
// the datagrams that get no answer, request 2 reaching the memory-UI object,
// the socket's diagnostics, and the bounded stop.
#include "memory/engine/udp_viewer_link.h"

#include "core/exports.h"
#include "memory/engine/memory_ui_interface.h"
#include "memory/model/memory.h"
#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// A memory-UI object standing in for the viewer module's: it counts the
// main tools it is asked to open.
//-------------------------------------------------------------------------

struct FAKE_MEMORY_UI : MEMORY_UI_INTERFACE {
    // Atomic because the link's thread causes the calls while the test's thread reads the results.
    std::atomic<int32_t> openCalls{0};
    std::atomic<vMEMORY*> lastMemory{nullptr};
    std::atomic<int32_t> lastOnNewThread{-1};

    void DrawAll(GENERICVIEWER*) override {}
    void DrawMemoryGui(vMEMORY*) override {}
    void* AttachWindow(vMEMORY*, GENERICVIEWER*) override { return nullptr; }
    void OpenMemoryGraph(vMEMORY*, CONCEPT*) override {}
    int32_t GetState(vMEMORY*) override { return 0; }
    // Stores the arguments before raising the count, so a reader that sees the new count also sees
    // the arguments that belong to it. No window is made, hence the null result.
    platform::NATIVE_WINDOW** OpenMainTool(vMEMORY* memory, int32_t onNewThread) override
    {
        lastMemory = memory;
        lastOnNewThread = onNewThread;
        ++openCalls;
        return nullptr;
    }
    void MemoryUiMainThread(uint32_t) override {}
};

// One object serves all the tests of the program and its count is never reset, so a test compares
// openCalls with the value it read beforehand.
FAKE_MEMORY_UI g_FakeUi;

// The cast to the interface comes before the conversion to void*, because whoever receives the
// bare pointer can only turn it back into the exact type it was made from.
void* TestLinkMemoryUiObject()
{
    return static_cast<MEMORY_UI_INTERFACE*>(&g_FakeUi);
}

} // namespace

// No plug-in lies beside the test program: the program's own object serves.
BREVANTA_EXPORT_AS(GetMemoryUiObject, MEMORY_UI_OBJECT, &TestLinkMemoryUiObject);

namespace {

//-------------------------------------------------------------------------
// The viewer's side: a datagram socket of the test's own on loopback.
//-------------------------------------------------------------------------

class VIEWER_CLIENT {
public:
    // The port stays 0 in the address, so the system picks a free one and several clients can live
    // side by side.
    VIEWER_CLIENT()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ~VIEWER_CLIENT() { ::close(fd_); }
    // The object owns its descriptor: a copy would close the same number a second time, perhaps
    // after it had been given to another socket.
    VIEWER_CLIENT(const VIEWER_CLIENT&) = delete;
    VIEWER_CLIENT& operator=(const VIEWER_CLIENT&) = delete;

    // True only when the whole datagram was taken. An empty vector sends a datagram of length 0,
    // and 0 == 0 still counts as sent, which the empty datagram case needs.
    bool Send(uint16_t port, const std::vector<uint8_t>& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }

    // The next datagram, or -1 when none came within timeoutMs.
    int32_t Receive(std::vector<uint8_t>* out, int timeoutMs)
    {
        pollfd p{fd_, POLLIN, 0};
        // A timeout gives 0 and an error -1; both are reported as no datagram.
        if (::poll(&p, 1, timeoutMs) != 1)
            return -1;
        // Larger than the biggest UDP payload over IPv4, 65507 bytes, so recv never cuts an answer
        // and the size checks see its true length.
        out->assign(70000, 0);
        ssize_t n = ::recv(fd_, out->data(), out->size(), 0);
        if (n < 0)
            return -1;
        out->resize(static_cast<size_t>(n));
        return static_cast<int32_t>(n);
    }

private:
    int fd_ = -1;
};

// An upper limit only: Receive returns as soon as the answer arrives, so a generous value costs a
// passing test nothing.
constexpr int kAnswerWaitMs = 2000;
// A passing test waits this out in full each time. The nine malformed requests take 2.7 seconds
// together, so raising it slows the run directly.
constexpr int kSilenceWaitMs = 300;

std::vector<uint8_t> ListRequest()
{
    // The command is the first byte; the other three are filler, and the tests below show that a
    // request of one byte is answered too.
    return {kViewerListMemories, 0, 0, 0};
}

// The records of the answer, read field by field at the wire offsets.
struct WIRE_RECORD {
    // The fields lie at offsets 0, 4, 5 and 45, with 40 bytes for the name and 275 for the path,
    // which ends at 320.
    uint32_t processId;
    uint8_t index;
    std::string name;
    std::string modulePath;
};

std::vector<WIRE_RECORD> ReadRecords(const std::vector<uint8_t>& reply)
{
    std::vector<WIRE_RECORD> records;
    // Only whole records are read: a reply of 700 bytes would give two and leave 60 bytes unread.
    // Callers therefore check the reply's size separately.
    for (size_t at = 0; at + 320 <= reply.size(); at += 320) {
        WIRE_RECORD r;
        // Copied rather than read through a cast pointer, since the byte buffer promises no
        // alignment. The number is in the host's own byte order, as both ends run on one machine.
        std::memcpy(&r.processId, &reply[at], 4);
        r.index = reply[at + 4];
        const char* name = reinterpret_cast<const char*>(&reply[at + 5]);
        const char* path = reinterpret_cast<const char*>(&reply[at + 45]);
        // strnlen stops at the field's width, so a field without a terminator cannot run on into
        // the next one.
        r.name.assign(name, strnlen(name, 40));
        r.modulePath.assign(path, strnlen(path, 275));
        records.push_back(r);
    }
    return records;
}

// The list positions of the live memories, as the answer must give them.
std::vector<int32_t> MemoryPositions()
{
    // Gathers list indexes, not a running count. Empty slots and entries of another type are
    // passed over, so memories at 0 and 2 with a gap between them give {0, 2}.
    std::vector<int32_t> positions;
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; list && i < list->count; ++i)
        if ((*list)[i] && (*list)[i]->GetTypeId() == MEMORY::kTypeId)
            positions.push_back(i);
    return positions;
}

// Gives -1 when there is no list. No record can match that, since an index read from the wire lies
// between 0 and 255.
int32_t PositionOf(MEMORY* memory)
{
    MEMORIES_LIST* list = GetMemoriesList();
    return list ? list->IndexOf(static_cast<vMEMORY*>(memory)) : -1;
}

// A link on the first free port from kViewerLinkPort, stopped at the end.
struct LINK_FIXTURE {
    UDP_VIEWER_LINK* link;
    explicit LINK_FIXTURE(MEMORY* memory, uint16_t firstPort = kViewerLinkPort)
        : link(StartViewerLink(memory, firstPort))
    {
    }
    // The tests declare the fixture after its memory, so it is destroyed first and the link has
    // stopped before the memory goes. Keep that order. The check also makes each of these tests
    // verify a stop that reports 1.
    ~LINK_FIXTURE() { EXPECT_EQ(StopViewerLink(link), 1); }
    uint16_t Port() const { return ViewerLinkPort(link); }
};

// Captures the debugger output (the silent diagnostics).
std::mutex g_OutputLock;
// The sink is a plain function with no context argument, so the text has to be global, and the
// lock covers output that arrives from other threads.
std::string g_Output;
// Appends instead of replacing, so a message written in several pieces is still compared as one
// text.
void CaptureOutput(const char* text)
{
    std::lock_guard<std::mutex> guard(g_OutputLock);
    g_Output += text;
}

} // namespace

// The sizes 4 + 1 + 40 + 275 add up to 320, so the structure may hold no padding. 204 records take
// 65280 bytes; one more would make 65600, beyond the 65507 bytes a UDP datagram can carry over
// IPv4.
TEST(UdpViewerLink, RecordLayoutIsTheWireLayout)
{
    EXPECT_EQ(sizeof(VIEWER_MEMORY_RECORD_t), 320u);
    EXPECT_EQ(offsetof(VIEWER_MEMORY_RECORD_t, index), 4u);
    EXPECT_EQ(offsetof(VIEWER_MEMORY_RECORD_t, name), 5u);
    EXPECT_EQ(offsetof(VIEWER_MEMORY_RECORD_t, modulePath), 45u);
    EXPECT_EQ(kViewerMaxRecords, 204);
}

TEST(UdpViewerLink, ListsEveryMemoryAsA320ByteRecordOnLoopback)
{
    MEMORY first;
    MEMORY second;
    first.name.Assign("Brevanta", -1);
    // 45 characters: the record keeps the first 39.
    second.name.Assign("A memory whose name is longer than the field", -1);
    // Started after both memories exist and have their names, so the answer can hold them both.
    LINK_FIXTURE fixture(&first);
    ASSERT_NE(fixture.link, nullptr);

    VIEWER_CLIENT client;
    ASSERT_TRUE(client.Send(fixture.Port(), ListRequest()));
    std::vector<uint8_t> reply;
    ASSERT_GE(client.Receive(&reply, kAnswerWaitMs), 0) << "no answer to request 1";

    const std::vector<int32_t> positions = MemoryPositions();
    // At least two rather than exactly two, because other memories may be alive in the test
    // process. The reply is measured against the list itself.
    ASSERT_GE(positions.size(), 2u);
    ASSERT_EQ(reply.size(), positions.size() * 320u) << "one 320-byte record per memory";
    const std::vector<WIRE_RECORD> records = ReadRecords(reply);
    // The link is part of the test program, so the module path in each record is the program's own
    // file, which this link names in full.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].processId, static_cast<uint32_t>(getpid())) << "record " << i;
        EXPECT_EQ(records[i].index, positions[i]) << "record " << i;
        EXPECT_EQ(records[i].modulePath, program) << "record " << i;
    }
    struct {
        MEMORY* memory;
        const char* name;
    } cases[] = {
        {&first, "Brevanta"},
        {&second, "A memory whose name is longer than the "},
    };
    // Each memory is looked up by its list index and only then compared by name. The found flag
    // keeps the test from passing when no record has that index.
    for (const auto& c : cases) {
        const int32_t position = PositionOf(c.memory);
        bool found = false;
        for (const WIRE_RECORD& r : records)
            if (r.index == position) {
                found = true;
                EXPECT_EQ(r.name, c.name) << "memory at " << position;
                EXPECT_EQ(r.name.size(), std::strlen(c.name));
            }
        EXPECT_TRUE(found) << c.name;
    }
}

// Calls the answering function directly, without a socket, to control the room it gets. Only whole
// records are written: 639 bytes hold one record of 320, and 319 bytes hold none.
TEST(UdpViewerLink, AnswersWithinTheGivenRoomOnly)
{
    MEMORY a;
    MEMORY b;
    const size_t memories = MemoryPositions().size();
    ASSERT_GE(memories, 2u);
    // The 100 spare bytes keep the guard byte inside the buffer even when all the records fit.
    std::vector<uint8_t> reply(memories * 320 + 100, 0xAB);
    const uint8_t request[2] = {kViewerListMemories, 0};
    struct {
        int32_t capacity;
        int32_t expected;
    } cases[] = {
        {0, 0},
        {319, 0},
        {320, 320},
        {639, 320},
        {static_cast<int32_t>(memories * 320 + 100), static_cast<int32_t>(memories * 320)},
    };
    for (const auto& c : cases) {
        // Filled anew for each case, since an earlier answer would have overwritten the guard byte
        // of a later one.
        std::fill(reply.begin(), reply.end(), 0xAB);
        EXPECT_EQ(AnswerViewerRequest(request, 1, reply.data(), c.capacity), c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(reply[c.expected], 0xAB) << "written past the answer, capacity " << c.capacity;
    }
}

TEST(UdpViewerLink, ASecondLinkTakesTheNextPort)
{
    MEMORY first;
    MEMORY second;
    LINK_FIXTURE a(&first);
    ASSERT_NE(a.link, nullptr);
    LINK_FIXTURE b(&second);
    ASSERT_NE(b.link, nullptr);
    // Both scan up from the same first port: the second passes the one the
    // first holds. (Another process may hold or free ports below meanwhile,
    // so only their difference is certain.)
    EXPECT_GE(a.Port(), kViewerLinkPort);
    EXPECT_GE(b.Port(), kViewerLinkPort);
    EXPECT_NE(b.Port(), a.Port());

    // Each answers on its own port.
    for (uint16_t port : {a.Port(), b.Port()}) {
        VIEWER_CLIENT client;
        ASSERT_TRUE(client.Send(port, ListRequest()));
        std::vector<uint8_t> reply;
        EXPECT_GE(client.Receive(&reply, kAnswerWaitMs), 320) << "port " << port;
    }
}

TEST(UdpViewerLink, APortHeldByAnotherSocketMovesTheLinkOn)
{
    // A port of the test's own choosing, held by a foreign socket.
    int held = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // The port is left at 0 for the system to choose, and getsockname then reads back which one it
    // gave.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t size = sizeof local;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&local), &size);
    const uint16_t heldPort = ntohs(local.sin_port);
    if (heldPort == 0xFFFF) {
        ::close(held);
        GTEST_SKIP() << "the system gave the last port: there is no next one";
    }

    MEMORY memory;
    {
        // The inner scope stops the link while the foreign socket still holds its port, so the
        // port is taken for the link's whole life.
        LINK_FIXTURE fixture(&memory, heldPort);
        ASSERT_NE(fixture.link, nullptr);
        // Greater, not exactly one more: the following port may be in use by another process as
        // well.
        EXPECT_GT(fixture.Port(), heldPort);
    }
    ::close(held);
}

TEST(UdpViewerLink, ListensOnLoopbackOnly)
{
    MEMORY memory;
    LINK_FIXTURE fixture(&memory);
    ASSERT_NE(fixture.link, nullptr);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ASSERT_EQ(::getsockname(fixture.link->socket.handle, reinterpret_cast<sockaddr*>(&local), &size), 0);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), static_cast<uint32_t>(INADDR_LOOPBACK));
    EXPECT_EQ(ntohs(local.sin_port), fixture.Port());
}

TEST(UdpViewerLink, IgnoresMalformedAndUnknownRequests)
{
    MEMORY memory;
    LINK_FIXTURE fixture(&memory);
    ASSERT_NE(fixture.link, nullptr);
    const int32_t count = GetMemoriesList()->count;
    // Keeps index 127 outside the list, and lets count, the first index past the end, fit in one
    // signed byte.
    ASSERT_LT(count, 127);
    const int before = g_FakeUi.openCalls.load();
    struct {
        const char* what;
        // The index of command 2 is the fifth byte, so four bytes are still too short. 0xFF is -1
        // as a signed byte, and as 255 it would lie past the list too.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty datagram", {}},
        {"command 0", {0}},
        {"command 3", {3, 0, 0, 0, 0}},
        {"command 255", {255}},
        {"command 2 without index", {2}},
        {"command 2 cut before the index", {2, 0, 0, 0}},
        {"command 2 index past the list", {2, 0, 0, 0, static_cast<uint8_t>(count)}},
        {"command 2 index 127", {2, 0, 0, 0, 127}},
        {"command 2 negative index", {2, 0, 0, 0, 0xFF}},
    };
    // One socket serves all the cases, so an answer that came late would still turn up in the wait
    // of a later case and fail it.
    VIEWER_CLIENT client;
    for (const auto& c : cases) {
        ASSERT_TRUE(client.Send(fixture.Port(), c.bytes)) << c.what;
        std::vector<uint8_t> reply;
        EXPECT_EQ(client.Receive(&reply, kSilenceWaitMs), -1) << c.what << " was answered";
    }
    // The link still answers, and has handled every datagram above by then.
    ASSERT_TRUE(client.Send(fixture.Port(), ListRequest()));
    std::vector<uint8_t> reply;
    EXPECT_GE(client.Receive(&reply, kAnswerWaitMs), 320);
    // Silence alone proves nothing for command 2, which has no answer even when it succeeds. The
    // unchanged count shows that nothing was opened.
    EXPECT_EQ(g_FakeUi.openCalls.load(), before) << "a malformed request opened a main tool";
}

TEST(UdpViewerLink, ReadsAtMost1024BytesOfARequest)
{
    MEMORY memory;
    LINK_FIXTURE fixture(&memory);
    ASSERT_NE(fixture.link, nullptr);
    // A datagram longer than the receiver's buffer loses its tail, but the command in byte 0
    // survives, so the answer must be the same size as for a short request.
    std::vector<uint8_t> big(4000, 'x');
    big[0] = kViewerListMemories;
    VIEWER_CLIENT client;
    ASSERT_TRUE(client.Send(fixture.Port(), big));
    std::vector<uint8_t> reply;
    EXPECT_EQ(client.Receive(&reply, kAnswerWaitMs), static_cast<int32_t>(MemoryPositions().size() * 320));
}

TEST(UdpViewerLink, OpenRequestReachesTheMainToolOfThatMemoryAndIgnoresThePrefix)
{
    MEMORY memory;
    LINK_FIXTURE fixture(&memory);
    ASSERT_NE(fixture.link, nullptr);
    const int32_t position = PositionOf(&memory);
    ASSERT_GE(position, 0);
    // The position travels in one signed byte, so only 0 to 127 can be asked for.
    ASSERT_LT(position, 128);
    const int before = g_FakeUi.openCalls.load();

    // A prefix naming a folder elsewhere: the plug-in is still only looked for beside the program.
    std::vector<uint8_t> request = {kViewerOpenMainTool, 0, 0, 0, static_cast<uint8_t>(position)};
    for (char c : std::string("/tmp/elsewhere/"))
        request.push_back(static_cast<uint8_t>(c));
    request.push_back(0);
    VIEWER_CLIENT client;
    ASSERT_TRUE(client.Send(fixture.Port(), request));
    std::vector<uint8_t> reply;
    EXPECT_EQ(client.Receive(&reply, kSilenceWaitMs), -1) << "request 2 has no answer";
    // Request 1 after it: answered once the open request was handled.
    ASSERT_TRUE(client.Send(fixture.Port(), ListRequest()));
    ASSERT_GE(client.Receive(&reply, kAnswerWaitMs), 320);

    // Exactly one more: the request must neither be lost nor handled twice. The count is read only
    // after the answer to request 1, which the link handles later than the open request.
    EXPECT_EQ(g_FakeUi.openCalls.load(), before + 1);
    EXPECT_EQ(g_FakeUi.lastMemory.load(), static_cast<vMEMORY*>(&memory));
    EXPECT_EQ(g_FakeUi.lastOnNewThread.load(), 1);
}

TEST(UdpViewerLink, SocketFailuresGoToTheSilentDiagnostic)
{
    {
        std::lock_guard<std::mutex> guard(g_OutputLock);
        g_Output.clear();
    }
    // Installed before the socket is made, so an error while opening or first binding it would be
    // captured too and spoil the exact comparison at the end.
    platform::SetDebugOutputSink(CaptureOutput);
    UDP_SOCKET socket;
    ASSERT_GE(socket.handle, 0);
    // Port 0 lets the system choose. The socket must then hold the real number, which is why its
    // port is checked to be other than 0.
    ASSERT_EQ(socket.Bind(0), 0);
    EXPECT_NE(socket.port, 0);
    // A bound socket cannot be bound again (EINVAL, not "in use": no retry).
    const int32_t error = socket.Bind(0);
    // Removed before the lock is taken below: the sink takes the same lock, which is not
    // recursive, so output from this thread would otherwise block for good.
    platform::SetDebugOutputSink(nullptr);
    EXPECT_NE(error, 0);
    std::lock_guard<std::mutex> guard(g_OutputLock);
    // The whole text must match, so the successful first bind wrote nothing and the message
    // carries the same number that Bind returned.
    EXPECT_EQ(g_Output, "Socket bind with error " + std::to_string(error) + "\n");
}

TEST(UdpViewerLink, StopEndsTheThreadWithinTheBoundAndFreesThePort)
{
    MEMORY memory;
    // Started without the fixture, because the test times the stop itself and needs the port
    // afterwards, when the link is gone.
    UDP_VIEWER_LINK* link = StartViewerLink(&memory);
    ASSERT_NE(link, nullptr);
    const uint16_t port = ViewerLinkPort(link);
    // The steady clock does not jump when the system time is set, so the measured span is real.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(StopViewerLink(link, kViewerStopTimeoutMs), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kViewerStopTimeoutMs));

    int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    // Binding the same address and port without any reuse option succeeds only once the link's
    // socket is closed.
    EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << "port " << port << " still held";
    ::close(probe);
}

TEST(UdpViewerLink, TheProcessLinkStartsOnceAndStopsWithItsMemory)
{
    // The process link is shared state, so the test first makes sure that no earlier test left one
    // running.
    ASSERT_EQ(GetProcessViewerLink(), nullptr);
    {
        MEMORY owner;
        MEMORY other;
        ASSERT_EQ(StartProcessViewerLink(&owner), 1);
        UDP_VIEWER_LINK* link = GetProcessViewerLink();
        ASSERT_NE(link, nullptr);
        // A second start reports success although it starts nothing. The link stays with the
        // memory that started it first, so only that memory's stop ends it.
        EXPECT_EQ(StartProcessViewerLink(&other), 1);
        EXPECT_EQ(GetProcessViewerLink(), link) << "a second thread was started";
        // Another memory going away leaves the link running.
        EXPECT_EQ(StopProcessViewerLink(&other), 1);
        EXPECT_EQ(GetProcessViewerLink(), link);
        // As the owner's deletion does.
        EXPECT_EQ(StopProcessViewerLink(&owner), 1);
        EXPECT_EQ(GetProcessViewerLink(), nullptr);
    }
}

namespace {

// The program's road: a memory built with the link option (entry bit 0x40
// clear) starts the process's link from InitSemantic, and its deletion stops it.
TEST(UdpViewerLink, AMemoryBuiltWithTheLinkOptionStartsAndStopsIt)
{
    ASSERT_EQ(GetProcessViewerLink(), nullptr);
    MEMORY_OPTIONS_t options;
    // The bit works in reverse: clearing 0x40 in the entry options sets the link option, and the
    // unchanged options, which have it set, leave the link out. Both asserts check this before a
    // memory is built on it.
    MakeMemoryOptions(&options, kEntryMemoryOptions & ~0x40u);
    ASSERT_TRUE(options.options & kMemoryOptionUdpLink);
    MEMORY* memory = new MEMORY("LinkedMemory", options);
    EXPECT_NE(GetProcessViewerLink(), nullptr) << "started by InitSemantic";
    delete memory;
    EXPECT_EQ(GetProcessViewerLink(), nullptr) << "stopped with the memory that started it";

    MakeMemoryOptions(&options, kEntryMemoryOptions);
    ASSERT_FALSE(options.options & kMemoryOptionUdpLink);
    memory = new MEMORY("UnlinkedMemory", options);
    EXPECT_EQ(GetProcessViewerLink(), nullptr) << "the vote program's options start no link";
    delete memory;
}

} // namespace
