// Test helpers: a callable run on its own platform thread with a bounded
// wait, so that a test that goes wrong fails instead of hanging; a lock's
// mutual exclusion under load; type names unique to one run of a test.
#pragma once

#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test_threads {

struct BODY {
    std::function<void()> run;
};

inline uint32_t RunBody(void* raw)
{
    static_cast<BODY*>(raw)->run();
    return 0;
}

// A started thread; Join waits at most timeoutMs. The body must stay alive
// until Join succeeded.
class TEST_THREAD {
public:
    explicit TEST_THREAD(std::function<void()> run) : body_{std::move(run)}
    {
        handle_ = platform::CreateThread(RunBody, &body_);
    }
    ~TEST_THREAD()
    {
        if (!handle_)
            return;
        // The body lives here: give a thread that overran its Join a last
        // chance to finish before it goes.
        platform::WaitThread(handle_, 10000);
        platform::Release(handle_);
    }
    TEST_THREAD(const TEST_THREAD&) = delete;
    TEST_THREAD& operator=(const TEST_THREAD&) = delete;

    bool Started() const { return handle_ != nullptr; }
    bool Join(uint32_t timeoutMs = 10000) { return handle_ && platform::WaitThread(handle_, timeoutMs); }

private:
    BODY body_;
    platform::THREAD* handle_ = nullptr;
};

// What RunExclusion saw. overlaps and counter are read only when joined.
struct EXCLUSION_RUN {
    bool joined = false; // every thread finished within its bounded wait
    int overlaps = 0; // rounds that found another thread inside the lock
    long counter = 0; // threadCount * rounds when the lock held
};

// Mutual exclusion under load: threadCount threads run rounds rounds each of
// lockedRound(section), which takes the lock under test, calls section and
// releases the lock. section notes a second thread inside and adds one to a
// plain counter that only the lock keeps right.
template <typename LOCKED_ROUND>
EXCLUSION_RUN RunExclusion(int threadCount, int rounds, LOCKED_ROUND lockedRound)
{
    EXCLUSION_RUN run;
    long counter = 0; // plain on purpose
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    auto section = [&] {
        if (inside.fetch_add(1) != 0)
            overlaps.fetch_add(1);
        ++counter;
        inside.fetch_sub(1);
    };
    // Declared after the counts, so that the threads, which use them, go first.
    std::vector<std::unique_ptr<TEST_THREAD>> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.push_back(std::make_unique<TEST_THREAD>([&] {
            for (int r = 0; r < rounds; ++r)
                lockedRound(section);
        }));
    }
    for (auto& t : threads)
        if (!t->Join(60000))
            return run;
    run.joined = true;
    run.overlaps = overlaps.load();
    run.counter = counter;
    return run;
}

} // namespace test_threads

namespace test_threads {

// A type name unique to this run of the calling test (tests may be repeated
// in one process, and registered names are kept for good). The text lives
// until the process ends, as registered names must.
inline const char* RunUniqueName(const char* base)
{
    static std::atomic<int> serial{0};
    static std::deque<std::string>* names = new std::deque<std::string>;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    names->push_back(std::string(base) + "#" + std::to_string(serial.fetch_add(1)));
    return names->back().c_str();
}

} // namespace test_threads
