// Behaviours of a memory viewer: listing them over 100,000 relations (each
// relation looked at once, every behaviour then tested for being a
// sub-action), and the layout file of a 1,000-node graph written and read
// back. Figures only; no target is asserted here.
#include "../../tests/memory_ui/viewed_memory.h"

#include "behaviour/behaviour_graph.h"
#include "behaviour/graph_layout_file.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kListedRelations = 100000;
constexpr int32_t kActions = 2000;
constexpr int32_t kPlainConcepts = 1000;

// A memory of 100,000 relations: one in ten an action following another
// action, the others between plain concepts through 20 links; and its viewer.
struct BEHAVIOUR_BENCH_MEMORY : VIEWED_MEMORY {
    BEHAVIOUR_BENCH_MEMORY()
    {
        CONCEPT* action = memory.CreateConcept(nullptr, "Action", 0, 1.0f);
        action->conceptFlags |= kConceptAction;
        CONCEPT* follow = memory.CreateConcept(action, "followAction", 0, 1.0f);
        follow->conceptFlags |= kConceptAction;
        memory.CreateConcept(action, "situationAction", 0, 1.0f)->conceptFlags |= kConceptAction;
        std::vector<CONCEPT*> actions;
        for (int32_t i = 0; i < kActions; ++i) {
            actions.push_back(memory.CreateConcept(action, ("act " + std::to_string(i)).c_str(), 0, 1.0f));
            actions.back()->conceptFlags |= kConceptAction;
        }
        std::vector<CONCEPT*> plain;
        for (int32_t i = 0; i < kPlainConcepts; ++i)
            plain.push_back(memory.CreateConcept(nullptr, ("thing " + std::to_string(i)).c_str(), 0, 1.0f));
        std::vector<CONCEPT*> links;
        for (int32_t i = 0; i < 20; ++i)
            links.push_back(memory.CreateConcept(nullptr, ("link " + std::to_string(i)).c_str(), 0, 1.0f));
        for (int32_t r = 0; r < kListedRelations; ++r) {
            const bool followsAnother = r % 10 == 0;
            RELATION_DATA_t record =
                followsAnother ? RELATION_DATA_t(actions[(r / 10) % kActions], follow,
                                                 actions[(r / 10 * 7 + 1) % kActions], nullptr, 1.0f, 0)
                               : RELATION_DATA_t(plain[r % kPlainConcepts], links[r % 20],
                                                 plain[(r * 13 + 5) % kPlainConcepts], nullptr, 1.0f, 0);
            memory.NewRelation(record, 0);
        }
    }
};

void BM_RebuildBehaviourListOverHundredThousandRelations(benchmark::State& state)
{
    BEHAVIOUR_BENCH_MEMORY fixture;
    DYN_ARRAY<BEHAVIOUR*> list;
    int32_t listed = RebuildBehaviourList(fixture.viewer.get(), &list); // the records are made once
    for (auto _ : state) {
        listed = RebuildBehaviourList(fixture.viewer.get(), &list);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
    list.Free();
}
BENCHMARK(BM_RebuildBehaviourListOverHundredThousandRelations)->Unit(benchmark::kMillisecond);

// A graph of 500 relations between 1,000 concepts (1,000 concept nodes and
// 500 link nodes, all apart), saved to and loaded from its layout file in a
// temporary folder.
void BM_LayoutFileOfThousandNodes(benchmark::State& state)
{
    VIEWED_MEMORY fixture;
    MEMORY& memory = fixture.memory;
    CONCEPT* link = memory.CreateConcept(nullptr, "near", 0, 1.0f);
    CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(fixture.viewer.get(), "thousand nodes");
    for (int32_t r = 0; r < 500; ++r) {
        CONCEPT* s = memory.CreateConcept(nullptr, ("from " + std::to_string(r)).c_str(), 0, 1.0f);
        CONCEPT* t = memory.CreateConcept(nullptr, ("to " + std::to_string(r)).c_str(), 0, 1.0f);
        RELATION* relation = memory.NewRelation(RELATION_DATA_t(s, link, t, nullptr, 1.0f, 0), 0);
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 0);
        *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0) = ImVec2(static_cast<float>(r), 1.0f);
        *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2) = ImVec2(static_cast<float>(r), 2.0f);
    }
    char pattern[] = "/tmp/brevanta_layout_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        CONCEPT_GRAPH::Destroy(graph);
        return;
    }
    const std::string folder = std::string(pattern) + "/GraphsData";
    SetGraphsDataFolder(folder.c_str());
    int32_t ok = 1;
    for (auto _ : state) {
        ok &= CONCEPT_GRAPH::SavePositions(graph);
        ok &= CONCEPT_GRAPH::LoadPositions(graph);
    }
    if (!ok)
        state.SkipWithError("layout file not written or read");
    SetGraphsDataFolder(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    CONCEPT_GRAPH::Destroy(graph);
}
BENCHMARK(BM_LayoutFileOfThousandNodes)->Unit(benchmark::kMillisecond);

} // namespace
