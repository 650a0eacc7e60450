// The lexicon's test fixtures: a bare memory under its lock with pieces and
// forms made by text, the dump of a memory as a string and its reading back,
// and the two dumps that tools/lexicon generates. The lexicon's hooks are
// installed once for the whole program (lexicon_fixture.cpp).
#pragma once

#include "language/understanding/word_analysis.h"
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include <string>

struct LEXICON_MEMORY {
    MEMORY memory;
    MEMORY_LOCK lock{&memory};

    WORD_ROOT* Root(const char* text, WORD_FLAGS_t mask = {}) { return WORD_ROOT::CreateNew(&memory, text, mask); }
    WORD_PREFIX* Prefix(const char* text) { return WORD_PREFIX::CreateNew(&memory, text); }
    WORD_SUFFIX* Suffix(const char* text, WORD_FLAGS_t mask = {}) { return WORD_SUFFIX::CreateNew(&memory, text, mask); }
    // A new form of the text on the pieces (no link).
    ASSOCIATION* Form(const char* text, WORD_PREFIX* prefix, WORD_ROOT* root, WORD_SUFFIX* suffix,
                      WORD_FLAGS_t mask = {}, const char* infix = "")
    {
        const WORD_KEY key(text);
        return LEXICON::CreateForm(&key, prefix, root, infix, suffix, mask, 0);
    }
    TYPE_TABLE* Table(STATIC_TYPE type) { return memory.GetTableFor(StaticType(type)); }
    int32_t Count(STATIC_TYPE type) { return Table(type)->elements.count; }
};

// The dump text of the memory.
std::string DumpText(MEMORY* memory);
// Reads the text into the memory; 1 when it parsed as a dump.
int32_t LoadText(MEMORY* memory, const std::string& text);
// The whole file, or "" when it cannot be read.
std::string ReadFileText(const char* path);

// The generated dumps: the program's base dump, and the lexicon alone.
inline const char* BaseDumpFile()
{
    return BREVANTA_BASE_DUMP;
}
inline const char* LexiconTestDumpFile()
{
    return BREVANTA_LEXICON_TEST_DUMP;
}

// A named concept entered in the memory's identifier index.
inline CONCEPT* Concept(MEMORY* memory, const char* name)
{
    CONCEPT* c = CONCEPT::Create(memory);
    memory->GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
    c->SetName("%s", name);
    return c;
}
