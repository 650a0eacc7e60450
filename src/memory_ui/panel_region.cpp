// A region of its own for a panel drawn inside another window (see
// panel_region.h).
//
// The region is a child window without border or padding. Its height is
// kept in the parent window's storage under the region's id: the height of
// the panel's content at its last frame, with room for the sideways
// scrollbar when the region showed one.
#include "memory_ui/panel_region.h"

#include "shell/viewer/generic_viewer.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>

namespace {

// A region never folds to nothing: one line shows before the first measure.
float SmallestRegionHeight()
{
    return ImGui::GetFrameHeightWithSpacing();
}

} // namespace

void DrawInPanelRegion(const char* id, GENERICVIEWER* viewer, const std::function<void()>& body)
{
    const ImGuiID key = ImGui::GetID(id);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float height = storage->GetFloat(key, SmallestRegionHeight());
    ImGui::BeginChild(key, ImVec2(0.0f, height), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGuiWindow* region = ImGui::GetCurrentWindow();
    body();
    float needed = region->DC.CursorMaxPos.y - region->DC.CursorStartPos.y;
    if (region->ScrollbarX)
        needed += ImGui::GetStyle().ScrollbarSize;
    ImGui::EndChild();
    needed = std::max(needed, SmallestRegionHeight());
    if (needed != height) {
        storage->SetFloat(key, needed);
        if (viewer)
            viewer->MarkUiDirty();
    }
}
