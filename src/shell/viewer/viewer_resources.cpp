// The viewer's resource record: its release.
#include "shell/viewer/viewer_resources.h"

#include "core/common_heap.h"

// Frees what the resource record owns from the inside out, buffers before their holders.
VIEWER_RESOURCES::VIEWER_RESOURCES() = default;

void VIEWER_RESOURCES::Release()
{
    if (owned) {
        for (DYN_ARRAY<uint8_t>& a : owned->arrays)
            a.Free();
        delete owned;
        // The destructor runs Release again, and null makes it skip this block.
        owned = nullptr;
    }
    for (VIEWER_RESOURCE_ENTRY* entry : entries) {
        if (!entry)
            continue;
        for (DYN_ARRAY<uint8_t>& a : entry->arrays)
            a.Free();
        // Must come before the delete, which takes the pixel pointer with it.
        CommonHeapFree(entry->image.pixels);
        delete entry;
    }
    entries.Free();
}
