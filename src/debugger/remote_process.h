// REMOTE_PROCESS: the target of one debugger run, opened for reading only.
#pragma once

#include "platform/remote_process.h"

#include <cstddef>
#include <cstdint>

struct REMOTE_PROCESS {
    platform::REMOTE_PROCESS_HANDLE handle;
    uint32_t processId = 0;
    int32_t owns = 1; // the handle is closed when the record ends

    REMOTE_PROCESS() = default;
    REMOTE_PROCESS(const REMOTE_PROCESS&) = delete;
    REMOTE_PROCESS& operator=(const REMOTE_PROCESS&) = delete;
    ~REMOTE_PROCESS();

    // Opens the process; a refusal leaves the record closed, and every read
    // then gives nothing.
    platform::REMOTE_OPEN Open(uint32_t id);

    // Bytes that arrived of size at address.
    size_t Read(uintptr_t address, void* buffer, size_t size) const
    {
        return platform::ReadRemoteMemory(handle, address, buffer, size);
    }
    // True when all of size arrived.
    bool ReadAll(uintptr_t address, void* buffer, size_t size) const { return Read(address, buffer, size) == size; }

    // Every request of the batch (its got says how many bytes arrived).
    void ReadBatch(platform::REMOTE_READ* reads, size_t count) const
    {
        platform::ReadRemoteMemoryBatch(handle, reads, count);
    }

    bool IsRunning() const { return platform::RemoteProcessRunning(handle); }
    // Waits at most timeoutMs for the target's end; true once it has ended.
    bool WaitForEnd(uint32_t timeoutMs) const { return platform::WaitRemoteProcessEnd(handle, timeoutMs); }
};
