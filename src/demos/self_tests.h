// The self-test runner: every self-test of the knowledge memory and of the
// language subsystems in one pass over a memory, under its lock, into one
// test dump "NLU_TestDump.json" that the runner holds open from the first
// suite to the last, so that the file keeps every suite's record in run order.
#pragma once

#include <cstdint>

struct MEMORY;

// Runs the suites in their fixed order; reports nothing itself.
void RunSelfTests(MEMORY* memory);

// The names of the records RunSelfTests writes at the dump's top level, in
// run order (count of them in *count).
const char* const* SelfTestRecordNames(int32_t* count);
