// The base dump in a memory for the lexicon's benchmarks, with the
// conjugation tables built.
#pragma once

#include "language/understanding/ending_tables.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"

#include <benchmark/benchmark.h>

// False, the benchmark skipped with an error, when the dump cannot be read.
inline bool LoadBaseMemory(MEMORY* memory, benchmark::State& state)
{
    if (MemoryLoadFrom(memory, BREVANTA_BASE_DUMP) != 1) {
        state.SkipWithError("base dump not loaded");
        return false;
    }
    LEXICON::InitConjugation(memory);
    return true;
}
