// Memory load and save: the local file, the embedded fallback, the corrupt
// file that is reported and kept, the atomic save, the user key file and the
// USER elements.
#include "dump_test_support.h"
#include "../../core/file_test_folder.h"
#include "../model/text_capture.h"

#include "core/file_trouble.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <vector>

namespace {

void Block(MEMORY* memory)
{
    memory->SetBlockReason(2, "test");
}

} // namespace

class MemoryLoadSave : public DumpFolderTest {
protected:
    std::vector<std::string> FolderNames() const { return TestFolderNames(folder_); }
};

TEST_F(MemoryLoadSave, TheEngineRegistersItsServices)
{
    EXPECT_EQ(GetMemoryServices().load, MemoryLoad);
    EXPECT_EQ(GetMemoryServices().save, MemorySave);
    EXPECT_EQ(StaticType(ST_USER)->dumpReadHook, ReadDumpUser);
    const std::string local = GetLocalDumpPath();
    EXPECT_EQ(local.size() >= 19 ? local.substr(local.size() - 19) : local, "/Res/MemDumpV2.json");
}

TEST_F(MemoryLoadSave, LocalFileFirstElseTheEmbeddedDump)
{
    const std::string path = Path("MemDumpV2.json");
    struct {
        const char* name;
        bool writeFile;
        const char* expectedConcept;
    } cases[] = {
        {"missing file", false, "EmbeddedMarker"},
        {"local file", true, "LocalOnly"},
    };
    for (const auto& c : cases) {
        if (c.writeFile)
            WriteWholeFile(path, "{Cfg:[],\nCon:[{I:0},\n],\nClu:[{N:\"LocalOnly\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}");
        MEMORY memory;
        EXPECT_EQ(MemoryLoadFrom(&memory, path.c_str()), 1) << c.name;
        EXPECT_NE(memory.FindConceptByName(c.expectedConcept), nullptr) << c.name;
        EXPECT_EQ(GetDumpLoadWarning(&memory), nullptr) << c.name;
    }
}

TEST_F(MemoryLoadSave, CorruptLocalFileFallsBackAndIsNeverOverwritten)
{
    const std::string path = Path("MemDumpV2.json");
    const std::string corrupt = "{Cfg:[],\nCon:[{I:0},\n{I:1,F:\"unterminated";
    WriteWholeFile(path, corrupt);

    MEMORY memory;
    ASSERT_EQ(MemoryLoadFrom(&memory, path.c_str()), 1);
    EXPECT_NE(memory.FindConceptByName("EmbeddedMarker"), nullptr) << "the embedded dump is loaded instead";
    const char* warning = GetDumpLoadWarning(&memory);
    ASSERT_NE(warning, nullptr);
    EXPECT_NE(std::string(warning).find(path), std::string::npos) << warning;
    EXPECT_LT(std::strlen(warning), 512u) << "fits a toast";

    // The save that would put the base memory in place of the user's file is refused.
    Block(&memory);
    EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 0);
    EXPECT_EQ(ReadWholeFile(path), corrupt);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"MemDumpV2.json"});

    // Once the file is repaired (here: removed), saving writes again.
    std::remove(path.c_str());
    EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 1);
    EXPECT_EQ(ReadWholeFile(path), DumpToString(&memory));
}

TEST_F(MemoryLoadSave, DumpWithoutTheRequiredConceptsIsRefusedAndKept)
{
    // The program states what it runs on; here a concept named "person".
    const ACCESS_INDEX required[] = {AX_person};
    SetRequiredDumpConcepts(required, 1);
    const std::string path = Path("MemDumpV2.json");
    const std::string withPerson =
        "{Cfg:[],\nCon:[{I:0},\n],\nClu:[{N:\"person\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}";
    struct {
        const char* name;
        std::string text;
        bool refused;
        const char* logged;   // in the log when refused
    } cases[] = {
        {"empty object", "{}", true, "lacks the concept \"person\""},
        {"a bare concept record", "{Con:[{I:5}]}", true, "lacks the concept \"person\""},
        {"an id past the registry's range", "{Con:[{I:2147483647}]}", true, "the concept record at line 1 asks for the id 2147483647"},
        {"sections of the wrong kind", "{Con:5,Rel:\"x\",Clu:{}}", true, "lacks the concept \"person\""},
        {"the concept is there", withPerson, false, ""},
    };
    for (const auto& c : cases) {
        TEXT_CAPTURE capture;
        WriteWholeFile(path, c.text);
        {
            MEMORY memory;
            MEMORY_LOCK lock(&memory);
            ASSERT_EQ(MemoryLoadFrom(&memory, path.c_str()), 1) << c.name;
            EXPECT_EQ(memory.FindConceptByName("EmbeddedMarker") != nullptr, c.refused)
                << c.name << ": the embedded dump replaces a refused one";
            EXPECT_EQ(memory.FindConceptByName("person") != nullptr, !c.refused) << c.name;
            const char* warning = GetDumpLoadWarning(&memory);
            EXPECT_EQ(warning != nullptr, c.refused) << c.name;
            if (warning) {
                EXPECT_NE(std::string(warning).find(path), std::string::npos) << c.name << ": " << warning;
            }
            EXPECT_NE(capture.Log().find(c.logged), std::string::npos) << c.name << ": " << capture.Log();
            // Refused, it is kept: no save replaces it while it is unchanged.
            Block(&memory);
            EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), c.refused ? 0 : 1) << c.name;
        }
        if (c.refused) {
            EXPECT_EQ(ReadWholeFile(path), c.text) << c.name;
        }
        std::remove(path.c_str());
    }
    SetRequiredDumpConcepts(nullptr, 0);
}

