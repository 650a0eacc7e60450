// Benchmarks of the relation engine: IsA on a 100,000-concept hierarchy of
// depth 12 (a kept answer, then walks with no answer kept: positive and
// negative) and a filtered iteration over a concept that inherits 10,000
// relations; pattern searches over a concept with 10,000 relations, first
// match and collect mode.
#include "memory/model/concept.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

CONCEPT* MakeRegistered(MEMORY& memory, uint16_t level)
{
    CONCEPT* c = CONCEPT::Create(&memory);
    memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
    c->level = level;
    return c;
}

// Node i > 0 is a child of node (i - 1) / 3: a ternary tree whose levels
// follow the depth, so that the level pruning lets every true answer through.
struct HIERARCHY {
    static constexpr int32_t kConcepts = 100000;
    std::unique_ptr<MEMORY> memory = std::make_unique<MEMORY>();
    std::vector<CONCEPT*> nodes;
    std::vector<int32_t> depth;
    int32_t maxDepth = 0;

    HIERARCHY()
    {
        CONCEPT* inherit = MakeRegistered(*memory, 0);
        inherit->conceptFlags |= kConceptInheritanceLink;
        inherit->SetName("inheriteAction"); // found by the memory's handle
        nodes.reserve(kConcepts);
        depth.reserve(kConcepts);
        for (int32_t i = 0; i < kConcepts; ++i) {
            int32_t d = i == 0 ? 0 : depth[static_cast<size_t>((i - 1) / 3)] + 1;
            depth.push_back(d);
            maxDepth = d > maxDepth ? d : maxDepth;
            CONCEPT* node = MakeRegistered(*memory, static_cast<uint16_t>(d + 1));
            nodes.push_back(node);
            if (i > 0)
                CONCEPT::AddParent(node, nodes[static_cast<size_t>((i - 1) / 3)], 1.0f, 0x80);
        }
    }
    CONCEPT* Ancestor(int32_t i, int32_t steps) const
    {
        for (int32_t s = 0; s < steps && i > 0; ++s)
            i = (i - 1) / 3;
        return nodes[static_cast<size_t>(i)];
    }
    static HIERARCHY& Get()
    {
        static HIERARCHY hierarchy;
        return hierarchy;
    }
};

void BM_IsAMemoHit(benchmark::State& state)
{
    HIERARCHY& h = HIERARCHY::Get();
    CONCEPT* leaf = h.nodes.back();
    CONCEPT* ancestor = h.Ancestor(HIERARCHY::kConcepts - 1, 10);
    int64_t yes = 0;
    for (auto _ : state)
        yes += CONCEPT::IsA(leaf, ancestor);
    state.counters["depth"] = h.maxDepth;
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (yes != state.iterations())
        state.SkipWithError("wrong answer");
}

// Asks each pair once per iteration, after the kept is-a answers were
// forgotten outside the timing: every call walks. walks counts the calls of
// one iteration, per_walk is the time of one.
void MeasureWalks(benchmark::State& state, const std::vector<std::pair<CONCEPT*, CONCEPT*>>& pairs, int64_t expectedYes)
{
    int64_t yes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetKeptIsA();
        state.ResumeTiming();
        for (const auto& [child, parent] : pairs)
            yes += CONCEPT::IsA(child, parent);
    }
    const double walks = static_cast<double>(pairs.size());
    state.counters["walks"] = walks;
    state.counters["per_walk"] =
        benchmark::Counter(walks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (yes != expectedYes * state.iterations())
        state.SkipWithError("wrong answer");
}

// Each of 30,000 leaves asked about its ancestor n levels up: no answer is
// kept, the walk climbs n levels.
void BM_IsAMemoMiss(benchmark::State& state)
{
    HIERARCHY& h = HIERARCHY::Get();
    std::vector<std::pair<CONCEPT*, CONCEPT*>> pairs;
    for (int32_t i = HIERARCHY::kConcepts - 30000; i < HIERARCHY::kConcepts; ++i)
        pairs.emplace_back(h.nodes[static_cast<size_t>(i)], h.Ancestor(i, static_cast<int32_t>(state.range(0))));
    MeasureWalks(state, pairs, static_cast<int64_t>(pairs.size()));
}

// A negative answer: the walk climbs the leaf's whole ancestor chain.
void BM_IsANegativeMiss(benchmark::State& state)
{
    HIERARCHY& h = HIERARCHY::Get();
    CONCEPT* other = h.nodes[2]; // depth 1: no ancestor of the leaves under node 1
    std::vector<std::pair<CONCEPT*, CONCEPT*>> pairs;
    for (int32_t i = HIERARCHY::kConcepts - 30000; i < HIERARCHY::kConcepts; ++i)
        if (h.Ancestor(i, h.depth[static_cast<size_t>(i)] - 1) == h.nodes[1])
            pairs.emplace_back(h.nodes[static_cast<size_t>(i)], other);
    MeasureWalks(state, pairs, 0);
}

