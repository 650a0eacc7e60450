// The service roads of the memory's load and save against the fake service:
// the once-per-process download (a cut or unreadable one leaves the local
// dump as it was), the permission request and the poll thread at load, and
// the save that writes only under the service lock, uploads, and blocks
// itself when the upload is refused. An offline memory never calls.
#include "dump_test_support.h"
#include "memory_service_fake.h"

#include "memory/engine/memory_load_save.h"
#include "memory/engine/service_lock_client.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_api.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>

using service_fake::CutHttp;
using service_fake::FORM_REQUEST;
using service_fake::Http;

namespace {


// Same as kLocalDump but for the cluster name, so both a whole-file comparison and a lookup of
// "Downloaded" or "LocalOnly" tell which of the two dumps a load ended up with.
const std::string kServiceDump =
    "{Cfg:[],\nCon:[{I:0},\n],\nClu:[{N:\"Downloaded\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}";
const std::string kLocalDump = "{Cfg:[],\nCon:[{I:0},\n],\nClu:[{N:\"LocalOnly\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}";

// The JSON answer to "lock" and "update" alike. A free lock is told as user 0 and pid 0.
std::string HolderReply(int64_t user, int64_t pid)
{
    return Http("{\"user\": " + std::to_string(user) + ", \"pid\": " + std::to_string(pid) + "}");
}

// The fake service's lock and files: "lock" takes a free lock for the
// asker; "update" names the holder; "post" answers postReply; "get" answers
// getReply; "allow" grants.
struct SERVICE_STATE {
    // Guards the fields below: Answer reads them while serving a request, and the test body
    // changes them between cases. FAKE_SERVICE calls the responder after releasing its own mutex,
    // so the two locks are never nested there.
    std::mutex lock;
    int64_t holderKey = 0;
    int64_t holderPid = 0;
    std::string postReply = Http("OK/1\n");
    std::string getReply = Http("OK/3\n" + kServiceDump);

    std::string Answer(const FORM_REQUEST& r)
    {
        std::lock_guard<std::mutex> guard(lock);
        const std::string reason = r.Part("reason");
        if (reason == "lock" && holderKey == 0) {
            holderKey = std::stoll(r.Part("uid"));
            holderPid = std::stoll(r.Part("pid"));
        }
        if (reason == "lock" || reason == "update")
            return HolderReply(holderKey, holderPid);
        if (reason == "unlock") {
            holderKey = holderPid = 0;
            return Http("OK");
        }
        if (reason == "allow")
            return Http("OK");
        if (reason == "post")
            return postReply;
        if (reason == "get")
            return getReply;
        return Http("ERR/0\n");
    }
};

// Joins a dump folder, the fake service and its state. The responder captures this and reads
// state, so the service is stopped in TearDown, before the members are destroyed.
class MemoryServiceRoads : public DumpFolderTest {
protected:
    void SetUp() override
    {
        DumpFolderTest::SetUp();
        ASSERT_TRUE(service.Start([this](const FORM_REQUEST& r) { return state.Answer(r); }));
        // The permission request reads a small file instead of the test program.
        programPath = Path("program");
        WriteWholeFile(programPath, "program bytes");
        SetPermissionProgramPath(programPath.c_str());
    }
    void TearDown() override
    {
        // These two settings belong to no MEMORY object, so they would carry over into the next
        // test if they were not reset here.
        SetPermissionProgramPath(nullptr);
        SetDumpDownloadPending(false);
        service.Stop();
        DumpFolderTest::TearDown();
    }
    // A bare online memory that knows its user.
    static void MakeOwnUser(MEMORY* memory)
    {
        MakeConcept(memory, "person");
        // The key matches the user element made below, and the pid is the real one, so a holder
        // recorded as kOwnKey with getpid() counts as this very process.
        memory->clientIdentity = CLIENT_IDENTITY_t{static_cast<uint64_t>(kOwnKey), static_cast<uint32_t>(getpid()), 0};
        FindUserElement(memory, kOwnKey);
        memory->AttachCurrentUser();
    }
    // The identity alone, for a memory that is still to be loaded.
    static void SetIdentity(MEMORY* memory)
    {
        memory->clientIdentity = CLIENT_IDENTITY_t{static_cast<uint64_t>(kOwnKey), static_cast<uint32_t>(getpid()), 0};
    }
    // What the end of a test leaves: no poll thread, no permission (whose
    // shut-down save would write the program's own dump).
    static void Settle(MEMORY* memory)
    {
        // The thread was started for this memory, which is a local of the test, so it has to end
        // before the memory goes out of scope.
        StopLockPollThread(memory, 2000);
        memory->options &= ~kMemoryOptionWritePermission;
    }

