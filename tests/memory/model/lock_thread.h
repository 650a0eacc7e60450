// Helper threads of the memory lock tests: each runs one function on the
// memory and is waited for within a bound.
#pragma once

#include "memory/model/memory.h"
#include "platform/thread.h"

#include <cstdint>

// Bound of every wait for a helper thread.
constexpr uint32_t kJoinMs = 5000;

// 1 when the memory's lock is free to take at once from another thread.
inline uint32_t TryRawLock(void* argument)
{
    MEMORY* memory = static_cast<MEMORY*>(argument);
    if (!memory->cs.TryEnter())
        return 0;
    memory->cs.Leave();
    return 1;
}

// Runs function(memory) on a helper thread and returns its result; 0xDEAD
// when it did not end within the bound.
inline uint32_t RunOnThread(uint32_t (*function)(void*), MEMORY* memory)
{
    platform::THREAD* thread = platform::CreateThread(function, memory);
    if (!thread)
        return 0xDEAD;
    uint32_t result = platform::WaitThread(thread, kJoinMs) ? platform::ThreadExitCode(thread) : 0xDEAD;
    platform::Release(thread);
    return result;
}
