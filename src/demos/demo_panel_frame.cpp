// The common frame of the demo panels (see demo_panel_frame.h).
#include "demos/demo_panel_frame.h"

#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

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
