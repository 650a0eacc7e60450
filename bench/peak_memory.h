// Peak and current resident memory of a benchmark process (VmHWM, VmRSS),
// read from /proc/self/status, and the peak's reset before a measurement.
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
