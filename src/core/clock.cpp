// Clock calibration and precise waits on the platform clocks.
//
// Index of this file:
// [SECTION] Calibration
// [SECTION] Slot events
// [SECTION] Precise waiter
// [SECTION] Timer thread
// [SECTION] Process-wide waiter

#include "core/clock.h"

#include "core/thread_record.h"
#include "platform/clock.h"
#include "platform/thread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Calibration
//-------------------------------------------------------------------------

namespace {

constexpr uint64_t kOneMHz = 1000000;

// A calibration that measures 0 MHz, or whose reads were disturbed, is
// measured again, but not forever: after this many tries the least disturbed
// measurement is used, or 1 MHz when every one measured 0.
constexpr int kCalibrationAttempts = 100;

// A time-stamp read bracketed by two performance-counter reads. A thread
// preempted between reading one counter and the other would otherwise skew
// the rate by the whole delay (a 0.4 ms stall is 4 % of the 10 ms span, and
// every wait would end that much early); the bracket measures the stall.
struct CLOCK_SAMPLE {
    int64_t counter; // middle of the bracket
    uint64_t stamp;
    int64_t width; // counts between the two performance-counter reads
};

CLOCK_SAMPLE ReadClocks(COUNTER_READ counter, STAMP_READ stamp)
{
    const int64_t before = counter();
    const uint64_t value = stamp();
    const int64_t after = counter();
    return {before + (after - before) / 2, value, after - before};
}

} // namespace

uint64_t MeasureTimeStampRate(int64_t frequency, COUNTER_READ counter, STAMP_READ stamp)
{
    if (!counter || !stamp || frequency <= 0)
        return 0;
    const uint64_t f = static_cast<uint64_t>(frequency);
    uint64_t best = 0;
    int64_t bestWidth = 0;
    for (int attempt = 0; attempt < kCalibrationAttempts; ++attempt) {
        const CLOCK_SAMPLE s0 = ReadClocks(counter, stamp);
        int64_t c;
        do {
            c = counter();
        } while (c < s0.counter + frequency / 100);
        const CLOCK_SAMPLE s1 = ReadClocks(counter, stamp);
        const int64_t span = s1.counter - s0.counter;
        if (span <= 0)
            continue; // a counter slower than a hundred counts per second
        // 128 bits: a long stall must not wrap the product.
        const unsigned __int128 rate =
            static_cast<unsigned __int128>(s1.stamp - s0.stamp) * f / static_cast<uint64_t>(span);
        const uint64_t mhz = static_cast<uint64_t>((rate + kOneMHz / 2) / kOneMHz);
        if (mhz == 0)
            continue;
        const int64_t width = s0.width + s1.width;
        if (best == 0 || width < bestWidth) {
            best = mhz * kOneMHz;
            bestWidth = width;
        }
        // Undisturbed: the reads' uncertainty is below a twentieth of a
        // percent of the span, less than the rounding to whole MHz at 1 GHz.
        if (width <= span / 2000)
            break;
    }
    // A counter slower than half a MHz every time: the nearest rate that is not 0.
    return best != 0 ? best : kOneMHz;
}

CLOCK_CALIBRATION CalibrateClock()
{
    CLOCK_CALIBRATION c{};
    c.timeStampRate = MeasureTimeStampRate(TimerFrequency(), platform::PerformanceCounter, platform::TimeStampCounter);
    c.timerResolution = platform::SetFinestTimerResolution();
    c.ticksPerTimerPeriod =
        static_cast<int64_t>(static_cast<unsigned __int128>(c.timerResolution) * c.timeStampRate / 10000000u);
    return c;
}

const CLOCK_CALIBRATION& GetClockCalibration()
{
    // Measured at the first use, not at start-up: the measurement spins for
    // at least 10 ms, which every process would pay whether it times
    // anything or not.
    static const CLOCK_CALIBRATION calibration = CalibrateClock();
    return calibration;
}

int64_t TimerFrequency()
{
    static const int64_t frequency = platform::PerformanceFrequency();
    return frequency;
}

int64_t CounterToUnits(int64_t counts, int64_t unitsPerSecond)
{
    const __int128 units = static_cast<__int128>(counts) * unitsPerSecond / TimerFrequency();
    if (units > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (units < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(units);
}

void BusyWaitUntilTsc(uint64_t deadline)
{
    while (platform::TimeStampCounter() < deadline) {
    }
}

//-------------------------------------------------------------------------
// [SECTION] Slot events
//-------------------------------------------------------------------------

void PreciseWaiter::SLOT_EVENT::Set()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        set = true;
    }
    cond.notify_all();
}

