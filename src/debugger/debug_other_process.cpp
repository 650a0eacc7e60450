// DebugOtherProcess: the debugger's entry, exported by name. It opens the
// target for reading, runs the watch window on the calling thread until the
// window closes or the target ends, and answers 0; a target it may not or
// cannot read is refused before any window opens.
#include "debugger/memory_watch_window.h"

#include "core/exports.h"
#include "platform/gl_window.h"
#include "shell/viewer/message_box.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The refusal box closes by itself: nothing waits on a user who is not there.
constexpr uint32_t kRefusalBoxTimeoutMs = 5000;

void ReportRefusal(uint32_t processId, platform::REMOTE_OPEN result)
{
    char text[256];
    std::snprintf(text, sizeof text, "Cannot watch process %" PRIu32 ": %s.", processId,
                  platform::RemoteOpenText(result));
    std::fprintf(stderr, "Brevanta: %s\n", text);
    if (platform::InitVideo())
        MessageBoxTimeout(nullptr, text, "Memory Watch", MB_OK | MB_ICONERROR, kRefusalBoxTimeoutMs);
}

} // namespace

int32_t DebugOtherProcess(uint32_t processId, uint32_t memProcInfoOffset, const char* watchAddress)
{
    REMOTE_PROCESS process;
    const platform::REMOTE_OPEN opened = process.Open(processId);
    if (opened != platform::REMOTE_OPEN::Opened) {
        ReportRefusal(processId, opened);
        return kDebuggerRefused;
    }
    MEMORY_WATCH_WINDOW* window = new MEMORY_WATCH_WINDOW(&process, memProcInfoOffset);
    if (watchAddress)
        window->WatchAddressText(watchAddress);
    char title[64];
    std::snprintf(title, sizeof title, "Memory Watch [%" PRIu32 "]", processId);
    ViewerMain(window, title, nullptr, nullptr);
    // The watch thread stops before anything of the window goes.
    window->windowState.store(MEMORY_WATCH_WINDOW::kWindowGone);
    window->StopWatchThread();
    delete window;
    return 0;
}
BREVANTA_EXPORT(DebugOtherProcess, DEBUGGER_ENTRY);
