// Memory load and save: the local roads of the dump, the load report, the
// user key and USER elements, and the registration of the engine's services.
//
// Index of this file:
// [SECTION] Paths and the load report
// [SECTION] Load and save
// [SECTION] The local user
// [SECTION] Registration
#include "memory/engine/memory_load_save.h"

#include "core/crc32.h"
#include "core/data_file.h"
#include "core/exe_path.h"
#include "core/file_trouble.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/temp_file.h"
#include "core/trace.h"
#include "memory/engine/dump_format.h"
#include "memory/engine/relation_dump.h"
#include "memory/engine/service_exchange.h"
#include "memory/engine/service_lock_client.h"
#include "memory/engine/update_step.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/dump_values.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/static_types.h"
#include "platform/file_system.h"
#include "platform/regular_file.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <cstdlib>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Paths and the load report
//-------------------------------------------------------------------------

namespace {

// The developers' tree: a folder that users' machines do not have, where
// the memory tools show their development panels (notes, persona, language
// and behaviour panels) and keep the user's key; the default user name and
// the key file's place depend on it too. It is "/opt/brevanta-dev" unless
// BREVANTA_DEV_TREE names another folder (a developer's own checkout, or a
// test's temporary tree); read once.
const std::string& DevelopmentTreePath()
{
    static const std::string path = [] {
        const char* chosen = std::getenv("BREVANTA_DEV_TREE");
        return std::string(chosen && chosen[0] == '/' ? chosen : "/opt/brevanta-dev");
    }();
    return path;
}

// A path that a test sets in place of a computed one: empty means none.
struct PATH_OVERRIDE {
    std::mutex lock;
    std::string value;

    void Set(const char* path)
    {
        std::lock_guard<std::mutex> guard(lock);
        value = path ? path : "";
    }
    // Whether a path is set; if so, it is copied to *out.
    bool Get(std::string* out)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (value.empty())
            return false;
        *out = value;
        return true;
    }
};

std::mutex g_reportLock;
// The last load problem of each memory that had one.
std::vector<std::pair<const MEMORY*, std::string>> g_loadWarnings;
// Dumps that did not parse at a load: not overwritten while they still do not.
std::vector<std::string> g_protectedDumps;

void SetLoadWarning(const MEMORY* memory, const char* text)
{
    std::lock_guard<std::mutex> guard(g_reportLock);
    for (auto& warning : g_loadWarnings) {
        if (warning.first == memory) {
            if (text)
                warning.second = text;
            else
                warning.second.clear();
            return;
        }
    }
    if (text)
        g_loadWarnings.emplace_back(memory, text);
}

