// Two threads that hand one memory over in turn, for the tests that
// compare a shortcut with its plain computation while the other thread
// changes what it reads. Every wait is bounded.
#pragma once

#include "memory/model/memory_lock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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

// Rounds of two turns: write(round) on this thread, then read(round) on
// another, each under the memory's lock taken with a bounded wait. False
// when a side waited past its deadline or went without the lock.
template <typename WRITE, typename READ>
bool TakeTurns(MEMORY* memory, int rounds, WRITE write, READ read)
{
    TURNS turns;
    bool readerDone = false;
    std::thread reader([&] {
        for (int round = 0; round < rounds; ++round) {
            if (!turns.WaitFor(kReader))
                return;
            {
                MEMORY_LOCK lock(memory, 0, kLockTimeoutMs);
                if (!lock.Held()) {
                    turns.GiveUp();
                    return;
                }
                read(round);
            }
            turns.Hand(kWriter);
        }
        readerDone = true;
    });
    bool writerDone = true;
    for (int round = 0; round < rounds && writerDone; ++round) {
        if (!(writerDone = turns.WaitFor(kWriter)))
            break;
        {
            MEMORY_LOCK lock(memory, 0, kLockTimeoutMs);
            if (!(writerDone = lock.Held())) {
                turns.GiveUp();
                break;
            }
            write(round);
        }
        turns.Hand(kReader);
    }
    reader.join();
    return writerDone && readerDone;
}

} // namespace memory_turns
