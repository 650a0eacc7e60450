// The recogniser's test fixture: the memory as the program starts it from
// the generated base dump, with the built-in sentence models, made once
// for the program; the memory's user speaks to its owner.
#pragma once

#include "language/understanding/recognizer.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <string>

struct RECOGNITION_MEMORY {
    MEMORY* memory = nullptr;
    CONCEPT* speaker = nullptr;
    CONCEPT* listener = nullptr;
};

// The shared memory (loaded on first use); its lock is held by the caller's
// MEMORY_LOCK.
RECOGNITION_MEMORY& RecognitionMemory();
// A memory of its own, made as the shared one but for its user (an
// individual person, as the program makes one), for a test whose readings
// must not depend on what other sentences made of the speaker and the
// listener; deleted with the record.
struct FRESH_RECOGNITION_MEMORY : RECOGNITION_MEMORY {
    explicit FRESH_RECOGNITION_MEMORY(const char* name);
    ~FRESH_RECOGNITION_MEMORY();
    FRESH_RECOGNITION_MEMORY(const FRESH_RECOGNITION_MEMORY&) = delete;
    FRESH_RECOGNITION_MEMORY& operator=(const FRESH_RECOGNITION_MEMORY&) = delete;
};

// "<S,L,T,P>" by names of the relation record's ends ("-" for none).
std::string EndNames(const RELATION_DATA_t& record);
// The name of an element, "-" for none.
std::string ElementName(INTERFACEABLE* element);

// A recogniser over words chosen by the test (the word-form concepts of
// the texts, analysed as the recogniser analyses a sentence's words).
struct HAND_SENTENCE {
    RECOGNITION_MEMORY& m;
    TAL::RECOGNIZER r;
    explicit HAND_SENTENCE(CONCEPT* group = nullptr);
    // Appends the stored form of the text; false when the lexicon has none.
    bool Add(const char* text);
    // A candidate of the memory's model on the recogniser.
    TAL::CANDIDATE Candidate();
};
