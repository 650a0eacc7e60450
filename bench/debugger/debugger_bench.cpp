// The debugger's reload of the vote workbench's memory: the base memory (the
// lexicon and the well-known concepts) and the preference data set, held by a
// child of this program, copied again at every iteration. Reported: the time
// of one reload, the bytes and elements copied, and the peak resident memory
// of the debugger.
#include "debugger/memory_watch_window.h"

#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "peak_memory.h"
#include "platform/modules.h"
#include "shell/viewer/message_box.h"
#include "voting/grading_model.h"
#include "voting/soc_dataset.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kTargetVariable[] = "BREVANTA_DEBUGGER_BENCH_TARGET";

// The target mode: the vote memory, then "ready" on the report pipe, then
// nothing until standard input closes.
void RunTarget(int report)
{
    MEMORY* memory = new MEMORY();
    memory->name.Assign("Brevanta", -1);
    MemoryLoadFrom(memory, BREVANTA_BASE_DUMP);
    CONCEPT* participant = memory->CreateConcept(nullptr, "Participant", kVoteOptionFlags, 1.0f);
    CONCEPT* optionType = memory->CreateConcept(nullptr, "VoteOption", kVoteOptionFlags, 1.0f);
    CONCEPT* gradeLink = memory->CreateConcept(nullptr, "Finds best", kVoteOptionFlags, 1.0f);
    const std::string path = std::string(BREVANTA_SOURCE_DIR) + "/data/voting/ED-synthetic.soc";
    LoadSocDatasetFrom(path.c_str(), memory, participant, optionType, gradeLink);
    const char ready[] = "ready\n";
    (void)!::write(report, ready, sizeof ready - 1);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    ::_exit(0);
}

// In the target mode, the one benchmark run (once every static initialiser
// has registered and completed its types).
struct TARGET_STARTER {
    TARGET_STARTER()
    {
        if (std::getenv(kTargetVariable))
            benchmark::RegisterBenchmark("BM_DebuggerTarget", [](benchmark::State&) {
                RunTarget(std::atoi(std::getenv(kTargetVariable)));
            });
    }
};

// The child: this program in its target mode; every wait bounded.
struct VOTE_TARGET {
    pid_t pid = -1;
    int input = -1;
    bool ready = false;

    VOTE_TARGET()
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            char value[16];
            std::snprintf(value, sizeof value, "%d", ::dup(out[1]));
            ::setenv(kTargetVariable, value, 1);
            char self[] = "/proc/self/exe";
            char filter[] = "--benchmark_filter=BM_DebuggerTarget";
            char* argv[] = {self, filter, nullptr};
            ::execv(self, argv);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        pollfd entry{out[0], POLLIN, 0};
        char line[8] = {};
        ready = pid > 0 && ::poll(&entry, 1, 300000) == 1 && ::read(out[0], line, sizeof line) > 0 && line[0] == 'r';
        ::close(out[0]);
    }
    ~VOTE_TARGET()
    {
        if (input >= 0)
            ::close(input);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

int32_t AnswerBoxes(const MESSAGE_BOX_REQUEST&)
{
    return IDOK;
}

void BM_ReloadVoteMemory(benchmark::State& state)
{
    SetMessageBoxTestHook(AnswerBoxes);
    VOTE_TARGET target;
    REMOTE_PROCESS process;
    if (!target.ready || process.Open(static_cast<uint32_t>(target.pid)) != platform::REMOTE_OPEN::Opened) {
        state.SkipWithError("the target did not start or cannot be read");
        return;
    }
    platform::PROCESS_MODULE own;
    platform::ModuleOfAddress(&MemProcInfo, &own);
    ResetPeakResident();
    MEMORY_WATCH_WINDOW window(&process, reinterpret_cast<uintptr_t>(&MemProcInfo) - own.base);
    for (auto _ : state)
        window.Reload(0);
    int64_t elements = 0;
    MEMORIES_LIST* list = GetMemoriesList();
    for (int32_t i = 0; i < list->count; ++i)
        if ((*list)[i]->GetTypeId() == MEMORY::kTypeId) {
            MEMORY* copy = static_cast<MEMORY*>((*list)[i]);
            elements += copy->tables[MT_CONCEPT]->elements.count + copy->tables[MT_RELATION]->elements.count;
        }
    state.counters["copied_MB"] = static_cast<double>(window.copies.UsedBytes()) / 1048576.0;
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["copies"] = static_cast<double>(window.copyOrigins.Size());
    state.counters["peak_MB"] = PeakResidentKb() / 1024.0;
    SetMessageBoxTestHook(nullptr);
}
BENCHMARK(BM_ReloadVoteMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

static TARGET_STARTER g_targetStarter;