void SetProtected(const char* path, bool on)
{
    std::lock_guard<std::mutex> guard(g_reportLock);
    for (size_t i = 0; i < g_protectedDumps.size(); ++i) {
        if (g_protectedDumps[i] == path) {
            if (!on)
                g_protectedDumps.erase(g_protectedDumps.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    if (on)
        g_protectedDumps.emplace_back(path);
}

bool IsProtected(const char* path)
{
    std::lock_guard<std::mutex> guard(g_reportLock);
    for (const std::string& known : g_protectedDumps)
        if (known == path)
            return true;
    return false;
}

// The concepts a local dump must hold (SetRequiredDumpConcepts).
std::vector<ACCESS_INDEX> g_requiredConcepts;

// True when the file at path exists and does not parse as a dump object, or
// parses without a required concept (read into a scratch memory to tell).
bool IsUnusableDump(const char* path)
{
    if (platform::GetPathKind(path, true) == platform::PATH_KIND::kMissing)
        return false;
    JSON_DOC doc;
    doc.LoadAndParse(path, kDumpMaxFileBytes);
    if (!doc.result || !(doc.root.flags & kJsonObject))
        return true;
    {
        std::lock_guard<std::mutex> guard(g_reportLock);
        if (g_requiredConcepts.empty())
            return false;
    }
    MEMORY scratch;
    MEMORY_LOCK lock(&scratch);
    return !ReadDumpDocument(&scratch, &doc, GetProcessDumpConfig()) || FindMissingDumpConcept(&scratch) != nullptr;
}

} // namespace

void SetRequiredDumpConcepts(const ACCESS_INDEX* handles, int32_t count)
{
    std::lock_guard<std::mutex> guard(g_reportLock);
    g_requiredConcepts.clear();
    for (int32_t i = 0; handles && i < count && i < AX_COUNT; ++i)
        if (handles[i] >= 0 && handles[i] < AX_COUNT)
            g_requiredConcepts.push_back(handles[i]);
}

const char* FindMissingDumpConcept(MEMORY* memory)
{
    std::vector<ACCESS_INDEX> required;
    {
        std::lock_guard<std::mutex> guard(g_reportLock);
        required = g_requiredConcepts;
    }
    for (ACCESS_INDEX handle : required)
        if (!memory || !memory->FindConceptByName(kAccessNames[handle]))
            return kAccessNames[handle];
    return nullptr;
}

const char* GetLocalDumpPath()
{
    static const std::string path = [] {
        char buffer[platform::kMaxPathBytes];
        MakeExePath(buffer, "Res/MemDumpV2.json");
        return std::string(buffer);
    }();
    return path.c_str();
}

const char* GetDumpLoadWarning(const MEMORY* memory)
{
    std::lock_guard<std::mutex> guard(g_reportLock);
    for (const auto& warning : g_loadWarnings)
        if (warning.first == memory && !warning.second.empty())
            return warning.second.c_str();
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Load and save
//-------------------------------------------------------------------------

int32_t MemoryLoadFrom(MEMORY* memory, const char* path)
{
    if (!memory)
        return 0;
    SetLoadWarning(memory, nullptr);
    DUMP_PARSE_RESULT result;
    int32_t read = MemoryParseDump(memory, path, GetProcessDumpConfig(), &result);
    // A stopped load leaves the file as it is, unjudged.
    if (memory->LoadStopAsked())
        return 0;
    // A dump that parses may still lack what the program runs on ("{}", a
    // list of bare records): it is refused like one that does not parse, and
    // the memory starts again from the base dump.
    const char* missing = nullptr;
    if (read && result.source == DUMP_SOURCE_FILE && (missing = FindMissingDumpConcept(memory)) != nullptr) {
        memory->Clear();
        DUMP_PARSE_RESULT base;
        read = MemoryParseDump(memory, nullptr, GetProcessDumpConfig(), &base);
        result.fileUnreadable = 1;
    }
    if (result.fileUnreadable) {
        // The file may hold everything the user taught the memory: it stays
        // as it is, and no save replaces it with what was loaded instead.
        SetProtected(path, true);
        char why[160];
        if (missing)
            std::snprintf(why, sizeof why, "lacks the concept \"%s\" the program needs", missing);
        else
            std::snprintf(why, sizeof why, "could not be read");
        char text[512];
        std::snprintf(text, sizeof text,
                      "The memory file %s %s; %s. The file is kept unchanged and will not be "
                      "overwritten until it is repaired or removed.",
                      path, why, read ? "the base memory was loaded instead" : "the memory starts empty");
        LogPrintf("Memory dump: %s\n", text);
        SetLoadWarning(memory, text);
    } else if (!read) {
        LogPrintf("Memory dump: no dump could be read (%s, embedded base dump)\n", path ? path : "no file");
    }
    return read;
}

namespace {

// Set at start: the first online load of the process downloads the dump.
std::atomic<bool> g_dumpDownloadPending{true};

// The reason a refused upload blocks the memory with.
constexpr const char* kBlockReasonUpload = "car le fichier ";

bool IsOnline(const MEMORY* memory)
{
    return !(memory->options & kMemoryOptionOffline);
}

} // namespace

void SetDumpDownloadPending(bool pending)
{
    g_dumpDownloadPending.store(pending);
}

bool IsDumpDownloadPending()
{
    return g_dumpDownloadPending.load();
}

void MemoryLoadAt(MEMORY* memory, const char* localPath)
{
    if (!memory)
        return;
    TimedTraceScope scope("Loading Memory", true);
    if (IsOnline(memory) && g_dumpDownloadPending.exchange(false)) {
        // A download that fails leaves the local dump as it was.
        RESULT_TRACE_SCOPE download("-Getting dump from memory...", false, TraceSuccessOrFail);
        download.result = ServiceGetFile(SF_MEM_DUMP, localPath) != 0;
    }
    MemoryLoadFrom(memory, localPath);
    if (memory->LoadStopAsked())
        return;
    // The constructor leaves the user key to the engine, which keeps its file.
    if (memory->clientIdentity.userKey == 0)
        memory->clientIdentity.userKey = static_cast<uint64_t>(TAV::GetUKey());
    FindUserElement(memory, static_cast<int64_t>(memory->clientIdentity.userKey));
    // An offline memory never contacts the service.
    if (!IsOnline(memory))
        return;
    if (memory->GetBlockKind() == 0) {
        TimedTraceScope ask("-Asking for permission", false);
        memory->AskPermission();
    }
    if (memory->GetBlockKind() == 0)
        StartLockPollThread(memory);
}

void MemoryLoad(MEMORY* memory)
{
    MemoryLoadAt(memory, GetLocalDumpPath());
}

namespace {

// Why this thread's last save did not write the dump; "" when it did.
thread_local char g_saveFailure[768];

// Logs why the memory was not saved to path and keeps it for the caller's
// notice.
int32_t NotSaved(const char* path, const char* reason)
{
    std::snprintf(g_saveFailure, sizeof g_saveFailure, "The memory was not saved to %s: %s", path, reason);
    LogPrintf("Memory dump: %s\n", g_saveFailure);
    return 0;
}

} // namespace

const char* LastMemorySaveFailure()
{
    return g_saveFailure;
}

int32_t MemorySaveTo(MEMORY* memory, const char* path, int32_t mode, int32_t ask)
{
    g_saveFailure[0] = 0;
    if (!memory || !path || !path[0])
        return 0;
    const bool online = IsOnline(memory);
    if (online && memory->GetBlockKind() == 0) {
        memory->PollLock();
        if (ask && memory->IsLockFree())
            memory->AskLock();
    }
    // A blocked memory keeps its dump locally; an unblocked one writes only
    // while it holds the service's lock.
    const bool blocked = memory->GetBlockKind() != 0;
    const bool holdsServiceLock = !blocked && mode == 1 && online && memory->HoldsLock();
    if (!blocked && !holdsServiceLock)
        return 0;
    if (IsProtected(path)) {
        if (IsUnusableDump(path)) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "The memory was not saved: %s could not be read when the memory was loaded and is "
                          "kept until it is repaired or removed.",
                          path);
            LogPrintf("Memory dump: %s\n", text);
            std::snprintf(g_saveFailure, sizeof g_saveFailure, "%s", text);
            SetLoadWarning(memory, text);
            return 0;
        }
        SetProtected(path, false);
    }
    TEMP_FILE out;
    out.logsFailure = 0; // told by NotSaved
    if (!out.Open(path, "wb"))
        return NotSaved(path, out.Failure());
    std::setvbuf(out.file, nullptr, _IOFBF, 1 << 20);
    errno = 0;
    if (!WriteDumpToFile(memory, out.file, GetProcessDumpConfig()) || std::fflush(out.file) != 0) {
        const int error = errno;
        // Dropped whole: the dump in place stays the last complete one.
        out.finalName[0] = 0;
        out.Commit();
        return NotSaved(path, error ? platform::FileErrorText(error) : "writing it failed");
    }
    if (!out.Commit())
        return NotSaved(path, out.Failure());
    if (blocked)
        return 1;
    SERVICE_STATUS status;
    ServiceUploadFile(&status, memory->clientIdentity, path, SF_MEM_DUMP, nullptr);
    if (status.wordCode != kServiceWordOk) {
        MEMORY_LOCK lock(memory);
        memory->SetBlockReason(2, kBlockReasonUpload);
    }
    return 1;
}

int32_t MemorySave(MEMORY* memory, int32_t mode, int32_t ask)
{
    return MemorySaveTo(memory, GetLocalDumpPath(), mode, ask);
}

//-------------------------------------------------------------------------
// [SECTION] The local user
//-------------------------------------------------------------------------

const char* const kUserNoName = "\x01no name";

bool IsDevelopmentRoot()
{
    return platform::GetPathKind(DevelopmentTreePath().c_str(), true) == platform::PATH_KIND::kDirectory;
}

namespace {
std::atomic<int32_t> g_developmentTreeOverride{-1};
} // namespace

void SetDevelopmentTreeOverride(int32_t value)
{
    g_developmentTreeOverride.store(value);
}

bool IsDevelopmentTree()
{
    if (const int32_t forced = g_developmentTreeOverride.load(); forced >= 0)
        return forced != 0;
    static const bool present = [] {
        std::string marker = DevelopmentTreePath() + "/Code/Interfaces.cpp";
        return platform::GetPathKind(marker.c_str(), true) == platform::PATH_KIND::kFile;
    }();
    return present;
}

namespace {
PATH_OVERRIDE g_userKeyPathOverride;
} // namespace

void SetUserKeyPathOverride(const char* path)
{
    g_userKeyPathOverride.Set(path);
}

std::string GetUserKeyPath()
{
    if (std::string path; g_userKeyPathOverride.Get(&path))
        return path;
    // In the developers' tree the key lives in its "Out" folder; elsewhere
    // beside the dump, so that an installation keeps one user.
    static const std::string path = [] {
        if (IsDevelopmentTree())
            return DevelopmentTreePath() + "/Out/Brevanta.ukey";
        char buffer[platform::kMaxPathBytes];
        MakeExePath(buffer, "Res/User.ukey");
        return std::string(buffer);
    }();
    return path;
}

int32_t ReadUserKeyFile(const char* path, int64_t* key)
{
    if (!path || !path[0] || !key)
        return 0;
    std::FILE* file = OpenDataFile(path);
    if (!file)
        return 0;
    uint8_t bytes[8];
    const bool whole = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    if (!whole)
        return 0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    *key = static_cast<int64_t>(value);
    return 1;
}

int32_t WriteUserKeyFile(const char* path, int64_t key, const char** reason)
{
    thread_local char why[128];
    auto fail = [reason](const char* text) {
        std::snprintf(why, sizeof why, "%s", text && text[0] ? text : "it could not be written");
        if (reason)
            *reason = why;
        return 0;
    };
    if (!path || !path[0])
        return fail("no path for it");
    // Replaced whole: a cut key file would read as no key, and the user would
    // become another one at the next start.
    TEMP_FILE file;
    file.logsFailure = reason ? 0 : 1; // a caller that asks why tells it
    if (!file.Open(path, "wb"))
        return fail(file.Failure());
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(key) >> (8 * i));
    errno = 0;
    if (std::fwrite(bytes, 1, sizeof bytes, file.file) != sizeof bytes) {
        const int error = errno;
        file.finalName[0] = 0; // dropped: the file in place stays
        file.Commit();
        return fail(error ? platform::FileErrorText(error) : nullptr);
    }
    return file.Commit() ? 1 : fail(file.Failure());
}

