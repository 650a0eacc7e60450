// Memory of another process as the kernel counts it, for the benchmarks that
// measure a running program: its private dirty pages and high-water mark
// (/proc/<pid>/smaps_rollup and status, cheap enough to read every few
// milliseconds), and the private dirty pages of its mappings sorted by what
// they hold (/proc/<pid>/smaps, read once: the kernel walks every page).
#pragma once

#include "peak_memory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace process_memory {

// One reading of smaps_rollup and status, in kB; both 0 when the process is
// gone (a zombie has no memory left to read).
struct MEMORY_SAMPLE {
    long long privateDirtyKb = 0;
    long long highWaterKb = 0; // VmHWM: the resident peak the kernel kept
};

// A kB field of a /proc file; 0 when it cannot be read.
inline long long ReadKbField(const std::string& path, const char* field)
{
    const double kb = ProcFieldKb(path.c_str(), field);
    return kb < 0 ? 0 : static_cast<long long>(kb);
}

inline MEMORY_SAMPLE SampleMemory(long pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    return {ReadKbField(proc + "/smaps_rollup", "Private_Dirty:"), ReadKbField(proc + "/status", "VmHWM:")};
}

// Private dirty kB of a process's mappings by kind.
struct MAPPING_SHARES {
    long long heapKb = 0;      // [heap]: the C library's main arena
    long long anonymousKb = 0; // mappings with no name: other arenas, large blocks, JIT code, a library's .bss
    long long stackKb = 0;     // [stack] and thread stacks the kernel names
    long long driverFilesKb = 0; // file mappings of the window system, SDL and the OpenGL driver (LLVM included)
    long long otherFilesKb = 0;  // any other file mapping (our program, the C and C++ libraries)
};

// True for a library of the OpenGL driver or of what it stands on: the X
// client libraries, SDL, Mesa's loaders and drivers, LLVM and its support
// libraries.
inline bool IsDriverLibrary(const char* path)
{
    static const char* const kNames[] = {"libGL",   "libEGL",  "libgbm",    "libglapi", "_dri.so", "libgallium",
                                         "libLLVM", "libdrm",  "libX",      "libxcb",   "libxshmfence",
                                         "libSDL2", "libvulkan", "libsensors", "libelf", "libz3", "libedit",
                                         "libffi",  "libtinfo", "libxml2",  "libwayland"};
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    for (const char* known : kNames)
        if (std::strstr(name, known))
            return true;
    return false;
}

inline MAPPING_SHARES ReadMappingShares(long pid)
{
    MAPPING_SHARES shares;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/smaps").c_str(), "r");
    if (!file)
        return shares;
    long long* current = &shares.anonymousKb;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long from = 0, to = 0;
        char perms[8] = {};
        int nameAt = 0;
        // A mapping's header: "from-to perms offset dev inode [name]".
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &from, &to, perms, &nameAt) == 3 && nameAt > 0) {
            char* name = line + nameAt;
            name[std::strcspn(name, "\n")] = '\0';
            if (!*name)
                current = &shares.anonymousKb;
            else if (std::strcmp(name, "[heap]") == 0)
                current = &shares.heapKb;
            else if (std::strncmp(name, "[stack", 6) == 0)
                current = &shares.stackKb;
            else if (name[0] == '[')
                current = &shares.anonymousKb;
            else if (IsDriverLibrary(name))
                current = &shares.driverFilesKb;
            else
                current = &shares.otherFilesKb;
            continue;
        }
        long long kb = 0;
        if (std::sscanf(line, "Private_Dirty: %lld", &kb) == 1)
            *current += kb;
    }
    std::fclose(file);
    return shares;
}

} // namespace process_memory
