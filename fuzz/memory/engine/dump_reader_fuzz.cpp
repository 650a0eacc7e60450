// Fuzz target of the memory dump reader: each input is read as a dump into a
// fresh memory (under its lock), the memory is written back as a dump, and
// the memory is released.
#include "core/log.h"
#include "memory/engine/dump_format.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "platform/debug_output.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void Quiet(const char* text)
{
    (void)text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    // Dropped records are logged: millions of lines would slow the run down.
    SetLogSink(Quiet);
    platform::SetDebugOutputSink(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MEMORY memory;
    {
        MEMORY_LOCK lock(&memory);
        if (ParseDumpText(&memory, reinterpret_cast<const char*>(data), size, GetProcessDumpConfig())) {
            if (std::FILE* sink = std::fopen("/dev/null", "wb")) {
                WriteDumpToFile(&memory, sink, GetProcessDumpConfig());
                std::fclose(sink);
            }
        }
    }
    return 0;
}
