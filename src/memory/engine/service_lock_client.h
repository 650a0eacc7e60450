// Memory-service lock client and write permission: the requests of the
// script "batch_lock_memory.php" ("update", "lock", "unlock", and the
// permission request "allow"), the reply that names the lock holder, the
// poll thread "Update Pemrod" that keeps the memory's idea of the holder
// current, the block when another user holds the lock, and the recovery of
// a stale lock left by an ended process of this user.
//
// Replies are read as untrusted: a lock reply that is not a JSON object with
// integer "user" and "pid" is a refusal (block kind kLockReplyRefused), never
// a free lock; a permission reply grants write permission only when its word
// is "OK". The user key, the protocol's only credential, is never logged.
//
// The MEMORY members of this file are declared with MEMORY (memory.h).
//
// Index of this file:
// [SECTION] Requests and replies
// [SECTION] The poll thread and the end of the exchange
#pragma once

#include "memory/model/memory.h"

#include <cstdint>

struct USER;

//-------------------------------------------------------------------------
// [SECTION] Requests and replies
//-------------------------------------------------------------------------

// Who holds the service lock, as a lock reply names it.
struct LOCK_HOLDER {
    int64_t userKey;
    int32_t processId;
};

// Reasons of a lock request, by index: "update", "lock", "unlock",
// "restore" (never sent).
enum LOCK_REASON : int32_t {
    LR_UPDATE = 0,
    LR_LOCK = 1,
    LR_UNLOCK = 2,
    LR_RESTORE = 3,
    LR_COUNT
};
const char* LockReasonText(int32_t reason);

// The block kind a lock reply that cannot be read sets: the service's
// refusal, read as {user -1, pid kLockReplyRefused}.
inline constexpr int32_t kLockReplyRefused = -1;
// Block kinds are 5-bit signed: a refusal code below this is recorded as it.
inline constexpr int32_t kLowestBlockKind = -16;

// Reason texts of block kind 2 set by this client (Windows-1252).
extern const char* const kBlockReasonBadClient;
extern const char* const kBlockReasonNoPermissionAsked;

// Sends a lock request for the identity with the reason; 1 with the reply in
// *reply, 0 when none came.
int32_t LockRequest(const CLIENT_IDENTITY_t& identity, int32_t reason, struct SERVICE_REPLY* reply);

// Reads the first 256 characters of a lock reply into *holder. 1 when the
// reply is a JSON object with integer "user" and "pid" (pid within 32
// bits); otherwise 0 with *holder the refusal {-1, kLockReplyRefused}.
int32_t ParseLockReply(LOCK_HOLDER* holder, const char* replyText, int32_t length = -1);

// The holder named by an "update" request for the identity. True when the
// reply names one (both fields non-zero, a refusal included); false, with
// *holder zeroed, for a free lock or no reply.
bool QueryLockHolder(const CLIENT_IDENTITY_t& identity, LOCK_HOLDER* holder);
bool QueryLockHolder(MEMORY* memory, LOCK_HOLDER* holder);

// Sends "unlock" in the identity's name; the reply is ignored.
void Unlock(const CLIENT_IDENTITY_t& identity);

// True when a process of this machine has that id.
bool IsProcessRunning(uint32_t processId);

// The memory's recorded lock owner (the USER of the lock-holder handle's
// cluster), or null.
USER* GetLockOwner(MEMORY* memory);

// The program file whose CRC-32 and size the permission request sends: the
// running program unless set (tests point it at a file of their own; null
// restores the running program).
void SetPermissionProgramPath(const char* path);

//-------------------------------------------------------------------------
// [SECTION] The poll thread and the end of the exchange
//-------------------------------------------------------------------------

// Period of the poll thread.
inline constexpr uint32_t kLockPollPeriodMs = 300;

// Starts "Update Pemrod" for the memory unless one runs for it already. 1
// when a thread runs for it.
int32_t StartLockPollThread(MEMORY* memory);
// True while the memory's poll thread has not ended.
bool IsLockPollThreadRunning(MEMORY* memory);
// Stops the memory's poll thread (waiting at most timeoutMs) and forgets it;
// a thread that did not end in time ends on its own without touching the
// memory again. 1 when it ended in time or none ran.
int32_t StopLockPollThread(MEMORY* memory, uint32_t timeoutMs);

// The end of the memory's exchange, run by MEMORY::Shutdown: the poll
// thread stopped, then the service lock released when this process holds it.
void EndServiceExchange(MEMORY* memory);
