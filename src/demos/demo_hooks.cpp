// The test benches' entries in the memory viewer.
#include "demos/demo_hooks.h"

#include "demos/word_network.h"
#include "memory_ui/memory_lapse_test.h"

void InstallDemoHooks()
{
    LapseTestDataHook() = TestPlaceCategories;
}
