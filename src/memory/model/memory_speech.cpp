// The process-wide table of the memories' speech records.
#include "memory/model/memory_speech.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct SPEECH_TABLE {
    std::mutex lock;
    std::unordered_map<MEMORY*, std::unique_ptr<MEMORY_SPEECH_t>> records;
};

// Never destroyed: a memory may end during the process's exit, after the
// function-local statics.
SPEECH_TABLE& Table()
{
    static SPEECH_TABLE* table = new SPEECH_TABLE;
    return *table;
}

} // namespace

MEMORY_SPEECH_t* GetMemorySpeech(MEMORY* memory, bool create)
{
    if (!memory)
        return nullptr;
    SPEECH_TABLE& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.records.find(memory);
    if (found != table.records.end())
        return found->second.get();
    if (!create)
        return nullptr;
    return table.records.emplace(memory, std::make_unique<MEMORY_SPEECH_t>()).first->second.get();
}

void StopMemorySpeech(MEMORY* memory)
{
    MEMORY_SPEECH_t* record = GetMemorySpeech(memory, false);
    if (!record)
        return;
    if (record->stop)
        record->stop(memory);
    SPEECH_TABLE& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.records.erase(memory);
}