// A dump that is there but cannot be read is told by name and reason, and
// no save replaces it in this run: the program never saw what it holds.
TEST_F(MemoryLoadSave, AnUnreadableDumpIsToldAndNeverSavedOver)
{
    ReleaseHeldFiles();
    const std::string dump = Path("MemDumpV2.json");
    ASSERT_EQ(symlink("MemDumpV2.json", dump.c_str()), 0); // a loop of links: no read can open it
    TEXT_CAPTURE capture;
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    MemoryLoadFrom(&memory, dump.c_str());
    const std::string log = TEXT_CAPTURE::Log();
    EXPECT_NE(log.find(dump), std::string::npos) << log;
    EXPECT_NE(log.find("symbolic links"), std::string::npos) << log;
    Block(&memory);
    EXPECT_EQ(MemorySaveTo(&memory, dump.c_str(), 1, 0), 0);
    EXPECT_NE(TEXT_CAPTURE::Log().find("is not saved"), std::string::npos) << TEXT_CAPTURE::Log();
    // The reason given is the true one: not a temporary file that cannot be made.
    EXPECT_NE(std::string(LastMemorySaveFailure()).find("could not be read in this run"), std::string::npos)
        << LastMemorySaveFailure();
    EXPECT_EQ(TEXT_CAPTURE::Log().find("no temporary file"), std::string::npos) << TEXT_CAPTURE::Log();
    struct stat info;
    ASSERT_EQ(lstat(dump.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the file that could not be read stays";
    ReleaseHeldFiles();
}

TEST_F(MemoryLoadSave, PipesInPlaceOfTheFilesAreSkippedAtOnce)
{
    // A named pipe nobody writes to: an ordinary open would wait for ever.
    const std::string dump = Path("MemDumpV2.json");
    const std::string key = Path("User.ukey");
    ASSERT_EQ(mkfifo(dump.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
    TEXT_CAPTURE capture;
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    ASSERT_EQ(MemoryLoadFrom(&memory, dump.c_str()), 1);
    EXPECT_NE(memory.FindConceptByName("EmbeddedMarker"), nullptr);
    int64_t read = 5;
    EXPECT_EQ(ReadUserKeyFile(key.c_str(), &read), 0);
    EXPECT_EQ(read, 5);
    EXPECT_NE(capture.Log().find(dump), std::string::npos) << capture.Log();
    EXPECT_NE(capture.Log().find(key), std::string::npos) << capture.Log();
    // Saving puts a dump in the pipe's place.
    Block(&memory);
    EXPECT_EQ(MemorySaveTo(&memory, dump.c_str(), 1, 0), 1);
    EXPECT_EQ(ReadWholeFile(dump), DumpToString(&memory));
}

TEST_F(MemoryLoadSave, SaveWritesOnlyWhenBlockedAndReplacesTheFileWhole)
{
    const std::string path = Path("MemDumpV2.json");
    MEMORY memory;
    MakeConcept(&memory, "saved");
    EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 1), 0) << "online without the service lock: no write";
    EXPECT_FALSE(TestPathExists(path));

    Block(&memory);
    WriteWholeFile(path, "old content that is much longer than the new dump will ever be ...........");
    ASSERT_EQ(MemorySaveTo(&memory, path.c_str(), 0, 0), 1) << "a blocked memory writes whatever the mode";
    EXPECT_EQ(ReadWholeFile(path), DumpToString(&memory));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"MemDumpV2.json"}) << "no temporary file is left";

    // Save, load, save again: the same bytes (no update record in play).
    MEMORY loaded;
    ASSERT_EQ(MemoryLoadFrom(&loaded, path.c_str()), 1);
    Block(&loaded);
    const std::string second = Path("second.json");
    ASSERT_EQ(MemorySaveTo(&loaded, second.c_str(), 1, 0), 1);
    EXPECT_EQ(ReadWholeFile(second), ReadWholeFile(path));
}