void SaveUserKey(int64_t key)
{
    WriteUserKeyFile(GetUserKeyPath().c_str(), key);
}

int64_t TAV::GetUKey()
{
    static std::mutex lock;
    static int64_t cached = 0;
    std::lock_guard<std::mutex> guard(lock);
    if (cached != 0)
        return cached;
    cached = ReadOrMakeUserKey(GetUserKeyPath().c_str());
    return cached;
}

int64_t ReadOrMakeUserKey(const char* path)
{
    int64_t key = 0;
    if (ReadUserKeyFile(path, &key) && key != 0)
        return key;
    key = static_cast<int64_t>(static_cast<int32_t>(std::time(nullptr)));
    if (IsFileHeldFromSaves(path))
        return key; // could not be read (told): this run's key only, the file stays
    if (platform::GetPathKind(path, true) == platform::PATH_KIND::kFile) {
        // Empty, cut or all zeros: the file is kept aside, for the user or a
        // support request may still need the old identity.
        TellFileTrouble("The user key \"%s\" is damaged (%s): it is set aside and a new user key is made", path,
                        ReadUserKeyFile(path, &key) ? "it holds no key" : "it is shorter than a key");
        key = static_cast<int64_t>(static_cast<int32_t>(std::time(nullptr)));
        char aside[platform::kMaxPathBytes + 64];
        if (!SetAsideDamagedFile(path, aside, sizeof aside))
            return key; // kept in place: never replaced by the new key
    }
    // Not kept, the key is this run's only: the next start makes another
    // identity, which the user must hear of now.
    const char* why = nullptr;
    if (!WriteUserKeyFile(path, key, &why))
        TellFileTrouble("The user key could not be saved to \"%s\" (%s): the next start will make a new user key",
                        path, why);
    return key;
}

