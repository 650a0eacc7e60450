// Peak and current resident memory of a benchmark process (VmHWM, VmRSS),
// read from /proc/self/status, the peak's reset before a measurement, and the
// process's minor page faults (/proc/self/stat).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The kB figure of a "Field:" line of a /proc file (status, smaps_rollup);
// -1 when the file or the line is missing.
inline double ProcFieldKb(const char* path, const char* field)
{
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return -1.0;
    const size_t length = std::strlen(field);
    char line[256];
    double kb = -1.0;
    while (std::fgets(line, sizeof(line), f))
        if (std::strncmp(line, field, length) == 0)
            kb = std::atof(line + length);
    std::fclose(f);
    return kb;
}

// A "Vm...:" line of /proc/self/status in kB; -1 when unknown.
inline double StatusFieldKb(const char* field)
{
    return ProcFieldKb("/proc/self/status", field);
}

// Peak resident memory of the process in kB; -1 when unknown.
inline double PeakResidentKb()
{
    return StatusFieldKb("VmHWM:");
}

// Resident memory of the process now in kB (VmRSS); -1 when unknown.
inline double CurrentResidentKb()
{
    return StatusFieldKb("VmRSS:");
}

// Resets the peak to the current resident size (Linux 4.0 and later; nothing
// where the system does not allow it).
inline void ResetPeakResident()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Minor page faults of the process so far, every thread's (the tenth field
// of /proc/self/stat); -1 when unknown. A fault is the first touch of a
// fresh page: on a virtual machine it can cost as much as the work that
// touched it.
inline long long MinorPageFaults()
{
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char line[1024];
    const bool read = std::fgets(line, sizeof(line), f) != nullptr;
    std::fclose(f);
    // The name (field 2) may hold spaces and parentheses: the fields after
    // it start past its last closing parenthesis, with field 3.
    const char* rest = read ? std::strrchr(line, ')') : nullptr;
    if (!rest)
        return -1;
    rest += 1;
    for (int field = 3; field < 10; ++field) {
        rest = std::strchr(rest + 1, ' ');
        if (!rest)
            return -1;
    }
    return std::atoll(rest + 1);
}
