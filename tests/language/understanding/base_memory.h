// The memory the self-tests and the dialog tests run on: built as the
// program's entry builds it (load, lexicon tables, repair passes) from the
// base dump that tools/lexicon generates into the build tree, without thread,
// audio, link or service, and not blocked at its start, so that a block
// reason shows what a test did.
#pragma once

#include "core/json_reader.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/noun_table.h"
#include "memory/engine/dump_format.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"

#include <atomic>
#include <memory>

// The base dump parsed whole once, kept until the program ends: a test that
// makes many fresh memories reads each from these nodes instead of parsing
// the text again (the parse is about half of a load). 1 when the memory was
// read from it.
inline int32_t ReadHeldBaseDump(MEMORY* memory)
{
    static JSON_DOC held(BREVANTA_BASE_DUMP);
    if (!held.result)
        return 0;
    // Reading walks the nodes and leaves them as they are.
    return ReadDumpDocument(memory, &held, GetProcessDumpConfig());
}

// A program's first base memory comes through the program's own load from
// the file; the later ones from the held parse, or the file when it fails.
inline void LoadGeneratedBaseDump(MEMORY* memory)
{
    static std::atomic<int32_t> loads{0};
    if (loads.fetch_add(1) > 0 && ReadHeldBaseDump(memory))
        return;
    MemoryLoadFrom(memory, BREVANTA_BASE_DUMP);
}

// load: the memory's load while it is built (the program's own load may be
// pointed at the base dump instead).
inline std::unique_ptr<MEMORY> MakeBaseMemory(const char* name = "SelfTests",
                                              void (*load)(MEMORY*) = LoadGeneratedBaseDump)
{
    InstallLexiconHooks();
    // The table of nouns the build made, which the program reads beside it.
    static const bool nounTable = (SetNounTableFile(BREVANTA_NOUN_TABLE), true);
    (void)nounTable;
    void (*saved)(MEMORY*) = GetMemoryServices().load;
    GetMemoryServices().load = load;
    MEMORY_OPTIONS_t options;
    // No update thread, no concept passes, not blocked, offline, no
    // queueing, no audio, no viewer link.
    MakeMemoryOptions(&options, 0x7B);
    auto memory = std::make_unique<MEMORY>(name, options);
    GetMemoryServices().load = saved;
    return memory;
}
