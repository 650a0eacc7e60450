// The module (program or shared library) that holds the calling code.
#pragma once

#include "platform/modules.h"

// Fills *module with the base and file path of the module this code was
// linked into; false when the system cannot tell.
bool GetOwnModuleHandle(platform::PROCESS_MODULE* module);
