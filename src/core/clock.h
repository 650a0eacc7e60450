// Clock calibration and precise waits.
//
// Durations everywhere are measured with the performance counter and divided
// by TimerFrequency(). Waits shorter than a system timer tick need a finer
// clock: the time-stamp counter, whose rate is measured against the
// performance counter once at start-up. A precise wait sleeps through most of
// its length on a slot event that a timer thread signals just before the
// deadline, and busy-waits the rest; a wait not longer than two timer periods
// only busy-waits.
//
// Every sleep of a precise wait is bounded by the waiter's own deadline, so a
// wait never depends on the timer thread to end: a lost wake-up (two waits
// sharing a slot) or a timer thread that is gone only costs spinning.
//
// Index of this file:
// [SECTION] Calibration
// [SECTION] Precise waits

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {
struct THREAD;
}

//-------------------------------------------------------------------------
// [SECTION] Calibration
//-------------------------------------------------------------------------

struct CLOCK_CALIBRATION {
    uint64_t timeStampRate;      // time-stamp-counter ticks per second, a whole number of MHz
    int64_t ticksPerTimerPeriod; // time-stamp-counter ticks in one system timer period
    uint32_t timerResolution;    // system timer period in 100 ns units
};

using COUNTER_READ = int64_t (*)();
using STAMP_READ = uint64_t (*)();

// The rate of stamp, in ticks per second rounded to whole MHz, measured
// against counter (frequency counts per second) over one hundredth of a
// second. Each stamp read is bracketed by two counter reads; a measurement
// whose reads were held up is repeated. Tests run it on simulated clocks.
// Returns 0 when a clock is missing or frequency is not positive.
uint64_t MeasureTimeStampRate(int64_t frequency, COUNTER_READ counter, STAMP_READ stamp);

// Measures the time-stamp counter against the performance counter over one
// hundredth of a second, sets the system timer to its finest period and
// derives the ticks per period. Takes about 10 ms.
CLOCK_CALIBRATION CalibrateClock();

// The process's calibration, measured once, at the first call.
const CLOCK_CALIBRATION& GetClockCalibration();

// Performance-counter counts per second, read once.
int64_t TimerFrequency();

// counts performance-counter counts expressed in units of 1/unitsPerSecond
// seconds, truncated toward zero. The product is formed in 128 bits: at a
// nanosecond counter a 64-bit counts x 1 000 000 overflows after five hours.
int64_t CounterToUnits(int64_t counts, int64_t unitsPerSecond);

// Spins until the time-stamp counter is at or past deadline.
void BusyWaitUntilTsc(uint64_t deadline);

//-------------------------------------------------------------------------
// [SECTION] Precise waits
//-------------------------------------------------------------------------

// Waits milliseconds (fractions allowed) on the process's PreciseWaiter, made
// with its timer thread on the first call; the timer thread is stopped at
// process exit. A NaN, negative or infinite length waits nothing.
void PreciseWait(float milliseconds);

class PreciseWaiter {
public:
    static constexpr int kSlotCount = 32;
    // The timer thread wakes a waiter this many time-stamp ticks before its
    // deadline; the waiter spins the rest.
    static constexpr uint64_t kWakeLeadTicks = 2400;

    // A waiter with its own slots; with startTimerThread false no thread ever
    // signals them (every slot wait then ends on its own bound). Null when
    // memory runs out. The timer thread keeps a reference of its own, so the
    // object outlives a thread that is slow to stop.
    static PreciseWaiter* Create(bool startTimerThread = true);

    // Stops the timer thread (waiting for it at most timeoutMs) and drops the
    // caller's reference. The waiter must no longer be in use.
    void Release(uint32_t timeoutMs = 1000);

    // Asks the timer thread to end and waits at most timeoutMs for it; true
    // when it has ended (or never ran). Waits still work afterwards, each
    // ending on its own bound.
    bool StopTimerThread(uint32_t timeoutMs);

    bool HasTimerThread() const { return timerThread_ != nullptr; }

    // Waits milliseconds. Returns the slot it slept on, or -1 when the wait
    // was short enough to busy-wait.
    int Wait(float milliseconds);

    // Hands out the next slot index, round-robin without a busy check: the
    // first call answers 0 and so does the 33rd.
    int NextSlot();

    // Whether a wait of milliseconds sleeps on a slot at the given timer
    // resolution (100 ns units): only when it lasts more than two periods.
    static bool TakesSlot(float milliseconds, uint32_t timerResolution);

private:
    // A manual-reset event whose wait is bounded in nanoseconds (a millisecond
    // bound is far too coarse for waits of one or two milliseconds).
    struct SLOT_EVENT {
        std::mutex mutex;
        std::condition_variable cond;
        bool set = false;

        void Set();
        void Reset();
        bool Wait(int64_t timeoutNs);
    };

    struct SLOT {
        std::atomic<uint64_t> deadline{0}; // time-stamp-counter value; 0 = free
        SLOT_EVENT event;
    };

    PreciseWaiter() = default;
    ~PreciseWaiter();
    PreciseWaiter(const PreciseWaiter&) = delete;
    PreciseWaiter& operator=(const PreciseWaiter&) = delete;

    void Unreference();
    static uint32_t TimerThread(uintptr_t waiter);
    void RunTimer();

    // Starts at -1 so that the first slot handed out is slot 0.
    std::atomic<int32_t> slotCounter_{-1};
    uint32_t timerThreadId_ = 0;
    platform::THREAD* timerThread_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> references_{1};
    SLOT slots_[kSlotCount];
};
