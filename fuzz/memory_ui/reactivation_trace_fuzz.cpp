// Reactivation traces under libFuzzer: any file in place of a
// ".reac.hjson" trace replays into a small memory (a cat that likes milk
// and fish, a fish that likes milk) without a read or write outside a
// buffer; the replayed record is written, and the file written replays
// into no more events than were read.
#include "../fuzz_support.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory_ui/reactivation_monitor.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

namespace {

struct TRACE_MEMORY {
    MEMORY memory;

    TRACE_MEMORY()
    {
        MEMORY_LOCK lock(&memory);
        CONCEPT* cat = memory.CreateConcept(nullptr, "cat", 0, 1.0f);
        CONCEPT* likes = memory.CreateConcept(nullptr, "likes", 0, 1.0f);
        CONCEPT* milk = memory.CreateConcept(nullptr, "milk", 0, 1.0f);
        CONCEPT* fish = memory.CreateConcept(nullptr, "fish", 0, 1.0f);
        memory.NewRelation(RELATION_DATA_t(cat, likes, milk, nullptr, 1.0f, 0), 0);
        memory.NewRelation(RELATION_DATA_t(cat, likes, fish, nullptr, 0.5f, 0), 0);
        memory.NewRelation(RELATION_DATA_t(fish, likes, milk, nullptr, 0.25f, 0), 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    fuzz_support::ClearScratch();
    const std::string path = fuzz_support::WriteScratch("Trace.reac.hjson", data, size);
    TRACE_MEMORY fixture;
    REACTIVATION_MONITOR monitor(&fixture.memory);
    if (!monitor.LoadTraces(path.c_str(), 0, 1))
        return 0;
    const std::string again = fuzz_support::ScratchFolder() + "/again.reac.hjson";
    Check(monitor.SaveTracesTo(again.c_str(), monitor.loaded));
    REACTIVATION_MONITOR replayed(&fixture.memory);
    Check(replayed.LoadTraces(again.c_str(), 0, 1) == 1);
    Check(replayed.loaded.EventCount() <= monitor.loaded.EventCount());
    return 0;
}