USER* CreateUserElement(MEMORY* memory, const char* name, int64_t key)
{
    if (!memory)
        return nullptr;
    USER* user = USER::Create(memory);
    if (!user)
        return nullptr;
    user->key = key;
    if (name == kUserNoName)
        return user;
    // Registered before it is named: a cluster gets its id only from a
    // member that has one, and the dump saves the cluster under that id.
    if (TYPE_TABLE* users = memory->GetTableFor(StaticType(ST_USER)))
        users->GetIdIndex()->Insert(user, &user->id, -1);
    char text[64];
    if (!name || !name[0]) {
        std::snprintf(text, sizeof text, "TavUser_%llx", static_cast<unsigned long long>(key));
        name = text;
    }
    INTERFACEABLE::SetName(user, name);
    if (CONCEPT* face = memory->CreateConcept(memory->GetAccessConcept(AX_person), name, 0, 1.0f))
        INTERFACEABLE::Attach(user, face, 1);
    return user;
}

USER* FindUserElement(MEMORY* memory, int64_t key)
{
    if (!memory || key <= 0)
        return nullptr;
    if (TYPE_TABLE* users = memory->GetTableFor(StaticType(ST_USER))) {
        for (void* element : users->elements) {
            auto* user = static_cast<USER*>(element);
            if (user->key == key)
                return user;
        }
    }
    return CreateUserElement(memory, IsDevelopmentTree() ? nullptr : "Guest", key);
}

