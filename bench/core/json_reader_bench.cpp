// Relaxed JSON reader: parsing throughput in bytes per second on a 16 MB
// document shaped like the memory dump, beside RapidJSON on the same text.
//
// The text is in the strict subset of the dialect (quoted keys, commas, no
// trailing comma), which both parsers read.
#include "core/json_reader.h"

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

// A document per parse, as the program reads a file: copy, parse, release.
// Its levels grow from empty each time (about 150 MB of nodes for this text).
void BM_JsonDocParse(benchmark::State& state)
{
    const std::string& text = DumpText();
    for (auto _ : state) {
        JSON_DOC doc(text.data(), text.size());
        if (!doc.result) {
            state.SkipWithError("the document did not parse");
            break;
        }
        benchmark::DoNotOptimize(doc.root.childCount);
    }
    SetBytes(state, text);
}
BENCHMARK(BM_JsonDocParse)->Unit(benchmark::kMillisecond);

// One long-lived parser whose levels are already grown: the copy and the parse only.
void BM_JsonParserReused(benchmark::State& state)
{
    const std::string& text = DumpText();
    std::vector<char> buffer(text.size() + 1);
    JSON_PARSER parser;
    JSON_NODE root;
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        parser.SetText(buffer.data());
        if (!parser.ParseRoot(&root)) {
            state.SkipWithError("the text did not parse");
            break;
        }
        benchmark::DoNotOptimize(root.childCount);
    }
    SetBytes(state, text);
}
BENCHMARK(BM_JsonParserReused)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = DumpText();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError()) {
            state.SkipWithError("RapidJSON did not parse the text");
            break;
        }
        benchmark::DoNotOptimize(doc.MemberCount());
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

// In place like the relaxed reader: a fresh copy of the text per parse.
void BM_RapidJsonParseInsitu(benchmark::State& state)
{
    const std::string& text = DumpText();
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        rapidjson::Document doc;
        doc.ParseInsitu(buffer.data());
        if (doc.HasParseError()) {
            state.SkipWithError("RapidJSON did not parse the text");
            break;
        }
        benchmark::DoNotOptimize(doc.MemberCount());
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RapidJsonParseInsitu)->Unit(benchmark::kMillisecond);

} // namespace
