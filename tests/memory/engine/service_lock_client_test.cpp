// Memory-service lock client: the lock reply read as untrusted, the lock
// requests on the wire, the holder applied to the memory (free, ours,
// another user's, a stale lock of ours, refusal codes), the lock and
// permission requests against the fake service, the poll thread "Update
// Pemrod" and the end of the exchange at shut-down.
#include "dump_test_support.h"
#include "memory_service_fake.h"

#include "core/crc32.h"
#include "core/log.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/service_lock_client.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

using service_fake::FakeServiceTest;
using service_fake::FORM_REQUEST;
using service_fake::Http;

namespace {

// Above any Linux pid (pid_max is at most 2^22): no process has it.
constexpr int32_t kEndedPid = 0x3FFFFFF0;

// Guards g_log, since the sink runs on whichever thread logs while the test thread takes the text
// out.
std::mutex g_logLock;
std::string g_log;

void CaptureLog(const char* text)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log += text;
}

// The swap empties g_log under the same lock, so a line comes back from one call and not again.
// Calling it and dropping the result clears the text of earlier steps.
std::string TakeLog()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    std::string out;
    out.swap(g_log);
    return out;
}

// A complete HTTP reply whose body is the lock JSON: LockReply(0, 0) carries {"user": 0, "pid":
// 0}, a free lock.
std::string LockReply(int64_t user, int32_t pid)
{
    return Http("{\"user\": " + std::to_string(user) + ", \"pid\": " + std::to_string(pid) + "}");
}

// A bare memory that knows its user: the identity {kOwnKey, this process},
// its USER element attached to the user handle.
void MakeOwnUser(MEMORY* memory)
{
    MakeConcept(memory, "person");
    // The pid is the real one of the test process, so a holder {kOwnKey, OwnPid()} in a reply
    // means this very memory's process, and the same key with another pid means a different
    // process of the same user.
    memory->clientIdentity = CLIENT_IDENTITY_t{static_cast<uint64_t>(kOwnKey), static_cast<uint32_t>(getpid()), 0};
    FindUserElement(memory, kOwnKey);
    memory->AttachCurrentUser();
}

// Signed, as LOCK_HOLDER and LockReply take the pid; the client identity holds it as uint32_t.
int32_t OwnPid()
{
    return static_cast<int32_t>(getpid());
}

// The thread of this process that has that name; 0 when none has.
uint32_t TaskIdNamed(const std::string& name)
{
    // With an error code the iterator does not throw when the directory cannot be opened: the loop
    // then has no turn and the result is 0.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        // A thread may end between the listing and this read; the failed getline then skips it.
        // Linux keeps at most 15 characters of a thread name, so a longer name would not be found
        // here; "Update Pemrod" has 13.
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return static_cast<uint32_t>(std::stoul(task.path().filename().string()));
    }
    return 0;
}

// Adds to the fake service a captured log and a clean start for the settings that outlive a test:
// the log sink and the permission program path, both global to the process.
class ServiceLockClient : public FakeServiceTest {
protected:
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        // Drops what an earlier test left in g_log before the sink starts to fill it again.
        TakeLog();
        SetLogSink(CaptureLog);
    }
    void TearDown() override
    {
        // The sink goes first, so what is logged while the fake service shuts down is not
        // captured. The program path is reset here rather than in the test, which covers a test
        // that an ASSERT ended early.
        SetLogSink(nullptr);
        SetPermissionProgramPath(nullptr);
        FakeServiceTest::TearDown();
    }
};

} // namespace

