// Platform processes on Linux: a null signal tells whether a process exists.
#include "platform/process_state.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace platform {

bool ProcessExists(uint32_t processId)
{
    // Ids above the signed range would name a process group (or every
    // process) to kill(); 0 names this process's group.
    if (processId == 0 || processId > 0x7FFFFFFFu)
        return false;
    if (::kill(static_cast<pid_t>(processId), 0) == 0)
        return true;
    // Another user's process exists but may not be signalled.
    return errno == EPERM;
}

} // namespace platform
