// The UI draw hash over a frame's draw data.
#include "shell/ui/gui_draw_hash.h"

#include "core/crc32.h"

#include "imgui.h"

#include <cstring>

static_assert(sizeof(ImDrawVert) == 20, "the backend draws 20-byte vertices");

uint32_t ComputeDrawHash(const ImDrawData* data)
{
    float display[4] = {0, 0, 0, 0};
    if (data) {
        display[0] = data->DisplayPos.x;
        display[1] = data->DisplayPos.y;
        display[2] = data->DisplaySize.x;
        display[3] = data->DisplaySize.y;
    }
    // The display size is part of what is drawn: the scissor boxes are
    // counted from the display's bottom edge.
    uint32_t hash = Crc32(display, sizeof(display), 0);
    if (!data)
        return hash;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        if (!list)
            continue;
        hash = Crc32(list->VtxBuffer.Data, list->VtxBuffer.Size * static_cast<int32_t>(sizeof(ImDrawVert)), hash);
        hash = Crc32(list->IdxBuffer.Data, list->IdxBuffer.Size * static_cast<int32_t>(sizeof(ImDrawIdx)), hash);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            uint32_t fields[7];
            fields[0] = cmd.ElemCount;
            std::memcpy(&fields[1], &cmd.ClipRect, 16);
            fields[5] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cmd.TextureId));
            fields[6] = cmd.VtxOffset;
            hash = Crc32(fields, sizeof(fields), hash);
        }
    }
    return hash;
}
