// The tokeniser over the base lexicon: one sentence of 20 words the lexicon
// stores, and one of 20 words it does not (analysed by root search every
// round, since the look-up flags forbid storing new forms). Each round
// builds the whole word sequence with its groups on the base lexicon (the
// groups of the round before are gone); the targets are 1 ms for
// the known sentence and 20 ms for the unknown one.
#include "core/crc32.h"
#include "language/understanding/bench_base_memory.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_analysis.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void QuietTokenizerSink(const char*) {}

constexpr int32_t kSentenceWords = 20;

// 20 stored forms of plain lower-case letters (every seventh such form, so
// that the sentence mixes the lexicon's kinds of words), joined by blanks.
std::string KnownSentence(MEMORY* memory)
{
    std::string sentence;
    int32_t words = 0;
    int32_t candidates = 0;
    TYPE_TABLE* forms = memory->GetTableFor(StaticType(ST_ASSOCIATION));
    for (int32_t i = 0; i < forms->elements.count && words < kSentenceWords; ++i) {
        auto* form = static_cast<ASSOCIATION*>(forms->elements[i]);
        const size_t length = std::strlen(form->szText);
        if (length < 3 || std::strspn(form->szText, "abcdefghijklmnopqrstuvwxyz") != length)
            continue;
        if (++candidates % 7 != 0)
            continue;
        sentence += (words ? " " : "") + std::string(form->szText);
        ++words;
    }
    return words == kSentenceWords ? sentence : std::string();
}

// 20 invented words of French-looking syllables that the lexicon does not store.
std::string UnknownSentence(MEMORY* memory)
{
    static const char* const kSyllables[] = {"bra", "zu", "flo", "qui", "dre", "mon", "tal", "vi",
                                             "sor", "pel", "gna", "rit", "cho", "lum", "fer", "ba"};
    static const char* const kEndings[] = {"ons", "ait", "ement", "eux", "ions", "er"};
    std::string sentence;
    int32_t words = 0;
    uint32_t seed = 12345;
    for (int32_t tries = 0; tries < 1000 && words < kSentenceWords; ++tries) {
        std::string word;
        for (int32_t s = 0; s < 3; ++s) {
            seed = seed * 1103515245u + 12345u;
            word += kSyllables[(seed >> 16) % 16];
        }
        seed = seed * 1103515245u + 12345u;
        word += kEndings[(seed >> 16) % 6];
        if (LEXICON::FindFormByText(memory, Crc32(word.c_str(), -1, 0)))
            continue;
        sentence += (words ? " " : "") + word;
        ++words;
    }
    return words == kSentenceWords ? sentence : std::string();
}

void Tokenise(benchmark::State& state, bool known)
{
    platform::SetDebugOutputSink(QuietTokenizerSink);
    InstallLexiconHooks();
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    if (!LoadBaseMemory(&memory, state))
        return;
    const std::string sentence = known ? KnownSentence(&memory) : UnknownSentence(&memory);
    if (sentence.empty()) {
        state.SkipWithError("no sentence of 20 words");
        return;
    }
    const uint32_t flags = WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm;
    int64_t elements = 0;
    // The groups a round makes are concepts and relations of the memory: they
    // are deleted outside the timing, so that every round reads the same
    // lexicon rather than one that holds the groups of all the rounds before.
    TYPE_TABLE* concepts = memory.GetTableFor(StaticType(ST_CONCEPT));
    const int32_t conceptsBefore = concepts->elements.count;
    TYPE_TABLE* relations = memory.GetTableFor(StaticType(ST_RELATION));
    const int32_t relationsBefore = relations->elements.count;
    for (auto _ : state) {
        {
            TAL::WORD_SEQUENCE sequence;
            TAL::Tokenize(&memory, sentence.c_str(), &sequence, flags);
            elements += sequence.Count();
        }
        state.PauseTiming();
        for (int32_t i = concepts->elements.count - 1; i >= conceptsBefore; --i)
            memory.DeleteConcept(static_cast<CONCEPT*>(concepts->elements[i]));
        // The order of two members is a relation between the words themselves.
        for (int32_t i = relations->elements.count - 1; i >= relationsBefore; --i)
            memory.DeleteRelation(static_cast<RELATION*>(relations->elements[i]));
        state.ResumeTiming();
    }
    if (concepts->elements.count != conceptsBefore || relations->elements.count != relationsBefore)
        state.SkipWithError("the rounds' groups were not all deleted");
    state.SetItemsProcessed(state.iterations() * kSentenceWords);
    state.counters["elements"] = static_cast<double>(elements) / static_cast<double>(state.iterations());
    platform::SetDebugOutputSink(nullptr);
}

void BM_TokeniseKnownWords(benchmark::State& state)
{
    Tokenise(state, true);
}
BENCHMARK(BM_TokeniseKnownWords)->Unit(benchmark::kMicrosecond);

void BM_TokeniseUnknownWords(benchmark::State& state)
{
    Tokenise(state, false);
}
BENCHMARK(BM_TokeniseUnknownWords)->Unit(benchmark::kMillisecond);

} // namespace
