// Thread priority levels on Linux: each thread has its own nice value
// (setpriority on its thread id), two nice steps per level around the
// process's value, clamped to the kernel's range.
#include "platform/thread_priority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int32_t kNiceMin = -20, kNiceMax = 19;
// Nice steps per level: below normal is a little behind, not starved.
constexpr int32_t kNicePerLevel = 2;

// The process's nice value when the first priority was set: later changes of
// the main thread's own value must not move "normal".
int32_t ProcessNice()
{
    static const int32_t value = [] {
        errno = 0;
        const int v = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? v : 0;
    }();
    return value;
}

} // namespace

bool ThreadPriorityNice(int32_t level, int32_t processNice, int32_t* nice)
{
    int32_t value;
    if (level == THREAD_PRIORITY_IDLE)
        value = kNiceMax;
    else if (level == THREAD_PRIORITY_TIME_CRITICAL)
        value = kNiceMin;
    else if (level >= THREAD_PRIORITY_LOWEST && level <= THREAD_PRIORITY_HIGHEST)
        value = processNice - level * kNicePerLevel;
    else
        return false;
    *nice = std::clamp(value, kNiceMin, kNiceMax);
    return true;
}

bool SetCurrentThreadPriority(int32_t level)
{
    int32_t nice = 0;
    if (!ThreadPriorityNice(level, ProcessNice(), &nice))
        return false;
    const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, nice) == 0;
}

int32_t CurrentThreadNice()
{
    errno = 0;
    const int v = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    return errno == 0 ? v : 0;
}

} // namespace platform