// A child of a class that holds 10,000 relations: the filtered walk answers
// the child's own records, then every inherited one through its view.
void BM_FilteredIterationOverInheritedRelations(benchmark::State& state)
{
    const int32_t relations = static_cast<int32_t>(state.range(0));
    auto memory = std::make_unique<MEMORY>();
    CONCEPT* inherit = MakeRegistered(*memory, 0);
    inherit->conceptFlags |= kConceptInheritanceLink;
    inherit->SetName("inheriteAction"); // found by the memory's handle
    CONCEPT* has = MakeRegistered(*memory, 0);
    CONCEPT* cls = MakeRegistered(*memory, 1);
    CONCEPT* child = MakeRegistered(*memory, 2);
    CONCEPT::AddParent(child, cls, 1.0f, 0x80);
    for (int32_t i = 0; i < relations; ++i)
        CONCEPT::CreateRelation(cls, has, MakeRegistered(*memory, 0), nullptr, 1.0f, 0x80);
    int64_t seen = 0;
    double truthSum = 0.0;
    for (auto _ : state) {
        RITER it(child, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(child, &it);
            if (!entry->relation)
                break;
            truthSum += it.GetCurrentView()->fTruth;
            ++seen;
        }
    }
    benchmark::DoNotOptimize(truthSum);
    state.counters["relations/s"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kIsRate);
    if (seen != state.iterations() * (relations + 1))
        state.SkipWithError("wrong count");
}

// A concept with n relations <node, has, x>, then one <node, owns, x>: the
// pattern <node, owns, ?> is matched against every record before the hit.
void BM_SearchRelationsByPattern(benchmark::State& state)
{
    const int32_t relations = static_cast<int32_t>(state.range(0));
    auto memory = std::make_unique<MEMORY>();
    CONCEPT* has = MakeRegistered(*memory, 0);
    CONCEPT* owns = MakeRegistered(*memory, 0);
    CONCEPT* node = MakeRegistered(*memory, 2);
    for (int32_t i = 0; i < relations; ++i)
        CONCEPT::CreateRelation(node, has, MakeRegistered(*memory, 1), nullptr, 1.0f, 0x80);
    RELATION* last = CONCEPT::CreateRelation(node, owns, MakeRegistered(*memory, 1), nullptr, 1.0f, 0x80);
    RELATION_DATA_t pattern(node, owns, nullptr, nullptr, 1.0f, 0);
    int64_t wrong = 0;
    for (auto _ : state) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::SearchRelations(node, &result, &pattern, nullptr, 0x1);
        wrong += result.entry->relation != last;
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (relations + 1), benchmark::Counter::kIsRate);
    if (wrong)
        state.SkipWithError("wrong answer");
}

// Collect mode: every one of the n matching relations is saved with its time
// score (all equal: none has a time), and the best is answered.
void BM_SearchRelationsCollect(benchmark::State& state)
{
    const int32_t relations = static_cast<int32_t>(state.range(0));
    auto memory = std::make_unique<MEMORY>();
    CONCEPT* has = MakeRegistered(*memory, 0);
    CONCEPT* node = MakeRegistered(*memory, 2);
    CONCEPT* when = MakeRegistered(*memory, 0);
    for (int32_t i = 0; i < relations; ++i)
        CONCEPT::CreateRelation(node, has, MakeRegistered(*memory, 1), nullptr, 1.0f, 0x80);
    RELATION_DATA_t pattern(node, has, nullptr, nullptr, 1.0f, 0);
    int64_t found = 0;
    for (auto _ : state) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::SearchRelations(node, &result, &pattern, nullptr, 0x10001, when);
        found += result.entry->relation != nullptr;
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * relations, benchmark::Counter::kIsRate);
    if (found != state.iterations())
        state.SkipWithError("nothing found");
}

} // namespace

BENCHMARK(BM_IsAMemoHit);
BENCHMARK(BM_IsAMemoMiss)->Arg(1)->Arg(5)->Arg(10);
BENCHMARK(BM_IsANegativeMiss);
BENCHMARK(BM_FilteredIterationOverInheritedRelations)->Arg(10000);
BENCHMARK(BM_SearchRelationsByPattern)->Arg(10000);
BENCHMARK(BM_SearchRelationsCollect)->Arg(1000)->Arg(10000);
