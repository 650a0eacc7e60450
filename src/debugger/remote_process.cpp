// REMOTE_PROCESS: opening and closing the debugger's target.
#include "debugger/remote_process.h"

REMOTE_PROCESS::~REMOTE_PROCESS()
{
    if (owns)
        platform::CloseRemoteProcess(&handle);
}

platform::REMOTE_OPEN REMOTE_PROCESS::Open(uint32_t id)
{
    platform::CloseRemoteProcess(&handle);
    processId = id;
    owns = 1;
    return platform::OpenRemoteProcess(id, &handle);
}
