// How a UI frame takes its memory's lock (see the header).
#include "memory_ui/frame_memory_take.h"

#include "shell/ui/gui_backend.h"
#include "shell/viewer/generic_viewer.h"

MEMORY_TAKE FrameMemoryTake(const GENERICVIEWER* viewer)
{
    return viewer && viewer->gui.FrameLeftAloneFor(kFrameQuietAfterInputMs) ? MT_READ : MT_WRITE;
}
