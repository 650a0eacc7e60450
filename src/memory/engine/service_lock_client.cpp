// Memory-service lock client and write permission: lock requests and their
// replies, the MEMORY members that apply them, the permission request, the
// poll thread "Update Pemrod" and the end of the exchange at shut-down.
//
// Index of this file:
// [SECTION] Requests and replies
// [SECTION] MEMORY members
// [SECTION] The permission request
// [SECTION] The poll thread and the end of the exchange
#include "memory/engine/service_lock_client.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_state.h"
#include "platform/regular_file.h"
#include "platform/thread.h"
#include "platform/thread_priority.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Requests and replies
//-------------------------------------------------------------------------

const char* const kBlockReasonBadClient = "le client n'est pas l'UI d'edition (ou du moins pas celui du serveur)";
const char* const kBlockReasonNoPermissionAsked = "la permission n'a pas \xE9t\xE9 demand\xE9"
                                                  "e!";

namespace {

constexpr const char* kLockScript = "batch_lock_memory.php?";
const char* const kLockReasons[LR_COUNT] = {"update", "lock", "unlock", "restore"};
// Only the first characters of a lock reply are read.
constexpr int32_t kLockReplyMax = 256;

std::mutex g_programPathLock;
std::string g_permissionProgramPath;

} // namespace

const char* LockReasonText(int32_t reason)
{
    return reason >= 0 && reason < LR_COUNT ? kLockReasons[reason] : nullptr;
}

int32_t LockRequest(const CLIENT_IDENTITY_t& identity, int32_t reason, SERVICE_REPLY* reply)
{
    const char* text = LockReasonText(reason);
    // "restore" belongs to the service's own tools: the client never sends it.
    if (!reply || !text || reason == LR_RESTORE)
        return 0;
    SERVICE_FORM form;
    AddFormPartF(&form, "uid", "%" PRId64, static_cast<int64_t>(identity.userKey));
    AddFormPartF(&form, "pid", "%d", static_cast<int>(identity.processId));
    AddFormPartF(&form, "reason", "%s", text);
    return ServiceRequest(kLockScript, &form, reply);
}

int32_t ParseLockReply(LOCK_HOLDER* holder, const char* replyText, int32_t length)
{
    if (!holder)
        return 0;
    // Anything but the expected object is the service saying no: never a
    // free lock, which would let this process write.
    *holder = LOCK_HOLDER{-1, kLockReplyRefused};
    if (!replyText)
        return 0;
    size_t size = length < 0 ? std::strlen(replyText) : strnlen(replyText, static_cast<size_t>(length));
    if (size > static_cast<size_t>(kLockReplyMax))
        size = kLockReplyMax;
    JSON_DOC doc(replyText, size);
    if (!doc.result || !(doc.root.flags & kJsonObject))
        return 0;
    static const uint32_t kUserId = Crc32("user");
    static const uint32_t kPidId = Crc32("pid");
    const JSON_NODE* user = JSON_NODE::FindChild(&doc.root, kUserId);
    const JSON_NODE* pid = JSON_NODE::FindChild(&doc.root, kPidId);
    if (!user || !pid || !(user->flags & kJsonInteger) || !(pid->flags & kJsonInteger) ||
        pid->value.integer < INT32_MIN || pid->value.integer > INT32_MAX)
        return 0;
    *holder = LOCK_HOLDER{user->value.integer, static_cast<int32_t>(pid->value.integer)};
    return 1;
}

bool QueryLockHolder(const CLIENT_IDENTITY_t& identity, LOCK_HOLDER* holder)
{
    if (!holder)
        return false;
    *holder = LOCK_HOLDER{0, 0};
    SERVICE_REPLY reply;
    if (!LockRequest(identity, LR_UPDATE, &reply))
        return false;
    ParseLockReply(holder, reinterpret_cast<const char*>(reply.bytes), reply.length - 1);
    if (holder->processId != 0 && holder->userKey != 0)
        return true;
    *holder = LOCK_HOLDER{0, 0};
    return false;
}

bool QueryLockHolder(MEMORY* memory, LOCK_HOLDER* holder)
{
    if (!memory) {
        if (holder)
            *holder = LOCK_HOLDER{0, 0};
        return false;
    }
    return QueryLockHolder(memory->clientIdentity, holder);
}

