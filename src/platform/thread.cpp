// Platform threads on POSIX threads.
//
// Every thread that asks for its own handle, or that CreateThread starts, owns
// a THREAD record for its lifetime; the record says "ended" when the thread
// function returns or, for other threads, when the thread's storage is torn
// down at its exit.
#include "platform/thread.h"

#include "platform/event.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

struct THREAD {
    std::atomic<int32_t> references{1};
    std::atomic<uint32_t> id{0};
    EVENT ended{true};
    uint32_t exitCode = 0;
    THREAD_FUNCTION function = nullptr;
    void* argument = nullptr;
};

namespace {

// The calling thread's own record; released when the thread ends.
struct OWN_HANDLE {
    THREAD* thread = nullptr;
    bool signalEnd = false; // true for threads not started by CreateThread

    ~OWN_HANDLE()
    {
        if (!thread)
            return;
        if (signalEnd)
            thread->ended.Set();
        Release(thread);
    }
};

thread_local OWN_HANDLE t_own;

void* Trampoline(void* raw)
{
    THREAD* thread = static_cast<THREAD*>(raw);
    thread->id.store(CurrentThreadId());
    t_own.thread = thread; // the reference CreateThread took for this thread
    t_own.signalEnd = false;
    thread->exitCode = thread->function(thread->argument);
    thread->ended.Set();
    return nullptr;
}

} // namespace

uint32_t CurrentThreadId()
{
    static thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

int64_t ThreadWakeUps(uint32_t threadId)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u/status", static_cast<unsigned>(threadId));
    std::FILE* status = std::fopen(path, "r");
    if (!status)
        return -1;
    long long wakeUps = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &wakeUps) == 1)
            break;
    std::fclose(status);
    return wakeUps;
}

void YieldThread()
{
    sched_yield();
}

void SleepMs(uint32_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void SetCurrentThreadName(const char* name)
{
    // The main thread's name is the process's: process listings (ps -C,
    // pgrep, top) find the program by it.
    if (CurrentThreadId() == static_cast<uint32_t>(getpid()))
        return;
    char cut[16];
    std::strncpy(cut, name ? name : "", sizeof cut - 1);
    cut[sizeof cut - 1] = 0;
    pthread_setname_np(pthread_self(), cut);
}

bool GetCurrentThreadName(char* buffer, int size)
{
    if (!buffer || size < 16)
        return false;
    return pthread_getname_np(pthread_self(), buffer, static_cast<size_t>(size)) == 0;
}

THREAD* CreateThread(THREAD_FUNCTION function, void* argument)
{
    THREAD* thread = new THREAD;
    thread->references.store(2); // one for the caller, one for the thread itself
    thread->function = function;
    thread->argument = argument;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    int rc = pthread_create(&handle, &attr, Trampoline, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

THREAD* CurrentThread()
{
    if (!t_own.thread) {
        THREAD* thread = new THREAD;
        thread->id.store(CurrentThreadId());
        t_own.thread = thread;
        t_own.signalEnd = true;
    }
    Retain(t_own.thread);
    return t_own.thread;
}

void Retain(THREAD* thread)
{
    if (thread)
        thread->references.fetch_add(1);
}

void Release(THREAD* thread)
{
    if (thread && thread->references.fetch_sub(1) == 1)
        delete thread;
}

uint32_t ThreadId(const THREAD* thread)
{
    return thread ? thread->id.load() : 0;
}

bool WaitThread(THREAD* thread, uint32_t timeoutMs)
{
    return thread && thread->ended.Wait(timeoutMs);
}

uint32_t ThreadExitCode(const THREAD* thread)
{
    return thread ? thread->exitCode : 0;
}

} // namespace platform
