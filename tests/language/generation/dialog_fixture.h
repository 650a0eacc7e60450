// The dialog tests' fixture: a memory as the program starts it from the
// generated base dump, with the recogniser's built-in sentence models; the
// memory's user speaks to its owner (the agent). One memory per fixture
// object, so that every test starts with an empty dialog.
#pragma once

#include "memory/model/memory.h"

#include <string>

struct DIALOG_MEMORY {
    MEMORY* memory = nullptr;
    CONCEPT* user = nullptr;
    CONCEPT* agent = nullptr;

    explicit DIALOG_MEMORY(const char* name = "Dialog");
    ~DIALOG_MEMORY();
    DIALOG_MEMORY(const DIALOG_MEMORY&) = delete;
    DIALOG_MEMORY& operator=(const DIALOG_MEMORY&) = delete;

    // The concept of that name, or null.
    CONCEPT* Find(const char* name);
    // A new individual (instance level 0, no child) under "Actor".
    CONCEPT* Individual(const char* name);
};

// The name of an element, "-" for none.
std::string NameOf(INTERFACEABLE* element);
