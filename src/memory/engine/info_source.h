// Information sources: records of the memory's INFO_SOURCE table through
// which other modules answer questions that the memory cannot. A source names
// the concept it answers for (by the CRC-32 of its name, looked up at each
// use, so that the record holds no pointer into the memory's clusters and
// may be destroyed after the concepts), or nothing to answer every
// question, and holds an answer function from a question's record to a
// relation of the memory.
//
// The program itself creates no source: the table is empty unless a module
// sharing the type registry fills it. Everything runs under the memory lock;
// the pool operations take the type's own lock.
#pragma once

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct RELATION;
struct RELATION_DATA_t;

// The answer to a question, or null when the source does not know it.
using INFO_SOURCE_ANSWER = RELATION* (*)(const RELATION_DATA_t* question);

struct INFO_SOURCE {
    // The record's slot in its memory's table (the table keeps it in the
    // first word); -1 outside every table.
    int32_t identifier = -1;
    MEMORY* memory = nullptr;
    uint32_t nameId = 0; // CRC-32 of the concept answered for; 0: every question
    INFO_SOURCE_ANSWER answer = nullptr;

    // A new source from the type's pool, entered at the end of the memory's
    // INFO_SOURCE table; conceptName null for a source of every question.
    // Null without an answer function, or when the pool refuses a cell.
    static INFO_SOURCE* Create(MEMORY* memory, const char* conceptName, INFO_SOURCE_ANSWER answer);
    // The concept the source answers for, null when it names none or the
    // memory holds no concept of that name.
    CONCEPT* GetConcept() const;
};

// The memory's sources in table order: the first whose concept the question's
// link inherits from (<link, inheriteAction, concept>, any truth), or that
// names no concept, and whose answer function answers; its relation, else null.
RELATION* AskInfoSources(MEMORY* memory, RELATION* question);
