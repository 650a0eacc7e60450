// The memory-UI object: from the optional plug-in library "%sMemoryGUI.so"
// beside the program, or from the program's own "GetMemoryUiObject" export.
#pragma once

#include "core/exports.h"
#include "platform/modules.h"

// Returns the memory-UI object for the plug-in named by prefix ("%sMemoryGUI.so";
// null is ""). The library is the given one, or the plug-in loaded from the
// program's own folder and nowhere else; its "GetMemoryUiObject" is called
// and the object kept for the life of the process under the name's CRC-32,
// so that asking again loads and calls nothing. When the library cannot be
// loaded, the program's own registered "GetMemoryUiObject" serves. Null, and
// nothing kept, when the library exports no such function or it gives null.
// The prefix may come from the network: one holding '/', '\\' or ".." could
// name a library elsewhere, so it is never loaded, and the program's own
// object serves.
void* LoadMemoryGuiObject(const char* prefix, platform::LIBRARY* module);
