// The process's memory-UI object, as the plug-in export gives it.
#pragma once

#include "memory_ui/memory_ui_object.h"

inline MEMORY_UI_INTERFACE* Ui()
{
    return static_cast<MEMORY_UI_INTERFACE*>(GetMemoryUiObject());
}
