// The memory filter's settings under libFuzzer: any file in place of
// "MemConfig" is read or left aside without a read or write outside a
// buffer, and the settings word read is written and read back the same.
#include "../fuzz_support.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_filter_window.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static MEMORY memory;
    fuzz_support::ClearScratch();
    SetMemConfigPath(fuzz_support::WriteScratch("MemConfig", data, size).c_str());
    MEMORY_FILTER_WINDOW read(&memory, 0);
    SetMemConfigPath((fuzz_support::ScratchFolder() + "/again").c_str());
    read.SaveConfig();
    MEMORY_FILTER_WINDOW reread(&memory, 0);
    Check(reread.settings == read.settings);
    SetMemConfigPath(nullptr);
    return 0;
}