void PreciseWaiter::SLOT_EVENT::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    set = false;
}

bool PreciseWaiter::SLOT_EVENT::Wait(int64_t timeoutNs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return cond.wait_for(lock, std::chrono::nanoseconds(timeoutNs), [this] { return set; });
}

//-------------------------------------------------------------------------
// [SECTION] Precise waiter
//-------------------------------------------------------------------------

namespace {

// One sleep of a slot wait lasts at most this long (the wait then sleeps
// again); it keeps the nanosecond bound far from the clock's limits.
constexpr int64_t kLongestSleepNs = int64_t{3600} * 1000000000;

uint64_t DeadlineAfter(uint64_t now, double milliseconds, uint64_t rate)
{
    const double ticks = milliseconds * static_cast<double>(rate) / 1000.0;
    const double room = static_cast<double>(std::numeric_limits<uint64_t>::max() - now);
    if (ticks >= room)
        return std::numeric_limits<uint64_t>::max();
    return now + static_cast<uint64_t>(ticks);
}

int64_t TicksToNanoseconds(uint64_t ticks, uint64_t rate)
{
    const double ns = static_cast<double>(ticks) * 1e9 / static_cast<double>(rate);
    return ns >= static_cast<double>(kLongestSleepNs) ? kLongestSleepNs : static_cast<int64_t>(ns);
}

} // namespace

PreciseWaiter* PreciseWaiter::Create(bool startTimerThread)
{
    PreciseWaiter* waiter = new (std::nothrow) PreciseWaiter;
    if (!waiter || !startTimerThread)
        return waiter;

    waiter->references_.fetch_add(1); // the timer thread's
    THREAD_RECORD_t start{kThreadIdNotFilled, nullptr, nullptr, reinterpret_cast<uintptr_t>(waiter), nullptr,
                          &PreciseWaiter::TimerThread};
    if (StartNamedThread(&start)) {
        waiter->timerThreadId_ = start.threadId;
        waiter->timerThread_ = start.handle;
    } else {
        waiter->references_.fetch_sub(1); // no thread: every wait ends on its own bound
    }
    return waiter;
}

PreciseWaiter::~PreciseWaiter()
{
    if (timerThread_)
        platform::Release(timerThread_);
}

