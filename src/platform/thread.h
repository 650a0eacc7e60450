// Platform threads: ids, names, creation, handles that can be waited on.
//
// A THREAD handle is reference counted: the creator holds one reference, a
// thread asking for its own handle gets one more (the stand-in for duplicating
// a thread handle), and the last Release frees it. A handle can be waited on
// until its thread's function has returned, always with a bound.
#pragma once

#include <cstdint>

namespace platform {

struct THREAD;

using THREAD_FUNCTION = uint32_t (*)(void* argument);

// Id of the calling thread as the kernel numbers it (never 0, never -1).
uint32_t CurrentThreadId();

// Voluntary context switches of a thread of this process (each one a sleep
// it ended); -1 when they cannot be read.
int64_t ThreadWakeUps(uint32_t threadId);

// Gives up the rest of the calling thread's time slice.
void YieldThread();

// Sleeps the calling thread for at least ms milliseconds.
void SleepMs(uint32_t ms);

// Names the calling thread for debuggers and process listings. The system
// keeps at most 15 bytes of a thread name: longer names are cut. The
// process's main thread keeps the program's name, which process listings
// show: naming it does nothing.
void SetCurrentThreadName(const char* name);

// Reads the calling thread's name into buffer (at least 16 bytes); returns
// false when the system cannot tell.
bool GetCurrentThreadName(char* buffer, int size);

// Starts a thread that runs function(argument). Returns a handle holding one
// reference, or null when the system refuses to create the thread.
THREAD* CreateThread(THREAD_FUNCTION function, void* argument);

// A new reference to the calling thread's own handle (made on first use).
THREAD* CurrentThread();

void Retain(THREAD* thread);
void Release(THREAD* thread);

// Kernel id of the handle's thread; 0 until the thread has started.
uint32_t ThreadId(const THREAD* thread);

// Waits until the thread's function has returned (for threads made by
// CreateThread) or the thread has ended (for the others); true when it did
// within timeoutMs.
bool WaitThread(THREAD* thread, uint32_t timeoutMs);

// Exit code of a thread made by CreateThread, valid once WaitThread succeeded.
uint32_t ThreadExitCode(const THREAD* thread);

} // namespace platform
