// Memory load and save: the local file, the embedded fallback, the corrupt
// file that is reported and kept, the atomic save, the user key file and the
// USER elements.
#include "dump_test_support.h"

#include "memory/engine/memory_load_save.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_services.h"

#include <sys/stat.h>

#include <ctime>

namespace {

void Block(MEMORY* memory)
{
    memory->SetBlockReason(2, "test");
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

class MemoryLoadSave : public DumpFolderTest {};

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
    EXPECT_FALSE(Exists(path + ".tmp"));

    // Once the file is repaired (here: removed), saving writes again.
    std::remove(path.c_str());
    EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 1);
    EXPECT_EQ(ReadWholeFile(path), DumpToString(&memory));
}

TEST_F(MemoryLoadSave, SaveWritesOnlyWhenBlockedAndReplacesTheFileWhole)
{
    const std::string path = Path("MemDumpV2.json");
    MEMORY memory;
    MakeConcept(&memory, "saved");
    EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 1), 0) << "online without the service lock: no write";
    EXPECT_FALSE(Exists(path));

    Block(&memory);
    WriteWholeFile(path, "old content that is much longer than the new dump will ever be ...........");
    ASSERT_EQ(MemorySaveTo(&memory, path.c_str(), 0, 0), 1) << "a blocked memory writes whatever the mode";
    EXPECT_EQ(ReadWholeFile(path), DumpToString(&memory));
    EXPECT_FALSE(Exists(path + ".tmp"));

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
    // A folder where the temporary file should go: it cannot be created.
    const std::string blocked = path + ".tmp";
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    EXPECT_EQ(MemorySaveTo(&memory, path.c_str(), 1, 0), 0);
    EXPECT_EQ(ReadWholeFile(path), "{Cfg:[],\n}");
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

TEST_F(MemoryLoadSave, TheUserKeyIsCachedAndNeverZero)
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t key = TAV::GetUKey();
    EXPECT_NE(key, 0);
    EXPECT_EQ(TAV::GetUKey(), key);
    int64_t stored = 0;
    if (ReadUserKeyFile(GetUserKeyPath(), &stored) == 0) {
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
