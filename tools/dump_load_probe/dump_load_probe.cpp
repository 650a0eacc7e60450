// The dump load of a fresh process, for the dump benchmark: reads the dump
// file named on the command line into a new memory as the program reads its
// memory file at start (MemoryParseDump), then writes one line:
//   <1 when the file was read, else 0> <seconds> <resident kB before the
//   load> <peak resident kB> <resident kB after it> <minor page faults of
//   the load> <relations> <kB of the loaded memory's element records>
//   <seconds to touch fresh pages>
// The element records are the cells of the pools of the memory's tables:
// what the loaded memory holds whatever the load does, a floor of what it
// keeps. The last figure is the first touch, 4 kB page by 4 kB page, of a
// new block as large as the load's peak added: what the system alone takes
// to give the load its memory, measured once the load's figures are read.
// The process ends without freeing the memory, as nothing else runs here.
#include "memory/engine/dump_format.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "platform/large_block.h"

#include "peak_memory.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// kB of the element records of the memory's tables (cells of their types'
// pools, live ones only).
double ElementRecordsKb(MEMORY* memory)
{
    double bytes = 0.0;
    for (TYPE_TABLE* table : memory->tables)
        if (table && table->type && table->type->IsPooled())
            bytes += static_cast<double>(table->type->pool.cellSize) * table->type->pool.liveCount;
    return bytes / 1024.0;
}

// Seconds to write one byte in each 4 kB page of a new block of that many
// kB; -1 when the block was refused.
double FreshTouchSeconds(double kb)
{
    const size_t bytes = kb > 0 ? static_cast<size_t>(kb * 1024.0) : 0;
    if (bytes == 0)
        return 0.0;
    auto* block = static_cast<volatile uint8_t*>(
        platform::AllocLargeBlock(bytes, platform::LARGE_BLOCK_PAGES::kSmall));
    if (!block)
        return -1.0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < bytes; at += 4096)
        block[at] = 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::FreeLargeBlock(const_cast<uint8_t*>(block), bytes);
    return seconds;
}

} // namespace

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
    const double peak = PeakResidentKb();
    const double after = CurrentResidentKb();
    const double records = ElementRecordsKb(memory);
    const double touch = FreshTouchSeconds(peak - before);
    std::printf("%d %.6f %.0f %.0f %.0f %lld %d %.0f %.6f\n", read && result.source == DUMP_SOURCE_FILE ? 1 : 0,
                seconds, before, peak, after, faults, relations ? relations->elements.count : 0, records, touch);
    std::fflush(stdout);
    std::_Exit(0);
}
