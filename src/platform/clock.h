// Platform clocks: the performance counter, the time-stamp counter, the
// system timer's tick and the timer thread's priority.
//
// Linux has one clock fit for all of these: the monotonic clock. It stands in
// for the performance counter (counts are nanoseconds, so the frequency is
// 1 000 000 000) and for the processor's time-stamp counter as well, which
// keeps every core, every virtual machine and every frequency step on one
// time base; the calibration above this layer still measures its rate.
#pragma once

#include <cstdint>

namespace platform {

// Monotonic counter in counts of 1/PerformanceFrequency() seconds; never
// goes back and never stops while the machine sleeps.
int64_t PerformanceCounter();

// Counts of PerformanceCounter per second (constant for the process's life).
int64_t PerformanceFrequency();

// The counter that precise waits spin on; its rate is measured, not assumed.
uint64_t TimeStampCounter();

// Sets the system timer to its finest period and returns that period in
// 100 ns units. Linux high-resolution timers have no settable period, so this
// is the period of WaitForTimerTick: 0.5 ms (5000), short enough that a timer
// thread woken at every tick wakes well inside a 1.5-period horizon, long
// enough that the wake-ups cost little.
uint32_t SetFinestTimerResolution();

// Sleeps until the next tick of the system timer (ticks fall on multiples of
// the period returned by SetFinestTimerResolution). Returns false when the
// system refuses the sleep; the caller then has no timer left.
bool WaitForTimerTick();

// Raises the calling thread to the highest priority short of real-time
// scheduling, the equivalent of a time-critical thread in a normal process,
// and narrows its timer slack. Linux grants this only to privileged processes:
// a refusal is ignored (the thread runs at normal priority) and false returned.
bool RaiseTimerThreadPriority();

} // namespace platform
