// The common frame of the demo panels (see demo_panel_frame.h).
#include "demos/demo_panel_frame.h"

#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <vector>

bool IsDemoRefusedMemory(const MEMORY* memory)
{
    return memory && (memory->internalFlags & kMemoryNoLock) != 0;
}

DEMO_PANEL_FRAME::DEMO_PANEL_FRAME(MEMORY* memory, const char* blockReason)
{
    if (!memory)
        return;
    // Nothing is recorded in a copy: it is read-only to every panel.
    if (IsDemoRefusedMemory(memory)) {
        refused_ = true;
        return;
    }
    if (blockReason)
        memory->SetBlockReason(2, blockReason);
    viewer_ = FindMemoryGui(memory);
    if (!viewer_ || !viewer_->context.ui)
        return;
    context_ = &viewer_->context;
    previous_ = ImGui::GetCurrentContext();
    if (previous_ != context_->ui)
        ImGui::SetCurrentContext(context_->ui);
}

DEMO_PANEL_FRAME::~DEMO_PANEL_FRAME()
{
    if (context_ && previous_ && previous_ != context_->ui)
        ImGui::SetCurrentContext(previous_);
}

bool DemoPanelStopped(const DEMO_PANEL_FRAME& frame)
{
    if (frame.Refused())
        ImGui::TextUnformatted(UiText(kReadOnlyMemoryLine));
    return !frame.Context();
}

bool DemoTextInput(const char* label, char* text, int32_t size)
{
    if (size <= 0)
        return false;
    // A Windows-1252 character takes at most three bytes in UTF-8.
    std::vector<char> utf8(3 * static_cast<size_t>(size) + 1);
    std::snprintf(utf8.data(), utf8.size(), "%s", UiText(text));
    if (!ImGui::InputText(label, utf8.data(), utf8.size()))
        return false;
    AnsiFromUiText(utf8.data(), text, size);
    return true;
}