TEST_F(MemoryLoadSave, FailedSaveLeavesTheDumpInPlace)
{
    const std::string path = Path("MemDumpV2.json");
    WriteWholeFile(path, "{Cfg:[],\n}");
    MEMORY memory;
    Block(&memory);
    // A folder in place of the dump: the new file cannot replace it, and
    // nothing is left behind.
    const std::string folderPath = Path("folder.json");
    ASSERT_EQ(mkdir(folderPath.c_str(), 0700), 0);
    EXPECT_EQ(MemorySaveTo(&memory, folderPath.c_str(), 1, 0), 0);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"MemDumpV2.json", "folder.json"}));
    EXPECT_EQ(ReadWholeFile(path), "{Cfg:[],\n}");
}

// A save whose writes fail (the disk is full, or the file may grow no more)
// is logged with the system's reason, which the caller can show.
TEST_F(MemoryLoadSave, AFailedWriteSaysWhy)
{
    const std::string path = Path("MemDumpV2.json");
    WriteWholeFile(path, "{Cfg:[],\n}");
    MEMORY memory;
    MakeConcept(&memory, "saved");
    Block(&memory);
    TEXT_CAPTURE capture;
    // Files of this process may grow to 16 bytes only: the dump's writes fail
    // with "file too large" as they would with "no space left on device".
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t saved = MemorySaveTo(&memory, path.c_str(), 1, 0);
    const std::string failure = LastMemorySaveFailure();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(saved, 0);
    EXPECT_NE(failure.find(path), std::string::npos) << failure;
    EXPECT_NE(failure.find("file too large"), std::string::npos) << failure;
    EXPECT_NE(capture.Log().find(failure), std::string::npos) << capture.Log();
    EXPECT_EQ(ReadWholeFile(path), "{Cfg:[],\n}") << "the dump in place stays";
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"MemDumpV2.json"}) << "no temporary file is left";

    ASSERT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 1);
    EXPECT_STREQ(LastMemorySaveFailure(), "") << "a save that wrote leaves no failure";
}

