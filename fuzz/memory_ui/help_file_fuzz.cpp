// The help file under libFuzzer: any file in place of "Res/MemoryHelp.json"
// is read into help items, or refused, without a read or write outside a
// buffer; a refused file adds no item.
#include "../fuzz_support.h"
#include "notes_memory.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    NOTES_MEMORY fixture;
    TODO_PANEL panel(&fixture.memory);
    const std::string path = fuzz_support::WriteScratch("MemoryHelp.json", data, size);
    const int32_t before = panel.helpItems.count;
    if (!TODO_PANEL::LoadHelpFile(&panel, path.c_str()))
        Check(panel.helpItems.count == before);
    return 0;
}
