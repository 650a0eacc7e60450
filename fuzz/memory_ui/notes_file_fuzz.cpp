// The notes file under libFuzzer: any file in place of "Res/Notes.dat" is
// read, or merged into notes already held, without a read or write outside a
// buffer; the file written for what was read reads back into notes that
// write the same file again.
#include "../fuzz_support.h"
#include "notes_memory.h"

#include <cstdint>
#include <string>

using fuzz_support::Check;

namespace {

std::string Reread(MEMORY* memory, const std::string& text)
{
    TODO_PANEL panel(memory);
    Check(TODO_PANEL::LoadNotesText(&panel, text.data(), text.size(), false));
    std::string out;
    TODO_PANEL::FormatNotes(&panel, &out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    NOTES_MEMORY fixture;
    TODO_PANEL panel(&fixture.memory);
    const char* text = reinterpret_cast<const char*>(data);
    if (!TODO_PANEL::LoadNotesText(&panel, text, size, false))
        return 0;
    std::string written;
    TODO_PANEL::FormatNotes(&panel, &written);
    // A note may name a parent that the file leaves out (one without a
    // title): the first reading drops it, and from there the text is fixed.
    const std::string once = Reread(&fixture.memory, written);
    Check(Reread(&fixture.memory, once) == once);
    // The same file merged after a download into what was read.
    Check(TODO_PANEL::LoadNotesText(&panel, text, size, true));
    return 0;
}