void PreciseWaiter::Unreference()
{
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void PreciseWaiter::Release(uint32_t timeoutMs)
{
    StopTimerThread(timeoutMs);
    Unreference();
}

bool PreciseWaiter::StopTimerThread(uint32_t timeoutMs)
{
    stop_.store(true, std::memory_order_release);
    return !timerThread_ || platform::WaitThread(timerThread_, timeoutMs);
}

bool PreciseWaiter::TakesSlot(float milliseconds, uint32_t timerResolution)
{
    // The wait in 100 ns units against two timer periods; NaN compares false.
    // In single precision like the length itself, so that a length written
    // as 0.4 counts as 4000 units and not as 4000.00006.
    const float units = milliseconds * 10000.0f;
    return static_cast<double>(units) > 2.0 * timerResolution;
}

int PreciseWaiter::NextSlot()
{
    // The counter wraps through the negative numbers; as unsigned the
    // remainder stays round-robin across the wrap (2^32 is a multiple of 32).
    const int32_t n = slotCounter_.fetch_add(1, std::memory_order_relaxed) + 1;
    return static_cast<int>(static_cast<uint32_t>(n) % kSlotCount);
}

int PreciseWaiter::Wait(float milliseconds)
{
    const CLOCK_CALIBRATION& clock = GetClockCalibration();
    const uint64_t now = platform::TimeStampCounter();
    // A NaN, negative or infinite length would make the deadline undefined.
    const bool usable = std::isfinite(milliseconds) && milliseconds > 0.0f;
    const uint64_t deadline = usable ? DeadlineAfter(now, milliseconds, clock.timeStampRate) : now;

    if (!usable || !TakesSlot(milliseconds, clock.timerResolution)) {
        BusyWaitUntilTsc(deadline);
        return -1;
    }

    const int index = NextSlot();
    SLOT& slot = slots_[index];
    slot.deadline.store(deadline, std::memory_order_release);
    for (;;) {
        const uint64_t t = platform::TimeStampCounter();
        if (t >= deadline || deadline - t <= kWakeLeadTicks)
            break;
        // Bounded by our own wake-up point: the timer thread may never come.
        const bool woken = slot.event.Wait(TicksToNanoseconds(deadline - kWakeLeadTicks - t, clock.timeStampRate));
        if (!woken)
            continue;
        slot.event.Reset();
        const uint64_t after = platform::TimeStampCounter();
        if (after < deadline && deadline - after > kWakeLeadTicks) {
            // Woken for another wait that shares this slot, or by a signal left
            // from an earlier one: take the slot back if it is free.
            uint64_t expected = 0;
            slot.deadline.compare_exchange_strong(expected, deadline, std::memory_order_acq_rel);
        }
    }
    BusyWaitUntilTsc(deadline);
    // Free the slot unless a later wait sharing it has stored its own deadline.
    uint64_t mine = deadline;
    slot.deadline.compare_exchange_strong(mine, 0, std::memory_order_acq_rel);
    return index;
}

//-------------------------------------------------------------------------
// [SECTION] Timer thread
//-------------------------------------------------------------------------

uint32_t PreciseWaiter::TimerThread(uintptr_t waiter)
{
    PreciseWaiter* self = reinterpret_cast<PreciseWaiter*>(waiter);
    self->RunTimer();
    self->Unreference();
    return 0;
}

void PreciseWaiter::RunTimer()
{
    // Refused without privileges: the thread then runs at normal priority.
    platform::RaiseTimerThreadPriority();
    const CLOCK_CALIBRATION& clock = GetClockCalibration();
    const uint64_t reach = static_cast<uint64_t>(1.5 * static_cast<double>(clock.ticksPerTimerPeriod));

    struct DUE {
        uint64_t deadline;
        int slot;
    };
    DUE due[kSlotCount];

    while (!stop_.load(std::memory_order_acquire)) {
        if (!platform::WaitForTimerTick())
            return; // no timer left: waits end on their own bounds
        while (!stop_.load(std::memory_order_acquire)) {
            const uint64_t horizon = platform::TimeStampCounter() + reach;
            int count = 0;
            for (int i = 0; i < kSlotCount; ++i) {
                const uint64_t d = slots_[i].deadline.load(std::memory_order_acquire);
                if (d != 0 && d < horizon)
                    due[count++] = {d, i};
            }
            if (count == 0)
                break;
            std::sort(due, due + count, [](const DUE& a, const DUE& b) { return a.deadline < b.deadline; });
            const DUE& first = due[0];
            BusyWaitUntilTsc(first.deadline > kWakeLeadTicks ? first.deadline - kWakeLeadTicks : 0);
            // Signal only the wait the deadline belongs to: a slot that changed
            // meanwhile is collected again with its new deadline.
            uint64_t expected = first.deadline;
            if (slots_[first.slot].deadline.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
                slots_[first.slot].event.Set();
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Process-wide waiter
//-------------------------------------------------------------------------

namespace {

// How long process exit waits for the timer thread; it ends within a tick.
constexpr uint32_t kTimerStopTimeoutMs = 1000;

PreciseWaiter* ProcessWaiter();

// The waiter itself is never freed: a thread still waiting while the process
// ends keeps working on it (its waits end on their own bounds).
void StopProcessTimerThread()
{
    if (PreciseWaiter* waiter = ProcessWaiter())
        waiter->StopTimerThread(kTimerStopTimeoutMs);
}

PreciseWaiter* ProcessWaiter()
{
    static PreciseWaiter* const waiter = [] {
        PreciseWaiter* w = PreciseWaiter::Create(true);
        if (w)
            std::atexit(StopProcessTimerThread);
        return w;
    }();
    return waiter;
}

} // namespace

void PreciseWait(float milliseconds)
{
    if (PreciseWaiter* waiter = ProcessWaiter()) {
        waiter->Wait(milliseconds);
        return;
    }
    // Out of memory for the waiter: spin the whole wait.
    const uint64_t now = platform::TimeStampCounter();
    const bool usable = std::isfinite(milliseconds) && milliseconds > 0.0f;
    BusyWaitUntilTsc(usable ? DeadlineAfter(now, milliseconds, GetClockCalibration().timeStampRate) : now);
}
