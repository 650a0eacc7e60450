// Runs of the understanding's regression tests: a test's first sentence is
// registered as a typed sentence, timed, and what the recogniser created
// and traced is copied into the test and scored against the expected and
// the unwanted relations. A whole run writes "NLU_TestDump.json" beside the
// executable (the shared test dump). A test also becomes a generation test
// of the dialog layer (`TAL::RunNlgTest`).
//
// Scoring: each expected record takes the created record (with as many
// ends) whose ends best match it, end by end (an end matches what is a
// kind of it; question placeholders match placeholders of the same kinds);
// the test's score is the mean of the records' totals, and with unwanted
// records (score + 1 - u) / 2, u the unwanted records' own mean. An
// unwanted record may not take a created record that an expected record
// matched.
//
// Runs under the memory lock (RunTests takes it); the dump sums, the dump
// writer and the explanation text are used from one thread at a time.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>
#include <string>

struct CONCEPT;
struct INTERFACEABLE;
struct MEMORY;
struct RELATION_DATA_t;
struct TEST_RECORD;
using TEST = TEST_RECORD;
struct TEST_RESULT_t;

namespace NLG {
struct NLG_TEST;
}

namespace TAL {

struct UNDERSTANDING;

// Loads the tests when needed, runs every test of the memory's table in
// order and writes the dump, under the memory lock.
void RunTests(MEMORY* memory);
// Runs and scores one test (its first sentence only).
void RunTest(TEST* test);
// The mean of the understanding's record totals (0.0 when it is empty); one
// result is appended to results per record. exclusion: the expected results
// when scoring unwanted records (a created record they matched is not
// taken), else null.
float ScoreUnderstanding(MEMORY* memory, UNDERSTANDING* understanding, DYN_ARRAY<TEST_RESULT_t>* results,
                         DYN_ARRAY<RELATION_DATA_t>* created, const DYN_ARRAY<TEST_RESULT_t>* exclusion);
// Both are question placeholders and the created one is a kind of every
// direct parent of the expected one.
bool MatchInstanceKinds(INTERFACEABLE* expected, INTERFACEABLE* created);
// End e of the record: a concept as it is; a reference to a record whose
// result has a match, that match's link; else the end itself.
INTERFACEABLE* ResolveExpectedEnd(const RELATION_DATA_t* record, const UNDERSTANDING* understanding,
                                  const DYN_ARRAY<TEST_RESULT_t>* results, int32_t e);
// Appends the title and one line per result: "\t[total] record -> match\n".
// shownBy: the test the results belong to; a match is then printed as it
// was when the test's run ended.
void PrintTestResults(const char* title, std::string* text, const DYN_ARRAY<TEST_RESULT_t>* results,
                      const UNDERSTANDING* understanding, const TEST* shownBy = nullptr);
// Keeps what every created record of the test shows now (its run ended).
void KeepCreatedShown(TEST* test);
// True when every end of created record i is still the element it was when
// the run ended: it can be drawn through its elements.
bool CreatedStillShown(const TEST* test, int32_t i);
// The text created record i showed when the run ended; "" for a record not
// kept.
const char* CreatedShownText(const TEST* test, int32_t i);
// Writes every test of the memory's table into the test dump.
void DumpTests(MEMORY* memory);
// The colour of a duration: green for a quick test, red from 500 ms on.
uint32_t DurationColour(float milliseconds);

// What the last dump summed: the average score and the total duration in
// milliseconds (0 before the first dump).
struct NLU_DUMP_SUMS {
    double score = 0.0;
    double duration = 0.0;
};
const NLU_DUMP_SUMS& GetDumpSums();

// Builds the test's relations in the memory and hands the speech act, its
// content and the test's first three sentences to the generation test.
void RunNlgTest(TEST* test);

// The generation test as the dialog layer runs it: act, content, speaker,
// listener and the reference texts (null-terminated list, at most three).
using GENERATION_TEST_FUNCTION = NLG::NLG_TEST* (*)(CONCEPT* act, INTERFACEABLE* content, CONCEPT* speaker,
                                                    CONCEPT* listener, const char* const* references);
// Puts function in place of the current one (none at start) and answers it.
GENERATION_TEST_FUNCTION ExchangeGenerationTestFunction(GENERATION_TEST_FUNCTION function);

} // namespace TAL
