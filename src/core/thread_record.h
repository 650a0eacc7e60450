// Thread records and named threads: the small per-thread record that names a
// thread and says how it was started, and the one routine that starts the
// framework's long-running threads.
//
// Porting rule: `StartNamedThread` runs on POSIX threads with the start
// handshake (the starter returns only once the new thread holds its own copy
// of the start data); a thread that cannot be created, or that does not check
// in within the bound, returns failure instead of leaving its starter waiting
// forever; thread names are cut to what Linux allows (15 bytes).
//
// 64-bit: the record's handle, name, argument, event and function words are
// native pointers (the argument is pointer-sized); the id stays 32 bits.
#pragma once

#include "platform/event.h"
#include "platform/thread.h"

#include <cstdint>

// Serves both as the start record handed to StartNamedThread and as the
// record each thread keeps (GetThreadRecord).
struct THREAD_RECORD_t {
    uint32_t threadId;                   // kernel id; kThreadIdNotFilled until known
    platform::THREAD* handle;            // null until known
    const char* name;                    // not owned: the text must outlive the thread
    uintptr_t argument;                  // opaque word passed to function
    platform::EVENT* startEvent;         // the starter's; signalled once the thread checked in
    uint32_t (*function)(uintptr_t argument);
};

inline constexpr uint32_t kThreadIdNotFilled = 0xFFFFFFFFu;

// How long a starter waits for its new thread to check in. The copy takes
// microseconds; the bound only matters on a starved system.
inline constexpr uint32_t kStartHandshakeTimeoutMs = 10000;

// Starts function(argument) on a new thread named name. The caller fills name,
// argument and function, sets threadId to kThreadIdNotFilled and may give a
// manual-reset start event (or null); the record may live on the caller's
// stack: the new thread never touches it.
// Returns 1 once the new thread's own record holds the start data and its real
// id and handle; then record->threadId and record->handle are filled (the
// handle is one reference that the caller releases) and the start event is
// set. Returns 0 when the thread could not be created or did not check in in
// time; then function never runs, the record's id and handle are left as they
// were and the event is not set.
int StartNamedThread(THREAD_RECORD_t* record);

// StartNamedThread with the handshake bound given in milliseconds.
int StartNamedThreadWithin(THREAD_RECORD_t* record, uint32_t timeoutMs);

// Names a thread for debuggers. Linux names a thread only through its own
// handle, so only the calling thread can be named here: threadId must be the
// caller's id or kThreadIdNotFilled (meaning the caller); any other id is
// ignored, as the original call is when no debugger listens. A thread started
// by StartNamedThread names itself.
void SetThreadName(uint32_t threadId, const char* name);

// The calling thread's record, made on first use with threadId
// kThreadIdNotFilled and the other words 0. It stays valid for the thread's
// whole life and is freed when the thread ends.
THREAD_RECORD_t* GetThreadRecord();

// Copies the calling thread's record to out, first filling its id and handle
// when still unknown. The handle is taken once per thread and belongs to the
// record: a copy kept past the thread's end must platform::Retain it (and
// Release it when done).
void GetThreadRecordCopy(THREAD_RECORD_t* out);
