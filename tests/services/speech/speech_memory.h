// The speech tests' memory: built from the generated base dump as the
// program builds it (no thread, audio, link or service), with the
// recogniser's built-in sentence models.
#pragma once

#include "../../language/understanding/base_memory.h"

#include "language/understanding/sentence_models.h"

#include <memory>

inline std::unique_ptr<MEMORY> MakeSpeechMemory(const char* name = "Speech")
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory(name);
    MEMORY_LOCK lock(memory.get());
    TAL::EnsureDefaultModels(memory.get());
    return memory;
}
