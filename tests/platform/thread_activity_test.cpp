// A thread's activity text as the memory watch compares it between looks: a
// thread that is kept waiting for a processor is still busy.
#include "platform/remote_process.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string ActivityText(uint32_t threadId)
{
    char text[512];
    const int32_t length =
        platform::ReadThreadActivity(static_cast<uint32_t>(::getpid()), threadId, text, sizeof text);
    return length < 0 ? std::string() : std::string(text, static_cast<size_t>(length));
}

int FirstAllowedProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            return i;
    return -1;
}

bool PinCallingThread(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
}

TEST(ThreadActivity, AThreadKeptWaitingForAProcessorNeverReadsAlikeTwice)
{
    // Two threads spin on one processor, the second in the idle scheduling
    // class: it stays runnable but runs a sliver of the time, so between two
    // close looks it has mostly not run at all, and its times and scheduler
    // counters have not moved.
    const int processor = FirstAllowedProcessor();
    ASSERT_GE(processor, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::atomic<int> refused{0};
    std::atomic<uint32_t> starvedId{0};
    std::thread hog([&] {
        if (!PinCallingThread(processor))
            ++refused;
        ++ready;
        while (!stop.load())
            ;
    });
    std::thread starved([&] {
        sched_param none{};
        if (!PinCallingThread(processor) || ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none) != 0)
            ++refused;
        starvedId = platform::CurrentThreadId();
        ++ready;
        while (!stop.load())
            ;
    });
    for (int i = 0; i < 500 && ready.load() < 2; ++i)
        std::this_thread::sleep_for(2ms);

    int looks = 0, alike = 0;
    if (ready.load() == 2 && refused.load() == 0) {
        for (; looks < 20; ++looks) {
            const std::string first = ActivityText(starvedId.load());
            std::this_thread::sleep_for(5ms);
            const std::string second = ActivityText(starvedId.load());
            if (first.empty() || first == second)
                ++alike;
        }
    }
    stop = true;
    hog.join();
    starved.join();
    ASSERT_EQ(ready.load(), 2) << "the spinning threads did not start";
    ASSERT_EQ(refused.load(), 0) << "a thread could not be pinned or put in the idle class";
    EXPECT_EQ(looks, 20);
    EXPECT_EQ(alike, 0) << "a runnable thread read as quiet between two looks";
}

} // namespace