TEST(LockReply, ReadAsUntrusted)
{
    struct {
        const char* name;
        std::string text;
        // The return value of ParseLockReply. With 0 the holder is still written, as {-1,
        // kLockReplyRefused}: a reply that is not understood reads as a refusal and not as a free
        // lock.
        int32_t understood;
        int64_t user;
        // A pid has to fit 32 bits. Cut to its low 32 bits, 99999999999 would become 1215752191
        // and pass for an ordinary holder, so the reply is refused as a whole.
        int32_t pid;
    } cases[] = {
        {"free", "{\"user\": 0, \"pid\": 0}", 1, 0, 0},
        {"a holder", "{\"user\": 352051962819, \"pid\": 4242}", 1, 352051962819LL, 4242},
        {"relaxed form", "{user: -1\npid: -2\n}", 1, -1, -2},
        {"an error page", "<html><body>502</body></html>", 0, -1, kLockReplyRefused},
        {"empty", "", 0, -1, kLockReplyRefused},
        {"user missing", "{\"pid\": 5}", 0, -1, kLockReplyRefused},
        {"pid missing", "{\"user\": 5}", 0, -1, kLockReplyRefused},
        {"a text for user", "{\"user\": \"5\", \"pid\": 3}", 0, -1, kLockReplyRefused},
        {"a pid past 32 bits", "{\"user\": 5, \"pid\": 99999999999}", 0, -1, kLockReplyRefused},
        {"an array", "[0, 0]", 0, -1, kLockReplyRefused},
        {"longer than 256 characters", "{\"user\": 5, \"pid\": 3, \"pad\": \"" + std::string(300, 'p') + "\"}", 0, -1,
         kLockReplyRefused},
    };
    for (const auto& c : cases) {
        // Starts from values that no case expects for the user, so a field that the parser left
        // untouched fails the comparison.
        LOCK_HOLDER holder{123, 456};
        EXPECT_EQ(ParseLockReply(&holder, c.text.c_str()), c.understood) << c.name;
        EXPECT_EQ(holder.userKey, c.user) << c.name;
        EXPECT_EQ(holder.processId, c.pid) << c.name;
    }
}

// Needs no fake service: none of these holders is an ended process of this user, the case in which
// applying the holder sends an unlock request.
TEST(LockHolder, AppliedToTheMemory)
{
    struct {
        const char* name;
        LOCK_HOLDER holder;
        // 0 is not blocked, 1 is held elsewhere, and a negative kind is the refusal code itself.
        // The code must be limited before it is stored in its narrow field: the low five bits of
        // -32 are all 0, so a plain cut could turn that refusal into "not blocked". It becomes
        // kLowestBlockKind, as -100 does. A negative key with a positive pid is neither holder nor
        // refusal and changes nothing.
        int32_t kind;
        int64_t ownerKey; // 0: none recorded
        bool holds;
    } cases[] = {
        {"free", {0, 0}, 0, 0, false},
        {"this process", {kOwnKey, OwnPid()}, 0, kOwnKey, true},
        {"another user", {kOtherKey, 77}, 1, kOtherKey, false},
        {"another running process of this user", {kOwnKey, static_cast<int32_t>(getppid())}, 1, kOwnKey, false},
        {"a refusal code", {-1, -2}, -2, 0, false},
        {"a code below the field", {-1, -100}, kLowestBlockKind, 0, false},
        {"a code that would wrap to 0", {-3, -32}, kLowestBlockKind, 0, false},
        {"a negative key alone", {-5, 3}, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A new memory for each case, because a block kind once set stays and would carry over
        // into the next one.
        MEMORY memory;
        MakeOwnUser(&memory);
        memory.ApplyLockHolder(c.holder);
        EXPECT_EQ(memory.GetBlockKind(), c.kind) << c.name;
        EXPECT_EQ(memory.blockReason, nullptr) << c.name << ": these kinds carry no reason";
        USER* owner = GetLockOwner(&memory);
        EXPECT_EQ(owner ? owner->key : 0, c.ownerKey) << c.name;
        // True just for the pair of own key and own pid; the same key with the parent's pid gives
        // false, so both parts are compared.
        EXPECT_EQ(memory.IsLockHolder(c.holder), c.holds) << c.name;
    }

    // A kind once set stays: a later refusal code does not replace it.
    MEMORY memory;
    MakeOwnUser(&memory);
    memory.ApplyLockHolder(LOCK_HOLDER{kOtherKey, 77});
    memory.ApplyLockHolder(LOCK_HOLDER{-1, -2});
    EXPECT_EQ(memory.GetBlockKind(), 1);
    // The owner moves from one user to the next, never into two clusters.
    memory.ApplyLockHolder(LOCK_HOLDER{kOwnKey, OwnPid()});
    ASSERT_NE(GetLockOwner(&memory), nullptr);
    EXPECT_EQ(GetLockOwner(&memory)->key, kOwnKey);
    EXPECT_NE(FindUserElement(&memory, kOtherKey)->cluster, FindUserElement(&memory, kOwnKey)->cluster);
}

TEST_F(ServiceLockClient, LockRequestsOnTheWire)
{
    service.SetResponder([](const FORM_REQUEST&) { return LockReply(0, 0); });
    // A fixed pid instead of the real one, so the expected parts below can be written out as
    // literal text.
    const CLIENT_IDENTITY_t identity{static_cast<uint64_t>(kOwnKey), 4242, 0};
    struct {
        int32_t reason;
        const char* text; // null: not sent
    } cases[] = {{LR_UPDATE, "update"}, {LR_LOCK, "lock"}, {LR_UNLOCK, "unlock"}, {LR_RESTORE, nullptr}, {7, nullptr}};
    for (const auto& c : cases) {
        // The fake service keeps what it received, so it is emptied for the count below to belong
        // to this reason alone.
        service.Clear();
        SERVICE_REPLY reply;
        // The result says whether a request was sent. LR_RESTORE and the unknown reason 7 have no
        // text on the wire: they give 0 and the service sees nothing.
        EXPECT_EQ(LockRequest(identity, c.reason, &reply), c.text ? 1 : 0) << c.reason;
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), c.text ? 1u : 0u) << c.reason;
        if (!c.text)
            continue;
        const FORM_REQUEST& r = requests[0];
        EXPECT_EQ(r.method, "POST");
        // The path ends in a bare "?": the values travel as form parts in the body, not in the
        // query.
        EXPECT_EQ(r.path, "/batch_lock_memory.php?");
        EXPECT_TRUE(r.wellFormed);
        ASSERT_EQ(r.parts.size(), 3u);
        // Parts are compared by position, so their order is fixed too. The text is kOwnKey written
        // out; a change of that constant has to be made here as well.
        EXPECT_EQ(r.parts[0], std::make_pair(std::string("uid"), std::string("351929479875")));
        EXPECT_EQ(r.parts[1], std::make_pair(std::string("pid"), std::string("4242")));
        EXPECT_EQ(r.parts[2], std::make_pair(std::string("reason"), std::string(c.text)));
    }
}

