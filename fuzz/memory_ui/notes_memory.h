// The memory the notes fuzzers read into: "person" and two users under it,
// Alice and Bob, whose name identifiers the notes files of the seeds use,
// and a fixed clock, so that an input reads the same way at every run.
#pragma once

#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory_ui/todo_panel.h"

#include <cstdint>

inline int32_t FixedNotesClock()
{
    return 1700000000;
}

struct NOTES_MEMORY {
    MEMORY memory;

    NOTES_MEMORY()
    {
        SetNotesClock(FixedNotesClock);
        memory.CreateConcept(nullptr, "person", 0, 1.0f);
        CreateUserElement(&memory, "Alice", 0xa11ce);
        CreateUserElement(&memory, "Bob", 0xb0b);
    }
};
