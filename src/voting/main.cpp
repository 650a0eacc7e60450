// Program entry: starts building the knowledge memory, then runs the vote
// window on the main thread until the user closes it. The program takes its
// settings from the files beside it; the only arguments it reads are
// "--debug-other-process <pid> [<address>]", which run the process debugger's
// watch window on another running instance in place of the vote window (with
// no memory of its own) and exit with its result. Other arguments are ignored.
#include "behaviour/behaviour_editor.h"
#include "behaviour/graph_editing.h"
#include "core/exports.h"
#include "core/log.h"
#include "core/module_image.h"
#include "core/service_settings.h"
#include "demos/demo_hooks.h"
#include "language/generation/persona_panel.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "platform/gl_window.h"
#include "platform/modules.h"
#include "render/scene/scene_hooks.h"
#include "voting/program_hooks.h"
#include "voting/vote_window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Exit status of a debugger run whose target cannot be opened.
constexpr int kDebuggerRefusedStatus = 2;

// The debugger's run: its target is this same program, so the offset of the
// target's "MemProcInfo" is read from this program's own file.
int RunDebugger(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long processId = argc > 2 ? std::strtoul(argv[2], &end, 10) : 0;
    if (argc < 3 || end == argv[2] || *end != 0 || processId == 0 || processId > 0x7FFFFFFFul) {
        std::fprintf(stderr, "Brevanta: --debug-other-process needs a process id\n");
        return kDebuggerRefusedStatus;
    }
    platform::PROCESS_MODULE own;
    const uintptr_t offset = platform::ModuleOfAddress(&MemProcInfo, &own) ? GetMemProcInfoOffset(own.path) : 0;
    const DEBUGGER_ENTRY entry = MODULE_RECORD::Own().Find<EXPORT_KIND::DEBUGGER_ENTRY>("DebugOtherProcess");
    if (!entry || offset == 0 || offset > UINT32_MAX) {
        std::fprintf(stderr, "Brevanta: this program has no process debugger\n");
        return kDebuggerRefusedStatus;
    }
    return entry(static_cast<uint32_t>(processId), static_cast<uint32_t>(offset), argc > 3 ? argv[3] : nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    InstallProgramHooks();
    // The shader library and the scene renderer (every viewer's frame).
    InstallSceneHooks();
    InstallLexiconHooks();
    // Each memory viewer's persona.
    InstallPersonaHooks();
    // The memory viewer's test benches (the lapse test's data set).
    InstallDemoHooks();
    // Editing concept graphs: their toolbar and the body of "Graph options".
    InstallGraphEditingHooks();
    // The memory viewer's behaviour editor and its "NEW Behaviour".
    InstallBehaviourEditorHooks();
    if (argc > 1 && std::strcmp(argv[1], "--debug-other-process") == 0)
        return RunDebugger(argc, argv);
    // The services' addresses, before the memory loads (it may ask its service).
    LoadServiceSettings();
    ApplyMemoryServiceSetting();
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

#if defined(__SANITIZE_ADDRESS__)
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