TEST_F(ServiceLockClient, AStaleLockOfThisUserIsReleasedInItsName)
{
    service.SetResponder([](const FORM_REQUEST&) { return LockReply(0, 0); });
    MEMORY memory;
    MakeOwnUser(&memory);
    // The key is this user's but no such process runs, so the lock is a leftover. Applying it
    // sends an unlock at once, and the memory ends with neither an owner nor a block.
    memory.ApplyLockHolder(LOCK_HOLDER{kOwnKey, kEndedPid});
    EXPECT_EQ(GetLockOwner(&memory), nullptr) << "no owner recorded";
    EXPECT_EQ(memory.GetBlockKind(), 0);
    const auto unlocks = service.WithReason("unlock");
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].Part("uid"), std::to_string(kOwnKey));
    // The unlock names the ended process, not this one: the service has the lock recorded under
    // that pid.
    EXPECT_EQ(unlocks[0].Part("pid"), std::to_string(kEndedPid));
    // The stale case rests on this check, so it is tested both ways: false for the ended pid and
    // true for the test's own process.
    EXPECT_FALSE(IsProcessRunning(static_cast<uint32_t>(kEndedPid)));
    EXPECT_TRUE(IsProcessRunning(static_cast<uint32_t>(OwnPid())));
}

TEST_F(ServiceLockClient, AskLockAppliesTheReplyAndLogsNoKey)
{
    struct {
        const char* name;
        std::string reply;
        int32_t kind;
        bool holds;
        const char* logged;
    } cases[] = {
        {"granted", LockReply(kOwnKey, OwnPid()), 0, true, "MemoryLock response : held by this user"},
        {"another user", LockReply(kOtherKey, 12), 1, false, "MemoryLock response : held by another user, process 12"},
        {"refused", LockReply(-1, -3), -3, false, "MemoryLock response : refused (-3)"},
        {"an error page", Http("<html>Service unavailable</html>"), kLockReplyRefused, false,
         "MemoryLock response : not understood"},
        {"no reply", Http("", "HTTP/1.1 503 Unavailable"), 0, false, "No MemoryLock response..."},
    };
    for (const auto& c : cases) {
        // The responder holds its own copy of the reply, so it does not depend on the table entry
        // of this turn.
        service.SetResponder([reply = c.reply](const FORM_REQUEST&) { return reply; });
        MEMORY memory;
        MakeOwnUser(&memory);
        // Drops what building the memory logged, so the text checked below comes from AskLock and
        // HoldsLock.
        TakeLog();
        memory.AskLock();
        // A failed exchange and an unreadable answer differ: with status 503 the kind stays 0,
        // while an error page that did arrive sets kLockReplyRefused.
        EXPECT_EQ(memory.GetBlockKind(), c.kind) << c.name;
        // HoldsLock asks again with "update": the same reply.
        EXPECT_EQ(memory.HoldsLock(), c.holds) << c.name;
        // Taken after both calls, so the search for user keys covers the lines of AskLock and of
        // the "update" request that HoldsLock makes.
        const std::string log = TakeLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find("Asking MemoryLock {pid " + std::to_string(OwnPid()) + "}"), std::string::npos) << log;
        for (int64_t key : {kOwnKey, kOtherKey})
            EXPECT_EQ(log.find(std::to_string(key)), std::string::npos) << c.name << ": a user key in the log";
    }
}

