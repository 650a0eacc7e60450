// Relaxed JSON reader: parsing throughput in bytes per second on a 16 MB
// document shaped like the memory dump, beside RapidJSON on the same text,
// both ways: each reader with memory made for each parse (fresh) and each
// with memory kept from a parse before the measurement (reused). Both parse
// a fresh copy of the text in place every time, and run for at least two
// seconds.
//
// Page policy: in the fresh runs both readers take the text's copy and the
// document's memory from the platform's large blocks advised for 2 MB pages
// (the relaxed reader does so itself; RapidJSON is given a base allocator
// over them and chunks of whole 2 MB pages). A fresh parse touches every page
// of its memory for the first time, and on 4 kB pages those faults, not the
// parsing, would make most of the difference between the two.
//
// The text is in the strict subset of the dialect (quoted keys, commas, no
// trailing comma), which both parsers read.
#include "core/json_reader.h"
#include "platform/large_block.h"

#include "bench_sizes.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// About 16 MB of concept, relation and cluster records.
const std::string& DumpText()
{
    static const std::string text = [] {
        std::string out;
        out.reserve(17 << 20);
        char record[512];
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        out += "{\"Cfg\":[],\n\"Con\":[\n";
        const int concepts = 60000;
        for (int i = 0; i < concepts; ++i) {
            std::snprintf(record, sizeof record,
                          "%s{\"I\":%d,\"F\":%u,\"N\":\"concept_%d\",\"D\":[{\"T\":\"!#}%c%c\",\"I\":%d,\"m\":%u,"
                          "\"w\":%g,\"b\":%s},{\"T\":\"K~\",\"K\":\"abcdefghij\",\"v\":%" PRId64 "}]}",
                          i ? ",\n" : "", i, next() % 100000, i, 'A' + next() % 26, 'a' + next() % 26, i,
                          next() % 1000, (next() % 10000) / 64.0, next() % 2 ? "true" : "false",
                          static_cast<int64_t>(next()) * 1000003);
            out += record;
        }
        out += "],\n\"Rel\":[\n";
        for (int i = 0; i < concepts * 2; ++i) {
            std::snprintf(record, sizeof record,
                          "%s{\"I\":%d,\"S\":%u,\"L\":%u,\"T\":%u,\"P\":[%u,%u],\"f\":%g,\"t\":%.4f,\"U\":\"%s\"}",
                          i ? ",\n" : "", i, next() % concepts, next() % concepts, next() % concepts, next() % 100,
                          next() % 100, (next() % 1000) / 8.0, (next() % 100000) / 100000.0, i % 7 ? "" : "note");
            out += record;
        }
        out += "]}\n";
        return out;
    }();
    return text;
}

void SetBytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetLabel(std::to_string(text.size() >> 20) + " MB");
}

// Every reader parses in place a fresh copy of the same text, each iteration:
// fresh, with memory of its own made for the parse and released after it
// (as the program reads a file); reused, with memory grown by a parse before
// the measurement and kept from one parse to the next.

void BM_RelaxedFresh(benchmark::State& state)
{
    const std::string& text = DumpText();
    for (auto _ : state) {
        JSON_DOC doc(text.data(), text.size());
        if (!doc.Parse()) {
            state.SkipWithError("the document did not parse");
            break;
        }
        benchmark::DoNotOptimize(doc.root.childCount);
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RelaxedFresh)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) { BenchMinTime(b, 2.0); });

void BM_RelaxedReused(benchmark::State& state)
{
    const std::string& text = DumpText();
    std::vector<char> buffer(text.size() + 1);
    JSON_PARSER parser;
    JSON_NODE root;
    auto parse = [&] {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        parser.SetText(buffer.data());
        return parser.ParseRoot(&root);
    };
    if (!parse()) {
        state.SkipWithError("the text did not parse");
        return;
    }
    for (auto _ : state) {
        if (!parse()) {
            state.SkipWithError("the text did not parse");
            break;
        }
        benchmark::DoNotOptimize(root.childCount);
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RelaxedReused)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) { BenchMinTime(b, 2.0); });

