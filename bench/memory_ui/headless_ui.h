// The program's UI context for the viewer benchmarks: built and made
// current without a window (frames are built and rendered into draw lists,
// not drawn), 1280 x 720, 60 frames a second, the mouse away.
#pragma once

#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cfloat>

inline bool MakeHeadlessUi(GUI* gui)
{
    if (!gui->CreateContext())
        return false;
    gui->Setup(nullptr, nullptr);
    ImGui::SetCurrentContext(gui->context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    return true;
}
