// Clock calibration: the measured time-stamp rate, the timer period in ticks,
// counter conversions and the busy-wait.
#include "core/clock.h"
#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

void ExpectWellFormed(const CLOCK_CALIBRATION& c, const char* which)
{
    // Zero is a multiple of a million and would pass the next check, so it is ruled out first.
    EXPECT_GT(c.timeStampRate, 0u) << which;
    EXPECT_EQ(c.timeStampRate % 1000000u, 0u) << which << ": rate " << c.timeStampRate << " is not whole MHz";
    EXPECT_GT(c.timerResolution, 0u) << which;
    // The division by 10,000,000 takes timerResolution in units of 100 ns: 156,250 units at 3 GHz
    // make 46,875,000 ticks. The product is formed in 128 bits so that it cannot overflow before
    // the division.
    EXPECT_EQ(c.ticksPerTimerPeriod,
              static_cast<int64_t>(static_cast<unsigned __int128>(c.timerResolution) * c.timeStampRate / 10000000u))
        << which;
}

TEST(ClockCalibration, RateIsWholeMegahertz)
{
    ExpectWellFormed(GetClockCalibration(), "start-up calibration");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectWellFormed(CalibrateClock(), "fresh calibration");
    }
}

TEST(ClockCalibration, StartUpRecordIsReadOnce)
{
    // Equal addresses show that both calls refer to one record, not to two with the same values.
    EXPECT_EQ(&GetClockCalibration(), &GetClockCalibration());
    EXPECT_EQ(TimerFrequency(), platform::PerformanceFrequency());
}

// The calibrated rate must convert time-stamp ticks into real time: measured
// over 100 ms against the performance counter it agrees within 2 %.
TEST(ClockCalibration, RateMatchesThePerformanceCounter)
{
    const uint64_t rate = GetClockCalibration().timeStampRate;
    // Both ends read the performance counter first and the time stamp second, so the small delay
    // between the two reads largely cancels out in the differences.
    const int64_t c0 = platform::PerformanceCounter();
    const uint64_t t0 = platform::TimeStampCounter();
    platform::SleepMs(100);
    const int64_t c1 = platform::PerformanceCounter();
    const uint64_t t1 = platform::TimeStampCounter();
    // The elapsed time comes from the counter, not from the 100 ms asked for, because a sleep may
    // last longer.
    const double seconds = static_cast<double>(c1 - c0) / static_cast<double>(TimerFrequency());
    const double measured = static_cast<double>(t1 - t0) / seconds;
    EXPECT_NEAR(measured / static_cast<double>(rate), 1.0, 0.02);
}

// Simulated clocks: every performance-counter read takes 40 ns of simulated
// time; the time-stamp counter runs at g_simRate; chosen time-stamp reads
// stall the thread (as a preemption would) before reading.
struct SIMULATED_CLOCKS {
    // The one time line both simulated clocks read; a stall or a counter read moves it for both.
    int64_t nowNs = 0;
    uint64_t rate = 0;
    int stampReads = 0;
    int stallFirstReads = 0; // the first n time-stamp reads stall
    int64_t stallNs = 0;
};
// Global because SimCounter and SimStamp are handed over as plain functions, with no parameter to
// carry state.
SIMULATED_CLOCKS g_sim;

int64_t SimCounter()
{
    // Time moves on before the value is returned, so two reads never give the same count and a
    // loop that waits on the counter makes progress.
    g_sim.nowNs += 40;
    return g_sim.nowNs;
}

uint64_t SimStamp()
{
    // The stall comes before the stamp is computed, so the stamp already includes it, while a
    // counter value read earlier does not.
    if (g_sim.stampReads++ < g_sim.stallFirstReads)
        g_sim.nowNs += g_sim.stallNs;
    // From a start of 2^40 ns, a rate of 2.4 GHz gives a product near 2.6e21, beyond 64 bits.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(g_sim.nowNs) * g_sim.rate / 1000000000u);
}

