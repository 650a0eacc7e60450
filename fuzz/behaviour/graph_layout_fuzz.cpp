// Graph layout files under libFuzzer: any file in place of a graph's
// "GraphsData/<name>" (positions part, or history of steps) is read into
// the graph, or refused, without a read or write outside a buffer, and the
// graph then writes its layout again.
//
// One memory serves the inputs, as one viewer reads every graph of a run. A
// layout never changes the memory it shows: after each input the memory
// holds the same elements, at the same places, with the same ids, or the
// run stops there.
#include "graph_memory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static std::unique_ptr<GRAPH_MEMORY> fixture;
    static std::vector<GRAPH_MEMORY::ELEMENT_IDENTITY> identities;
    if (!fixture) {
        fixture.reset(new GRAPH_MEMORY);
        identities = fixture->Identities();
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
    const std::vector<GRAPH_MEMORY::ELEMENT_IDENTITY> after = fixture->Identities();
    Check(after.size() == identities.size());
    Check(after == identities);
    return 0;
}