TEST_F(ServiceLockClient, HoldsLockAndIsLockFree)
{
    MEMORY memory;
    MakeOwnUser(&memory);
    service.SetResponder([](const FORM_REQUEST&) { return LockReply(kOwnKey, OwnPid()); });
    // Without a recorded owner both questions are answered from the memory itself, although the
    // service would name this process as the holder.
    EXPECT_FALSE(memory.HoldsLock()) << "no owner recorded";
    EXPECT_TRUE(memory.IsLockFree());
    EXPECT_TRUE(service.Requests().empty()) << "nothing to ask while no owner is recorded";

    // Asks the service and applies the reply, which records this process as owner. From here on
    // HoldsLock and IsLockFree have to ask.
    memory.PollLock();
    ASSERT_NE(GetLockOwner(&memory), nullptr);
    struct {
        const char* name;
        std::string reply;
        bool holds;
    } cases[] = {
        {"still ours", LockReply(kOwnKey, OwnPid()), true},
        {"another process of ours", LockReply(kOwnKey, OwnPid() + 1), false},
        {"free", LockReply(0, 0), false},
        {"garbage", Http("OK"), false},
        {"no reply", Http("", "HTTP/1.1 500 Internal Server Error"), false},
    };
    for (const auto& c : cases) {
        service.SetResponder([reply = c.reply](const FORM_REQUEST&) { return reply; });
        service.Clear();
        EXPECT_EQ(memory.HoldsLock(), c.holds) << c.name;
        // With an owner recorded, IsLockFree answers whether this process still holds the lock.
        // Even the reply {0, 0} therefore gives false, as for HoldsLock.
        EXPECT_EQ(memory.IsLockFree(), c.holds) << c.name << ": an owner is recorded";
        // Two requests, one from HoldsLock and one from IsLockFree: neither reuses the other's
        // answer.
        EXPECT_EQ(service.WithReason("update").size(), 2u) << c.name;
        // The garbage reply would set a block kind if it were applied, as AskLock does. The cases
        // share one memory and rely on this: the owner recorded before the loop must last through
        // it.
        EXPECT_EQ(memory.GetBlockKind(), 0) << c.name << ": HoldsLock applies nothing";
    }
}

