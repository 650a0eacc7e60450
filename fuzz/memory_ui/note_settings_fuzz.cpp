// The notes panel's settings under libFuzzer: any file in place of
// "Res/NoteConfig.json" is read or left aside without a read or write
// outside a buffer, and what was read is written and read back the same.
#include "../fuzz_support.h"
#include "notes_memory.h"

#include <cstdint>
#include <cstdio>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    fuzz_support::ClearScratch();
    NOTES_MEMORY fixture;
    TODO_PANEL panel(&fixture.memory);
    const std::string path = fuzz_support::WriteScratch("NoteConfig.json", data, size);
    std::snprintf(panel.settingsPath, sizeof panel.settingsPath, "%s", path.c_str());
    TODO_PANEL::ReadSettings(&panel);

    const std::string again = fuzz_support::ScratchFolder() + "/again.json";
    std::snprintf(panel.settingsPath, sizeof panel.settingsPath, "%s", again.c_str());
    TODO_PANEL::SaveSettings(&panel);
    TODO_PANEL reread(&fixture.memory);
    std::snprintf(reread.settingsPath, sizeof reread.settingsPath, "%s", again.c_str());
    TODO_PANEL::ReadSettings(&reread);
    Check(reread.bMine == panel.bMine && reread.bDemo == panel.bDemo);
    Check(reread.bOnlyWithoutParents == panel.bOnlyWithoutParents && reread.lastT == panel.lastT);
    Check(reread.pinIds.count == panel.pinIds.count);
    for (int32_t i = 0; i < panel.pinIds.count; ++i)
        Check(reread.pinIds[i] == panel.pinIds[i]);
    return 0;
}
