// The video service's start when the system's start fails or does not return:
// the program hears why at once, or after the start's bound, and can end at
// once; a start that comes after the bound never serves.
//
// Each test runs in a process of its own (the service starts once a process).
#include "platform/gl_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using VideoStartClock = std::chrono::steady_clock;

bool RefuseVideoStart()
{
    return false;
}

// Holds the service thread's start until the test opens the gate (bounded:
// a test that forgets the gate still ends).
std::atomic<bool> g_startGateOpen{false};
std::atomic<bool> g_startHeld{false};
std::atomic<bool> g_startReleased{false};

bool HoldVideoStart()
{
    g_startHeld = true;
    for (int i = 0; i < 3000 && !g_startGateOpen.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    g_startReleased = true;
    return true;
}

double SecondsSince(VideoStartClock::time_point start)
{
    return std::chrono::duration<double>(VideoStartClock::now() - start).count();
}

TEST(VideoStart, ARefusedStartIsReportedAndNothingRunsOnTheService)
{
    platform::SetVideoStartTestHook(RefuseVideoStart, 0);
    EXPECT_FALSE(platform::InitVideo());
    EXPECT_NE(std::string(platform::LastVideoError()).find("start was refused"), std::string::npos)
        << platform::LastVideoError();
    EXPECT_FALSE(platform::InitVideo()) << "a second call answers the first result";
    bool ran = false;
    EXPECT_FALSE(platform::RunOnVideoService([&ran] { ran = true; }, 1000));
    EXPECT_FALSE(ran);
    platform::ShutdownVideo();
    platform::SetVideoStartTestHook(nullptr, 0);
}

// The service thread stuck in the system's start: InitVideo answers after its
// bound, and the shutdown (which also runs at exit) does not wait for a
// thread that cannot hear it. Released afterwards, the late start stays down.
TEST(VideoStart, AStartPastItsBoundIsReportedAndTheShutdownDoesNotWaitForIt)
{
    platform::SetVideoStartTestHook(HoldVideoStart, 300);
    EXPECT_FALSE(platform::InitVideo());
    EXPECT_TRUE(g_startHeld.load());
    EXPECT_FALSE(g_startReleased.load()) << "the start was held past the bound";
    EXPECT_NE(std::string(platform::LastVideoError()).find("did not start in time"), std::string::npos)
        << platform::LastVideoError();

    // A shutdown that waited for the stuck thread would take its whole
    // five-second bound.
    const auto asked = VideoStartClock::now();
    platform::ShutdownVideo();
    EXPECT_LT(SecondsSince(asked), 2.5) << "the shutdown waited for a service that never started";
    EXPECT_FALSE(platform::WaitForAbandonedVideoStart(50)) << "the start is still held";

    g_startGateOpen = true;
    for (int i = 0; i < 1000 && !g_startReleased.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(g_startReleased.load());
    // Released, it goes through the system's start and ends without serving.
    EXPECT_TRUE(platform::WaitForAbandonedVideoStart(20000)) << "the late start did not end";
    platform::SetVideoStartTestHook(nullptr, 0);
}

// Released after the bound, the start goes on to the system's start (a
// display answers in the test run) and then ends: watched for a while, video
// stays down and no call runs.
TEST(VideoStart, AStartThatComesAfterItsBoundNeverServes)
{
    platform::SetVideoStartTestHook(HoldVideoStart, 300);
    EXPECT_FALSE(platform::InitVideo());
    g_startGateOpen = true;
    for (int i = 0; i < 1000 && !g_startReleased.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(g_startReleased.load());
    bool ran = false;
    for (int look = 0; look < 20 && !ran; ++look) {
        EXPECT_FALSE(platform::InitVideo()) << "look " << look;
        EXPECT_FALSE(platform::RunOnVideoService([&ran] { ran = true; }, 100)) << "look " << look;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(ran);
    EXPECT_NE(std::string(platform::LastVideoError()).find("did not start in time"), std::string::npos)
        << platform::LastVideoError();
    platform::ShutdownVideo();
    EXPECT_TRUE(platform::WaitForAbandonedVideoStart(20000)) << "the late start did not end";
    platform::SetVideoStartTestHook(nullptr, 0);
}

} // namespace
