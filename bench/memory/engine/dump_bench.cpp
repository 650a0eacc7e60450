// Memory dump speed: saving and loading a memory of 100,000 named concepts
// and 500,000 relations (bytes per second of dump text) and the peak resident
// memory of each (VmHWM, reset before the benchmark where the kernel allows).
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kConcepts = 100000;
constexpr int32_t kRelations = 500000;
constexpr int32_t kLinks = 50;

// The memory every benchmark saves, built once.
MEMORY* SampleMemory()
{
    static MEMORY* memory = [] {
        auto* m = new MEMORY();
        MEMORY_LOCK lock(m);
        TYPE_TABLE* concepts = m->GetTableFor(StaticType(ST_CONCEPT));
        TYPE_TABLE* relations = m->GetTableFor(StaticType(ST_RELATION));
        std::unique_ptr<CONCEPT*[]> nodes(new CONCEPT*[kConcepts]);
        for (int32_t i = 0; i < kConcepts; ++i) {
            CONCEPT* c = CONCEPT::Create(m);
            concepts->GetIdIndex()->Insert(c, &c->id, -1);
            c->SetName("concept_%d", i);
            c->conceptFlags = i < kLinks ? 0x20 : 0;
            nodes[i] = c;
        }
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int32_t i = 0; i < kRelations; ++i) {
            CONCEPT* s = nodes[kLinks + next() % (kConcepts - kLinks)];
            CONCEPT* l = nodes[next() % kLinks];
            CONCEPT* t = nodes[kLinks + next() % (kConcepts - kLinks)];
            CONCEPT* p = (i % 5 == 0) ? nodes[kLinks + next() % (kConcepts - kLinks)] : nullptr;
            RELATION_DATA_t record(s, l, t, p, (i % 3 == 0) ? 0.5f : 1.0f, 0);
            if (RELATION* r = m->NewRelation(record, 0x80))
                relations->GetIdIndex()->Insert(r, &r->id, -1);
        }
        return m;
    }();
    return memory;
}

std::string SampleText()
{
    static const std::string text = [] {
        char* data = nullptr;
        size_t size = 0;
        std::FILE* stream = open_memstream(&data, &size);
        WriteDumpToFile(SampleMemory(), stream, GetProcessDumpConfig());
        std::fclose(stream);
        std::string copy(data, size);
        std::free(data);
        return copy;
    }();
    return text;
}

void BM_DumpSave(benchmark::State& state)
{
    MEMORY* memory = SampleMemory();
    const std::string path = "/tmp/brevanta_dump_bench.json";
    ResetPeakResident();
    size_t bytes = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot write the dump file");
            return;
        }
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
        if (!WriteDumpToFile(memory, file, GetProcessDumpConfig()))
            state.SkipWithError("write failed");
        bytes = static_cast<size_t>(std::ftell(file));
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["dump_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = (PeakResidentKb() / 1024.0);
}
BENCHMARK(BM_DumpSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DumpLoad(benchmark::State& state)
{
    const std::string text = SampleText();
    ResetPeakResident();
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* memory = new MEMORY();
        state.ResumeTiming();
        {
            MEMORY_LOCK lock(memory);
            if (!ParseDumpText(memory, text.data(), text.size(), GetProcessDumpConfig()))
                state.SkipWithError("the dump did not parse");
        }
        state.PauseTiming();
        const double now = (PeakResidentKb() / 1024.0);
        if (now > peak)
            peak = now;
        TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
        state.counters["relations"] = relations ? relations->elements.count : 0;
        delete memory;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["dump_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_DumpLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
