// The memory's services that live in the memory engine (load and save of the
// dump, repair passes, the update step) and in the lexicon (its conjugation
// tables): the object model calls them through this table, which the engine
// and the lexicon fill when the program starts. An empty entry
// means the engine is not linked in; the caller then does without it.
#pragma once

#include <cstdint>

struct CONCEPT;
struct INTERFACEABLE;
struct MEMORY;

struct MEMORY_SERVICES_t {
    // Fills the memory from its dump (called with the memory lock held).
    void (*load)(MEMORY* memory) = nullptr;
    // Writes the memory's dump; mode 1 writes while online, ask lets it ask
    // the memory service for its lock first. The result is informative only.
    int32_t (*save)(MEMORY* memory, int32_t mode, int32_t ask) = nullptr;
    // Builds the lexicon's conjugation tables, once the dump is loaded.
    void (*initConjugation)(MEMORY* memory) = nullptr;
    // The recogniser's built-in sentence structures and model, made again
    // by every reset of the memory.
    void (*createDefaultModels)(MEMORY* memory) = nullptr;
    // The repair passes run once after loading (full: the panel's full pass).
    void (*repair)(MEMORY* memory, int32_t full) = nullptr;
    // One update step, run by the update thread under the lock.
    void (*update)(MEMORY* memory) = nullptr;
    // The time value of the element's time attachment into *value; false
    // when the element has none.
    bool (*timeValue)(INTERFACEABLE* element, double* value) = nullptr;
    // The process's UDP viewer link, started by the first memory with the
    // link option and stopped with the memory that started it.
    int32_t (*startViewerLink)(MEMORY* memory) = nullptr;
    int32_t (*stopViewerLink)(MEMORY* memory) = nullptr;
    // Gives an attribute's result with no action that makes it its result
    // action (asked when a search for its category result found none).
    void (*ensureResultAction)(CONCEPT* node) = nullptr;
    // The end of the memory's exchange with the memory service (its lock
    // poll stopped, the service lock released when held), run by Shutdown.
    void (*endServiceExchange)(MEMORY* memory) = nullptr;
};

// The process's table, zero until the engine registers its entries.
MEMORY_SERVICES_t& GetMemoryServices();
