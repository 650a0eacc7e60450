// The vote cache under libFuzzer: any file in its place is read into graphs
// that pass a graph's checks, or into fewer; what was read is written and
// read back the same, whole, with nothing left out.
#include "../fuzz_support.h"
#include "voting/accumulation_graph.h"
#include "voting/vote_record.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using fuzz_support::Check;

namespace {

bool SameGraph(const ACCUMULATION_GRAPH* a, const ACCUMULATION_GRAPH* b)
{
    if (a->points.count != b->points.count || a->shown != b->shown || a->rule != b->rule ||
        a->timeStamp != b->timeStamp || std::strcmp(a->name.c_str(), b->name.c_str()) != 0 ||
        std::strcmp(a->description.c_str(), b->description.c_str()) != 0)
        return false;
    // "%g" keeps six digits: a value comes back within that precision.
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::fmax(std::fabs(x), 1.0f); };
    if (!close(a->averageWelfare, b->averageWelfare))
        return false;
    for (int32_t i = 0; i < a->points.count; ++i)
        if (!close(a->points[i], b->points[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    ACCUMULATION_LISTS read;
    ACCUMULATION_CACHE_REPORT report;
    ReadAccumulationCacheText(&read, reinterpret_cast<const char*>(data), size, &report);
    Check(report.read == read.graphs.count);
    for (const ACCUMULATION_GRAPH* graph : read.graphs) {
        Check(graph->points.count <= kWelfareBinCount);
        Check(std::isfinite(graph->averageWelfare));
        for (float value : graph->points)
            Check(std::isfinite(value));
        Check((graph->shown != 0) == (read.shown.IndexOf(const_cast<ACCUMULATION_GRAPH*>(graph)) >= 0));
    }

    char* text = nullptr;
    size_t length = 0;
    std::FILE* stream = open_memstream(&text, &length);
    Check(stream != nullptr);
    Check(WriteAccumulationCache(read, stream) == 1);
    std::fclose(stream);
    ACCUMULATION_LISTS again;
    ACCUMULATION_CACHE_REPORT second;
    ReadAccumulationCacheText(&again, text, length, &second);
    std::free(text);
    Check(second.damaged == 0 && second.dropped == 0);
    Check(again.graphs.count == read.graphs.count);
    for (int32_t i = 0; i < read.graphs.count; ++i)
        Check(SameGraph(read.graphs[i], again.graphs[i]));
    return 0;
}
