// The demo panels' state, owned by the memory's viewer (see
// demo_panels_state.h).
#include "demos/demo_panels_state.h"

#include "memory_ui/memory_gui.h"

namespace {

void ReleaseDemoPanelsState(DEMO_PANELS_STATE* state)
{
    delete state;
}

} // namespace

DEMO_PANELS_STATE* GetDemoPanelsState(MEMORYGUI* viewer)
{
    if (!viewer)
        return nullptr;
    if (!viewer->demoPanels) {
        viewer->demoPanels = new DEMO_PANELS_STATE;
        viewer->demoPanels->nluTester.memory = viewer->memory;
        viewer->releaseDemoPanels = ReleaseDemoPanelsState;
    }
    return viewer->demoPanels;
}
