// The current UI context made ready for frames that are built, not rendered:
// no settings file, a display of size, the mouse away and the font atlas built.
#pragma once

#include "imgui.h"

#include <cfloat>

inline void PrepareUiFrames(ImVec2 size)
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = size;
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}
