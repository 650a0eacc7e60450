// Memory load and save: where the dump comes from (the local file
// "Res/MemDumpV2.json" beside the program, else the base dump embedded in the
// program), when it is written back, the identity of the local user (the
// 64-bit user key kept in an 8-byte file, the USER elements) and the engine's
// registration of these services with the object model.
//
// Saving writes a temporary file and renames it over the dump, so that a
// crash or a full disk never leaves a cut dump. A local dump that does not
// parse is reported, kept as it is on disk, and never overwritten while it
// still does not parse: the base dump is loaded in its place.
//
// An online memory (options without 0x4) also exchanges with the memory
// service: the dump is downloaded once per process at the first load, the
// permission is asked and the lock poll started (service_lock_client.h),
// and a save writes only while this process holds the service lock, then
// uploads the dump. A blocked memory writes locally and never uploads.
//
// Load and save run under the memory lock held by their callers.
#pragma once

#include "memory/model/access_names.h"

#include <cstdint>
#include <string>

struct INTERFACEABLE;
struct MEMORY;
struct USER;

//-------------------------------------------------------------------------
// Paths and the load report
//-------------------------------------------------------------------------

// The local dump: the program's folder + "Res/MemDumpV2.json"; "" when the
// folder cannot be told.
const char* GetLocalDumpPath();

// The last load problem of the memory, ready for a toast (at most 511
// characters); null when its last load had none.
const char* GetDumpLoadWarning(const MEMORY* memory);

//-------------------------------------------------------------------------
// Load and save
//-------------------------------------------------------------------------

// `MEMORY::Load`: the local dump, else the embedded base dump, then the
// element of the local user. Registered as the memory's load service.
void MemoryLoad(MEMORY* memory);
// The same with the local dump at localPath. Online: first the once-per-
// process download of "MemDump" into localPath; after the read, unless
// blocked, the permission request and the lock poll thread.
void MemoryLoadAt(MEMORY* memory, const char* localPath);
// The once-per-process download: set at start, cleared by the first online
// load (which tries the download). Tests set it again.
void SetDumpDownloadPending(bool pending);
bool IsDumpDownloadPending();
// The dump at path, else the embedded base dump, into the memory. A file
// that exists but does not parse, or parses without a concept the program
// needs (SetRequiredDumpConcepts), is reported (log line and load warning),
// protected from the next saves, and the embedded dump is read in its place.
// 1 when a dump was read.
int32_t MemoryLoadFrom(MEMORY* memory, const char* path);

// The well-known concepts (named handles) the program cannot run without;
// none until the program states them. A local dump that lacks one is refused
// like one that does not parse. Copies the list (at most AX_COUNT entries).
void SetRequiredDumpConcepts(const ACCESS_INDEX* handles, int32_t count);
// The name of the first required concept the memory holds no concept of;
// null when it holds them all.
const char* FindMissingDumpConcept(MEMORY* memory);

// `MEMORY::Save`: writes the local dump when the memory is blocked (any block
// kind) or, with mode 1, when it holds the service lock. Online and not
// blocked, the lock holder is polled first and, with ask, the lock asked
// for when free; a dump written under the service lock is uploaded, and a
// refused upload blocks the memory (kind 2). 1 when written.
int32_t MemorySave(MEMORY* memory, int32_t mode, int32_t ask);
// The same, to path.
int32_t MemorySaveTo(MEMORY* memory, const char* path, int32_t mode, int32_t ask);
// Why the calling thread's last MemorySave or MemorySaveTo did not write a
// dump that it had to write ("The memory was not saved to <path>: no space
// left on device"), as logged; "" after a save that wrote it, or that had
// nothing to write (online without the service's lock).
const char* LastMemorySaveFailure();

//-------------------------------------------------------------------------
// The local user
//-------------------------------------------------------------------------

// The user-key file: 8 bytes, the key in little-endian order. Tests may put
// it elsewhere (null: back to the installation's).
std::string GetUserKeyPath();
void SetUserKeyPathOverride(const char* path);
// 1 with *key read from an 8-byte file, 0 when it cannot be read whole.
int32_t ReadUserKeyFile(const char* path, int64_t* key);
// 1 when the 8 bytes were written; else *reason (optional) tells why ("read-only
// file system"), valid until the thread's next call. Without reason a failure
// is logged here.
int32_t WriteUserKeyFile(const char* path, int64_t key, const char** reason = nullptr);
// Writes the key to the user-key file; nothing happens when it cannot be made.
void SaveUserKey(int64_t key);
// The key of the user-key file at path; without one, a new key (the time,
// never 0), written there. A damaged file (empty, cut, all zeros) is told
// (a line and a notice naming it) and set aside before the new key replaces
// it; a file that could not be read is kept as it is, and the new key is
// this run's only.
int64_t ReadOrMakeUserKey(const char* path);

namespace TAV {
// The user key of this installation, cached after the first call: read from
// the user-key file, else the current time in seconds (sign-extended from 32
// bits), which is then saved.
int64_t GetUKey();
} // namespace TAV

// True when the developers' tree exists as a directory (not cached); true
// when its marker file exists (tested once, cached).
bool IsDevelopmentRoot();
bool IsDevelopmentTree();
// Tests: 1 or 0 answers IsDevelopmentTree in place of the folder; -1 (the
// default) asks the folder again.
void SetDevelopmentTreeOverride(int32_t value);

// Name argument of CreateUserElement for a user read from a dump: its name
// comes with its cluster.
extern const char* const kUserNoName;

// A new USER element with the key. Without a name: "TavUser_%llx" of the key;
// with a name: that name; either way named, with a concept of that name under
// "person" attached. With kUserNoName: nothing more than the key.
USER* CreateUserElement(MEMORY* memory, const char* name, int64_t key);
// The first USER of the memory with the key, created when missing ("TavUser_"
// and the key in the developers' tree, "Guest" elsewhere); null for a key that
// is 0 or negative.
USER* FindUserElement(MEMORY* memory, int64_t key);
// The USER type's dump-read hook: a USER with the record's "K".
INTERFACEABLE* ReadDumpUser(struct vMEMORY* memory, const struct JSON_NODE* record);

// Rewrites the developers' header of the users ("Code/Users.h" of the
// developers' tree; nothing elsewhere): three macros per USER element of the
// memory, in table order, then the test of the current user. A name goes in
// as a C identifier (every byte that is not a letter, a digit or '_' becomes
// '_', a leading digit gets a '_' before it), so that no typed name puts code
// into the header. 1 when the file was written.
int32_t WriteUsersHeader(MEMORY* memory);
// The header's path ("" outside the developers' tree); tests may put it
// elsewhere (null: back to the tree's).
std::string UsersHeaderPath();
void SetUsersHeaderPathOverride(const char* path);
// name as the header writes it, into out (size bytes with the NUL).
void UsersHeaderIdentifier(const char* name, char* out, int32_t size);
