// The current UI context made ready for frames that are built, not rendered:
// no settings file, a display of size, the mouse away and the font atlas built.
#pragma once

#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cfloat>
#include <memory>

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

// The program's UI context (its style, theme and key map; no device), made
// current and ready as above; null when the context could not be made.
inline std::unique_ptr<GUI> MakeUiForFrames(ImVec2 size)
{
    std::unique_ptr<GUI> gui(new GUI);
    if (!gui->CreateContext())
        return nullptr;
    gui->Setup(nullptr, nullptr);
    ImGui::SetCurrentContext(gui->context);
    PrepareUiFrames(size);
    return gui;
}
