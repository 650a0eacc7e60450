// The word analysis of conjugated verbs the base lexicon does not store:
// 1,000 forms (six tenses and persons of the first verbs of the lexicon,
// conjugated into a buffer) analysed by root search, forbidden to store
// conjugated forms so that every round analyses the same unknown words; and
// the words of everyday sentences; and 1,000 plural and feminine forms of
// the table of nouns, each read for the first time. The counters give words
// per second. Also the read of the table of nouns, which the first word
// that needs it pays.
#include "core/crc32.h"
#include "language/understanding/bench_base_memory.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/noun_table.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/word_analysis.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void QuietAnalysisSink(const char*) {}

void BM_AnalyseUnstoredConjugatedWords(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietAnalysisSink);
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    if (!LoadBaseMemory(&memory, state))
        return;
    const WORD_FLAGS_t masks[] = {bPresentInd.Or(bPers1P), bPastContInd.Or(bPers3), bFutureInd.Or(bPers2P),
                                  bPresentCond.Or(bPers3P), bPresentSub.Or(bPers2), bPresentInd.Or(bPers2P)};
    std::vector<std::string> words;
    TYPE_TABLE* forms = memory.GetTableFor(StaticType(ST_ASSOCIATION));
    for (int32_t i = 0; i < forms->elements.count && words.size() < 1000; ++i) {
        auto* verb = static_cast<ASSOCIATION*>(forms->elements[i]);
        if (!verb->Type.Shares(bInfinitive))
            continue;
        for (const WORD_FLAGS_t& mask : masks) {
            char written[ASSOCIATION::kTextMax + 1] = {};
            if (LEXICON::Conjugate(verb, mask, written, static_cast<int32_t>(sizeof written)) || !written[0])
                continue; // a stored form
            if (!LEXICON::FindFormByText(&memory, Crc32(written, -1, 0)) && words.size() < 1000)
                words.push_back(written);
        }
    }
    if (words.size() < 1000) {
        state.SkipWithError("fewer than 1,000 unstored conjugated words");
        return;
    }
    int64_t recognised = 0;
    for (auto _ : state) {
        for (const std::string& word : words) {
            WORD_ANALYSIS_t analysis;
            recognised += WORD_ANALYSIS_t::Analyse(&analysis, &memory, word.c_str(), WORD_ANALYSIS_t::kNoConjugatedForm) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
    state.counters["recognised"] = static_cast<double>(recognised) / static_cast<double>(state.iterations());
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_AnalyseUnstoredConjugatedWords)->Unit(benchmark::kMillisecond);

// The words of everyday sentences as the tokeniser analyses them: function
// words, nouns, proper names, common irregular verbs in several tenses,
// agreed participles and unknown plurals, each round in the same memory
// (what a round stores, the next finds). The counter gives words per second.
void BM_AnalyseEverydayWords(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietAnalysisSink);
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    if (!LoadBaseMemory(&memory, state))
        return;
    static const char* const kWords[] = {
        "le", "la", "les", "un", "une", "des", "mon", "sa", "ses", "ce", "je", "tu", "il", "elle", "nous", "vous",
        "ils", "qui", "que", "o\xF9", "quand", "ne", "pas", "jamais", "rien", "plus", "et", "\xE0", "de", "dans",
        "Pierre", "Marie", "Paul", "gar\xE7on", "pomme", "pommes", "maison", "voisins", "livre", "eau", "avion",
        "mange", "mangent", "mangeait", "mangera", "mang\xE9" "es", "prend", "prendra", "prenons", "lit", "lisons",
        "\xE9" "crit", "met", "venons", "viendra", "ouvrira", "vu", "su", "va", "allons", "irai", "fait", "faisons",
        "dit", "disent", "peut", "pouvons", "veut", "voulons", "doit", "devons", "sait", "savons", "voit", "voyons",
        "part", "partons", "court", "tombe", "donne", "regarde", "disciples", "tulipes", "maintenant", "hier",
    };
    int64_t recognised = 0;
    for (auto _ : state) {
        for (const char* word : kWords) {
            WORD_ANALYSIS_t analysis;
            recognised += WORD_ANALYSIS_t::Analyse(&analysis, &memory, word, WORD_ANALYSIS_t::kNoConjugatedForm) ? 1 : 0;
        }
    }
    const int64_t count = static_cast<int64_t>(sizeof kWords / sizeof kWords[0]);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["recognised"] = static_cast<double>(recognised) / static_cast<double>(state.iterations());
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_AnalyseEverydayWords)->Unit(benchmark::kMillisecond);

// 1,000 plural and feminine forms of the table of nouns (of every 50th
// reading, the form when it is not its base), each round in a fresh memory (its
// load not timed): every word is read from the table for the first time,
// its form and its base form made.
void BM_AnalyseDictionaryNounsFirstTime(benchmark::State& state)
{
    platform::SetDebugOutputSink(QuietAnalysisSink);
    std::vector<std::string> words;
    {
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        if (!LoadBaseMemory(&memory, state))
            return;
        const NOUN_TABLE* table = GetNounTable();
        if (!table) {
            state.SkipWithError("no table of nouns");
            return;
        }
        for (int32_t i = 0; i < table->Count() && words.size() < 1000; i += 50) {
            const NOUN_READING reading = table->At(i);
            if (std::strcmp(reading.form, reading.base) != 0)
                words.push_back(reading.form);
        }
    }
    if (words.size() < 1000) {
        state.SkipWithError("fewer than 1,000 plural and feminine forms");
        return;
    }
    int64_t recognised = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto memory = std::make_unique<MEMORY>();
        {
            MEMORY_LOCK lock(memory.get());
            if (!LoadBaseMemory(memory.get(), state))
                return;
        }
        state.ResumeTiming();
        MEMORY_LOCK lock(memory.get());
        for (const std::string& word : words) {
            WORD_ANALYSIS_t analysis;
            recognised += WORD_ANALYSIS_t::Analyse(&analysis, memory.get(), word.c_str(), WORD_ANALYSIS_t::kNoConjugatedForm) ? 1 : 0;
        }
        state.PauseTiming();
        memory.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
    state.counters["recognised"] = static_cast<double>(recognised) / static_cast<double>(state.iterations());
    platform::SetDebugOutputSink(nullptr);
}
BENCHMARK(BM_AnalyseDictionaryNounsFirstTime)->Unit(benchmark::kMillisecond)->Iterations(5);

// The read of the build's table of nouns: the whole file read, checked and
// made ready for look-ups, as the first word that needs it does.
void BM_ReadNounTable(benchmark::State& state)
{
    int32_t readings = 0;
    for (auto _ : state) {
        NOUN_TABLE_FILE file;
        if (LoadNounTableFile(BREVANTA_NOUN_TABLE, &file) != 1) {
            state.SkipWithError("the table of nouns cannot be read");
            return;
        }
        readings = file.table.Count();
    }
    state.counters["readings"] = readings;
}
BENCHMARK(BM_ReadNounTable)->Unit(benchmark::kMillisecond);

} // namespace