TEST_F(ServiceLockClient, PermissionRequest)
{
    // mkstemp replaces the six X in place, so this must be a writable array; afterwards it holds
    // the path of the new file.
    char pattern[] = "/tmp/brevanta-program-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Known content of a known length, so the crc and size parts of the request can be checked
    // against values worked out here.
    const std::string program(5000, 'P');
    ASSERT_EQ(write(fd, program.data(), program.size()), static_cast<ssize_t>(program.size()));
    close(fd);
    SetPermissionProgramPath(pattern);

    struct {
        const char* name;
        std::string reply;
        bool permission;
        // A body that starts with "OK" grants. Another text blocks with kind 2 and
        // kBlockReasonBadClient, an error page included. Status 500 does neither, even with "OK"
        // as its body: no permission, but no block.
        int32_t kind;
        const char* reason;
    } cases[] = {
        {"granted", Http("OK"), true, 0, nullptr},
        {"granted with a head", Http("OK/1\n"), true, 0, nullptr},
        {"BAD CLIENT inside a text", Http("error: BAD CLIENT (crc)"), false, 2, kBlockReasonBadClient},
        {"an error page", Http("<html>Internal error</html>"), false, 2, kBlockReasonBadClient},
        {"no reply", Http("OK", "HTTP/1.1 500 Internal Server Error"), false, 0, nullptr},
    };
    for (const auto& c : cases) {
        service.SetResponder([reply = c.reply](const FORM_REQUEST&) { return reply; });
        service.Clear();
        MEMORY memory;
        MakeOwnUser(&memory);
        // The result is 0 whether permission was granted, denied or not answered; the outcome is
        // read from the options and the block kind.
        EXPECT_EQ(memory.AskPermission(), 0) << c.name;
        EXPECT_EQ((memory.options & kMemoryOptionWritePermission) != 0, c.permission) << c.name;
        EXPECT_EQ(memory.GetBlockKind(), c.kind) << c.name;
        // This compares pointers, not texts: blockReason has to point to the constant itself, and
        // a copy of the same words would fail.
        EXPECT_EQ(memory.blockReason, c.reason) << c.name;
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        const FORM_REQUEST& r = requests[0];
        EXPECT_EQ(r.path, "/batch_lock_memory.php?");
        std::vector<std::string> names;
        for (const auto& part : r.parts)
            names.push_back(part.first);
        EXPECT_EQ(names, (std::vector<std::string>{"uid", "pid", "crc", "size", "reason"})) << c.name;
        EXPECT_EQ(r.Part("uid"), std::to_string(kOwnKey));
        EXPECT_EQ(r.Part("crc"), std::to_string(Crc32(program.data(), static_cast<int32_t>(program.size()))));
        EXPECT_EQ(r.Part("size"), "5000");
        EXPECT_EQ(r.Part("reason"), "allow");
        // Shut-down saves a memory with write permission to the program's own dump.
        memory.options &= ~kMemoryOptionWritePermission;
    }

    // Without an identity, or already blocked: no request; kind 2 with its
    // reason unless a kind is set already.
    struct {
        const char* name;
        uint64_t key;
        uint32_t pid;
        // Kind set before the call, 0 for none. With 1 and a null reason, AskPermission must leave
        // both as they are; with 0 it sets kind 2 and its own reason.
        int32_t blockFirst;
        const char* reason;
    } refusals[] = {
        {"no user key", 0, 5, 0, kBlockReasonNoPermissionAsked},
        {"no process id", 5, 0, 0, kBlockReasonNoPermissionAsked},
        {"already blocked", 5, 5, 1, nullptr},
    };
    for (const auto& c : refusals) {
        service.Clear();
        MEMORY memory;
        memory.clientIdentity = CLIENT_IDENTITY_t{c.key, c.pid, 0};
        if (c.blockFirst)
            memory.SetBlockReason(c.blockFirst, nullptr);
        memory.AskPermission();
        EXPECT_EQ(memory.GetBlockKind(), c.blockFirst ? c.blockFirst : 2) << c.name;
        EXPECT_EQ(memory.blockReason, c.reason) << c.name;
        EXPECT_TRUE(service.Requests().empty()) << c.name;
    }
    // The text is Latin-1, one byte \xE9 for each accented letter. The literal is split before the
    // last "e" because a hex escape takes all hex digits that follow: in one piece, \xE9e would be
    // read as a single escape.
    EXPECT_STREQ(kBlockReasonNoPermissionAsked, "la permission n'a pas \xE9t\xE9 demand\xE9"
                                                "e!");

    // A program file that cannot be read: no request, nothing changes.
    SetPermissionProgramPath("/nonexistent/brevanta");
    service.Clear();
    MEMORY memory;
    MakeOwnUser(&memory);
    memory.AskPermission();
    EXPECT_EQ(memory.GetBlockKind(), 0);
    EXPECT_EQ(memory.options & kMemoryOptionWritePermission, 0u);
    EXPECT_TRUE(service.Requests().empty());
    std::remove(pattern);
}