void Unlock(const CLIENT_IDENTITY_t& identity)
{
    SERVICE_REPLY ignored;
    LockRequest(identity, LR_UNLOCK, &ignored);
}

bool IsProcessRunning(uint32_t processId)
{
    return platform::ProcessExists(processId);
}

USER* GetLockOwner(MEMORY* memory)
{
    if (!memory || !memory->lockHolderAccess || !memory->lockHolderAccess->cluster)
        return nullptr;
    return AsUser(memory->lockHolderAccess);
}

void SetPermissionProgramPath(const char* path)
{
    std::lock_guard<std::mutex> guard(g_programPathLock);
    g_permissionProgramPath = path ? path : "";
}

namespace {

USER* GetOwnUser(MEMORY* memory)
{
    if (!memory->userAccess || !memory->userAccess->cluster)
        return nullptr;
    return AsUser(memory->userAccess);
}

int32_t ReadBlockKind(const MEMORY* memory)
{
    const uint32_t options = __atomic_load_n(&memory->options, __ATOMIC_ACQUIRE);
    const int32_t raw = static_cast<int32_t>((options & kMemoryBlockMask) >> kMemoryBlockShift);
    return raw >= 16 ? raw - 32 : raw;
}

bool IsStopping(const MEMORY* memory)
{
    return (__atomic_load_n(&memory->internalFlags, __ATOMIC_ACQUIRE) & kMemoryStopping) != 0;
}

// Longest sleep of a wait for the memory lock. The holder's release ends it
// at once; a stop set meanwhile cannot, so a stop is seen within this step.
constexpr uint32_t kMemoryLockWaitStepMs = 100;

uint32_t MsSince(int64_t counter)
{
    const int64_t ms = (platform::PerformanceCounter() - counter) * 1000 / platform::PerformanceFrequency();
    return ms <= 0 ? 0 : ms >= INT32_MAX ? INT32_MAX : static_cast<uint32_t>(ms);
}

// The memory lock for a short read. A stopping memory's owner may hold the
// lock while it waits for other threads: the wait is then bounded by the
// memory's shut-down wait (counted from the wait's start). Held() is false
// when it was not had.
class SHORT_MEMORY_LOCK {
public:
    explicit SHORT_MEMORY_LOCK(MEMORY* memory)
    {
        if (memory->internalFlags & kMemoryNoLock) {
            held_ = true;
            return;
        }
        const int64_t start = platform::PerformanceCounter();
        for (;;) {
            uint32_t step = kMemoryLockWaitStepMs;
            if (IsStopping(memory)) {
                const uint32_t waited = MsSince(start);
                step = waited >= memory->shutdownWaitMs ? 0 : std::min(step, memory->shutdownWaitMs - waited);
            }
            const bool first = !memory->cs.HeldByCurrentThread();
            if (memory->cs.TryEnterFor(step)) {
                if (first)
                    memory->NoteChange(); // what the holder does is not seen otherwise
                memory_ = memory;
                held_ = true;
                return;
            }
            if (IsStopping(memory) && MsSince(start) >= memory->shutdownWaitMs)
                return;
        }
    }
    ~SHORT_MEMORY_LOCK()
    {
        if (memory_)
            memory_->cs.Leave();
    }
    SHORT_MEMORY_LOCK(const SHORT_MEMORY_LOCK&) = delete;
    SHORT_MEMORY_LOCK& operator=(const SHORT_MEMORY_LOCK&) = delete;
    bool Held() const { return held_; }

private:
    MEMORY* memory_ = nullptr;
    bool held_ = false;
};

// The recorded owner, read under the memory lock; null when the lock could
// not be had.
USER* ReadLockOwner(MEMORY* memory)
{
    SHORT_MEMORY_LOCK lock(memory);
    return lock.Held() ? GetLockOwner(memory) : nullptr;
}

// What the log says of a reply: the user keys it names are credentials and
// stay out of the log.
void LogLockResponse(MEMORY* memory, const LOCK_HOLDER& holder, int32_t understood)
{
    char text[96];
    if (!understood)
        std::snprintf(text, sizeof text, "not understood (refused)");
    else if (holder.userKey < 0 && holder.processId < 0)
        std::snprintf(text, sizeof text, "refused (%d)", holder.processId);
    else if (holder.userKey == 0 && holder.processId == 0)
        std::snprintf(text, sizeof text, "free");
    else if (static_cast<uint64_t>(holder.userKey) == memory->clientIdentity.userKey)
        std::snprintf(text, sizeof text, "held by this user, process %d", holder.processId);
    else
        std::snprintf(text, sizeof text, "held by another user, process %d", holder.processId);
    LogPrintf("MemoryLock response : %s\n", text);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] MEMORY members
//-------------------------------------------------------------------------

void MEMORY::ApplyLockHolder(const LOCK_HOLDER& holder)
{
    MEMORY_LOCK lock(this);
    if (holder.userKey < 0 && holder.processId < 0) {
        // Codes below the 5-bit field would wrap, -32 to 0 ("may write").
        SetBlockReason(holder.processId < kLowestBlockKind ? kLowestBlockKind : holder.processId, nullptr);
        return;
    }
    if (holder.userKey == 0 && holder.processId == 0)
        return;
    USER* user = FindUserElement(this, holder.userKey);
    if (!user || !lockHolderAccess)
        return;
    USER* owner = GetLockOwner(this);
    if (user == owner)
        return;
    if (owner && lockHolderAccess->cluster)
        INTERFACEABLE::CLUSTER::Remove(lockHolderAccess->cluster, lockHolderAccess, 1, 0);
    if (user == GetOwnUser(this) && holder.processId != static_cast<int32_t>(clientIdentity.processId) &&
        !IsProcessRunning(static_cast<uint32_t>(holder.processId))) {
        // A lock left by an ended process of this user: released in its name.
        Unlock(CLIENT_IDENTITY_t{static_cast<uint64_t>(holder.userKey), static_cast<uint32_t>(holder.processId), 0});
        return;
    }
    INTERFACEABLE::Attach(user, lockHolderAccess, 1);
    if (!IsLockHolder(holder))
        SetBlockReason(1, nullptr);
}

bool MEMORY::IsLockHolder(const LOCK_HOLDER& holder)
{
    USER* owner = GetLockOwner(this);
    return owner && owner == GetOwnUser(this) && holder.processId == static_cast<int32_t>(clientIdentity.processId);
}

void MEMORY::AskLock()
{
    // The user key is the protocol's only credential: the log shows the process.
    LogPrintf("Asking MemoryLock {pid %d}...\n", static_cast<int>(clientIdentity.processId));
    SERVICE_REPLY reply;
    if (!LockRequest(clientIdentity, LR_LOCK, &reply)) {
        LogPrintf("No MemoryLock response...\n");
        return;
    }
    LOCK_HOLDER holder{0, 0};
    const int32_t understood = ParseLockReply(&holder, reinterpret_cast<const char*>(reply.bytes), reply.length - 1);
    ApplyLockHolder(holder);
    LogLockResponse(this, holder, understood);
}

void MEMORY::PollLock()
{
    LOCK_HOLDER holder;
    if (QueryLockHolder(this, &holder))
        ApplyLockHolder(holder);
}

bool MEMORY::HoldsLock()
{
    if (!ReadLockOwner(this))
        return false;
    LOCK_HOLDER holder;
    QueryLockHolder(this, &holder);
    SHORT_MEMORY_LOCK lock(this);
    return lock.Held() && IsLockHolder(holder);
}

bool MEMORY::IsLockFree()
{
    return !ReadLockOwner(this) || HoldsLock();
}

//-------------------------------------------------------------------------
// [SECTION] The permission request
//-------------------------------------------------------------------------

namespace {

bool ReplyContains(const SERVICE_REPLY& reply, const char* text)
{
    const size_t length = std::strlen(text);
    const size_t size = reply.length > 0 ? static_cast<size_t>(reply.length - 1) : 0;
    return size >= length && memmem(reply.bytes, size, text, length) != nullptr;
}

// The service grants with the word "OK", alone or as the head of a reply.
bool IsGrant(const SERVICE_REPLY& reply)
{
    const size_t size = reply.length > 0 ? static_cast<size_t>(reply.length - 1) : 0;
    size_t word = 0;
    while (word < size && !std::strchr("/\r\n \t", reply.bytes[word]) && reply.bytes[word] != 0)
        ++word;
    return word == 2 && reply.bytes[0] == 'O' && reply.bytes[1] == 'K';
}

} // namespace

int32_t MEMORY::AskPermission()
{
    if (clientIdentity.processId == 0 || clientIdentity.userKey == 0 || GetBlockKind() != 0) {
        MEMORY_LOCK lock(this);
        SetBlockReason(2, kBlockReasonNoPermissionAsked);
        return 0;
    }
    // Without a service no request can be made: the program file is not read.
    if (!GetMemoryServiceAddress()[0])
        return 0;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(g_programPathLock);
        path = g_permissionProgramPath;
    }
    if (path.empty()) {
        char own[platform::kMaxPathBytes];
        if (platform::ExecutablePath(own, sizeof own) == 0)
            return 0;
        path = own;
    }
    std::FILE* file = platform::OpenRegularFileForReading(path.c_str());
    if (!file)
        return 0;
    const uint64_t size = GetFileSize64(file);
    const uint32_t crc = FileCrc32(file);
    std::fclose(file);

