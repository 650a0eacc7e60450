// The debugger's reload of the vote workbench's memory: the base memory (the
// lexicon and the well-known concepts) and the preference data set, held by a
// child of this program, copied again at every iteration. Reported: the time
// of one reload, the bytes and elements copied, and the peak resident memory
// of the debugger.
#include "debugger/memory_watch_window.h"

#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "bench_sizes.h"
#include "core/temp_file.h"
#include "core_share.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "peak_memory.h"
#include "platform/gl_window.h"
#include "platform/thread.h"
#include "platform/window_events.h"
#include "shell/ui/gui_backend.h"
#include "platform/modules.h"
#include "shell/viewer/message_box.h"
#include "voting/grading_model.h"
#include "voting/soc_dataset.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kTargetVariable[] = "BREVANTA_DEBUGGER_BENCH_TARGET";

// The target mode: the vote memory, then "ready" on the report pipe, then
// nothing until standard input closes, but for a 'c' read there, which
// starts a thread that makes a concept every 10 ms (a target that never
// rests).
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
    bool churning = false;
    while (::read(0, &c, 1) > 0) {
        if (c != 'c' || churning)
            continue;
        churning = true;
        std::thread([memory] {
            for (int n = 1;; ++n) {
                const std::string name = "Churn" + std::to_string(n);
                {
                    MEMORY_LOCK lock(memory);
                    memory->CreateConcept(nullptr, name.c_str(), 0, 1.0f);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }).detach();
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
    // Starts the target's changes (see RunTarget).
    bool StartChanging() const { return input >= 0 && ::write(input, "c", 1) == 1; }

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

// Opens the started target for reading; false, with the row stopped and
// the reason given, when it did not start or cannot be read.
bool OpenTarget(benchmark::State& state, const VOTE_TARGET& target, REMOTE_PROCESS* process)
{
    if (target.ready && process->Open(static_cast<uint32_t>(target.pid)) == platform::REMOTE_OPEN::Opened)
        return true;
    state.SkipWithError("the target did not start or cannot be read");
    return false;
}

// Where the list of memories lies in the target, from the program's base:
// the target runs this same program.
uintptr_t MemProcInfoOffset()
{
    platform::PROCESS_MODULE own;
    platform::ModuleOfAddress(&MemProcInfo, &own);
    return reinterpret_cast<uintptr_t>(&MemProcInfo) - own.base;
}

void BM_ReloadVoteMemory(benchmark::State& state)
{
    SetMessageBoxTestHook(AnswerBoxes);
    VOTE_TARGET target;
    REMOTE_PROCESS process;
    if (!OpenTarget(state, target, &process))
        return;
    ResetPeakResident();
    MEMORY_WATCH_WINDOW window(&process, MemProcInfoOffset());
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

// The watch window on the idle target, its memory's element list shown and
// its filter box holding the keyboard (the caret blinks): the process's
// share of one core over 10 s (half a second in the CI's short pass), the
// window layer alone beside it. The row fails when the filter box does not
// take the keyboard or lets it go before the end: it then measures nothing
// else. Needs a display (run under xvfb-run).
uint32_t RunWatchWindow(void* window)
{
    ViewerMain(static_cast<MEMORY_WATCH_WINDOW*>(window), "watch window bench", nullptr, nullptr);
    return 0;
}

// The element list's settings in a file of the row's own, the list shown.
struct OWN_MEM_CONFIG {
    char path[kTempNameCapacity] = {};
    OWN_MEM_CONFIG()
    {
        if (MakeTempFileName("/tmp", "brevanta_bench_memconfig", path) == 1)
            SetMemConfigPath(path);
    }
    ~OWN_MEM_CONFIG()
    {
        SetMemConfigPath(nullptr);
        if (path[0])
            std::remove(path);
    }
};

// The element list's filter box as the window last drew it, the list shown
// first; false while it has not been drawn.
bool FilterBoxOf(MEMORY_WATCH_WINDOW* window, float box[4], bool* editing)
{
    CS_GUARD guard(window->windowLock);
    MEMORYGUI* viewer = window->FindFirstMemoryGui();
    if (!viewer || !viewer->filterWindow)
        return false;
    MEMORY_FILTER_WINDOW* list = viewer->filterWindow;
    list->settings |= kFilterShown;
    for (int i = 0; i < 4; ++i)
        box[i] = list->filterBox[i];
    *editing = list->filterEditing;
    return box[2] > box[0] && box[3] > box[1];
}

// Whether the filter box holds the keyboard and its caret blinks.
bool FilterCaretBlinks(MEMORY_WATCH_WINDOW* window)
{
    float box[4];
    bool editing = false;
    const GUI_CONTEXT_DATA* data = GetGuiContextData(GetViewerUiContext(window));
    return FilterBoxOf(window, box, &editing) && editing && data && data->caretBlinkDue >= 0.0f;
}

// The watch window on the target, run by a thread of its own, the
// element list shown and laid out; input goes through the window's own
// queue, as the window system's.
struct WATCH_WINDOW_RUN {
    MEMORY_WATCH_WINDOW* window = nullptr;
    platform::THREAD* thread = nullptr;
    float box[4] = {}; // the filter box, as last drawn

    // False, with the row stopped and the reason given, when the window did
    // not open or its list was never drawn.
    bool Open(benchmark::State& state, REMOTE_PROCESS* process)
    {
        window = new MEMORY_WATCH_WINDOW(process, MemProcInfoOffset());
        window->layoutPath[0] = 0; // no layout file: the window's first place
        thread = platform::CreateThread(RunWatchWindow, window);
        if (!thread || !WaitUntil([&] { return window->windowState.load() == MEMORY_WATCH_WINDOW::kWindowOpen; }, 60)) {
            state.SkipWithError("the watch window did not open");
            return false;
        }
        // The window has the focus, as a user's who types in it; the list is
        // shown and a frame lays it out (a move of the mouse asks for one).
        Inject(platform::INPUT_FOCUS_GAINED, 0, 0, 0);
        bool editing = false;
        const bool laidOut = WaitUntil(
            [&] {
                Inject(platform::INPUT_MOUSE_MOVE, 1, 1, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return FilterBoxOf(window, box, &editing);
            },
            60);
        if (!laidOut)
            state.SkipWithError("the element list's filter box was never drawn");
        return laidOut;
    }
    bool Inject(platform::INPUT_EVENT_KIND kind, int32_t x, int32_t y, uint32_t buttons)
    {
        platform::INPUT_EVENT event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.button = platform::INPUT_BUTTON_LEFT;
        event.clicks = 1;
        event.buttons = buttons;
        return platform::InjectInputEvent(window->window, event);
    }
    // The kept picture's frames so far: drawn whole, drawn in part.
    void KeptFrames(int64_t* whole, int64_t* part)
    {
        *whole = window->keptUiPicture.wholeFrames.load();
        *part = window->keptUiPicture.partFrames.load();
    }
    ~WATCH_WINDOW_RUN()
    {
        if (!window)
            return;
        window->Close(0, 1);
        if (thread) {
            platform::WaitThread(thread, 15000);
            platform::Release(thread);
        }
        window->windowState.store(MEMORY_WATCH_WINDOW::kWindowGone);
        window->StopWatchThread();
        delete window;
    }
};

// What a row of the window needs first: a display, the boxes answered, the
// element list's own settings file, and the target started and open for
// reading; ready is false, with the row stopped and the reason given, when
// one of them is missing.
struct WINDOW_ROW_SETUP {
    std::unique_ptr<OWN_MEM_CONFIG> config;
    std::unique_ptr<VOTE_TARGET> target;
    REMOTE_PROCESS process;
    bool ready = false;

    explicit WINDOW_ROW_SETUP(benchmark::State& state)
    {
        if (!platform::InitVideo()) {
            state.SkipWithError("no display (run under xvfb-run)");
            return;
        }
        SetMessageBoxTestHook(AnswerBoxes);
        config = std::make_unique<OWN_MEM_CONFIG>();
        target = std::make_unique<VOTE_TARGET>();
        ready = OpenTarget(state, *target, &process);
    }
    ~WINDOW_ROW_SETUP() { SetMessageBoxTestHook(nullptr); }
};

void BM_DebuggerFocusedFilterCpu(benchmark::State& state)
{
    WINDOW_ROW_SETUP setup(state);
    if (!setup.ready)
        return;
    const double seconds = BenchSmokeRun() ? 0.5 : 10.0;
    for (auto _ : state) {
        const double layer = MeasureCoreShare(seconds);
        WATCH_WINDOW_RUN run;
        if (!run.Open(state, &setup.process))
            break;
        // A click in the middle of the filter box, where the window drew it.
        const int32_t x = static_cast<int32_t>((run.box[0] + run.box[2]) / 2.0f);
        const int32_t y = static_cast<int32_t>((run.box[1] + run.box[3]) / 2.0f);
        run.Inject(platform::INPUT_MOUSE_MOVE, x, y, 0);
        run.Inject(platform::INPUT_BUTTON_DOWN, x, y, 1u << platform::INPUT_BUTTON_LEFT);
        run.Inject(platform::INPUT_BUTTON_UP, x, y, 0);
        if (!WaitUntil([&] { return FilterCaretBlinks(run.window); }, 30)) {
            state.SkipWithError("the click did not give the filter box the keyboard (no blinking caret)");
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2.0)); // the UI settles
        int64_t whole0, part0, whole1, part1;
        run.KeptFrames(&whole0, &part0);
        const double withWindow = MeasureCoreShare(seconds);
        run.KeptFrames(&whole1, &part1);
        if (!FilterCaretBlinks(run.window)) {
            state.SkipWithError("the filter box lost the keyboard while the row measured");
            break;
        }
        state.counters["filter_box_x"] = x;
        state.counters["filter_box_y"] = y;
        state.counters["process_core_percent"] = withWindow * 100.0;
        state.counters["window_layer_core_percent"] = layer * 100.0;
        state.counters["debugger_core_percent"] = (withWindow - layer) * 100.0;
        state.counters["frames_drawn_whole_per_s"] = static_cast<double>(whole1 - whole0) / seconds;
        state.counters["frames_drawn_in_part_per_s"] = static_cast<double>(part1 - part0) / seconds;
    }
}
BENCHMARK(BM_DebuggerFocusedFilterCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The watch window on a target that never rests (a concept made every
// 10 ms), its element list shown: the process's share of one core over two
// whole cycles of rest and reload (one second in the CI's short pass) and
// the reloads made meanwhile. The row fails when no reload comes within a
// minute of the first change.
void BM_DebuggerReloadingTargetCpu(benchmark::State& state)
{
    WINDOW_ROW_SETUP setup(state);
    if (!setup.ready)
        return;
    const double seconds = BenchSmokeRun() ? 1.0 : 5.0;
    for (auto _ : state) {
        const double layer = MeasureCoreShare(seconds);
        WATCH_WINDOW_RUN run;
        if (!run.Open(state, &setup.process))
            break;
        const int32_t reloads = run.window->reloadCount.load();
        if (!setup.target->StartChanging() ||
            !WaitUntil([&] { return run.window->reloadCount.load() > reloads; }, 60)) {
            state.SkipWithError("a target that never rests was not reloaded");
            break;
        }
        // Two whole cycles of rest and reload, from the end of a reload to
        // the end of the second one after it (a stretch of seconds in the
        // short pass).
        const int32_t start = run.window->reloadCount.load();
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        if (BenchSmokeRun())
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        else if (!WaitUntil([&] { return run.window->reloadCount.load() >= start + 2; }, 600)) {
            state.SkipWithError("the target that never rests was not reloaded twice in ten minutes");
            break;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double withWindow = (ProcessCpuSeconds() - cpu0) / wall;
        const int32_t made = run.window->reloadCount.load() - start;
        state.counters["process_core_percent"] = withWindow * 100.0;
        state.counters["window_layer_core_percent"] = layer * 100.0;
        state.counters["reloads_per_s"] = static_cast<double>(made) / wall;
        state.counters["measured_s"] = wall;
    }
}

BENCHMARK(BM_DebuggerReloadingTargetCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

static TARGET_STARTER g_targetStarter;