TEST(ClockCalibration, MeasuredRateOnSimulatedClocks)
{
    struct {
        uint64_t rate;
        int stalls;
        int64_t stallNs;
        uint64_t expected;
        const char* what;
    } cases[] = {
        {2399876543u, 0, 0, 2400000000u, "rounds up to whole MHz"},
        {3000400000u, 0, 0, 3000000000u, "rounds down to whole MHz"},
        {1000000000u, 1, 400000, 1000000000u, "a 0.4 ms stall at the first read is measured again"},
        {2400000000u, 6, 2000000, 2400000000u, "three disturbed measurements in a row"},
        {400000u, 0, 0, 1000000u, "below half a MHz: never 0"},
        {1600000u, 0, 0, 2000000u, "1.6 MHz rounds to 2"},
    };
    for (const auto& c : cases) {
        // Resets stampReads too; left over from an earlier case, it would already exceed
        // stallFirstReads and no read would stall.
        g_sim = SIMULATED_CLOCKS{};
        g_sim.nowNs = int64_t{1} << 40;
        g_sim.rate = c.rate;
        g_sim.stallFirstReads = c.stalls;
        g_sim.stallNs = c.stallNs;
        // A frequency of 1,000,000,000 makes one simulated count one nanosecond.
        EXPECT_EQ(MeasureTimeStampRate(1000000000, SimCounter, SimStamp), c.expected) << c.what;
    }
}

TEST(ClockCalibration, MeasureRefusesMissingClocks)
{
    // A missing clock or a zero frequency gives 0, which stays distinct from a measured rate, as
    // even 0.4 MHz is reported as 1 MHz.
    EXPECT_EQ(MeasureTimeStampRate(1000000000, nullptr, SimStamp), 0u);
    EXPECT_EQ(MeasureTimeStampRate(1000000000, SimCounter, nullptr), 0u);
    EXPECT_EQ(MeasureTimeStampRate(0, SimCounter, SimStamp), 0u);
}

TEST(ClockCalibration, CounterToUnits)
{
    const int64_t f = TimerFrequency();
    // The counts are built from the real frequency f. With f = 10,000,000, the second case is
    // 15,000 counts, or 1.5 ms, and gives 1. The year's product with 1,000,000 is about 3.2e20,
    // past the 64-bit limit, although its result fits.
    struct {
        int64_t counts;
        int64_t unitsPerSecond;
        int64_t expected;
        const char* what;
    } cases[] = {
        {f, 1000, 1000, "one second in ms"},
        {f / 1000 * 1500 / 1000, 1000, 1, "1.5 ms truncates to 1"},
        {f / 1000 * 999 / 1000, 1000, 0, "under a millisecond"},
        {-2 * f, 1000000, -2000000, "negative span"},
        {f * 21600, 1000000, int64_t{21600} * 1000000, "six hours in us (64-bit product overflows)"},
        {f * 3600 * 24 * 365, 1000000, int64_t{3600} * 24 * 365 * 1000000, "a year in us"},
        {0, 1000000, 0, "nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CounterToUnits(c.counts, c.unitsPerSecond), c.expected) << c.what;
}

TEST(ClockCalibration, CounterToUnitsSaturates)
{
    const int64_t max = std::numeric_limits<int64_t>::max();
    // The true quotient lies far outside 64 bits, so the result is held at the limit on the side
    // of its sign.
    EXPECT_EQ(CounterToUnits(max, max), max);
    EXPECT_EQ(CounterToUnits(std::numeric_limits<int64_t>::min(), max), std::numeric_limits<int64_t>::min());
}

TEST(BusyWaitUntilTsc, ReturnsAtOnceForPastDeadlines)
{
    // The last deadline is read while the array is built, so it has been reached by the time of
    // the call.
    const uint64_t cases[] = {0, 1, platform::TimeStampCounter()};
    for (uint64_t deadline : cases) {
        const int64_t start = platform::PerformanceCounter();
        BusyWaitUntilTsc(deadline);
        // The bound is one second of counts: wide enough for a preempted thread, yet it fails if a
        // past deadline is waited for.
        EXPECT_LT(platform::PerformanceCounter() - start, TimerFrequency()) << "deadline " << deadline;
    }
}

TEST(BusyWaitUntilTsc, NeverReturnsBeforeTheDeadline)
{
    const uint64_t rate = GetClockCalibration().timeStampRate;
    for (uint64_t hundredths : {1u, 2u}) {
        // Waits of 10 and 20 ms; at 3 GHz the first is 30,000,000 ticks.
        const uint64_t deadline = platform::TimeStampCounter() + rate * hundredths / 100;
        BusyWaitUntilTsc(deadline);
        // Only an early return fails; how late the wait ends is left open.
        EXPECT_GE(platform::TimeStampCounter(), deadline) << hundredths << " hundredths";
    }
}

} // namespace
