// The dump load of a fresh process, for the dump benchmark: reads the dump
// file named on the command line into a new memory as the program reads its
// memory file at start (MemoryParseDump), then writes one line:
//   <1 when the file was read, else 0> <seconds> <resident kB before the
//   load> <peak resident kB> <resident kB after it> <minor page faults of
//   the load> <relations>
// The process ends without freeing the memory, as nothing else runs here.
#include "memory/engine/dump_format.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include "peak_memory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s dump-file\n", argv[0]);
        return 2;
    }
    auto* memory = new MEMORY();
    const double before = CurrentResidentKb();
    const long long faultsBefore = MinorPageFaults();
    const auto start = std::chrono::steady_clock::now();
    DUMP_PARSE_RESULT result;
    int32_t read = 0;
    {
        MEMORY_LOCK lock(memory);
        read = MemoryParseDump(memory, argv[1], GetProcessDumpConfig(), &result);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long faults = MinorPageFaults() - faultsBefore;
    TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
    std::printf("%d %.6f %.0f %.0f %.0f %lld %d\n", read && result.source == DUMP_SOURCE_FILE ? 1 : 0, seconds,
                before, PeakResidentKb(), CurrentResidentKb(), faults, relations ? relations->elements.count : 0);
    std::fflush(stdout);
    std::_Exit(0);
}
