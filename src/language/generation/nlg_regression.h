// The generator's regression run over the understanding's tests: each test's
// relations are built in the memory (by the understanding's test run) and
// the sentence the test expresses is generated again, timed and scored
// against the test's own sentences. Every result is an `NLG::NLG_TEST`
// record of the memory; the run writes them all into the shared test dump
// "NLU_TestDump.json" under the key "NLG".
//
// Everything runs on the caller's thread under the memory lock (TestJobs
// takes it, the other operations expect it held); the run creates concepts
// and relations in the memory and blocks it (kind 2, "NLG::TestJobs").
#pragma once

#include <cstdint>

struct CONCEPT;
struct INTERFACEABLE;
struct MEMORY;
struct GENERATED_WORD_GROUP;
class JsonStreamWriter;

namespace NLG {

struct NLG_TEST;

// The generation flags of a regression sentence: complements, a clause
// end and a plural listener where the model calls for them.
constexpr uint32_t kRegressionGenerationFlags = 0x6800;

// The whole run: loads the tests, makes the speakers' group, runs every
// test's generation in table order and writes the dump. bWrapped: the
// caller asks for the record inside an object of its own, which the shared
// dump's object already is (so it changes nothing). Answers the dump
// writer's result (1 when the text reached the file); 0 without a memory.
int TestJobs(MEMORY* memory, int bWrapped);

// One test: the relation that defines the content said by the speaker to
// the listener with the speech act (flags kRegressionGenerationFlags),
// timed, and scored against each reference of the null-terminated list
// (the best score wins; on a tie the earlier reference). A content whose
// relation has no target, or a generation that says nothing, records ""
// with score 0. Null only without a memory or when the pool has no record.
NLG_TEST* RunNlgTest(CONCEPT* speechAct, INTERFACEABLE* content, CONCEPT* speaker, CONCEPT* listener,
                     const char* const* references);

// A new record of the memory with the text (cut to 255 characters), the
// score and the duration in milliseconds; null when the pool has none.
NLG_TEST* CreateNlgTest(MEMORY* memory, const char* text, float score, int64_t duration);

// Writes every record of the memory into the test dump (see TestJobs for
// bWrapped) and answers the dump writer's result.
int WriteNlgTestDump(MEMORY* memory, int bWrapped);

// The group's "role" member: its text for a single role bit or 0, nothing
// for any other value.
void WriteRoleName(JsonStreamWriter* writer, const GENERATED_WORD_GROUP* group);

} // namespace NLG