TEST_F(MemoryLoadSave, UserKeyFile)
{
    const std::string path = Path("user.ukey");
    struct {
        int64_t key;
        const char* bytes;
    } cases[] = {
        {0x0102030405060708LL, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {-1, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
        {1700000000, "\x00\xF1\x53\x65\x00\x00\x00\x00"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(WriteUserKeyFile(path.c_str(), c.key), 1);
        EXPECT_EQ(ReadWholeFile(path), std::string(c.bytes, 8)) << c.key;
        int64_t read = 0;
        ASSERT_EQ(ReadUserKeyFile(path.c_str(), &read), 1);
        EXPECT_EQ(read, c.key);
    }
    int64_t read = 5;
    EXPECT_EQ(ReadUserKeyFile(Path("missing.ukey").c_str(), &read), 0);
    WriteWholeFile(path, "short");
    EXPECT_EQ(ReadUserKeyFile(path.c_str(), &read), 0) << "a file shorter than 8 bytes is no key";
    EXPECT_EQ(read, 5);
    EXPECT_EQ(WriteUserKeyFile(Path("no/such/folder.ukey").c_str(), 1), 0);
}

namespace {

std::vector<std::string> g_keyNotices;

void KeepKeyNotice(const char* text)
{
    g_keyNotices.emplace_back(text);
}

} // namespace

// The user key is the only identity the memory service receives: a damaged
// key file (empty, cut, all zeros) is told and kept aside before a new key
// replaces it, and one that cannot be read is never replaced in this run.
TEST_F(MemoryLoadSave, ADamagedOrUnreadableUserKeyIsToldAndKept)
{
    const std::string validKey("\x08\x07\x06\x05\x04\x03\x02\x01", 8);
    struct {
        const char* name;
        const char* bytes; // null: a loop of links in the file's place
        size_t size;
        bool told;
        bool setAside;
    } cases[] = {
        {"a key", validKey.data(), 8, false, false},
        {"missing", "", static_cast<size_t>(-1), false, false},
        {"empty", "", 0, true, true},
        {"cut", "\x08\x07\x06", 3, true, true},
        {"all zeros", "\0\0\0\0\0\0\0\0", 8, true, true},
        {"a loop of links", nullptr, 0, true, false},
    };
    SetFileNoticeSink(KeepKeyNotice);
    for (const auto& c : cases) {
        ReleaseHeldFiles();
        g_keyNotices.clear();
        const std::string folder = Path(c.name);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << c.name;
        const std::string path = folder + "/User.ukey";
        const std::string before = c.bytes ? std::string(c.bytes, c.size == static_cast<size_t>(-1) ? 0 : c.size) : "";
        if (!c.bytes) {
            ASSERT_EQ(symlink("User.ukey", path.c_str()), 0) << c.name;
        } else if (c.size != static_cast<size_t>(-1)) {
            WriteTestFile(path, before);
        }
        const int64_t key = ReadOrMakeUserKey(path.c_str());
        EXPECT_NE(key, 0) << c.name;
        if (std::string(c.name) == "a key") {
            EXPECT_EQ(key, 0x0102030405060708LL);
        }
        ASSERT_EQ(g_keyNotices.size(), c.told ? 1u : 0u) << c.name;
        if (c.told) {
            EXPECT_NE(g_keyNotices[0].find(path), std::string::npos) << c.name << ": " << g_keyNotices[0];
        }
        std::vector<std::string> names = TestFolderNames(folder);
        const size_t expectedNames = 1 + (c.setAside ? 1 : 0);
        ASSERT_EQ(names.size(), expectedNames) << c.name;
        if (c.setAside) {
            EXPECT_EQ(names[1].rfind("User.ukey.damaged-", 0), 0u) << c.name << ": " << names[1];
            EXPECT_EQ(ReadTestFile(folder + "/" + names[1]), before) << c.name << ": the damaged file, as it was";
        }
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << c.name;
        if (!c.bytes) {
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.name << ": the file that could not be read stays";
        } else {
            int64_t stored = 0;
            ASSERT_EQ(ReadUserKeyFile(path.c_str(), &stored), 1) << c.name;
            EXPECT_EQ(stored, key) << c.name << ": the key in use is the one on disk";
        }
    }
    SetFileNoticeSink(nullptr);
    ReleaseHeldFiles();
}

// A user key that cannot be made is told at once (a line and a notice naming
// the file and the reason): the next start would make another identity.
TEST_F(MemoryLoadSave, AUserKeyThatCannotBeSavedIsTold)
{
    const std::string blocker = Path("Res");
    WriteTestFile(blocker, "a file where the folder should be");
    const std::string readOnly = Path("ReadOnlyRes");
    ASSERT_EQ(mkdir(readOnly.c_str(), 0500), 0);
    struct {
        const char* name;
        std::string path;
        const char* reason; // in the notice, or null when the system's text varies
    } cases[] = {
        {"a file in place of its folder", blocker + "/User.ukey", "not a directory"},
        // The administrator writes into any folder: a folder of the system's
        // that takes no file then stands for the read-only one.
        {"a read-only folder", geteuid() == 0 ? std::string("/proc/User.ukey") : readOnly + "/User.ukey", nullptr},
    };
    SetFileNoticeSink(KeepKeyNotice);
    for (const auto& c : cases) {
        g_keyNotices.clear();
        TEXT_CAPTURE capture;
        EXPECT_NE(ReadOrMakeUserKey(c.path.c_str()), 0) << c.name << ": this run still has a key";
        ASSERT_EQ(g_keyNotices.size(), 1u) << c.name;
        EXPECT_NE(g_keyNotices[0].find(c.path), std::string::npos) << c.name << ": " << g_keyNotices[0];
        if (c.reason) {
            EXPECT_NE(g_keyNotices[0].find(c.reason), std::string::npos) << c.name << ": " << g_keyNotices[0];
        }
        EXPECT_NE(capture.Log().find(c.path), std::string::npos) << c.name << ": " << capture.Log();
    }
    SetFileNoticeSink(nullptr);
    chmod(readOnly.c_str(), 0700);
}

TEST_F(MemoryLoadSave, TheUserKeyIsCachedAndNeverZero)
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t key = TAV::GetUKey();
    EXPECT_NE(key, 0);
    EXPECT_EQ(TAV::GetUKey(), key);
    int64_t stored = 0;
    if (ReadUserKeyFile(GetUserKeyPath().c_str(), &stored) == 0) {
        // No key file could be made: the key is the time of the first call.
        EXPECT_LE(key, now + 1);
        EXPECT_GE(key, now - 3600);
    } else {
        EXPECT_EQ(stored, key);
    }
}

TEST_F(MemoryLoadSave, FindUserElement)
{
    MEMORY memory;
    MakeConcept(&memory, "person");
    struct {
        int64_t key;
        bool found;
    } cases[] = {{0, false}, {-7, false}, {42, true}};
    for (const auto& c : cases)
        EXPECT_EQ(FindUserElement(&memory, c.key) != nullptr, c.found) << c.key;

    USER* user = FindUserElement(&memory, 42);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(FindUserElement(&memory, 42), user) << "found, not made twice";
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_USER))->elements.count, 1);
    EXPECT_STREQ(INTERFACEABLE::GetName(user), IsDevelopmentTree() ? "TavUser_2a" : "Guest");
    CONCEPT* face = CONCEPT::GetInterface(user);
    ASSERT_NE(face, nullptr) << "the user has a concept of its name";
    EXPECT_STREQ(INTERFACEABLE::GetName(face), INTERFACEABLE::GetName(user));

    USER* unnamed = CreateUserElement(&memory, nullptr, 0xABC);
    EXPECT_STREQ(INTERFACEABLE::GetName(unnamed), "TavUser_abc");
    USER* fromDump = CreateUserElement(&memory, kUserNoName, 7);
    EXPECT_EQ(fromDump->cluster, nullptr) << "a user read from a dump takes its name from its cluster";
    EXPECT_EQ(fromDump->key, 7);
}