// RapidJSON's base allocator over the platform's large blocks (2 MB pages),
// each block's size kept in a header before what it hands out.
struct LARGE_BLOCK_ALLOCATOR {
    static const bool kNeedFree = true;
    static constexpr size_t kHeader = 64;

    void* Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        auto* block = static_cast<char*>(platform::AllocLargeBlock(size + kHeader));
        if (!block)
            return nullptr;
        std::memcpy(block, &size, sizeof size);
        return block + kHeader;
    }
    void* Realloc(void* original, size_t originalSize, size_t newSize)
    {
        if (newSize == 0) {
            Free(original);
            return nullptr;
        }
        void* moved = Malloc(newSize);
        if (moved && original)
            std::memcpy(moved, original, originalSize < newSize ? originalSize : newSize);
        Free(original);
        return moved;
    }
    static void Free(void* pointer)
    {
        if (!pointer)
            return;
        char* block = static_cast<char*>(pointer) - kHeader;
        size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        platform::FreeLargeBlock(block, size + kHeader);
    }
};

// Chunks of whole 2 MB pages (the header and the pool's own chunk header
// fit in what the last page has over).
constexpr size_t kRapidJsonChunk = (size_t{32} << 20) - 4096;

using HUGE_PAGE_POOL = rapidjson::MemoryPoolAllocator<LARGE_BLOCK_ALLOCATOR>;
using HUGE_PAGE_DOCUMENT = rapidjson::GenericDocument<rapidjson::UTF8<>, HUGE_PAGE_POOL, rapidjson::CrtAllocator>;

void BM_RapidJsonFresh(benchmark::State& state)
{
    const std::string& text = DumpText();
    for (auto _ : state) {
        auto* buffer = static_cast<char*>(platform::AllocLargeBlock(text.size() + 1));
        if (!buffer) {
            state.SkipWithError("no block for the text");
            break;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        bool parsed = false;
        {
            LARGE_BLOCK_ALLOCATOR base;
            HUGE_PAGE_POOL values(kRapidJsonChunk, &base);
            HUGE_PAGE_DOCUMENT doc(&values);
            doc.ParseInsitu(buffer);
            parsed = !doc.HasParseError();
            benchmark::DoNotOptimize(parsed ? doc.MemberCount() : 0);
        }
        platform::FreeLargeBlock(buffer, text.size() + 1);
        if (!parsed) {
            state.SkipWithError("RapidJSON did not parse the text");
            break;
        }
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RapidJsonFresh)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) { BenchMinTime(b, 2.0); });

// RapidJSON's document keeps its values in a pool that only grows: its
// memory is reused through a buffer of the caller's, which the pool hands
// out again after a clear (and through a kept parse stack).
void BM_RapidJsonReused(benchmark::State& state)
{
    const std::string& text = DumpText();
    std::vector<char> buffer(text.size() + 1);
    std::vector<char> pool(text.size() * 8);
    rapidjson::MemoryPoolAllocator<> values(pool.data(), pool.size());
    rapidjson::CrtAllocator stackAllocator;
    rapidjson::Document doc(&values, 1 << 16, &stackAllocator);
    auto parse = [&] {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        values.Clear();
        doc.ParseInsitu(buffer.data());
        return !doc.HasParseError();
    };
    if (!parse()) {
        state.SkipWithError("RapidJSON did not parse the text");
        return;
    }
    for (auto _ : state) {
        if (!parse()) {
            state.SkipWithError("RapidJSON did not parse the text");
            break;
        }
        benchmark::DoNotOptimize(doc.MemberCount());
    }
    state.counters["pool_overflow_MB"] =
        static_cast<double>(values.Capacity() > pool.size() ? values.Capacity() - pool.size() : 0) / (1 << 20);
    SetBytes(state, text);
}
BENCHMARK(BM_RapidJsonReused)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) { BenchMinTime(b, 2.0); });

} // namespace
