// The parent debugger check: whether the target was started by a debugger
// tool of this framework, a program that carries the framework's shared-heap
// record and whose path holds a given text. It only chooses the label the
// watch window shows.
//
// On this system a path names its file directly (no device prefix to turn
// into a drive letter), and the file's exports are read from its ELF dynamic
// symbols without loading it.
#include "debugger/memory_watch_window.h"

#include "core/module_image.h"
#include "platform/remote_process.h"

#include <cstring>

namespace {

// The framework's shared-heap record, which every program of the framework
// exports.
const char kSharedHeapExport[] = "g_mainHeapExports";

} // namespace

int32_t IsFrameworkDebuggerProgram(const char* path, const char* requiredText)
{
    if (!path || !path[0])
        return 0;
    MODULE_IMAGE image(path);
    if (!image.readable || image.GetProcAddress(kSharedHeapExport) == 0)
        return 0;
    return !requiredText || std::strstr(path, requiredText) ? 1 : 0;
}

int32_t MEMORY_WATCH_WINDOW::CheckParentDebugger(const char* requiredText)
{
    if (!process)
        return 0;
    const uint32_t parent = platform::ParentProcessId(process->processId);
    char path[512];
    if (parent == 0 || !platform::ProcessProgramPath(parent, path, sizeof path))
        return 0;
    return IsFrameworkDebuggerProgram(path, requiredText);
}