    service_fake::FAKE_SERVICE service;
    SERVICE_STATE state;
    std::string programPath;
};

} // namespace

TEST_F(MemoryServiceRoads, SaveWritesUnderTheServiceLockAndUploads)
{
    // The column written is both the expected return value and whether the file exists afterwards.
    // It says nothing of the upload: with another user holding the lock the save returns 1 and
    // writes, yet posts is 0 and the block kind becomes 1.
    struct {
        const char* name;
        bool offline;
        int32_t blockFirst;
        int64_t holder;    // who holds the lock at the start (0 free; -1 this process)
        std::string postReply;
        int32_t mode;
        int32_t ask;
        int32_t written;
        size_t posts;
        int32_t kind;
        const char* reason;
    } cases[] = {
        {"free lock, not asked", false, 0, 0, Http("OK/1\n"), 1, 0, 0, 0, 0, nullptr},
        {"asks and gets the lock", false, 0, 0, Http("OK/1\n"), 1, 1, 1, 1, 0, nullptr},
        {"already ours", false, 0, -1, Http("OK/1\n"), 1, 0, 1, 1, 0, nullptr},
        {"mode 0 writes nothing online", false, 0, 0, Http("OK/1\n"), 0, 1, 0, 0, 0, nullptr},
        {"upload refused", false, 0, 0, Http("ERR/0\n"), 1, 1, 1, 1, 2, "car le fichier "},
        {"upload without reply", false, 0, 0, Http("", "HTTP/1.1 500 Internal Server Error"), 1, 1, 1, 1, 2,
         "car le fichier "},
        {"another user holds the lock", false, 0, kOtherKey, Http("OK/1\n"), 1, 1, 1, 0, 1, nullptr},
        {"offline", true, 0, 0, Http("OK/1\n"), 1, 1, 0, 0, 0, nullptr},
        {"offline and blocked", true, 2, 0, Http("OK/1\n"), 1, 1, 1, 0, 2, "blocked"},
        {"blocked online", false, 2, 0, Http("OK/1\n"), 0, 0, 1, 0, 2, "blocked"},
    };
    for (const auto& c : cases) {
        const std::string path = Path("MemDumpV2.json");
        // Without this, the file of the case before would hide a save that wrote nothing, and
        // "<missing>" could not be expected.
        std::remove(path.c_str());
        MEMORY memory;
        MakeOwnUser(&memory);
        MakeConcept(&memory, "saved");
        if (c.offline)
            memory.options |= kMemoryOptionOffline;
        if (c.blockFirst)
            memory.SetBlockReason(c.blockFirst, "blocked");
        {
            std::lock_guard<std::mutex> guard(state.lock);
            // Holder -1 gives kOwnKey with this pid, kOtherKey gives that key with pid 4242, and 0
            // gives 0 and 0, a free lock.
            state.holderKey = c.holder == -1 ? kOwnKey : c.holder;
            state.holderPid = c.holder == -1 ? getpid() : c.holder ? 4242 : 0;
            state.postReply = c.postReply;
        }
        if (c.holder == -1)
            memory.PollLock(); // the lock was taken earlier: its owner is recorded
        // Drops the requests of earlier cases and of the PollLock above, so the counts and
        // posts[0] below belong to this save alone.
        service.Clear();

        EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), c.mode, c.ask), c.written) << c.name;
        EXPECT_EQ(ReadWholeFile(path), c.written ? DumpToString(&memory) : "<missing>") << c.name;
        const auto posts = service.WithReason("post");
        // An assertion that ends the test, because posts[0] is read next and must exist.
        ASSERT_EQ(posts.size(), c.posts) << c.name;
        if (c.posts) {
            EXPECT_EQ(posts[0].Part("fid"), "MemDump") << c.name;
            EXPECT_TRUE(posts[0].Part("c") == ReadWholeFile(path)) << c.name << ": the saved dump is uploaded";
            EXPECT_EQ(posts[0].Part("uid"), std::to_string(kOwnKey)) << c.name;
        }
        if (c.offline) {
            EXPECT_TRUE(service.Requests().empty()) << c.name << ": an offline memory never calls";
        }
        EXPECT_EQ(memory.GetBlockKind(), c.kind) << c.name;
        // A null expectation matches only a null pointer, not an empty string. Otherwise the whole
        // text must agree, so "car le fichier " counts with its trailing space.
        EXPECT_STREQ(memory.blockReason, c.reason) << c.name;
        // Comes before state.lock is taken: a poll request still being answered needs that mutex
        // in Answer, and waiting for the thread while holding it could use up the 2000 ms.
        Settle(&memory);
        // Each case starts with the lock free again.
        std::lock_guard<std::mutex> guard(state.lock);
        state.holderKey = state.holderPid = 0;
    }
}