TEST_F(ServiceLockClient, PollThreadFollowsTheHolder)
{
    // Another user holds the lock: block kind 1, and the poll goes on.
    service.SetResponder([](const FORM_REQUEST&) { return LockReply(kOtherKey, 99); });
    MEMORY memory;
    MakeOwnUser(&memory);
    ASSERT_EQ(StartLockPollThread(&memory), 1);
    EXPECT_EQ(StartLockPollThread(&memory), 1) << "one thread per memory";
    // Three requests give two gaps to measure below.
    ASSERT_TRUE(service.WaitFor([&] { return service.WithReason("update").size() >= 3; }));
    EXPECT_EQ(memory.GetBlockKind(), 1);
    EXPECT_TRUE(IsLockPollThreadRunning(&memory));
    const auto polls = service.WithReason("update");
    // Just a lower bound, with 20 ms of slack for uneven arrival times; a slow machine makes the
    // gaps longer and still passes. A second poll thread on this memory would put its requests in
    // between and shorten them.
    for (size_t i = 1; i < polls.size(); ++i)
        EXPECT_GE(polls[i].at - polls[i - 1].at, std::chrono::milliseconds(kLockPollPeriodMs - 20)) << i;
    EXPECT_EQ(service.Requests().size(), polls.size()) << "the poll only asks \"update\"";

    // A refusal code ends the poll at its next check.
    service.SetResponder([](const FORM_REQUEST&) { return LockReply(-1, -2); });
    MEMORY refused;
    MakeOwnUser(&refused);
    ASSERT_EQ(StartLockPollThread(&refused), 1);
    ASSERT_TRUE(service.WaitFor([&] { return !IsLockPollThreadRunning(&refused); }));
    EXPECT_EQ(refused.GetBlockKind(), -2);

    EXPECT_EQ(StopLockPollThread(&memory, 2000), 1);
    EXPECT_FALSE(IsLockPollThreadRunning(&memory));
    // Stopping a poll that already ended by itself also counts as success.
    EXPECT_EQ(StopLockPollThread(&refused, 2000), 1);
}

TEST_F(ServiceLockClient, ShutdownStopsThePollAndReleasesAHeldLock)
{
    struct {
        const char* name;
        bool held;
    } cases[] = {{"lock free", false}, {"lock held", true}};
    for (const auto& c : cases) {
        service.SetResponder([held = c.held](const FORM_REQUEST&) {
            return held ? LockReply(kOwnKey, OwnPid()) : LockReply(0, 0);
        });
        service.Clear();
        // On the heap, so that its end can be placed and timed between the checks.
        auto* memory = new MEMORY();
        MakeOwnUser(memory);
        ASSERT_EQ(StartLockPollThread(memory), 1) << c.name;
        ASSERT_TRUE(service.WaitFor([&] { return service.WithReason("update").size() >= 1; })) << c.name;
        // The request reaches the service before its reply is applied, so the wait above is not
        // enough: the unlock at shut-down depends on the recorded owner. In the free case there is
        // none from the start and this passes at once.
        ASSERT_TRUE(service.WaitFor([&] { return (GetLockOwner(memory) != nullptr) == c.held; })) << c.name;
        EXPECT_EQ(GetLockOwner(memory) != nullptr, c.held) << c.name;
        const auto started = std::chrono::steady_clock::now();
        delete memory; // Shutdown ends the exchange
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
        const auto unlocks = service.WithReason("unlock");
        ASSERT_EQ(unlocks.size(), c.held ? 1u : 0u) << c.name;
        if (c.held) {
            EXPECT_EQ(unlocks[0].Part("uid"), std::to_string(kOwnKey));
            EXPECT_EQ(unlocks[0].Part("pid"), std::to_string(OwnPid()));
        }
        const size_t after = service.Requests().size();
        // Longer than one poll period: a poll that had survived its memory would have sent another
        // request by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollPeriodMs + 50));
        EXPECT_EQ(service.Requests().size(), after) << c.name << ": the poll ended with its memory";
    }
}

