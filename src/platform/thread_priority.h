// Thread priorities in the system's levels (the values of SetThreadPriority:
// -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest,
// 15 time critical), carried by the kernel's per-thread nice value.
#pragma once

#include <cstdint>

namespace platform {

constexpr int32_t THREAD_PRIORITY_IDLE = -15;
constexpr int32_t THREAD_PRIORITY_LOWEST = -2;
constexpr int32_t THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int32_t THREAD_PRIORITY_NORMAL = 0;
constexpr int32_t THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int32_t THREAD_PRIORITY_HIGHEST = 2;
constexpr int32_t THREAD_PRIORITY_TIME_CRITICAL = 15;

// The nice value that stands for a level, given the process's own nice value
// (normal); false for a value that is not a level.
bool ThreadPriorityNice(int32_t level, int32_t processNice, int32_t* nice);

// Sets the calling thread's priority level. False for a value that is not a
// level, or when the system refuses it (raising a thread above the process
// needs a privilege that programs normally lack): the thread then keeps its
// priority.
bool SetCurrentThreadPriority(int32_t level);

// The calling thread's nice value (for tests and diagnostics).
int32_t CurrentThreadNice();

} // namespace platform
