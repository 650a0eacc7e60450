// Spin lock on an atomic view of a plain 32-bit word, so that the word can sit
// inside records laid out as plain data.
#include "core/spin_lock.h"

#include "platform/thread.h"

#include <atomic>

int SpinLockAcquire(int32_t* lockWord)
{
    std::atomic_ref<int32_t> word(*lockWord);
    if (word.exchange(1, std::memory_order_acquire) == 0)
        return 1;
    do {
        platform::YieldThread();
    } while (word.exchange(1, std::memory_order_acquire) != 0);
    return 0;
}

void SpinLockRelease(int32_t* lockWord)
{
    std::atomic_ref<int32_t>(*lockWord).exchange(0, std::memory_order_release);
}
