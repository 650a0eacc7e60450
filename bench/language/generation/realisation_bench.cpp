// Realisation of a sentence's building blocks on the base dump: a noun
// group through the nominal model (determiner, noun and an agreeing
// adjective: "une pomme bleue"), and a conjugated verb for its subject.
// Generated words are pooled and never freed, so each run has a fixed
// number of rounds; the counter gives groups (or verbs) per second.
#include "bench_dialog_memory.h"
#include "language/generation/generated_sentence.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int64_t kRounds = 20000;

void QuietSink(const char*) {}

CONCEPT* Named(MEMORY* memory, const char* name)
{
    return memory->FindConceptByName(name);
}

// A sentence <Paul, eatAction, a blue apple> with its target group.
struct APPLE_SENTENCE {
    GENERATED_SENTENCE* sentence = nullptr;
    GENERATED_WORD_GROUP* target = nullptr;
    CONCEPT* eat = nullptr;

    explicit APPLE_SENTENCE(MEMORY* memory)
    {
        CONCEPT* paul = memory->CreateConcept(Named(memory, "man"), "benchMan", 0, 1.0f);
        CONCEPT* apple = memory->CreateConcept(Named(memory, "apple"), "benchApple", 0, 1.0f);
        eat = Named(memory, "eatAction");
        // Blue: an attribute said by its adjective, ordered after the noun.
        CONCEPT* colour = memory->CreateConcept(memory->GetAccessConcept(AX_Action), "benchColour", 0, 1.0f);
        colour->conceptFlags |= 0x1000;
        CONCEPT* bleu = Named(memory, "word:bleu");
        AddMeaning(bleu, CONCEPT::GetSubElement(colour, 5, 1), 0);
        CONCEPT* holder = memory->CreateConcept(memory->GetAccessConcept(AX_Actor), "benchHolder", 0, 1.0f);
        CONCEPT::CreateRelation(holder, memory->GetAccessConcept(AX_followAction), bleu, nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(holder, Named(memory, "loveAction"), CONCEPT::GetSubElement(colour, 0, 1), nullptr,
                                1.0f, 0);
        CONCEPT::CreateRelation(apple, colour, Named(memory, "thing"), nullptr, 1.0f, 0);

        sentence = GENERATED_SENTENCE::Create(memory);
        sentence->pSpeaker = memory->GetOwnerConcept();
        sentence->pRelation = CONCEPT::CreateRelation(paul, eat, apple, nullptr, 1.0f, 0);
        sentence->pSubjectGroup = GENERATED_WORD_GROUP::Create(memory);
        sentence->pSubjectGroup->AddHeadWord(ASSOCIATION::GetInterface(Named(memory, "word:homme")), paul);
        sentence->pVerbGroup = GENERATED_WORD_GROUP::Create(memory);
        sentence->pVerbGroup->pConcept = eat;
        target = GENERATED_WORD_GROUP::Create(memory);
        target->pConcept = apple;
        target->pHeadWord = GENERATED_WORD::Create(memory);
        target->pHeadWord->pWordForm = ASSOCIATION::GetInterface(Named(memory, "word:pomme"));
        sentence->pTargetGroup = target;
    }
};

// The base memory, or null (the benchmark skipped) when it has no lexicon.
std::unique_ptr<MEMORY> LoadedMemory(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietSink);
    std::unique_ptr<MEMORY> memory = MakeBenchBaseMemory("RealisationBench");
    MEMORY_LOCK lock(memory.get());
    if (!Named(memory.get(), "word:pomme")) {
        state.SkipWithError("base dump not loaded");
        return nullptr;
    }
    return memory;
}

void BM_RealiseNounGroup(benchmark::State& state)
{
    std::unique_ptr<MEMORY> memory = LoadedMemory(state);
    if (!memory)
        return;
    MEMORY_LOCK lock(memory.get());
    APPLE_SENTENCE s(memory.get());
    for (auto _ : state) {
        s.target->aWords.count = 0;
        WORD_FLAGS_t mask;
        s.sentence->RealiseNominalModel(s.target, &mask);
        benchmark::DoNotOptimize(mask);
    }
    if (s.target->aWords.count != 3)
        state.SkipWithError("the group is not \"une pomme bleue\"");
    state.counters["groups"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RealiseNounGroup)->Iterations(kRounds)->Unit(benchmark::kMicrosecond);

void BM_ConjugateMainVerb(benchmark::State& state)
{
    std::unique_ptr<MEMORY> memory = LoadedMemory(state);
    if (!memory)
        return;
    MEMORY_LOCK lock(memory.get());
    APPLE_SENTENCE s(memory.get());
    CONCEPT* locution = nullptr;
    CONCEPT* manger = s.sentence->FindVerb(&locution, {}, s.eat);
    for (auto _ : state) {
        s.sentence->pVerbGroup->aWords.count = 0;
        s.sentence->ConjugateMainVerb(manger, s.sentence->pVerbGroup, bPresentInd);
        benchmark::DoNotOptimize(s.sentence->pVerbGroup->aWords.count);
    }
    if (s.sentence->pVerbGroup->aWords.count != 1)
        state.SkipWithError("no verb written");
    state.counters["verbs"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConjugateMainVerb)->Iterations(kRounds)->Unit(benchmark::kMicrosecond);

} // namespace
