// Helpers shared by the fuzz programs: the abort that reports a broken
// invariant, a scratch file for the parsers that read from a path, and the
// start of every program that includes this file, which silences the logs.
// Include it in one file of a program: it defines LLVMFuzzerInitialize.
#pragma once

#include "core/log.h"
#include "platform/debug_output.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fuzz_support {

// A broken invariant: libFuzzer keeps the input that caused it.
inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

inline void Quiet(const char*) {}

// Dropped records and refused files are logged: millions of lines would slow
// the run down.
inline void SilenceLogs()
{
    SetLogSink(Quiet);
    platform::SetDebugOutputSink(Quiet);
}

// A private folder of the process (in memory when /dev/shm exists), made at
// the first call and removed with its files when the process ends; files
// written there hold the inputs of path-based parsers.
struct SCRATCH_FOLDER {
    std::string path;
    SCRATCH_FOLDER()
    {
        path = access("/dev/shm", W_OK) == 0 ? "/dev/shm/brevanta-fuzz-XXXXXX" : "/tmp/brevanta-fuzz-XXXXXX";
        if (!mkdtemp(path.data()))
            std::abort();
    }
    ~SCRATCH_FOLDER()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& ScratchFolder()
{
    static const SCRATCH_FOLDER folder;
    return folder.path;
}

// Removes every file of the scratch folder: a program whose reader sets a
// damaged file aside, or whose writer leaves one beside its target, starts
// each input from an empty folder.
inline void ClearScratch()
{
    // Listed first, removed after: a folder's listing is not walked while
    // it changes.
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ignored))
        entries.push_back(entry.path());
    for (const auto& path : entries)
        std::filesystem::remove_all(path, ignored);
}

// Writes size bytes to the scratch file name and answers its path.
inline std::string WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    std::string path = ScratchFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    if (size)
        Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    return path;
}

} // namespace fuzz_support

// Every program starts with silenced logs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::SilenceLogs();
    return 0;
}
