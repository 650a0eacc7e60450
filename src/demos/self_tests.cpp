// The self-test runner. A failing suite scores low in its own record and
// the run goes on; the runner only orders the suites.
#include "demos/self_tests.h"

#include "core/test_dump.h"
#include "demos/desire_generation.h"
#include "demos/link_macro_tests.h"
#include "demos/relation_speed.h"
#include "demos/relation_suite.h"
#include "demos/verb_test.h"
#include "demos/word_analysis_tests.h"
#include "memory/model/memory_lock.h"

namespace {

// The top-level records of one run, in the order the suites write them.
const char* const kRecordNames[] = {
    "Relations",          "TestVerb",           "TestWordAnalysis", "TestGetMainLink",
    "TestGetSharedPower", "TestRelationsSpeed", "MacroActions",     "DesireGeneration",
};

} // namespace

const char* const* SelfTestRecordNames(int32_t* count)
{
    *count = static_cast<int32_t>(sizeof kRecordNames / sizeof kRecordNames[0]);
    return kRecordNames;
}

void RunSelfTests(MEMORY* memory)
{
    if (!memory)
        return;
    MEMORY_LOCK lock(memory);
    // Held for the whole run: each suite's release then writes its text out
    // without closing the file, which a lone suite's release would do.
    JsonFileWriter* dump = OpenTestDump();
    RELATIONS_V2_1::RunTests(memory);
    TestVerbs(memory);
    TestWordAnalysis(memory);
    TestGetMainLink(memory);
    TestGetSharedPower(memory);
    TestPlaceholder(memory);
    TestRelationsSpeed(memory);
    TestMacroActions(memory);
    DesireGeneration(memory);
    ReleaseTestDump(dump);
}
