// Memory dump speed: saving a memory of 100,000 named concepts and 500,000
// relations, and loading dumps of 50,000, 250,000, 500,000 and 1,000,000
// relations (one named concept per five relations: about 3.7, 18, 37 and
// 75 MB of text), in bytes per second of dump text. The save reports the
// process's peak resident memory (VmHWM). A load is measured as the program
// loads its memory file: the file read into a new memory by a fresh process
// (bin/dump_load_probe), which finds no page of an earlier memory to reuse;
// the time is that process's load alone, and the figures are its peak
// resident memory over the file's size (peak_over_file, the peak less what
// the process held before the load), beside what the loaded memory still
// holds once the load is over (kept_over_file), and its minor page faults
// per megabyte of file. The time per byte and those multiples must not grow
// with the dump. Beside them, what bounds them from below: the loaded
// memory's element records over the file's size (records_over_file), which
// the memory holds however it is loaded, and the seconds the system takes to
// give a fresh process as many new 4 kB pages as the load's peak added
// (fresh_touch_s), to be read against the load's time. The CI's short pass
// loads the smallest dump.
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include "bench_sizes.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

extern char** environ;

namespace {

constexpr int32_t kLinks = 50;

// A memory of relations / 5 named concepts (the first kLinks are links) and
// the relations between them.
MEMORY* MakeSampleMemory(int32_t relationCount)
{
    const int32_t conceptCount = relationCount / 5;
    auto* m = new MEMORY();
    MEMORY_LOCK lock(m);
    TYPE_TABLE* concepts = m->GetTableFor(StaticType(ST_CONCEPT));
    std::unique_ptr<CONCEPT*[]> nodes(new CONCEPT*[static_cast<size_t>(conceptCount)]);
    for (int32_t i = 0; i < conceptCount; ++i) {
        CONCEPT* c = CONCEPT::Create(m);
        concepts->GetIdIndex()->Insert(c, &c->id, -1);
        c->SetName("concept_%d", i);
        c->conceptFlags = i < kLinks ? 0x20 : 0;
        nodes[static_cast<size_t>(i)] = c;
    }
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const uint32_t others = static_cast<uint32_t>(conceptCount - kLinks);
    for (int32_t i = 0; i < relationCount; ++i) {
        CONCEPT* s = nodes[kLinks + next() % others];
        CONCEPT* l = nodes[next() % kLinks];
        CONCEPT* t = nodes[kLinks + next() % others];
        CONCEPT* p = (i % 5 == 0) ? nodes[kLinks + next() % others] : nullptr;
        RELATION_DATA_t record(s, l, t, p, (i % 3 == 0) ? 0.5f : 1.0f, 0);
        // NewRelation registers the relation: its identifiers follow each other
        // as a program's memory has them, and the load's identifier array is
        // no larger than the relations.
        m->NewRelation(record, 0x80);
    }
    return m;
}

// The dump file of a sample memory, written once per size; the memory is
// gone before any load. Empty when it could not be written.
const std::string& SampleFile(int32_t relationCount)
{
    static std::map<int32_t, std::string> files;
    std::string& path = files[relationCount];
    if (path.empty()) {
        std::unique_ptr<MEMORY> memory(MakeSampleMemory(relationCount));
        const std::string name = "/tmp/brevanta_dump_load_" + std::to_string(getpid()) + "_" +
                                 std::to_string(relationCount) + ".json";
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file)
            return path;
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
        const bool written = WriteDumpToFile(memory.get(), file, GetProcessDumpConfig()) != 0;
        if (std::fclose(file) == 0 && written)
            path = name;
        else
            std::remove(name.c_str());
    }
    return path;
}

// Removes the sample files when the benchmarks end.
struct SAMPLE_FILES_REMOVER {
    ~SAMPLE_FILES_REMOVER()
    {
        for (int32_t size : {50000, 250000, 500000, 1000000}) {
            const std::string name =
                "/tmp/brevanta_dump_load_" + std::to_string(getpid()) + "_" + std::to_string(size) + ".json";
            std::remove(name.c_str());
        }
    }
} g_sampleFilesRemover;

// What the fresh process told of its load.
struct PROBE_LOAD {
    bool read = false;
    double seconds = 0.0, startKb = 0.0, peakKb = 0.0, endKb = 0.0;
    long long faults = 0;
    int32_t relations = 0;
    double recordsKb = 0.0, touchSeconds = 0.0;
};

// Runs the probe on the file and reads its line; false when it did not run
// or did not read the file.
bool RunProbe(const std::string& path, PROBE_LOAD* load)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    char* const argv[] = {const_cast<char*>(BREVANTA_DUMP_LOAD_PROBE), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, BREVANTA_DUMP_LOAD_PROBE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string line;
    char buffer[256];
    ssize_t n;
    while (spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0)
            line.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    int read = 0;
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lld %d %lf %lf", &read, &load->seconds, &load->startKb,
                    &load->peakKb, &load->endKb, &load->faults, &load->relations, &load->recordsKb,
                    &load->touchSeconds) != 9)
        return false;
    load->read = read == 1;
    return load->read;
}

void BM_DumpSave(benchmark::State& state)
{
    std::unique_ptr<MEMORY> memory(MakeSampleMemory(500000));
    const std::string path = "/tmp/brevanta_dump_bench.json";
    ResetPeakResident();
    size_t bytes = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot write the dump file");
            return;
        }
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
        if (!WriteDumpToFile(memory.get(), file, GetProcessDumpConfig()))
            state.SkipWithError("write failed");
        bytes = static_cast<size_t>(std::ftell(file));
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["dump_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = (PeakResidentKb() / 1024.0);
}
BENCHMARK(BM_DumpSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DumpLoad(benchmark::State& state)
{
    const std::string& path = SampleFile(static_cast<int32_t>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the dump file");
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        state.SkipWithError("cannot read the dump file");
        return;
    }
    std::fseek(file, 0, SEEK_END);
    const double bytes = static_cast<double>(std::ftell(file));
    std::fclose(file);
    double peakOverFile = 0.0, keptOverFile = 0.0, faultsPerMb = 0.0, peakMb = 0.0;
    double recordsOverFile = 0.0, touchSeconds = 0.0;
    int32_t relations = 0;
    for (auto _ : state) {
        PROBE_LOAD load;
        if (!RunProbe(path, &load)) {
            state.SkipWithError("the fresh process did not load the dump");
            return;
        }
        state.SetIterationTime(load.seconds);
        peakOverFile = std::max(peakOverFile, (load.peakKb - load.startKb) * 1024.0 / bytes);
        keptOverFile = std::max(keptOverFile, (load.endKb - load.startKb) * 1024.0 / bytes);
        peakMb = std::max(peakMb, load.peakKb / 1024.0);
        faultsPerMb = std::max(faultsPerMb, static_cast<double>(load.faults) / (bytes / (1024.0 * 1024.0)));
        relations = load.relations;
        recordsOverFile = load.recordsKb * 1024.0 / bytes;
        touchSeconds = std::max(touchSeconds, load.touchSeconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["relations"] = relations;
    state.counters["dump_MB"] = bytes / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_over_file"] = peakOverFile;
    state.counters["kept_over_file"] = keptOverFile;
    state.counters["faults_per_MB"] = faultsPerMb;
    state.counters["records_over_file"] = recordsOverFile;
    state.counters["fresh_touch_s"] = touchSeconds;
}
BENCHMARK(BM_DumpLoad)
    ->Apply([](benchmark::internal::Benchmark* b) { BenchSizes(b, {50000, 250000, 500000, 1000000}); })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
