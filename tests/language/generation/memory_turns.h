// Two threads that hand one memory over in turn, for the tests that
// compare a shortcut with its plain computation while the other thread
// changes what it reads. Every wait is bounded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace memory_turns {

constexpr auto kTurnDeadline = std::chrono::seconds(120);
constexpr uint32_t kLockTimeoutMs = 120000;

// Two threads handing the memory over in turn; a side that waits past the
// deadline gives up, and so does the other once it sees that.
class TURNS {
public:
    bool WaitFor(int side)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, kTurnDeadline, [&] { return turn_ == side || givenUp_; }))
            givenUp_ = true;
        return !givenUp_;
    }
    void Hand(int side)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            turn_ = side;
        }
        changed_.notify_all();
    }
    void GiveUp()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            givenUp_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int turn_ = 0;
    bool givenUp_ = false;
};

constexpr int kWriter = 0;
constexpr int kReader = 1;

} // namespace memory_turns
