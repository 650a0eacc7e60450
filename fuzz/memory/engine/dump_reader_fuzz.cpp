// Fuzz target of the memory dump reader: each input is read as a dump into a
// fresh memory (under its lock), the memory is written back as a dump, and
// the memory is released.
#include "../../fuzz_support.h"
#include "memory/engine/dump_format.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    MEMORY memory;
    {
        MEMORY_LOCK lock(&memory);
        if (ParseDumpText(&memory, reinterpret_cast<const char*>(data), size, GetProcessDumpConfig()) && sink)
            WriteDumpToFile(&memory, sink, GetProcessDumpConfig());
    }
    return 0;
}
