// What the tests of the update cycle's resting shortcuts share: the roads a
// change takes to a memory (each a kind of take of its lock), a bounded wait
// on a condition, and the update thread started with a short period.
#pragma once

#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <chrono>
#include <functional>
#include <thread>

namespace change_roads {

enum ROAD {
    // Under a writing take of its own: a thread's work, a load.
    kWriterTake,
    // Under a writing take nested in a reading one: a panel that acts in a
    // frame that began as an idle window's.
    kWriterInsideAReader,
    // Under the reading take alone: a panel's own step run in an idle frame
    // without a take of its own (a change the reader's take notices, or one
    // the code making it notes).
    kReaderAlone,
};

struct NAMED_ROAD {
    ROAD road;
    const char* name;
};

inline constexpr NAMED_ROAD kRoads[] = {
    {kWriterTake, "a writing take"},
    {kWriterInsideAReader, "a writing take inside a reading one"},
    {kReaderAlone, "a reading take alone"},
};

// Runs change on the memory by the road.
inline void Apply(MEMORY* memory, ROAD road, const std::function<void()>& change)
{
    if (road == kWriterTake) {
        MEMORY_LOCK lock(memory);
        change();
        return;
    }
    MEMORY_LOCK reading(memory, 0, 60000, MT_READ);
    if (road == kWriterInsideAReader) {
        MEMORY_LOCK writing(memory);
        change();
    } else {
        change();
    }
}

// Waits at most the deadline for the condition, looking every 5 ms.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Starts the memory's update thread with a cycle every few milliseconds.
inline bool StartQuickUpdateThread(MEMORY* memory, const char* name, THREAD_RECORD_t* record)
{
    memory->updateBudgets.periodMs = 5;
    memory->updateBudgets.minPauseMs = 1;
    return StartMemoryUpdateThread(memory, name, record) == 1;
}

} // namespace change_roads
