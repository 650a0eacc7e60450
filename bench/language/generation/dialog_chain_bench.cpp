// The dialog chain's walks on a long dialog: the newest utterance (kept by
// the memory, and the walk over the instances of "sayAction" it falls back
// to) and the pending questions, which the post-creation loop lists in every
// memory update. Target: GetLastUtterance under 1 us on 10,000 utterances.
#include "bench_dialog_memory.h"
#include "bench_sizes.h"
#include "language/generation/dialog_chain.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/access_struct.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/relation_face.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// A memory from the base dump holding a dialog of n utterances, user and
// agent in turn; every tenth agent utterance asks a question still open.
struct DIALOG_OF {
    std::unique_ptr<MEMORY> memory;
    CONCEPT* agent = nullptr;
    CONCEPT* user = nullptr;

    explicit DIALOG_OF(int32_t n)
    {
        memory = MakeBenchBaseMemory("DialogBench");
        MEMORY_LOCK lock(memory.get());
        agent = memory->GetOwnerConcept();
        user = memory->CreateConcept(memory->GetAccessConcept(AX_person), "benchUser", 0, 1.0f);
        CONCEPT* say = memory->GetAccessConcept(AX_sayAction);
        char text[64];
        for (int32_t i = 0; i < n; ++i) {
            const bool agentSpeaks = i % 2 == 1;
            std::snprintf(text, sizeof text, "phrase %d", i);
            CONCEPT* sentence = MakeSentenceConcept(memory.get(), text);
            CONCEPT* u = agentSpeaks ? CreateUtteranceRelation(agent, user, sentence)
                                     : CreateUtteranceRelation(user, agent, sentence);
            SetUtteranceText(u, text);
            if (agentSpeaks && i % 10 == 1) {
                RELATION* asked = CONCEPT::CreateRelation(user, say, agent, nullptr, 0.0f, 0);
                AddMeaning(sentence, GetOrCreateRelationConcept(asked, nullptr), 0);
            }
        }
    }
};

// 10,000 utterances; the short pass walks a dialog of 1,000.
DIALOG_OF& Dialog()
{
    static DIALOG_OF dialog(BenchSmokeRun() ? 1000 : 10000);
    return dialog;
}

void BM_GetLastUtterance(benchmark::State& state)
{
    DIALOG_OF& d = Dialog();
    MEMORY_LOCK lock(d.memory.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(GetLastUtterance(d.memory.get()));
}
BENCHMARK(BM_GetLastUtterance);

// The walk the kept utterance saves (run when the newest one was destroyed).
void BM_WalkLastUtterance(benchmark::State& state)
{
    DIALOG_OF& d = Dialog();
    MEMORY_LOCK lock(d.memory.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkLastUtterance(d.memory.get()));
}
BENCHMARK(BM_WalkLastUtterance)->Unit(benchmark::kMillisecond);

void BM_ListPendingQuestions(benchmark::State& state)
{
    DIALOG_OF& d = Dialog();
    MEMORY_LOCK lock(d.memory.get());
    DYN_ARRAY<RELATION*> questions;
    for (auto _ : state) {
        questions.count = 0;
        ListPendingQuestions(d.agent, d.user, &questions);
        benchmark::DoNotOptimize(questions.count);
    }
    state.counters["questions"] = questions.count;
}
BENCHMARK(BM_ListPendingQuestions)->Unit(benchmark::kMillisecond);

// The post-creation loop's form: the first open question only.
void BM_FirstPendingQuestion(benchmark::State& state)
{
    DIALOG_OF& d = Dialog();
    MEMORY_LOCK lock(d.memory.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(ListPendingQuestions(d.agent, d.user, nullptr));
}
BENCHMARK(BM_FirstPendingQuestion);

} // namespace
