// The generation fixture: a small world of sample persons, things and events
// put into the memory, 23 of whose relations the sentence generator says.
// Run by the unit tests only; writes nothing to the test dump and keeps no
// sentence (each is logged, "TestGeneration <call>: <text>").
#pragma once

#include "memory/model/relation.h"

#include <string>
#include <vector>

struct CONCEPT;
struct MEMORY;

// What one run made and said, for the callers that look at it.
struct GENERATION_FIXTURE_RUN {
    // The sample persons: Tobrel, Tisek, Tisek1, Tisek2, Sobrak.
    std::vector<CONCEPT*> persons;
    // The 31 relations in the order they were made (null where one failed).
    // A later relation with the same ends may take one's place, so that the
    // record is then another's.
    std::vector<RELATION*> relations;
    // Each relation's record as it stood once made (its concept made where
    // asked, then its link).
    std::vector<RELATION_DATA_t> made;
    // The text of each generation call in order ("" when nothing was said).
    std::vector<std::string> sentences;
};

// Number of relations the fixture makes and of sentences it asks for.
constexpr int kGenerationFixtureRelations = 31;
constexpr int kGenerationFixtureCalls = 23;

// Blocks the memory (kind 2, "TestGeneration"), then under the memory lock
// makes the sample world and says its relations. Everything made stays in the
// memory. A base concept missing is logged and ends the run before anything
// is made. A second run makes a second set of persons, whose names then end
// in "(<id in hex>)".
void TestGeneration(MEMORY* memory, GENERATION_FIXTURE_RUN* runOut = nullptr);
