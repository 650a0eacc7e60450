// Understanding one sentence of the recognition table over the full base
// lexicon, as the dialog registers it: the utterance relation made, the
// sentence recognised and every reading written. The counters give the
// recogniser's own split of the last run: microseconds spent trying the
// models and the rest of its steps (negation, time, slot resolution,
// consumption). The goal is 20 ms per sentence at most.
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/understanding.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "platform/debug_output.h"

#include "bench_base_memory.h"

#include <benchmark/benchmark.h>

namespace {

void QuietUnderstandingSink(const char*) {}

const char* const kSentences[] = {
    "Pierre mange une pomme.",
    "Qui mange une pomme ?",
    "Pierre ne mange pas la pomme.",
    "Pierre mange une pomme et Marie boit de l'eau.",
    "Mange une pomme !",
    "La pomme est mang\xE9" "e par Pierre.",
    "Pierre veut manger une pomme.",
    "bleu vert",
    // The one spoken to, set off by commas: each stretch is judged from the
    // sentence's own analysed words.
    "Pierre, mange ta soupe !",
    "Ouvre la porte, Paul !",
    "Demain, Pierre mange une pomme.",
};

void BM_UnderstandSentence(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietUnderstandingSink);
    InstallLexiconHooks();
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    if (!LoadBaseMemory(&memory, state))
        return;
    TAL::CreateDefaultModels(&memory);
    CONCEPT* speaker = memory.CreateConcept(memory.GetAccessConcept(AX_person), "benchUser", 0x200, 1.0f);
    CONCEPT* listener = memory.GetOwnerConcept();
    const char* text = kSentences[state.range(0)];
    state.SetLabel(text);
    int64_t models = 0;
    int64_t rest = 0;
    for (auto _ : state) {
        CONCEPT* sentence = memory.CreateConcept(memory.GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
        RELATION* utterance =
            CONCEPT::CreateRelation(speaker, GetUtteranceRelationType(&memory), listener, sentence, 1.0f, 0);
        TAL::Understand(text, utterance, nullptr, sentence);
        models = rest = 0;
        for (const TAL::STEP_TRACE& step : TAL::GetContext(&memory)->steps) {
            models += step.modelsTime;
            rest += step.restTime;
        }
    }
    state.counters["models_us"] = static_cast<double>(models);
    state.counters["rest_us"] = static_cast<double>(rest);
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_UnderstandSentence)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

} // namespace
