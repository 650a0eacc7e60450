// Program entry: starts building the knowledge memory, then runs the vote
// window on the main thread until the user closes it. The program takes its
// settings from the files beside it; its switches (program_switches.h) run,
// in place of the vote window, the memory tools on a memory of their own
// ("--agent-tool"), or the process debugger's watch window on another running
// instance ("--debug-other-process <pid> [<address>]", with no memory of its
// own), and the process exits with their result. Plain arguments are ignored.
#include "core/exports.h"
#include "core/log.h"
#include "core/module_image.h"
#include "core/service_settings.h"
#include "memory/engine/memory_ui_interface.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "platform/gl_window.h"
#include "platform/modules.h"
#include "platform/sanitizer_build.h"
#include "program/program_hooks.h"
#include "program/program_switches.h"
#include "services/service_endpoints.h"
#include "voting/vote_window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The debugger's run: its target is this same program, so the offset of the
// target's "MemProcInfo" is read from this program's own file. at: the
// switch's index in argv.
int RunDebugger(int argc, char** argv, int at)
{
    char* end = nullptr;
    const char* pidText = at + 1 < argc ? argv[at + 1] : nullptr;
    const unsigned long processId = pidText ? std::strtoul(pidText, &end, 10) : 0;
    if (!pidText || end == pidText || *end != 0 || processId == 0 || processId > 0x7FFFFFFFul) {
        std::fprintf(stderr, "Brevanta: --debug-other-process needs a process id\n");
        return kProgramRefusedStatus;
    }
    platform::PROCESS_MODULE own;
    const uintptr_t offset = platform::ModuleOfAddress(&MemProcInfo, &own) ? GetMemProcInfoOffset(own.path) : 0;
    const DEBUGGER_ENTRY entry = MODULE_RECORD::Own().Find<EXPORT_KIND::DEBUGGER_ENTRY>("DebugOtherProcess");
    if (!entry || offset == 0 || offset > UINT32_MAX) {
        std::fprintf(stderr, "Brevanta: this program has no process debugger\n");
        return kProgramRefusedStatus;
    }
    return entry(static_cast<uint32_t>(processId), static_cast<uint32_t>(offset), at + 2 < argc ? argv[at + 2] : nullptr);
}

// The whole agent tool on the main thread, found as a sibling module finds
// it, through the export "GetMemoryUiObject": the memory-UI object's last
// operation builds the memory "Pemrod" with the entry's options, starts its
// listening loop, runs the main tool window until it closes, and ends the
// process with status 0. It returns only when it cannot start.
int RunAgentTool()
{
    if (!platform::InitVideo()) {
        LogPrintf("Brevanta: the agent tool cannot be opened: %s\n", platform::LastVideoError());
        return 1;
    }
    const GET_MEMORY_UI_OBJECT get = MODULE_RECORD::Own().Find<EXPORT_KIND::MEMORY_UI_OBJECT>("GetMemoryUiObject");
    auto* ui = get ? static_cast<MEMORY_UI_INTERFACE*>(get()) : nullptr;
    if (!ui) {
        std::fprintf(stderr, "Brevanta: this program has no memory tools\n");
        return kProgramRefusedStatus;
    }
    platform::PreloadOpenGl();
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions);
    ui->MemoryUiMainThread(options.options);
    return 0;
}

int RunVoteWorkbench()
{
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions);
    // The memory loads first, beside the display's and the window's start:
    // the first frame waits for it.
    VOTE_WINDOW_START* start = StartVoteLoad("Brevanta", options);
    MEMORY* memory = nullptr;
    // Without a display nothing below could ever be seen or closed: say why
    // and stop once the load has ended.
    if (!platform::InitVideo()) {
        LogPrintf("Brevanta: the vote window cannot be opened: %s\n", platform::LastVideoError());
        EndVoteLoad(start, &memory);
        delete memory;
        return 1;
    }
    // The OpenGL driver loads beside the memory and the data set.
    platform::PreloadOpenGl();
    const int32_t result = RunVoteViewer(start, &memory);
    // The memory is ended before the process is: its update thread must not
    // run on while the exit-time destructors take the type pools apart.
    delete memory;
    if (result != 0) {
        LogPrintf("Brevanta: the vote window could not be opened (no display or no OpenGL context)\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const PROGRAM_SWITCHES switches = ReadProgramSwitches(argc, argv);
    switch (switches.run) {
    case PROGRAM_RUN::HELP:
        PrintProgramUsage(stdout);
        return 0;
    case PROGRAM_RUN::REFUSED:
        std::fprintf(stderr, "Brevanta: unknown switch \"%s\"\n", argv[switches.at]);
        PrintProgramUsage(stderr);
        return kProgramRefusedStatus;
    default:
        break;
    }
    InstallProgramHooks();
    if (switches.run == PROGRAM_RUN::DEBUGGER)
        return RunDebugger(argc, argv, switches.at);
    // The services' addresses, before the memory loads (it may ask its service).
    LoadServiceSettings();
    LogRefusedServiceSettings();
    ApplyMemoryServiceSetting();
    if (switches.run == PROGRAM_RUN::AGENT_TOOL)
        return RunAgentTool();
    return RunVoteWorkbench();
}

#if defined(BREVANTA_ADDRESS_SANITIZER)
// Sanitizer builds: the system libraries under the window (SDL, D-Bus, X11 and
// the Mesa driver) keep a few blocks until the process ends, which the leak
// checker would report at every exit. Only those libraries are ignored; leaks
// of the program's own code are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\n"
           "leak:libX11.so\n";
}
#endif