// A wait for the memory lock while another thread holds it sleeps until the
// release (its step only bounds how late a stop is seen), whether it is a
// short read of the recorded owner or the poll thread applying a reply: over
// a second held it wakes a few times, not every millisecond, and it goes on
// once the lock is released.
TEST_F(ServiceLockClient, AWaitForTheHeldMemoryLockSleepsUntilTheRelease)
{
    constexpr uint32_t kHeldMs = 1000;
    // Far from both outcomes: a wait that woke every millisecond would count about 1000 in the
    // time held, a sleeping one just a few.
    constexpr long long kFewWakeUps = 30;
    service.SetResponder([](const FORM_REQUEST&) { return LockReply(kOwnKey, OwnPid()); });
    MEMORY memory;
    MakeOwnUser(&memory);
    memory.PollLock(); // an owner is recorded: the short read has one to read
    ASSERT_NE(GetLockOwner(&memory), nullptr);
    // Takes the memory lock itself, so it serves outside the blocks that hold it; inside them the
    // count is read directly.
    const auto ownerCount = [&memory] {
        MEMORY_LOCK lock(&memory);
        return memory.lockOwners.count;
    };

    // The short read, on a thread of the test's own.
    std::atomic<uint32_t> readerTid{0};
    // -1 until the read returns, then 0 or 1, so the test can tell "still waiting" from an answer
    // of false.
    std::atomic<int> readerAnswer{-1};
    long long before = -1, after = -1;
    std::thread reader;
    {
        MEMORY_LOCK held(&memory);
        reader = std::thread([&] {
            // Published before the call that blocks; otherwise the test could not learn which
            // thread to measure.
            readerTid.store(platform::CurrentThreadId());
            readerAnswer.store(memory.IsLockFree() ? 1 : 0);
        });
        ASSERT_TRUE(service.WaitFor([&] { return readerTid.load() != 0; }));
        platform::SleepMs(50); // the reader waits for the lock
        before = platform::ThreadWakeUps(readerTid.load());
        platform::SleepMs(kHeldMs);
        after = platform::ThreadWakeUps(readerTid.load());
        EXPECT_EQ(readerAnswer.load(), -1) << "the short read ended while the lock was held elsewhere";
    }
    // Kept in a variable and asserted after the join: an ASSERT that left the test here would
    // destroy a joinable std::thread, which ends the process.
    const bool readerEnded = service.WaitFor([&] { return readerAnswer.load() != -1; });
    reader.join(); // the read ended, or is left its last bounded waits
    ASSERT_TRUE(readerEnded) << "the short read never took the released lock";
    EXPECT_EQ(readerAnswer.load(), 1) << "the recorded owner is this process";
    ASSERT_GE(before, 0) << "the reader's switches cannot be read";
    EXPECT_LT(after - before, kFewWakeUps) << "the short read woke " << (after - before) << " times in " << kHeldMs
                                          << " ms";

    // The poll thread, which takes the lock to apply the reply it got.
    service.Clear();
    const int32_t ownersBefore = ownerCount();
    {
        // Held before the thread starts, so its first reply finds the lock taken. The request
        // still goes out, because the poll asks without the lock and needs it to apply the answer.
        MEMORY_LOCK held(&memory);
        ASSERT_EQ(StartLockPollThread(&memory), 1);
        ASSERT_TRUE(service.WaitFor([&] { return service.WithReason("update").size() >= 1; }));
        platform::SleepMs(50); // the reply is in: the poll waits for the lock
        const uint32_t pollTid = TaskIdNamed("Update Pemrod");
        ASSERT_NE(pollTid, 0u) << "no thread named \"Update Pemrod\"";
        before = platform::ThreadWakeUps(pollTid);
        platform::SleepMs(kHeldMs);
        after = platform::ThreadWakeUps(pollTid);
        EXPECT_EQ(memory.lockOwners.count, ownersBefore) << "the poll took the lock while it was held elsewhere";
    }
    // Applying the reply adds an entry to lockOwners even though the same owner is recorded
    // already, so the count going up by one shows that the poll got the lock.
    EXPECT_TRUE(service.WaitFor([&] { return ownerCount() == ownersBefore + 1; }))
        << "the poll never took the released lock";
    EXPECT_EQ(StopLockPollThread(&memory, 2000), 1);
    ASSERT_GE(before, 0) << "the poll thread's switches cannot be read";
    EXPECT_LT(after - before, kFewWakeUps) << "the poll thread woke " << (after - before) << " times in " << kHeldMs
                                          << " ms";
}
