// The reset of an understanding test's last run, called before each run of
// the test.
#pragma once

#include "core/dyn_array.h"
#include "language/understanding/nlu_test_records.h"

// The per-run results of the test: its created records, both result lists,
// its duration and score back to 0, and its step traces reset.
void ResetTestRun(TEST* test);
// Each step trace reset (counts and times 0, its best try and each model's
// -1, the chosen try cleared), then the list's count 0.
void ResetWordEntries(DYN_ARRAY<TAL::STEP_TRACE>* entries);
