// The share of one core this process uses: its user and system time
// (getrusage) over a stretch of wall time, and a bounded wait. For the
// benchmarks of idle windows, which must stay close to zero.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <thread>

inline double ProcessCpuSeconds()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Share of one core used by the process over seconds of wall time.
inline double MeasureCoreShare(double seconds)
{
    const double c0 = ProcessCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    return (ProcessCpuSeconds() - c0) / wall;
}

// Waits (bounded) until done says so.
template <typename DONE>
bool WaitUntil(DONE done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
