// Opening a web address or a file with the desktop's opener (xdg-open).
//
// The process is started from an argument vector, never through a shell, and
// the caller is not left waiting for the opener: it runs detached. Tests
// replace the starter to see the argument vector without starting anything.
#pragma once

namespace platform {

// Starts argv[0] (searched in PATH) with the null-terminated argv, detached.
// True when the process was started.
using PROCESS_STARTER = bool (*)(const char* const* argv);

bool StartDetachedProcess(const char* const* argv);

// Replaces the starter (null: the real one); answers the previous one.
PROCESS_STARTER SetProcessStarter(PROCESS_STARTER starter);

// True when path names an existing regular file or directory.
bool PathExists(const char* path);

// Starts argv through the current starter (detached, without a shell).
bool StartProgram(const char* const* argv);

// Runs "xdg-open target" through the current starter.
bool OpenWithDesktop(const char* target);

} // namespace platform
