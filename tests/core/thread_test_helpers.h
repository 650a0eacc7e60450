// Test helpers: a callable run on its own platform thread with a bounded
// wait, so that a test that goes wrong fails instead of hanging; type names
// unique to one run of a test.
#pragma once

#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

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