// The user a load makes from the user key is saved with its ids and comes
// back as the same user: same key, same name, no id taken anew.
TEST_F(MemoryLoadSave, TheUserMadeAtLoadIsReloadedWhole)
{
    const std::string path = Path("MemDumpV2.json");
    WriteWholeFile(path, "{Cfg:[],\nCon:[{I:0},\n],\nClu:[{N:\"person\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}");
    constexpr int64_t kLoadedUserKey = 0x5A17C0DE;
    const auto loadOffline = [&](MEMORY* memory) {
        memory->options |= kMemoryOptionOffline;
        memory->clientIdentity.userKey = static_cast<uint64_t>(kLoadedUserKey);
        MemoryLoadAt(memory, path.c_str());
    };
    const auto onlyUser = [](MEMORY* memory) -> USER* {
        TYPE_TABLE* users = memory->GetTableFor(StaticType(ST_USER));
        return users && users->elements.count == 1 ? static_cast<USER*>(users->elements[0]) : nullptr;
    };

    std::string savedName;
    int32_t savedClusterId = -1;
    int32_t savedUserId = -1;
    {
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        loadOffline(&memory);
        USER* made = onlyUser(&memory);
        ASSERT_NE(made, nullptr) << "the load makes the user of the key";
        ASSERT_NE(made->cluster, nullptr);
        EXPECT_NE(made->id, -1) << "the new user is registered";
        EXPECT_NE(made->cluster->clusterId, -1) << "its cluster has an id to be saved under";
        ASSERT_NE(CONCEPT::GetInterface(made), nullptr);
        EXPECT_NE(CONCEPT::GetInterface(made)->id, -1) << "its concept is registered";
        savedName = INTERFACEABLE::GetName(made);
        savedClusterId = made->cluster->clusterId;
        savedUserId = made->id;
        Block(&memory);
        ASSERT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 1);
    }

    // Loaded twice: the second load reads back a dump written by the first.
    for (int round = 0; round < 2; ++round) {
        TEXT_CAPTURE capture;
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        loadOffline(&memory);
        EXPECT_EQ(capture.Log().find("asks for the id"), std::string::npos) << "round " << round << ": "
                                                                             << capture.Log();
        USER* found = onlyUser(&memory);
        ASSERT_NE(found, nullptr) << "round " << round << ": the saved user is found, not made again";
        EXPECT_EQ(found->key, kLoadedUserKey) << "round " << round;
        EXPECT_EQ(INTERFACEABLE::GetName(found), savedName) << "round " << round;
        ASSERT_NE(found->cluster, nullptr) << "round " << round;
        EXPECT_EQ(found->cluster->clusterId, savedClusterId) << "round " << round;
        EXPECT_EQ(found->id, savedUserId) << "round " << round << ": the user keeps its id";
        CONCEPT* face = CONCEPT::GetInterface(found);
        ASSERT_NE(face, nullptr) << "round " << round << ": the user keeps its concept";
        EXPECT_STREQ(INTERFACEABLE::GetName(face), savedName.c_str()) << "round " << round;
        Block(&memory);
        ASSERT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 1) << "round " << round;
    }
}