    SERVICE_FORM form;
    AddFormPartF(&form, "uid", "%" PRId64, static_cast<int64_t>(clientIdentity.userKey));
    AddFormPartF(&form, "pid", "%d", static_cast<int>(clientIdentity.processId));
    AddFormPartF(&form, "crc", "%" PRId64, static_cast<int64_t>(crc));
    AddFormPartF(&form, "size", "%" PRIu64, size);
    AddFormPartF(&form, "reason", "%s", "allow");
    SERVICE_REPLY reply;
    if (!ServiceRequest(kLockScript, &form, &reply))
        return 0;
    MEMORY_LOCK lock(this);
    if (ReplyContains(reply, "BAD CLIENT")) {
        SetBlockReason(2, kBlockReasonBadClient);
    } else if (IsGrant(reply)) {
        __atomic_fetch_or(&options, kMemoryOptionWritePermission, __ATOMIC_ACQ_REL);
    } else {
        // An error or proxy page is no permission: the memory keeps its dump
        // locally, as a refused client does.
        LogPrintf("MemoryLock: the permission reply was not understood; the memory is not written back\n");
        SetBlockReason(2, kBlockReasonBadClient);
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] The poll thread and the end of the exchange
//-------------------------------------------------------------------------

namespace {

// The priority value the poll thread asks for; the system refuses it, as it
// is no priority level, and the thread keeps the normal one.
constexpr int32_t kLockPollPriority = 4;
constexpr uint32_t kPollSleepStepMs = 10;

// What a poll thread shares with the memory's side. The memory is reached
// only under the mutex, and only while it is set: a memory that ends clears
// it, so that a thread that outlives its wait never touches it again.
struct POLL_STATE {
    std::mutex mutex;
    MEMORY* memory = nullptr;
    std::atomic<bool> stop{false};
    platform::THREAD* handle = nullptr; // the registry's reference
};

std::mutex g_pollLock;
std::vector<std::shared_ptr<POLL_STATE>> g_polls;

bool HasEnded(platform::THREAD* handle)
{
    return !handle || platform::WaitThread(handle, 0);
}

// Takes the memory lock in bounded waits, giving up when the thread or the
// memory is stopping (whose owner may hold the lock while it waits for us):
// a stop is seen at the end of the current wait.
bool EnterMemoryLock(POLL_STATE* state, MEMORY* memory)
{
    for (;;) {
        if (state->stop.load() || IsStopping(memory))
            return false;
        const bool first = !memory->cs.HeldByCurrentThread();
        if (memory->cs.TryEnterFor(kMemoryLockWaitStepMs)) {
            if (first)
                memory->NoteChange(); // what the holder does is not seen otherwise
            return true;
        }
    }
}

} // namespace

uint32_t MEMORY::LockPollThread(uintptr_t argument)
{
    std::unique_ptr<std::shared_ptr<POLL_STATE>> held(reinterpret_cast<std::shared_ptr<POLL_STATE>*>(argument));
    POLL_STATE* state = held->get();
    platform::SetCurrentThreadPriority(kLockPollPriority);
    for (;;) {
        CLIENT_IDENTITY_t identity;
        {
            std::lock_guard<std::mutex> guard(state->mutex);
            MEMORY* memory = state->memory;
            if (!memory || state->stop.load() || IsStopping(memory))
                break;
            // A refusal or a failed upload ends the poll; another user's lock does not.
            const int32_t kind = ReadBlockKind(memory);
            if (kind != 0 && kind != 1)
                break;
            identity = memory->clientIdentity;
        }
        LOCK_HOLDER holder;
        if (QueryLockHolder(identity, &holder)) {
            std::lock_guard<std::mutex> guard(state->mutex);
            MEMORY* memory = state->memory;
            if (!memory || !EnterMemoryLock(state, memory))
                break;
            {
                MEMORY_LOCK lock(memory);
                memory->ApplyLockHolder(holder);
            }
            memory->cs.Leave();
        }
        for (uint32_t slept = 0; slept < kLockPollPeriodMs && !state->stop.load(); slept += kPollSleepStepMs)
            platform::SleepMs(kPollSleepStepMs);
    }
    return 0;
}

int32_t StartLockPollThread(MEMORY* memory)
{
    if (!memory)
        return 0;
    std::lock_guard<std::mutex> guard(g_pollLock);
    for (size_t i = 0; i < g_polls.size(); ++i) {
        POLL_STATE* state = g_polls[i].get();
        if (state->memory != memory)
            continue;
        if (!HasEnded(state->handle))
            return 1;
        // Ended on its own (a refusal): a later load may start another.
        if (state->handle)
            platform::Release(state->handle);
        {
            std::lock_guard<std::mutex> stateGuard(state->mutex);
            state->memory = nullptr;
        }
        g_polls.erase(g_polls.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    auto state = std::make_shared<POLL_STATE>();
    state->memory = memory;
    auto* argument = new std::shared_ptr<POLL_STATE>(state);
    THREAD_RECORD_t record{kThreadIdNotFilled, nullptr, "Update Pemrod", reinterpret_cast<uintptr_t>(argument),
                           nullptr, &MEMORY::LockPollThread};
    if (!StartNamedThread(&record)) {
        delete argument;
        return 0;
    }
    state->handle = record.handle;
    g_polls.push_back(state);
    return 1;
}

bool IsLockPollThreadRunning(MEMORY* memory)
{
    std::lock_guard<std::mutex> guard(g_pollLock);
    for (const auto& state : g_polls)
        if (state->memory == memory)
            return !HasEnded(state->handle);
    return false;
}

int32_t StopLockPollThread(MEMORY* memory, uint32_t timeoutMs)
{
    std::shared_ptr<POLL_STATE> state;
    {
        std::lock_guard<std::mutex> guard(g_pollLock);
        for (size_t i = 0; i < g_polls.size(); ++i) {
            if (g_polls[i]->memory == memory) {
                state = g_polls[i];
                g_polls.erase(g_polls.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (!state)
        return 1;
    state->stop.store(true);
    const bool ended = !state->handle || platform::WaitThread(state->handle, timeoutMs);
    {
        // Held by the thread only while it applies a reply; it gives the
        // memory lock up at once when stopped.
        std::lock_guard<std::mutex> guard(state->mutex);
        state->memory = nullptr;
    }
    if (!ended)
        LogPrintf("Update Pemrod did not end within %u ms; it ends without its memory\n", timeoutMs);
    if (state->handle)
        platform::Release(state->handle);
    state->handle = nullptr;
    return ended ? 1 : 0;
}

void EndServiceExchange(MEMORY* memory)
{
    if (!memory)
        return;
    StopLockPollThread(memory, memory->shutdownWaitMs);
    if (!(memory->options & kMemoryOptionOffline) && memory->HoldsLock())
        Unlock(memory->clientIdentity);
}

namespace {

struct LOCK_CLIENT_REGISTRAR {
    LOCK_CLIENT_REGISTRAR() { GetMemoryServices().endServiceExchange = EndServiceExchange; }
};
LOCK_CLIENT_REGISTRAR g_lockClientRegistrar;

} // namespace
