// Program entry: builds the knowledge memory, then runs the vote window on
// the main thread until the user closes it. The arguments are not read: the
// program takes its settings from the files beside it.
#include "core/log.h"
#include "core/service_settings.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/memory.h"
#include "platform/gl_window.h"
#include "render/scene/scene_hooks.h"
#include "voting/program_hooks.h"
#include "voting/vote_window.h"

int main(int, char**)
{
    InstallProgramHooks();
    // The shader library and the scene renderer (every viewer's frame).
    InstallSceneHooks();
    InstallLexiconHooks();
    // Without a display nothing below could ever be seen or closed: say why and stop.
    if (!platform::InitVideo()) {
        LogPrintf("Brevanta: the vote window cannot be opened: %s\n", platform::LastVideoError());
        return 1;
    }
    // The services' addresses, before the memory loads (it may ask its service).
    LoadServiceSettings();
    ApplyMemoryServiceSetting();
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions);
    MEMORY* memory = new MEMORY("Brevanta", options);
    const int32_t result = RunVoteViewer(memory);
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
