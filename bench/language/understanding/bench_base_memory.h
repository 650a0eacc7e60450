// The base dump in a memory for the lexicon's benchmarks, with the
// conjugation tables built.
#pragma once

#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/noun_table.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"

#include <benchmark/benchmark.h>

// False, the benchmark skipped with an error, when the dump cannot be read.
// The lexicon's hooks read its records: installed here, so that a benchmark
// run alone (a filter) loads the lexicon as one run after the others does.
inline bool LoadBaseMemory(MEMORY* memory, benchmark::State& state)
{
    InstallLexiconHooks();
    // The table of nouns the build made, which the program reads beside it.
    static const bool nounTable = (SetNounTableFile(BREVANTA_NOUN_TABLE), true);
    (void)nounTable;
    if (MemoryLoadFrom(memory, BREVANTA_BASE_DUMP) != 1) {
        state.SkipWithError("base dump not loaded");
        return false;
    }
    LEXICON::InitConjugation(memory);
    return true;
}
