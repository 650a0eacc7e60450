// Platform events over a mutex and a condition variable.
#include "platform/event.h"

#include <chrono>

namespace platform {

EVENT::EVENT(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void EVENT::Set()
{
    // Notified under the lock: a waiter that saw the signal may destroy the
    // event at once, and Set must not touch it afterwards.
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    if (manual_)
        cond_.notify_all();
    else
        cond_.notify_one();
}

void EVENT::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool EVENT::IsSet() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool EVENT::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; }))
        return false;
    if (!manual_)
        set_ = false;
    return true;
}

} // namespace platform
