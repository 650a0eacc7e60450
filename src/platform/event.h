// Platform events: the stand-in for the system's manual-reset and auto-reset
// event objects. Every wait takes a bound in milliseconds; nothing here can
// wait forever.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class EVENT {
public:
    // manualReset: a signalled event stays signalled until Reset; otherwise
    // the first waiter that sees the signal clears it.
    explicit EVENT(bool manualReset, bool initiallySet = false);
    EVENT(const EVENT&) = delete;
    EVENT& operator=(const EVENT&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // Waits until the event is signalled or timeoutMs has passed; returns
    // true when it was signalled.
    bool Wait(uint32_t timeoutMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    bool manual_;
    bool set_;
};

} // namespace platform
