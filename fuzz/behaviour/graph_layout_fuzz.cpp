// Graph layout files under libFuzzer: any file in place of a graph's
// "GraphsData/<name>" (positions part, or history of steps) is read into
// the graph, or refused, without a read or write outside a buffer, and the
// graph then writes its layout again.
//
// One memory serves the inputs, as one viewer reads every graph of a run;
// an input whose steps changed the memory's elements has it made again, so
// that each input starts from the same memory.
#include "graph_memory.h"

#include <cstdint>
#include <memory>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static std::unique_ptr<GRAPH_MEMORY> fixture;
    static int64_t elements = 0;
    if (!fixture) {
        fixture.reset(new GRAPH_MEMORY);
        elements = fixture->ElementCount();
    }
    fuzz_support::ClearScratch();
    fuzz_support::WriteScratch("layout", data, size);
    CONCEPT_GRAPH* graph = fixture->NewGraph();
    {
        MEMORY_LOCK lock(&fixture->memory);
        CONCEPT_GRAPH::LoadPositions(graph);
        Check((graph->flags & kGraphRecentre) != 0);
        Check(CONCEPT_GRAPH::SavePositions(graph) == 1);
    }
    fixture->DestroyGraph();
    if (fixture->ElementCount() != elements)
        fixture.reset();
    return 0;
}