INTERFACEABLE* ReadDumpUser(vMEMORY* memory, const JSON_NODE* record)
{
    MEMORY* owner = vMEMORY::FindMemory(memory);
    if (!owner)
        return nullptr;
    static const uint32_t keyK = Crc32("K");
    static const uint32_t keyI = Crc32("I");
    USER* user = CreateUserElement(owner, kUserNoName, DumpReadInt64(JSON_NODE::FindChild(record, keyK)));
    // The user keeps the id it was saved with, so that the next save writes
    // it again; an entry without one leaves the user unregistered.
    const JSON_NODE* idNode = JSON_NODE::FindChild(record, keyI);
    TYPE_TABLE* users = owner->GetTableFor(StaticType(ST_USER));
    if (user && idNode && users)
        users->GetIdIndex()->Insert(user, &user->id, DumpReadWantedId(idNode, "user"));
    return user;
}

namespace {
PATH_OVERRIDE g_usersHeaderOverride;
} // namespace

void SetUsersHeaderPathOverride(const char* path)
{
    g_usersHeaderOverride.Set(path);
}

std::string UsersHeaderPath()
{
    if (std::string path; g_usersHeaderOverride.Get(&path))
        return path;
    return IsDevelopmentTree() ? DevelopmentTreePath() + "/Code/Users.h" : std::string();
}

void UsersHeaderIdentifier(const char* name, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    int32_t n = 0;
    const auto put = [&](char c) {
        if (n < size - 1)
            out[n++] = c;
    };
    const char* text = name ? name : "";
    if (*text >= '0' && *text <= '9')
        put('_');
    for (const char* c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        const bool word = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        put(word ? static_cast<char>(u) : '_');
    }
    out[n] = '\0';
}

int32_t WriteUsersHeader(MEMORY* memory)
{
    if (!IsDevelopmentTree() || !memory)
        return 0;
    const std::string path = UsersHeaderPath();
    if (path.empty())
        return 0;
    std::FILE* file = platform::OpenFileForWriting(path.c_str(), "wb", true);
    if (!file)
        return 0;
    bool written = true;
    if (TYPE_TABLE* users = memory->GetTableFor(StaticType(ST_USER))) {
        for (void* element : users->elements) {
            auto* user = static_cast<USER*>(element);
            char name[300];
            UsersHeaderIdentifier(INTERFACEABLE::GetName(user), name, sizeof(name));
            const unsigned long long key = static_cast<unsigned long long>(user->key);
            written &= std::fprintf(file, "#define Is%s IsCurrentUser(%llx)\n", name, key) > 0;
            written &= std::fprintf(file, "#define %s_ToDo() $Assert(!Is%s)\n", name, name) > 0;
            written &= std::fprintf(file, "#define %s_Assert(a) $Assert(!Is%s || a)\n", name, name) > 0;
        }
    }
    written &= std::fputs("#ifndef NDEBUG\n"
                          "\t#define IsCurrentUser(v) (TAV::GetUKey() == v)\n"
                          "#else\n"
                          "\t#define IsCurrentUser(v) (false)\n"
                          "#endif\n",
                          file) >= 0;
    return std::fclose(file) == 0 && written ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

namespace {

// The object model reaches load and save through its services table, and the
// dump's cluster records reach relations and users through their types'
// dump-read hooks: both are filled when the program starts.
struct DUMP_SERVICES_REGISTRAR {
    DUMP_SERVICES_REGISTRAR()
    {
        MEMORY_SERVICES_t& services = GetMemoryServices();
        services.load = MemoryLoad;
        services.save = MemorySave;
        if (TYPE_DESC* relation = StaticType(ST_RELATION))
            relation->dumpReadHook = ReadDumpRelationReference;
        if (TYPE_DESC* user = StaticType(ST_USER))
            user->dumpReadHook = ReadDumpUser;
    }
};
DUMP_SERVICES_REGISTRAR g_dumpServicesRegistrar;

} // namespace
