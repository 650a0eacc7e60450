// UI slot of the viewer: frame and draw hash bookkeeping.
#include "shell/viewer/gui_slot.h"

#include "core/crc32.h"

void GUI::NewFrame(const INPUT_STATE_t& input, int32_t width, int32_t height)
{
    (void)input;
    frameWidth = width;
    frameHeight = height;
    // The frame's size is part of what is drawn: a resize changes the hash.
    frameHash = Crc32(&frameWidth, sizeof(int32_t) * 2, 0);
    inFrame = 1;
}

void GUI::HashDrawData(const void* bytes, size_t size)
{
    if (inFrame && bytes && size)
        frameHash = Crc32(bytes, static_cast<int32_t>(size), frameHash);
}

uint32_t GUI::EndFrame()
{
    inFrame = 0;
    return frameHash;
}
