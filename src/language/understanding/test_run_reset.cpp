// The reset of an understanding test's last run.
#include "language/understanding/test_run_reset.h"

// Clears a test's last run in place; the step traces are reset while the list's count still covers
// them, since zeroing it first would leave the loop none to visit.
void ResetWordEntries(DYN_ARRAY<TAL::STEP_TRACE>* entries)
{
    if (!entries)
        return;
    for (int32_t i = 0; i < entries->count; ++i)
        (*entries)[i].Reset();
    entries->count = 0;
}

void ResetTestRun(TEST* test)
{
    if (!test)
        return;
    test->created.count = 0;
    test->createdShown.clear();
    test->expectedResults.count = 0;
    test->unwantedResults.count = 0;
    test->duration = 0.0f;
    test->score = 0.0f;
    if (test->stepTraces)
        ResetWordEntries(test->stepTraces);
}
