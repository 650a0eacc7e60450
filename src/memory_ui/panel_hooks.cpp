// The panel hooks of the memory window (see panel_hooks.h).
#include "memory_ui/panel_hooks.h"

MEMORY_UI_PANEL_HOOKS& MemoryUiPanelHooks()
{
    static MEMORY_UI_PANEL_HOOKS hooks;
    return hooks;
}