TEST_F(MemoryServiceRoads, LoadDownloadsOncePerProcess)
{
    const std::string local = Path("MemDumpV2.json");
    WriteWholeFile(local, kLocalDump);
    SetDumpDownloadPending(true);

    MEMORY first;
    SetIdentity(&first);
    MemoryLoadAt(&first, local.c_str());
    // The file must hold the dump alone: the "OK/3\n" that starts the reply body is not written to
    // it.
    EXPECT_EQ(ReadWholeFile(local), kServiceDump) << "the service's dump replaced the local one";
    EXPECT_NE(first.FindConceptByName("Downloaded"), nullptr);
    EXPECT_FALSE(IsDumpDownloadPending());
    EXPECT_EQ(service.WithReason("allow").size(), 1u) << "the permission is asked";
    EXPECT_NE(first.options & kMemoryOptionWritePermission, 0u);
    EXPECT_TRUE(IsLockPollThreadRunning(&first)) << "not blocked: the poll runs";

    MEMORY second;
    SetIdentity(&second);
    MemoryLoadAt(&second, local.c_str());
    // The requests were not cleared between the two loads, so this count covers both.
    EXPECT_EQ(service.WithReason("get").size(), 1u) << "only the first load downloads";
    EXPECT_NE(second.FindConceptByName("Downloaded"), nullptr) << "read from the local file";
    Settle(&first);
    Settle(&second);
}

TEST_F(MemoryServiceRoads, AFailedDownloadLeavesTheLocalDump)
{
    // Three ways to fail. The cut reply announces the full length but sends 20 bytes, "OK/3\n" and
    // the first 15 of the dump. The second arrives whole but its text stops inside the Con list.
    // The third has a status line other than OK.
    struct {
        const char* name;
        std::string getReply;
    } cases[] = {
        {"cut short", CutHttp("OK/3\n" + kServiceDump, 20)},
        {"does not parse", Http("OK/3\n{Cfg:[],\nCon:[{I:0},")},
        {"refused", Http("NOFILE/0\n")},
    };
    for (const auto& c : cases) {
        const std::string local = Path("MemDumpV2.json");
        WriteWholeFile(local, kLocalDump);
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.getReply = c.getReply;
        }
        // Set anew in each round, since an online load can clear the flag and the next case would
        // then not try to download.
        SetDumpDownloadPending(true);
        MEMORY memory;
        SetIdentity(&memory);
        MemoryLoadAt(&memory, local.c_str());
        EXPECT_EQ(ReadWholeFile(local), kLocalDump) << c.name;
        EXPECT_NE(memory.FindConceptByName("LocalOnly"), nullptr) << c.name;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            EXPECT_NE(entry.path().extension(), ".tmp") << c.name << ": no temporary file is left";
        Settle(&memory);
    }
}

TEST_F(MemoryServiceRoads, OfflineOrBlockedLoadsCallLessOrNothing)
{
    // The column requests counts calls of every reason, so the 1 of the last row leaves room for
    // the download and for no "allow" request beside it.
    struct {
        const char* name;
        bool offline;
        int32_t blockFirst;
        size_t requests;
        bool poll;
    } cases[] = {
        {"offline", true, 0, 0, false},
        {"offline and blocked", true, 2, 0, false},
        {"online, blocked: download only", false, 2, 1, false},
    };
    for (const auto& c : cases) {
        const std::string local = Path("MemDumpV2.json");
        WriteWholeFile(local, kLocalDump);
        SetDumpDownloadPending(true);
        service.Clear();
        MEMORY memory;
        SetIdentity(&memory);
        if (c.offline)
            memory.options |= kMemoryOptionOffline;
        if (c.blockFirst)
            memory.SetBlockReason(c.blockFirst, "blocked");
        MemoryLoadAt(&memory, local.c_str());
        EXPECT_EQ(service.Requests().size(), c.requests) << c.name;
        EXPECT_EQ(IsLockPollThreadRunning(&memory), c.poll) << c.name;
        // The offline flag doubles as the expected value: still pending after an offline load,
        // cleared after the online one even though that memory is blocked.
        EXPECT_EQ(IsDumpDownloadPending(), c.offline) << c.name << ": an offline load leaves the download pending";
        EXPECT_EQ(memory.options & kMemoryOptionWritePermission, 0u) << c.name;
        Settle(&memory);
    }
}
