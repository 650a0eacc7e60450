// What a memory's input-text callback received in the speech tests: each
// text, and whether the memory lock was held by the calling thread.
#pragma once

#include "memory/model/memory.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace heard_input {

struct HEARD {
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<bool> locked;
};

inline HEARD& Heard()
{
    static HEARD heard;
    return heard;
}

// The callback the tests install (MEMORY_INPUT_CALLBACK).
inline void OnInput(MEMORY* memory, const char* text)
{
    // Held by the calling thread: another thread cannot have it.
    bool free = false;
    std::thread([&] {
        free = memory->cs.TryEnter();
        if (free)
            memory->cs.Leave();
    }).join();
    HEARD& heard = Heard();
    std::lock_guard<std::mutex> guard(heard.lock);
    heard.texts.push_back(text);
    heard.locked.push_back(!free);
}

inline size_t Count()
{
    HEARD& heard = Heard();
    std::lock_guard<std::mutex> guard(heard.lock);
    return heard.texts.size();
}

inline void Clear()
{
    HEARD& heard = Heard();
    std::lock_guard<std::mutex> guard(heard.lock);
    heard.texts.clear();
    heard.locked.clear();
}

} // namespace heard_input
