// Benchmark of the data set load: the embedded preference data set (5000
// voters, 10 options: 55,020 new elements) parsed into a fresh memory. Each
// iteration builds its memory outside the timing and loads into it; the run
// reports the time of one load and the process's peak resident memory
// (VmHWM, reset before the run where the system allows it).
#include "core/resource_blob.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "voting/grading_model.h"
#include "voting/soc_dataset.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The embedded copy when the program holds it, else the repository's file
// (read from the source tree).
std::string DatasetText()
{
    size_t size = 0;
    if (const uint8_t* blob = FindResourceBlob(kSocResourceType, kSocResourceId, &size))
        return std::string(reinterpret_cast<const char*>(blob), size);
    const std::string path = std::string(BREVANTA_SOURCE_DIR) + "/data/voting/ED-synthetic.soc";
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

struct LOAD_TARGET {
    MEMORY memory;
    CONCEPT* participant;
    CONCEPT* optionType;
    CONCEPT* gradeLink;

    LOAD_TARGET()
    {
        CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        participant = memory.CreateConcept(nullptr, "Participant", kVoteOptionFlags, 1.0f);
        optionType = memory.CreateConcept(nullptr, "VoteOption", kVoteOptionFlags, 1.0f);
        gradeLink = memory.CreateConcept(nullptr, "Finds best", kVoteOptionFlags, 1.0f);
    }
};

void BM_LoadEmbeddedDataset(benchmark::State& state)
{
    const std::string text = DatasetText();
    if (text.empty()) {
        state.SkipWithError("no data set");
        return;
    }
    ResetPeakResident();
    int64_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<LOAD_TARGET> target(new LOAD_TARGET);
        state.ResumeTiming();
        const int32_t loaded = ParseSocDataset(text.data(), text.size(), &target->memory, target->participant,
                                               target->optionType, target->gradeLink);
        state.PauseTiming();
        if (!loaded) {
            state.SkipWithError("the data set was rejected");
            break;
        }
        const int64_t voters = CountInstances(target->participant, 0);
        const int64_t options = CountInstances(target->optionType, 0);
        elements = voters + voters * options + 2 * options;
        target.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["VmHWM_kB"] = PeakResidentKb();
}
BENCHMARK(BM_LoadEmbeddedDataset)->Unit(benchmark::kMillisecond);

} // namespace
