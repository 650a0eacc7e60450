// The regression tests' fixture: a memory as the program starts it from the
// generated base dump, with the built-in sentence models and a bound user
// who speaks to the memory's owner; typed sentences are registered the way
// the dialog layer registers them (an utterance chained after the previous
// one, then understood). Tests files are written beside the test program
// and read in place of "Res/NLU_tests.json"; the dump goes beside them.
#pragma once

#include "language/understanding/nlu_test_records.h"
#include "memory/model/memory.h"

#include <memory>
#include <string>
#include <vector>

struct NLU_TESTS_MEMORY {
    std::unique_ptr<MEMORY> memory;
    CONCEPT* user = nullptr;
    CONCEPT* owner = nullptr;
};

// A new memory (each takes about half a second to load).
std::unique_ptr<NLU_TESTS_MEMORY> MakeNluTestsMemory(const char* name);
// One memory for the tests that share it.
NLU_TESTS_MEMORY& SharedNluTestsMemory();
// The shared memory's concept of that name, or null.
CONCEPT* SharedNluConcept(const char* name);

// Installs the registration (and puts back the one found) for the scope.
class TYPED_SENTENCES {
public:
    TYPED_SENTENCES();
    ~TYPED_SENTENCES();
    TYPED_SENTENCES(const TYPED_SENTENCES&) = delete;
    TYPED_SENTENCES& operator=(const TYPED_SENTENCES&) = delete;

private:
    void* saved_;
};

// A file beside the test program, removed with the object.
struct FIXTURE_FILE {
    std::string path;
    explicit FIXTURE_FILE(const std::string& name, const std::string& bytes = "");
    ~FIXTURE_FILE();
    std::string Read() const;
};

// Reads the text as the tests file into the memory (the loaded flag put
// back first); the tests it added, in table order.
std::vector<TEST*> LoadFixtureTests(MEMORY* memory, const std::string& json);
