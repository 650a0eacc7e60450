// The generation benchmarks' memory: the base dump loaded as the program's
// entry loads it (lexicon hooks, load service), without update thread.
#pragma once

#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_services.h"

#include <memory>

inline void LoadBenchBaseDump(MEMORY* memory)
{
    MemoryLoadFrom(memory, BREVANTA_BASE_DUMP);
}

inline std::unique_ptr<MEMORY> MakeBenchBaseMemory(const char* name)
{
    InstallLexiconHooks();
    void (*saved)(MEMORY*) = GetMemoryServices().load;
    GetMemoryServices().load = LoadBenchBaseDump;
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, 0x7F);
    auto memory = std::make_unique<MEMORY>(name, options);
    GetMemoryServices().load = saved;
    return memory;
}
