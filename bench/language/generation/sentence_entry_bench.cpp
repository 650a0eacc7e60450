// Sentence generation from a relation on the base dump: one row of the
// sentence table, <Pierre, eatAction, a new apple> said by the agent to its
// user ("Pierre mange une pomme."). Each round makes a new relation and
// generates it; the memory keeps what every generation writes (and the
// dialog grows by one utterance a round, which the generator's look-ups
// walk), so the run has a small fixed number of rounds, and the counters
// give the concepts and relations one generation leaves in the memory.
#include "bench_dialog_memory.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int64_t kSentenceRounds = 50;

void QuietEntrySink(const char*) {}

void BM_GenerateSentenceFromRel(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietEntrySink);
    std::unique_ptr<MEMORY> memory = MakeBenchBaseMemory("SentenceEntryBench");
    MEMORY_LOCK lock(memory.get());
    MEMORY* mem = memory.get();
    CONCEPT* pierre = mem->FindConceptByName("personPierre");
    CONCEPT* eat = mem->FindConceptByName("eatAction");
    CONCEPT* apple = mem->FindConceptByName("apple");
    CONCEPT* inform = mem->GetGrammarConcept(GX_informAction);
    CONCEPT* agent = mem->GetOwnerConcept();
    CONCEPT* user = mem->CreateConcept(mem->GetAccessConcept(AX_person), "benchUser", 0, 1.0f);
    if (!pierre || !eat || !apple || !inform || !agent || !user) {
        state.SkipWithError("base dump not loaded");
        return;
    }
    const int32_t conceptsBefore = mem->tables[MT_CONCEPT]->elements.count;
    const int32_t relationsBefore = mem->tables[MT_RELATION]->elements.count;
    int32_t made = 0;
    bool said = true;
    for (auto _ : state) {
        state.PauseTiming();
        RELATION* r = CONCEPT::CreateRelation(pierre, eat, mem->CreateConcept(apple, nullptr, 0, 1.0f), nullptr, 1.0f, 0);
        state.ResumeTiming();
        GENERATED_SENTENCE* s = GenerateSentenceFromRel(inform, r, agent, user, nullptr, 0, nullptr, nullptr);
        said = said && s && std::strcmp(s->szText, "Pierre mange une pomme.") == 0;
        ++made;
    }
    if (!said)
        state.SkipWithError("not every round said \"Pierre mange une pomme.\"");
    // What the rounds left, less what each round made itself: the apple,
    // its inheritance and the relation.
    const double rounds = made > 0 ? made : 1;
    state.counters["concepts"] = (mem->tables[MT_CONCEPT]->elements.count - conceptsBefore) / rounds - 1.0;
    state.counters["relations"] = (mem->tables[MT_RELATION]->elements.count - relationsBefore) / rounds - 2.0;
}
BENCHMARK(BM_GenerateSentenceFromRel)->Iterations(kSentenceRounds)->Unit(benchmark::kMicrosecond);

} // namespace
