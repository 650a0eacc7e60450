// The memory windows' layout file under libFuzzer: any file in place of
// "MemDbg.conf" or "TavMemWatch.config" (one reader for both) is read
// without a read or write outside a buffer and without undefined
// behaviour (a corner of any number, nan or 1e999, is a number of the file),
// and marks the layout read.
#include "../fuzz_support.h"
#include "memory_ui/memory_window_base.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

namespace {

class LAYOUT_WINDOW : public MEMORY_WINDOW {
public:
    explicit LAYOUT_WINDOW(std::string path) : path_(std::move(path)) {}
    const char* GetLayoutFileName() override { return path_.c_str(); }

private:
    std::string path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static LAYOUT_WINDOW window(fuzz_support::ScratchFolder() + "/MemDbg.conf");
    fuzz_support::WriteScratch("MemDbg.conf", data, size);
    window.layoutLoaded = 0;
    window.LoadLayout();
    Check(window.layoutLoaded == 1);
    return 0;
}
