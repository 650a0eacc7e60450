// The module that holds the calling code: the one that holds this function,
// since the core is linked into each module that uses it.
#include "core/own_module.h"

bool GetOwnModuleHandle(platform::PROCESS_MODULE* module)
{
    if (!module)
        return false;
    return platform::ModuleOfAddress(reinterpret_cast<const void*>(&GetOwnModuleHandle), module);
}
