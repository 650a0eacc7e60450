// Memory dump speed: saving a memory of 100,000 named concepts and 500,000
// relations, and loading dumps of 50,000, 250,000, 500,000 and 1,000,000
// relations (one named concept per five relations: about 3.7, 18, 37 and
// 75 MB of text), in bytes per second of dump text. Each run reports the
// process's peak
// resident memory (VmHWM, reset before the benchmark where the kernel
// allows) and, for a load, how far above its start the load went, as a
// multiple of the text (peak_over_text), beside what the loaded memory itself
// still holds once the load is over (kept_over_text): the time per byte and
// those multiples must not grow with the dump. The CI's short pass loads the smallest dump.
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include "bench_sizes.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

constexpr int32_t kLinks = 50;

// A memory of relations / 5 named concepts (the first kLinks are links) and
// the relations between them.
MEMORY* MakeSampleMemory(int32_t relationCount)
{
    const int32_t conceptCount = relationCount / 5;
    auto* m = new MEMORY();
    MEMORY_LOCK lock(m);
    TYPE_TABLE* concepts = m->GetTableFor(StaticType(ST_CONCEPT));
    TYPE_TABLE* relations = m->GetTableFor(StaticType(ST_RELATION));
    std::unique_ptr<CONCEPT*[]> nodes(new CONCEPT*[static_cast<size_t>(conceptCount)]);
    for (int32_t i = 0; i < conceptCount; ++i) {
        CONCEPT* c = CONCEPT::Create(m);
        concepts->GetIdIndex()->Insert(c, &c->id, -1);
        c->SetName("concept_%d", i);
        c->conceptFlags = i < kLinks ? 0x20 : 0;
        nodes[static_cast<size_t>(i)] = c;
    }
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const uint32_t others = static_cast<uint32_t>(conceptCount - kLinks);
    for (int32_t i = 0; i < relationCount; ++i) {
        CONCEPT* s = nodes[kLinks + next() % others];
        CONCEPT* l = nodes[next() % kLinks];
        CONCEPT* t = nodes[kLinks + next() % others];
        CONCEPT* p = (i % 5 == 0) ? nodes[kLinks + next() % others] : nullptr;
        RELATION_DATA_t record(s, l, t, p, (i % 3 == 0) ? 0.5f : 1.0f, 0);
        if (RELATION* r = m->NewRelation(record, 0x80))
            relations->GetIdIndex()->Insert(r, &r->id, -1);
    }
    return m;
}

// The dump text of a sample memory, made once per size; the memory itself is
// gone before any load, so that only the text stays resident.
const std::string& SampleText(int32_t relationCount)
{
    static std::map<int32_t, std::string> texts;
    std::string& text = texts[relationCount];
    if (text.empty()) {
        MEMORY* memory = MakeSampleMemory(relationCount);
        char* data = nullptr;
        size_t size = 0;
        std::FILE* stream = open_memstream(&data, &size);
        WriteDumpToFile(memory, stream, GetProcessDumpConfig());
        std::fclose(stream);
        text.assign(data, size);
        std::free(data);
        delete memory;
    }
    return text;
}

void BM_DumpSave(benchmark::State& state)
{
    std::unique_ptr<MEMORY> memory(MakeSampleMemory(500000));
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
        if (!WriteDumpToFile(memory.get(), file, GetProcessDumpConfig()))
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
    const std::string& text = SampleText(static_cast<int32_t>(state.range(0)));
    double peak = 0.0;
    double overText = 0.0;
    double keptOverText = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* memory = new MEMORY();
        // Heap pages freed earlier (the sample memory, the last load) go back
        // to the system first: a load in a fresh process finds none.
        malloc_trim(0);
        ResetPeakResident();
        const double before = CurrentResidentKb();
        state.ResumeTiming();
        {
            MEMORY_LOCK lock(memory);
            if (!ParseDumpText(memory, text.data(), text.size(), GetProcessDumpConfig()))
                state.SkipWithError("the dump did not parse");
        }
        state.PauseTiming();
        const double now = PeakResidentKb();
        const double kept = (CurrentResidentKb() - before) * 1024.0 / static_cast<double>(text.size());
        if (kept > keptOverText)
            keptOverText = kept;
        if (now > peak)
            peak = now;
        const double growth = (now - before) * 1024.0 / static_cast<double>(text.size());
        if (growth > overText)
            overText = growth;
        TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
        state.counters["relations"] = relations ? relations->elements.count : 0;
        delete memory;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["dump_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak / 1024.0;
    state.counters["peak_over_text"] = overText;
    state.counters["kept_over_text"] = keptOverText;
}
BENCHMARK(BM_DumpLoad)
    ->Apply([](benchmark::internal::Benchmark* b) { BenchSizes(b, {50000, 250000, 500000, 1000000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
