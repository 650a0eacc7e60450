// The window settings file under libFuzzer: any file in place of
// "imgui.ini" is read when a UI context is made, without a read or write
// outside a buffer, and written whole when it ends; from the first file the
// program wrote on, what it reads it writes again unchanged.
#include "../fuzz_support.h"
#include "shell/ui/gui_backend.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

using fuzz_support::Check;

namespace {

// One run of the program's UI context on the settings file at path: made
// (the file read), then ended (the file written); the file's bytes after.
std::string ContextRun(const std::string& path)
{
    {
        GUI gui;
        Check(gui.CreateContext());
        gui.Shutdown();
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    fuzz_support::ClearScratch();
    static const std::string path = fuzz_support::ScratchFolder() + "/imgui.ini";
    SetWindowSettingsPath(path.c_str());
    fuzz_support::WriteScratch("imgui.ini", data, size);
    ContextRun(path);
    const std::string written = ContextRun(path);
    Check(ContextRun(path) == written);
    return 0;
}
