// The agent's fixed answers: each entry of the cue model's "NLG" list pairs
// a relation pattern with a French phrase; the say actuator answers a
// relation with the phrase of the first entry whose pattern it matches, and
// with "Euh..." when none does.
//
// Entry keys (all optional): "actor", "action", "target", "object" concept
// names (the memory's name resolution: "#NULL" none, "WH$x" a question
// placeholder, "i#class" an instance, an unknown name a new concept under
// "Actor"), "truth" a number, "sz" the phrase (UTF-8 in the file, kept in
// Windows-1252). The pattern starts as <Actor, Action, Target> of truth 1.0.
#pragma once

#include "core/text.h"
#include "memory/model/relation.h"

#include <cstdint>

struct JSON_NODE;
struct MEMORY;
struct TYPE_DESC;
struct vMEMORY;

namespace NLG {

struct HARDCODE {
    // The record's slot in its memory's table (the table keeps it in the
    // first word); -1 outside every table.
    int32_t identifier = -1;
    vMEMORY* owner = nullptr;
    RELATION_DATA_t pattern;
    STRING phrase;

    explicit HARDCODE(vMEMORY* memory) : owner(memory) {}
    HARDCODE(const HARDCODE&) = delete;
    HARDCODE& operator=(const HARDCODE&) = delete;

    // A new record in the memory's table (after the ones made before it);
    // null when the pool cannot supply one.
    static HARDCODE* Create(vMEMORY* memory);
    // Fills the record from one entry of the list. Its texts are UTF-8: the
    // list's document is parsed with JSON_PARSER::kTextsUtf8, so that an
    // escaped character reads back too.
    static void Load(HARDCODE* record, const JSON_NODE* entry);
    // The phrase for the relation: that of the first record whose pattern it
    // matches, else "Euh...". The text belongs to the record (or is static).
    static const char* FindPhrase(MEMORY* memory, const RELATION_DATA_t* relation);
};

// The answer when no phrase fits.
inline constexpr const char* kNoPhrase = "Euh...";

} // namespace NLG

extern TYPE_DESC* g_NlgHardcodeType;
