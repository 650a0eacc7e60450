// The test benches' entries in the memory viewer.
#include "demos/demo_hooks.h"

#include "demos/demo_panels.h"
#include "demos/junk_filler.h"
#include "demos/learning_demo.h"
#include "demos/nlg_demo.h"
#include "demos/word_network.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/memory_lapse_test.h"
#include "memory_ui/panel_hooks.h"

namespace {

// Connects the demos to the memory viewer by storing function pointers in its hook slots, with a
// small adapter where the demo wants the viewer's memory.
void DrawViewerNlgDemo(MEMORYGUI* viewer)
{
    NLG::NLGDemo(viewer->memory);
}

void StartViewerJunkFiller(MEMORY* memory)
{
    StartFillMemoryWithJunk(memory);
}

} // namespace

void InstallDemoHooks()
{
    // The call yields a reference, so the assignment replaces the stored pointer itself.
    LapseTestDataHook() = TestPlaceCategories;
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    hooks.drawNlgDemo = DrawViewerNlgDemo;
    hooks.startJunkFiller = StartViewerJunkFiller;
    hooks.drawTypeCounts = DrawTypeCounts;
    hooks.learningDemoStep = GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo_INTERNAL;
}
