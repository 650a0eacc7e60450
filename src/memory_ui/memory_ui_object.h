// The memory-UI object behind the export "GetMemoryUiObject": the seven
// operations through which a host (another module, or this program's viewer
// link) shows memory viewers without knowing their classes.
#pragma once

#include "memory/engine/memory_ui_interface.h"

// The process's one object.
void* GetMemoryUiObject();

// The object with its class, for the program's own callers.
MEMORY_UI_INTERFACE* MemoryUiObject();
